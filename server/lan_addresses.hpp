#pragma once
// The machine's addresses on the shop's network: the IPv4 addresses of the interfaces that are up, other
// than loopback. A tablet reaches `plyforge serve --lan` on one of them.
#include <string>
#include <vector>

namespace pf::server {

std::vector<std::string> lanAddresses();

// True for a literal IPv4 address (four decimal parts of 0–255), the only form --lan-address takes.
bool isIpv4Address(const std::string& text);

} // namespace pf::server
