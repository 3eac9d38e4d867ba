#include "base/number_format.hpp"

#include "base/js_number.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace pf {

int unitDecimals(int unitIndex) {
  return unitIndex == 1 ? 1 : unitIndex == 2 ? 2 : 3;
}

namespace {

std::string printed(double a, int digits) {
  char buf[1200];
  int n = std::snprintf(buf, sizeof buf, "%.*f", digits, a);
  return std::string(buf, static_cast<size_t>(n));
}

// |v| with dp decimals, rounded half away from zero on the exact binary value. printf rounds exact ties to
// even, so the digit after the last kept one is read from a longer, truncated expansion instead.
std::string roundedMagnitude(double a, int dp) {
  constexpr int EXTRA = 24;
  std::string longer = printed(a, dp + EXTRA);
  const size_t cut = longer.size() - EXTRA;
  // The tail may itself have been rounded up into the next digit (…4999… printed as …5000…) or down;
  // only an all-9 or all-0 tail can hide that, and then the full exact expansion decides.
  bool ambiguous = true;
  for (size_t i = cut; i < longer.size(); ++i)
    if (longer[i] != '0' && longer[i] != '9') ambiguous = false;
  if (ambiguous) {
    std::string exact = printed(a, 1100);
    longer = exact.substr(0, exact.size() - 1100 + static_cast<size_t>(dp) + 1);
  } else {
    longer = longer.substr(0, cut + 1);
  }
  const bool up = longer.back() >= '5';
  longer.pop_back();
  if (dp == 0 && !longer.empty() && longer.back() == '.') longer.pop_back();
  if (up) {
    int i = static_cast<int>(longer.size()) - 1;
    for (; i >= 0; --i) {
      char& ch = longer[static_cast<size_t>(i)];
      if (ch == '.') continue;
      if (ch == '9') {
        ch = '0';
      } else {
        ++ch;
        break;
      }
    }
    if (i < 0) longer.insert(longer.begin(), '1');
  }
  return longer;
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
