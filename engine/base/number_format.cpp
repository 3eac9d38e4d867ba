#include "base/number_format.hpp"

#include "base/js_number.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace pf {

int unitDecimals(int unitIndex) {
  return unitIndex == 1 ? 1 : unitIndex == 2 ? 2 : 3;
}

namespace {

// The exact value rounded to `digits` decimals (ties to even, as printf does).
std::string printed(double a, int digits) {
  char buf[160];
  auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, digits);
  return std::string(buf, res.ptr);
}

// Whether a (finite, >= 0) lies exactly halfway between two dp-decimal numbers: with a = m * 2^e and m
// odd, a * 10^dp * 2 = m * 5^dp * 2^(e + dp + 1) is an odd integer exactly when e = -(dp + 1).
bool exactTie(double a, int dp) {
  if (a == 0) return false;
  int e = 0;
  const double fr = std::frexp(a, &e);
  auto m = static_cast<std::uint64_t>(std::ldexp(fr, 53));
  int ex = e - 53;
  const int tz = std::countr_zero(m);
  m >>= tz;
  ex += tz;
  return ex == -(dp + 1);
}

// |v| with dp decimals, rounded half away from zero on the exact binary value. printf already rounds the
// exact value; it differs only on exact ties, which it sends to the even neighbour.
std::string roundedMagnitude(double a, int dp) {
  if (!exactTie(a, dp)) return printed(a, dp);
  // The exact value has dp + 1 decimals ending in 5: drop the 5 and carry upward.
  std::string s = printed(a, dp + 1);
  s.pop_back();
  if (dp == 0) s.pop_back();
  int i = static_cast<int>(s.size()) - 1;
  for (; i >= 0; --i) {
    char& ch = s[static_cast<size_t>(i)];
    if (ch == '.') continue;
    if (ch == '9') {
      ch = '0';
    } else {
      ++ch;
      break;
    }
  }
  if (i < 0) s.insert(s.begin(), '1');
  return s;
}

} // namespace

std::string toFixed(double v, int dp) {
  if (!std::isfinite(v) || std::fabs(v) >= 1e21) return jsNumber(v);
  dp = std::clamp(dp, 0, 100);
  std::string s = roundedMagnitude(std::fabs(v), dp);
  if (v < 0) s.insert(s.begin(), '-');
  return s;
}

std::string fmt(double v, int dp) {
  if (!std::isfinite(v)) return "—";
  std::string s = toFixed(v, dp);
  if (s.rfind("-", 0) == 0 && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  if (dp == 3 && s.find('.') != std::string::npos && s.back() == '0') s.pop_back();
  return s;
}

std::string fmt(std::optional<double> v, int dp) {
  return v ? fmt(*v, dp) : std::string("—");
}

std::string fmtLen(double v, int unitIndex) {
  return fmt(v, unitDecimals(unitIndex));
}

std::string fmtFrac(double v, int unitIndex) {
  if (unitIndex != 0 || !std::isfinite(v)) return "";
  const std::string sign = v < 0 ? "-" : "";
  const double a = std::fabs(v);
  double whole = std::floor(a + 1e-9);
  const double rem = a - whole;
  long sixteenths = static_cast<long>(std::floor(rem * 16 + 0.5));
  if (sixteenths >= 16) {
    whole += 1;
    sixteenths = 0;
  }
  if (sixteenths < 0) sixteenths = 0;
  const std::string w = fmt(whole, 0);
  if (sixteenths == 0) return (whole == 0 ? std::string() : sign) + w + "\"";
  long num = sixteenths, den = 16;
  while (num % 2 == 0)
    num /= 2, den /= 2;
  const std::string f = std::to_string(num) + "/" + std::to_string(den) + "\"";
  if (whole != 0) return sign + w + "-" + f;
  return sign + f;
}

} // namespace pf
