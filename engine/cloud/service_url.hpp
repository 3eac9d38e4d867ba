#pragma once
// Which cloud service the account and sync talk to: `--service` wins over PLYFORGE_SERVICE_URL, which wins
// over the base URL fixed when the program was built. Plain http is accepted only for a loopback host, so
// a token never crosses a network in clear.
#include <optional>
#include <string>
#include <string_view>

namespace pf::cloud {

// The base URL with one trailing "/" removed; throws UserError for an address that may not be used.
std::string checkedServiceUrl(std::string_view url);
std::string serviceUrl(const std::optional<std::string>& flag, std::string_view buildDefault);

// 127.0.0.0/8, ::1 and localhost.
bool isLoopbackHost(std::string_view host);

} // namespace pf::cloud
