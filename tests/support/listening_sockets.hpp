#pragma once
// The TCP addresses this process listens on, read from the kernel's socket table: what a device on the
// network could reach, whatever the program believes it opened.
#include <string>
#include <vector>

namespace pf::test {

// Each as "ADDRESS:PORT" (IPv4 dotted, IPv6 in brackets), sorted.
std::vector<std::string> listeningAddresses();

} // namespace pf::test
