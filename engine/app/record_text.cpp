/*
 * Reads text members of JSON records without throwing on a wrong type, and shortens or lowercases
 * strings.
 */
#include "app/record_text.hpp"

#include <algorithm>
#include <cctype>

namespace pf::app {

std::string textOf(const Json& record, const char* key) {
  if (!record.is_object()) return {};
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string firstChars(const std::string& s, std::size_t n) {
  std::size_t count = 0;
  // UTF-8 continuation bytes are 10xxxxxx, so only lead bytes count: "éa" with n = 1 is cut at
  // byte 2.
  for (std::size_t i = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && count++ == n) return s.substr(0, i);
  return s;
}

std::string lowerCase(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

} // namespace pf::app
