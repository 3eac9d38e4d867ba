#include "catalog/entries.hpp"

#include <map>

namespace pf {
namespace {

// Families add their keys here, one line each.
std::map<std::string, ComponentEntry, std::less<>> buildEntries() {
  std::map<std::string, ComponentEntry, std::less<>> m;
  for (const char* k : {"t1", "t2", "t3"})
    m[k] = teeEntry(k);
  return m;
}

} // namespace

const ComponentEntry* entryOf(std::string_view key) {
  static const auto table = buildEntries();
  auto it = table.find(key);
  return it == table.end() ? nullptr : &it->second;
}

} // namespace pf
