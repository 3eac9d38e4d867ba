/*
 * Prints doubles and reads text by JavaScript's number rules. jsNumber takes the shortest
 * round-trip digits from the library and places the decimal point itself. jsToNumber goes the
 * other way: it trims with jsTrim, checks the grammar by hand, and only then passes the text to
 * decimalValue, which does no such check.
 */
#include "base/js_number.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

namespace pf {

std::string jsNumber(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  if (v == 0) return "0";
  // Shortest round-trip digits in scientific form: d[.ddd]e[+-]x.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  std::string sign;
  if (sci[0] == '-') {
    sign = "-";
    sci.erase(0, 1);
  }
  size_t epos = sci.find('e');
  std::string mant = sci.substr(0, epos);
  int exp10 = std::atoi(sci.c_str() + epos + 1);
  std::string digits;
  for (char ch : mant)
    if (ch != '.') digits.push_back(ch);
  const int k = static_cast<int>(digits.size());
  // n is where the decimal point falls, counted from the first digit. 1270 has digits "127", so k
  // is 3 and n is 4, and one zero is appended; 0.5 has n = 0 and gets "0." in front.
  const int n = exp10 + 1; // value = 0.digits * 10^n
  std::string out;
  if (k <= n && n <= 21) {
    out = digits + std::string(static_cast<size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out = digits.substr(0, static_cast<size_t>(n)) + "." + digits.substr(static_cast<size_t>(n));
  } else if (-6 < n && n <= 0) {
    // The limit on n keeps 1e-6 (n = -5) as "0.000001", while 1e-7 (n = -6) goes to the exponent
    // form.
    out = "0." + std::string(static_cast<size_t>(-n), '0') + digits;
  } else {
    const int e = n - 1;
    out = digits.substr(0, 1);
    if (k > 1) out += "." + digits.substr(1);
    out += e < 0 ? "e-" : "e+";
    out += std::to_string(e < 0 ? -e : e);
  }
  return sign + out;
}

double decimalValue(std::string_view text) {
  bool neg = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    neg = text[0] == '-';
    // from_chars accepts no leading plus, so the sign is taken off here and put back at the end.
    text.remove_prefix(1);
  }
  double v = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars leaves v untouched when out of range; strtod tells the two cases apart, giving
  // infinity for 1e400 and 0 for 1e-400.
  if (res.ec == std::errc::result_out_of_range) v = std::strtod(std::string(text).c_str(), nullptr);
  return neg ? -v : v;
}

namespace {

// Length of a JavaScript white-space or line-terminator character at the start of s (UTF-8), or 0.
size_t jsSpaceAt(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const size_t left = s.size() - i;
  // The first byte is read unchecked, so callers must pass i < s.size().
  unsigned char c = b(0);
  if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return 1;
  if (left >= 2 && c == 0xC2 && b(1) == 0xA0) return 2; // NBSP
  if (left >= 3) {
    // The code point counts only once the next test has confirmed a three-byte sequence: E2 80 83
    // gives U+2003.
    unsigned cp = ((c & 0x0Fu) << 12) | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
    if ((c & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80) {
      if (cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
          cp == 0x205F || cp == 0x3000 || cp == 0xFEFF)
        return 3;
    }
  }
  return 0;
}

// Tries starts one to three bytes back. jsSpaceAt sees the text beyond end too, so its length must
// equal len for the character to stop exactly at end.
size_t jsSpaceBefore(std::string_view s, size_t end) {
  for (size_t len = 1; len <= 3 && len <= end; ++len)
    if (jsSpaceAt(s, end - len) == len) return len;
  return 0;
}

} // namespace

std::string jsTrim(std::string_view text) {
  size_t a = 0, e = text.size();
  while (a < e) {
    size_t l = jsSpaceAt(text, a);
    if (!l) break;
    a += l;
  }
  while (e > a) {
    size_t l = jsSpaceBefore(text, e);
    if (!l) break;
    e -= l;
  }
  return std::string(text.substr(a, e - a));
}

double jsToNumber(std::string_view text) {
  const std::string t = jsTrim(text);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (t.empty()) return 0.0;
  // A bare "0x" is too short for this branch and ends as NaN below, as does "-0x10", because a
  // prefix is recognised only without a sign.
  if (t.size() > 2 && t[0] == '0') {
    int base = 0;
    char p = static_cast<char>(t[1] | 0x20);
    if (p == 'x') base = 16;
    if (p == 'o') base = 8;
    if (p == 'b') base = 2;
    if (base) {
      double v = 0;
      for (size_t i = 2; i < t.size(); ++i) {
        char ch = static_cast<char>(t[i] | 0x20);
        // 99 exceeds every base, so a character that is no digit or letter fails the same test as
        // a digit too large for the base, such as the 2 in "0b12".
        int d = (ch >= '0' && ch <= '9') ? ch - '0' : (ch >= 'a' && ch <= 'z') ? ch - 'a' + 10 : 99;
        if (d >= base) return nan;
        v = v * base + d;
      }
      return v;
    }
  }
  size_t i = 0;
  bool neg = false;
  if (t[i] == '+' || t[i] == '-') {
    neg = t[i] == '-';
    ++i;
  }
  std::string_view rest(t.data() + i, t.size() - i);
  if (rest == "Infinity")
    return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  // StrDecimalLiteral: digits [. digits] [e [+-] digits], at least one digit in the mantissa.
  size_t j = 0, mant = 0;
  while (j < rest.size() && rest[j] >= '0' && rest[j] <= '9')
    ++j, ++mant;
  if (j < rest.size() && rest[j] == '.') {
    ++j;
    while (j < rest.size() && rest[j] >= '0' && rest[j] <= '9')
      ++j, ++mant;
  }
  // Digits on either side of the point are enough: ".5" and "5." pass, "." and a lone sign do not.
  if (mant == 0) return nan;
  if (j < rest.size() && (rest[j] == 'e' || rest[j] == 'E')) {
    size_t k = j + 1;
    if (k < rest.size() && (rest[k] == '+' || rest[k] == '-')) ++k;
    size_t ed = 0;
    while (k < rest.size() && rest[k] >= '0' && rest[k] <= '9')
      ++k, ++ed;
    if (ed == 0) return nan;
    j = k;
  }
  // Anything left over spoils the number: "12abc" stops at j = 2 and is NaN.
  if (j != rest.size()) return nan;
  const double v = decimalValue(rest);
  return neg ? -v : v;
}

} // namespace pf
