/*
 * Performs one blocking HTTP exchange on a fresh libcurl handle and hands back the status and
 * body. httpSend sets up the handle, the header list and the request body; while the transfer
 * runs, libcurl calls collect for each piece of the answer, and the pieces gather in a Sink local
 * to that call. An error status such as 404 still counts as an answer, so callers must look at the
 * status themselves.
 */
#include "cloud/http_client.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace pf::cloud {

namespace {

// Answers larger than this are no answer: nothing the service sends comes near it.
constexpr std::size_t MAX_ANSWER_BYTES = 64u << 20;

struct Sink {
  std::string body;
  bool overflow = false;
};

size_t collect(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  size_t n = size * count;
  // Tested before the append, so the stored body never grows past the limit.
  if (sink->body.size() + n > MAX_ANSWER_BYTES) {
    sink->overflow = true;
    return 0; // makes libcurl stop with an error
  }
  sink->body.append(data, n);
  return n;
}

struct EasyFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// libcurl's global setup must be done before the first handle is made; call_once makes threads
// that arrive together wait for it.
void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

std::optional<HttpAnswer> httpSend(const HttpRequest& request) {
  globalInit();
  std::unique_ptr<CURL, EasyFree> curl(curl_easy_init());
  if (!curl) return std::nullopt;
  CURL* c = curl.get();
  std::unique_ptr<curl_slist, ListFree> headers;
  auto addHeader = [&](const std::string& line) {
    curl_slist* next = curl_slist_append(headers.get(), line.c_str());
    // Append returns the head of the list, or null on failure. The old pointer is released first
    // because reset would otherwise free the very list that next points into.
    if (next) {
      (void)headers.release();
      headers.reset(next);
    }
  };
  addHeader("Content-Type: application/json");
  addHeader("Accept: application/json");
  addHeader("Expect:"); // no 100-continue round trip before a push body
  for (const auto& [name, value] : request.headers)
    addHeader(name + ": " + value);

  Sink sink;
  // libcurl keeps only a pointer to POSTFIELDS data, so this copy must live until the transfer
  // ends.
  const std::string body = request.body.value_or(std::string());
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, request.timeoutMs);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, request.timeoutMs);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  if (request.method == "GET") {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else {
    // This replaces only the verb; POSTFIELDS is what makes libcurl send a body, of length 0 if
    // the request has none.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  }
  if (curl_easy_perform(c) != CURLE_OK || sink.overflow) return std::nullopt;
  HttpAnswer answer;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
  answer.body = std::move(sink.body);
  return answer;
}

} // namespace pf::cloud
