/*
 * Picks the service base URL from the flag, the environment or the built-in default, and puts
 * whichever wins through the same check. checkedServiceUrl isolates the host by hand and lets
 * isLoopbackHost decide whether plain http may be used.
 */
#include "cloud/service_url.hpp"

#include "base/error.hpp"

#include <arpa/inet.h>
#include <cstdlib>

namespace pf::cloud {

bool isLoopbackHost(std::string_view host) {
  if (host == "localhost" || host == "[::1]" || host == "::1") return true;
  std::string h(host);
  in_addr a{};
  if (inet_pton(AF_INET, h.c_str(), &a) != 1) return false;
  return (ntohl(a.s_addr) >> 24) == 127;
}

std::string checkedServiceUrl(std::string_view url) {
  std::string u(url);
  if (!u.empty() && u.back() == '/') u.pop_back();
  auto refuse = [&] {
    throw UserError("The cloud service address " + std::string(url) +
                    " cannot be used: it must begin with https://, or with http:// for this computer only.");
  };
  std::string_view rest;
  bool plain = false;
  if (u.rfind("https://", 0) == 0)
    rest = std::string_view(u).substr(8);
  else if (u.rfind("http://", 0) == 0) {
    rest = std::string_view(u).substr(7);
    plain = true;
  } else
    refuse();
  auto end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  // Text before "@" is user information: in localhost:1@other the colon cut below would yield
  // localhost although the connection goes to other.
  if (authority.empty() || authority.find('@') != std::string_view::npos) refuse();
  std::string_view host = authority;
  // An IPv6 host contains colons itself, so it is cut at "]": [::1]:8080 gives [::1].
  if (host.front() == '[') {
    auto close = host.find(']');
    if (close == std::string_view::npos) refuse();
    host = host.substr(0, close + 1);
  } else if (auto colon = host.rfind(':'); colon != std::string_view::npos) {
    host = host.substr(0, colon);
  }
  if (host.empty()) refuse();
  if (plain && !isLoopbackHost(host)) refuse();
  return u;
}

std::string serviceUrl(const std::optional<std::string>& flag, std::string_view buildDefault) {
  // An empty flag or variable counts as not set.
  if (flag && !flag->empty()) return checkedServiceUrl(*flag);
  if (const char* env = std::getenv("PLYFORGE_SERVICE_URL"); env && *env) return checkedServiceUrl(env);
  return checkedServiceUrl(buildDefault);
}

} // namespace pf::cloud
