#pragma once
// One HTTPS request with a JSON body through libcurl: certificates and host names are verified, redirects
// are not followed (a token is never carried to another address), and every request ends within its time
// limit. A timeout or a network failure is no answer at all, which callers tell apart from a refusal.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pf::cloud {

inline constexpr long REQUEST_TIMEOUT_MS = 9000;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::optional<std::string> body; // sent as application/json
  std::vector<std::pair<std::string, std::string>> headers;
  long timeoutMs = REQUEST_TIMEOUT_MS;
};

struct HttpAnswer {
  long status = 0;
  std::string body;
};

std::optional<HttpAnswer> httpSend(const HttpRequest& request);

} // namespace pf::cloud
