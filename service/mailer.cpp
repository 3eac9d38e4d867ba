#include "mailer.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace pf::service {
namespace {

struct Source {
  std::string text;
  std::size_t at = 0;
};

std::size_t readPart(char* buf, std::size_t size, std::size_t count, void* user) {
  auto* src = static_cast<Source*>(user);
  std::size_t n = std::min(size * count, src->text.size() - src->at);
  std::memcpy(buf, src->text.data() + src->at, n);
  src->at += n;
  return n;
}

bool onLoopback(const std::string& url) {
  auto host = url.substr(url.find("://") == std::string::npos ? 0 : url.find("://") + 3);
  if (auto at = host.find('@'); at != std::string::npos && at < host.find('/')) host = host.substr(at + 1);
  return host.rfind("127.", 0) == 0 || host.rfind("localhost", 0) == 0 || host.rfind("[::1]", 0) == 0;
}

} // namespace

Mailer::Mailer(std::string url, std::string from) : url_(std::move(url)), from_(std::move(from)) {}

void Mailer::send(const std::string& to, const std::string& subject, const std::string& text) const {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) throw std::runtime_error("libcurl could not start");
  Source src;
  src.text = "From: " + from_ + "\r\nTo: " + to + "\r\nSubject: " + subject +
             "\r\nContent-Type: text/plain; charset=utf-8\r\nMIME-Version: 1.0\r\n\r\n" + text + "\r\n";
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcpt(curl_slist_append(nullptr, to.c_str()),
                                                                   &curl_slist_free_all);
  const std::string mailFrom = "<" + from_ + ">";
  curl_easy_setopt(curl.get(), CURLOPT_URL, url_.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_MAIL_FROM, mailFrom.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_MAIL_RCPT, rcpt.get());
  curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, readPart);
  curl_easy_setopt(curl.get(), CURLOPT_READDATA, &src);
  curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 15L);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  // The code must not cross the network in clear; only a relay on this machine may be spoken to plainly.
  curl_easy_setopt(curl.get(), CURLOPT_USE_SSL, onLoopback(url_) ? CURLUSESSL_TRY : CURLUSESSL_ALL);
  CURLcode rc = curl_easy_perform(curl.get());
  if (rc != CURLE_OK) throw std::runtime_error(curl_easy_strerror(rc));
}

} // namespace pf::service
