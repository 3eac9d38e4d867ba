#include "base/number_format.hpp"

#include "base/js_number.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace pf {

int unitDecimals(int unitIndex) {
  return unitIndex == 1 ? 1 : unitIndex == 2 ? 2 : 3;
}

namespace {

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

constexpr std::array<double, 7> POW10{1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
constexpr std::array<std::uint64_t, 7> IPOW10{1, 10, 100, 1000, 10000, 100000, 1000000};
constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The common case of a shown number (a few decimals, below a billion) without the general conversion: a
// scaled by 10^dp is off its exact value by at most one unit in the last place, so wherever its fraction
// stays clear of one half by more than that, rounding the product rounds the exact value. Near a half
// (exact ties among them) it gives up and returns nullptr.
char* fastFixed(char* p, double a, int dp) {
  if (dp > 6 || !(a < 1e9)) return nullptr;
  const double x = a * POW10[static_cast<size_t>(dp)];
  // x stays below 1e15, so the conversion truncates it exactly: its floor, without the library call.
  const auto truncated = static_cast<std::uint64_t>(x);
  const double frac = x - static_cast<double>(truncated);
  if (std::fabs(frac - 0.5) <= 4e-16 * x + 1e-300) return nullptr;
  const std::uint64_t n = truncated + (frac > 0.5 ? 1 : 0);
  const std::uint64_t scale = IPOW10[static_cast<size_t>(dp)];
  // The whole part (below ten digits here), written from its last digit back, two at a time.
  std::uint64_t w = n / scale;
  int len = 1;
  for (std::uint64_t t = 10; w >= t && len < 19; t *= 10)
    ++len;
  char* q = p + len;
  for (; w >= 100; w /= 100) {
    q -= 2;
    std::memcpy(q, &DIGIT_PAIRS[2 * (w % 100)], 2);
  }
  if (w >= 10)
    std::memcpy(q - 2, &DIGIT_PAIRS[2 * w], 2);
  else
    q[-1] = static_cast<char>('0' + w);
  p += len;
  if (dp == 0) return p;
  *p++ = '.';
  auto f = static_cast<std::uint32_t>(n % scale);
  char* d = p + dp;
  for (; d - p >= 2; f /= 100) {
    d -= 2;
    std::memcpy(d, &DIGIT_PAIRS[2 * (f % 100)], 2);
  }
  if (d != p) *p = static_cast<char>('0' + f);
  return p + dp;
}

// Writes v (finite, below 1e21 in magnitude) with dp decimals into buf, rounded half away from zero on the
// exact binary value, and returns the end. to_chars rounds the exact value too but sends exact ties to the
// even neighbour; those are carried upward by hand. Room needed: 22 + 1 + dp + 2 characters.
char* fixedInto(char* buf, char* end, double v, int dp) {
  char* p = buf;
  if (v < 0) *p++ = '-';
  const double a = std::fabs(v);
  if (char* q = fastFixed(p, a, dp)) return q;
  if (!exactTie(a, dp)) return std::to_chars(p, end, a, std::chars_format::fixed, dp).ptr;
  // The exact value has dp + 1 decimals ending in 5: drop the 5 and carry.
  char* q = std::to_chars(p + 1, end, a, std::chars_format::fixed, dp + 1).ptr - 1;
  if (dp == 0) --q;
  char* i = q - 1;
  for (; i > p; --i) {
    if (*i == '.') continue;
    if (*i != '9') break;
    *i = '0';
  }
  if (i == p) { // every digit was 9: one more digit in front
    *p = '1';
    return q;
  }
  ++*i;
  // No new digit: close the gap left in front.
  std::memmove(p, p + 1, static_cast<size_t>(q - p - 1));
  return q - 1;
}

constexpr int MAX_DP = 100;

} // namespace

std::string toFixed(double v, int dp) {
  if (!std::isfinite(v) || std::fabs(v) >= 1e21) return jsNumber(v);
  dp = std::clamp(dp, 0, MAX_DP);
  char buf[32 + MAX_DP];
  return std::string(buf, fixedInto(buf, buf + sizeof buf, v, dp));
}

namespace {
// The texts of fmt from the written digits: no sign on a zero, and one trailing zero only at three decimals.
std::string shown(char* begin, char* end, int dp) {
  if (*begin == '-') {
    bool zero = true;
    for (char* c = begin + 1; c < end && zero; ++c)
      zero = *c == '0' || *c == '.';
    if (zero) ++begin;
  }
  if (dp == 3 && end[-1] == '0') --end; // 12.500 -> 12.50
  return std::string(begin, end);
}
} // namespace

namespace {

// Writes the `count` lowest decimal digits of v (leading zeros included) backwards, ending at q; returns
// their start.
[[gnu::always_inline]] inline char* digitsBack(char* q, std::uint64_t v, int count) {
  for (; count >= 2; count -= 2, v /= 100) {
    q -= 2;
    std::memcpy(q, &DIGIT_PAIRS[2 * (v % 100)], 2);
  }
  if (count == 1) *--q = static_cast<char>('0' + v % 10);
  return q;
}

// Writes every decimal digit of v (at least one) backwards, ending at q; returns their start.
[[gnu::always_inline]] inline char* wholeBack(char* q, std::uint64_t v) {
  for (; v >= 100; v /= 100) {
    q -= 2;
    std::memcpy(q, &DIGIT_PAIRS[2 * (v % 100)], 2);
  }
  if (v >= 10) {
    q -= 2;
    std::memcpy(q, &DIGIT_PAIRS[2 * v], 2);
  } else {
    *--q = static_cast<char>('0' + v);
  }
  return q;
}

// The digits of fmt for a finite v below a billion with DP decimals, written backwards to end, where
// rounding the scaled value rounds the exact one (the test of fastFixed); their start, or nullptr near a
// half. Written from the last digit back, the sign is decided once the rounded number is known: a value that
// rounds to zero shows none.
template <int DP> char* fastFmt(char* end, double v) {
  constexpr std::uint64_t SCALE = IPOW10[DP];
  const double a = std::fabs(v);
  const double x = a * POW10[DP];
  // x stays below 1e12: the signed conversions, one instruction each, truncate it exactly.
  const auto truncated = static_cast<std::int64_t>(x);
  const double frac = x - static_cast<double>(truncated);
  if (std::fabs(frac - 0.5) <= 4e-16 * x + 1e-300) return nullptr;
  const auto n = static_cast<std::uint64_t>(truncated + (frac > 0.5 ? 1 : 0));
  char* q = end;
  if constexpr (DP > 0) {
    std::uint64_t f = n % SCALE;
    int decimals = DP;
    if (DP == 3 && f % 10 == 0) { // 12.500 -> 12.50
      f /= 10;
      decimals = 2;
    }
    q = digitsBack(q, f, decimals);
    *--q = '.';
  }
  q = wholeBack(q, n / SCALE);
  if (v < 0 && n != 0) *--q = '-';
  return q;
}

} // namespace

std::string fmt(double v, int dp) {
  // The common case straight away: a few decimals, below a billion.
  if (std::fabs(v) < 1e9) {
    char buf[24];
    char* const end = buf + sizeof buf;
    char* start = nullptr;
    switch (dp) {
    case 0:
      start = fastFmt<0>(end, v);
      break;
    case 1:
      start = fastFmt<1>(end, v);
      break;
    case 2:
      start = fastFmt<2>(end, v);
      break;
    case 3:
      start = fastFmt<3>(end, v);
      break;
    default:
      if (dp >= 4 && dp <= 6) {
        char* p = buf;
        if (v < 0) *p++ = '-';
        if (char* last = fastFixed(p, std::fabs(v), dp)) return shown(buf, last, dp);
      }
      break;
    }
    if (start) return std::string(start, end);
  }
  if (!std::isfinite(v)) return "—";
  if (std::fabs(v) >= 1e21) return jsNumber(v);
  dp = std::clamp(dp, 0, MAX_DP);
  char buf[32 + MAX_DP];
  return shown(buf, fixedInto(buf, buf + sizeof buf, v, dp), dp);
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
  if (sixteenths == 0) return sign + w + "\"";
  long num = sixteenths, den = 16;
  while (num % 2 == 0)
    num /= 2, den /= 2;
  const std::string f = std::to_string(num) + "/" + std::to_string(den) + "\"";
  if (whole != 0) return sign + w + "-" + f;
  return sign + f;
}

} // namespace pf
