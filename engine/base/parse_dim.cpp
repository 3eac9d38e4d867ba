#include "base/parse_dim.hpp"

#include "base/js_number.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace pf {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

bool isWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Drops the inch marks: every double quote, every pair of single quotes and every "in" that ends a word.
std::string stripInchMarks(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') continue;
    if (c == '\'' && i + 1 < s.size() && s[i + 1] == '\'') {
      ++i;
      continue;
    }
    if ((c == 'i' || c == 'I') && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == 'N') &&
        (i + 2 == s.size() || !isWordChar(s[i + 2]))) {
      ++i;
      continue;
    }
    out.push_back(c);
  }
  return out;
}

struct Cursor {
  const std::string& s;
  size_t i = 0;
  bool done() const { return i == s.size(); }
  bool sign(bool& neg) {
    neg = false;
    if (!done() && (s[i] == '+' || s[i] == '-')) {
      neg = s[i] == '-';
      ++i;
      return true;
    }
    return false;
  }
  bool digits(double& v) {
    size_t a = i;
    while (!done() && isDigit(s[i]))
      ++i;
    if (i == a) return false;
    v = decimalValue(std::string_view(s).substr(a, i - a));
    return true;
  }
  size_t blanks() {
    size_t a = i;
    while (!done() && isBlank(s[i]))
      ++i;
    return i - a;
  }
  bool ch(char c) {
    if (!done() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
};

// numerator, blanks, slash, blanks, denominator to the end of the text.
bool fractionTail(Cursor& c, double& num, double& den) {
  if (!c.digits(num)) return false;
  c.blanks();
  if (!c.ch('/')) return false;
  c.blanks();
  if (!c.digits(den)) return false;
  return c.done();
}

bool mixedNumber(const std::string& s, double& out) {
  Cursor c{s};
  bool neg;
  c.sign(neg);
  double whole, num, den;
  if (!c.digits(whole)) return false;
  if (c.blanks() == 0 && !c.ch('-')) return false;
  if (!fractionTail(c, num, den) || !(den > 0)) return false;
  // The sign of the whole part applies to the fraction as well: "-2 1/2" is -2.5 (also "-0 1/2" is -0.5).
  out = neg ? -(whole + num / den) : whole + num / den;
  return true;
}

bool simpleFraction(const std::string& s, double& out) {
  Cursor c{s};
  bool neg;
  c.sign(neg);
  double num, den;
  if (!fractionTail(c, num, den) || !(den > 0)) return false;
  out = (neg ? -num : num) / den;
  return true;
}

bool plainDecimal(const std::string& s, double& out) {
  Cursor c{s};
  bool neg;
  c.sign(neg);
  size_t mant = 0;
  while (!c.done() && isDigit(s[c.i]))
    ++c.i, ++mant;
  if (c.ch('.'))
    while (!c.done() && isDigit(s[c.i]))
      ++c.i, ++mant;
  if (mant == 0) return false;
  if (!c.done() && (s[c.i] == 'e' || s[c.i] == 'E')) {
    ++c.i;
    bool eneg;
    c.sign(eneg);
    double e;
    if (!c.digits(e)) return false;
  }
  if (!c.done()) return false;
  out = decimalValue(s);
  return true;
}

} // namespace

double parseDim(std::string_view raw) {
  std::string t = jsTrim(jsTrim(stripInchMarks(jsTrim(raw))));
  if (t.empty()) return NaN;
  double v;
  if (mixedNumber(t, v) || simpleFraction(t, v) || plainDecimal(t, v)) return std::isfinite(v) ? v : NaN;
  return NaN;
}

double parseDim(const Json& raw) {
  if (raw.is_number()) {
    double v = raw.get<double>();
    return std::isfinite(v) ? v : NaN;
  }
  if (raw.is_string()) return parseDim(std::string_view(raw.get_ref<const std::string&>()));
  return NaN;
}

} // namespace pf
