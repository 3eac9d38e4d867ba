#include "machine/program_number.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "base/js_number.hpp"

namespace pf {

namespace {

// Adds one unit in the last place of a digit text ("-12.345" style, digits only after the sign).
std::string incrementMagnitude(std::string s) {
  std::size_t i = s.size();
  while (i-- > 0) {
    if (s[i] == '.' || s[i] == '-') continue;
    if (s[i] != '9') {
      ++s[i];
      return s;
    }
    s[i] = '0';
  }
  const std::size_t at = !s.empty() && s[0] == '-' ? 1 : 0;
  s.insert(at, "1");
  return s;
}

} // namespace

std::string fixedNumber(double v, int decimals) {
  const double half = 0.5 * std::pow(10.0, -decimals);
  if (!(std::fabs(v) >= half)) v = 0;
  char buf[512];
  // Far from a tie the correctly rounded short form is the answer; only values whose scaled fraction lies
  // near one half take the long look below.
  const double scaled = std::fabs(v) * std::pow(10.0, decimals);
  if (std::fabs(scaled - std::floor(scaled) - 0.5) > 1e-4 && scaled < 1e15) {
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    std::string out(buf, r.ptr);
    if (out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
    return out;
  }
  // printf rounds the exact value correctly except on an exact tie, where it prefers the even digit; a tie
  // shows as a single 5 followed only by zeros in a longer expansion, and is then rounded away from zero.
  std::snprintf(buf, sizeof buf, "%.*f", decimals + 40, v);
  const std::string_view longText(buf);
  const std::size_t point = longText.find('.');
  const std::string_view rest = longText.substr(point + 1 + static_cast<std::size_t>(decimals));
  const bool tie =
      !rest.empty() && rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string_view::npos;
  std::string out;
  if (tie) {
    out = std::string(longText.substr(0, point + 1 + static_cast<std::size_t>(decimals)));
    if (decimals == 0) out.pop_back();
    out = incrementMagnitude(std::move(out));
  } else {
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    out = buf;
  }
  if (out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
  return out;
}

std::optional<std::string> plainShortest(double v) {
  std::string s = jsNumber(v);
  if (s.find_first_of("eEIN") != std::string::npos) return std::nullopt;
  return s;
}

long long tenthsOf(double v) {
  return static_cast<long long>(std::floor(v * 10 + 0.5));
}

std::string tenthsText(long long tenths) {
  const unsigned long long m =
      tenths < 0 ? 0ULL - static_cast<unsigned long long>(tenths) : static_cast<unsigned long long>(tenths);
  return (tenths < 0 ? "-" : "") + std::to_string(m / 10) + "." + std::to_string(m % 10);
}

} // namespace pf
