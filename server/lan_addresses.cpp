/*
 * Lists the machine's own IPv4 addresses from the system's interface list and tests whether a text
 * is one literal IPv4 address; the two functions share no state.
 */
#include "server/lan_addresses.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <memory>

namespace pf::server {

std::vector<std::string> lanAddresses() {
  ifaddrs* raw = nullptr;
  if (getifaddrs(&raw) != 0) return {};
  // getifaddrs allocates the whole list, so it has to be freed on every way out.
  const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> list(raw, &freeifaddrs);
  std::vector<std::string> out;
  for (const ifaddrs* a = raw; a; a = a->ifa_next) {
    // An interface without an address has a null ifa_addr, so that is tested first.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    if (!(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
    if (std::find(out.begin(), out.end(), text) == out.end()) out.emplace_back(text);
  }
  return out;
}

bool isIpv4Address(const std::string& text) {
  in_addr parsed{};
  // inet_pton takes exactly the dotted-decimal form (no octal, no shortened forms).
  return inet_pton(AF_INET, text.c_str(), &parsed) == 1;
}

} // namespace pf::server
