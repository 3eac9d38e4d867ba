/*
 * Turns a JSON record into a profile whose command lines all match one narrow pattern, and writes
 * such a profile back as JSON. customProfile checks the name, then the header lines, then the on,
 * off and end commands. The first failure throws, so the caller never receives a half-filled
 * profile.
 */
#include "machine/custom_profile.hpp"

#include <cctype>
#include <regex>

#include "base/error.hpp"

namespace pf {

namespace {

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r\n\f\v");
  if (b == std::string::npos) return {};
  auto e = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(b, e - b + 1);
}

std::string command(const Json& v) {
  if (!v.is_string()) throw UserError("Custom command must be single-line text");
  const auto& raw = v.get_ref<const std::string&>();
  // Both limits apply to the untrimmed text, so even a trailing line break is refused.
  if (raw.size() > 160 || raw.find_first_of("\r\n") != std::string::npos)
    throw UserError("Custom command must be single-line text");
  std::string c = trim(raw);
  for (auto& ch : c)
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // One M, T, S or G4 word, then P, S, T or F parameters, each after exactly one space or tab: "m7
  // p0.5" passes as "M7 P0.5", while "M3S100", "M3 M5" and "G1 X5" fail.
  static const std::regex FORM(
      R"(^(M[0-9]+|T[0-9]+|S[0-9]+(\.[0-9]+)?|G0?4)([ \t][PSTF][+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+))*$)");
  if (!std::regex_match(c, FORM))
    throw UserError(
        "Custom commands only support M/T/S and G4 dwell; they cannot change coordinates or units or "
        "insert motion");
  return c;
}

// Characters, not bytes: a name in any script gets the same 80.
std::size_t codePoints(const std::string& s) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx, so a three-byte character counts once.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

} // namespace

CustomProfile customProfile(const Json& value) {
  if (!value.is_object()) throw UserError("Custom postprocessor must be a JSON object");
  CustomProfile p;
  auto name = value.find("name");
  std::string n = name != value.end() && name->is_string() ? trim(name->get<std::string>()) : std::string();
  if (n.empty() || codePoints(n) > 80)
    throw UserError("Custom postprocessor name must be 1 to 80 characters");
  p.name = n;
  auto header = value.find("header");
  if (header == value.end() || !header->is_array() || header->size() > 20)
    throw UserError("Initialization commands must be an array of at most 20 lines");
  for (const auto& h : *header)
    p.header.push_back(command(h));
  // A missing member reads as this null, which command refuses; it is static because the lambda
  // returns a reference to it.
  static const Json NONE;
  auto member = [&](const char* key) -> const Json& {
    auto it = value.find(key);
    return it == value.end() ? NONE : *it;
  };
  p.on = command(member("on"));
  p.off = command(member("off"));
  p.end = command(member("end"));
  return p;
}

Json toJson(const CustomProfile& p) {
  return Json{{"name", p.name}, {"header", p.header}, {"on", p.on}, {"off", p.off}, {"end", p.end}};
}

} // namespace pf
