/*
 * Finds the TCP listeners of this process by joining two views under /proc: the descriptor links
 * give the inodes of its own sockets, and the tcp and tcp6 tables give each socket's state,
 * address and inode. The tables also list sockets of other processes, so a row counts only when
 * its inode is among the process's own.
 */
#include "support/listening_sockets.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace pf::test {

namespace {

constexpr const char* LISTEN_STATE = "0A";

// The inodes of this process's sockets, from the names of its descriptors ("socket:[INODE]").
std::set<std::string> ownSocketInodes() {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
    // For "socket:[12345]" the prefix takes 8 characters and the closing bracket one more, so size
    // minus 9 leaves "12345".
    if (!ec && target.rfind("socket:[", 0) == 0) out.insert(target.substr(8, target.size() - 9));
  }
  return out;
}

// The kernel writes an address as the bytes of each 32-bit word in host order, as hexadecimal.
std::string addressText(const std::string& hex, bool v6) {
  std::vector<unsigned> bytes;
  // Each group of eight digits is read from its last byte back: "0100007F" gives 127, 0, 0, 1.
  for (std::size_t word = 0; word + 8 <= hex.size(); word += 8)
    for (int b = 3; b >= 0; --b)
      bytes.push_back(static_cast<unsigned>(std::stoul(hex.substr(word + 2 * b, 2), nullptr, 16)));
  std::string out;
  if (!v6) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
      out += (i ? "." : "") + std::to_string(bytes[i]);
    return out;
  }
  char part[8];
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // Runs of zero groups stay written out, so the IPv6 loopback appears as [0:0:0:0:0:0:0:1].
    std::snprintf(part, sizeof part, "%x", bytes[i] << 8 | bytes[i + 1]);
    out += (i ? ":" : "") + std::string(part);
  }
  return "[" + out + "]";
}

} // namespace

std::vector<std::string> listeningAddresses() {
  const std::set<std::string> own = ownSocketInodes();
  std::vector<std::string> out;
  for (const bool v6 : {false, true}) {
    std::ifstream table(v6 ? "/proc/self/net/tcp6" : "/proc/self/net/tcp");
    std::string line;
    std::getline(table, line); // the column names
    while (std::getline(table, line)) {
      std::istringstream row(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      row >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
      if (state != LISTEN_STATE || !own.count(inode)) continue;
      const std::size_t colon = local.find(':');
      // Unlike the address, the port is plain hexadecimal: "1F90" gives 8080.
      const int port = static_cast<int>(std::stoul(local.substr(colon + 1), nullptr, 16));
      out.push_back(addressText(local.substr(0, colon), v6) + ":" + std::to_string(port));
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

} // namespace pf::test
