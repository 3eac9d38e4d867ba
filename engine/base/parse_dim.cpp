/*
 * Turns typed dimensions into numbers, with NaN as the one sign of failure. parseDim trims, strips
 * inch marks and tries mixedNumber, simpleFraction and plainDecimal in turn; each accepts only if
 * it uses up the whole text. readLength looks for marks before calling parseDim, since parseDim
 * discards inch marks, and then converts through millimetres when the mark names a unit other than
 * the display unit. Empty text is NaN here, whereas jsToNumber makes it 0.
 */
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
  // isalnum is undefined for negative values, hence the cast for bytes above 0x7F.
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
    // Only the character after "in" is tested, so "12in" loses its mark while "12 inches" keeps
    // its letters and then fails to parse.
    if ((c == 'i' || c == 'I') && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == 'N') &&
        (i + 2 == s.size() || !isWordChar(s[i + 2]))) {
      ++i;
      continue;
    }
    out.push_back(c);
  }
  return out;
}

// Reads s from left to right. A sign, digits or ch call that finds nothing returns false and
// leaves i where it was, so another form can be tried at the same place. s is a reference and must
// outlive the cursor.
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
  // The whole part and the fraction must be set apart by blanks or by one hyphen: "12 3/8" and
  // "12-3/8" both give 12.375. "3/8" leaves here, because a slash follows its first digits, and is
  // picked up by simpleFraction.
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
  // Requiring den > 0 keeps "3/0" from dividing by zero.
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
    // The exponent is read only to prove it has digits; decimalValue rereads the whole text below,
    // so "1.5e2" gives 150.
    double e;
    if (!c.digits(e)) return false;
  }
  if (!c.done()) return false;
  out = decimalValue(s);
  return true;
}

// The first inch mark a text carries ("in", "\"" or "''"), as typed; stripInchMarks drops every one.
std::string firstInchMark(const std::string& s) {
  // The marks matched here must stay the same as in stripInchMarks; one that only the latter knew
  // would vanish and the number would pass for the display unit.
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') return "\"";
    if (s[i] == '\'' && i + 1 < s.size() && s[i + 1] == '\'') return "''";
    if ((s[i] == 'i' || s[i] == 'I') && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == 'N') &&
        (i + 2 == s.size() || !isWordChar(s[i + 2])))
      return s.substr(i, 2);
  }
  return "";
}

// A metric mark ending the text ("640mm", "64 cm"), as typed; the text before it is left in `rest`.
std::string metricMark(const std::string& s, std::string& rest) {
  if (s.size() < 3) return "";
  const std::string tail = s.substr(s.size() - 2);
  const char u0 = static_cast<char>(std::tolower(static_cast<unsigned char>(tail[0])));
  const char u1 = static_cast<char>(std::tolower(static_cast<unsigned char>(tail[1])));
  if (u1 != 'm' || (u0 != 'm' && u0 != 'c')) return "";
  const char before = s[s.size() - 3];
  // A digit, blank or point must stand before the mark, so "5mmm" carries none.
  if (!isDigit(before) && !isBlank(before) && before != '.') return "";
  rest = s.substr(0, s.size() - 2);
  return tail;
}

} // namespace

LengthReading readLength(std::string_view raw, Unit unit) {
  LengthReading r;
  std::string rest;
  const std::string text = jsTrim(raw);
  std::string metric = metricMark(text, rest);
  // The inch mark is sought in what the metric mark leaves: "6 in 3 mm" leaves "6 in 3 ", which
  // yields "in" and so sets otherMark.
  std::string inch = firstInchMark(metric.empty() ? text : rest);
  r.mark = metric.empty() ? inch : metric;
  if (!metric.empty() && !inch.empty()) r.otherMark = inch;
  // parseDim strips inch marks only, so a metric mark has to be cut off first or "640mm" would be
  // NaN.
  const double number = parseDim(std::string_view(metric.empty() ? text : rest));
  if (!r.otherMark.empty() || std::isnan(number)) {
    r.value = NaN;
    return r;
  }
  if (r.mark.empty()) {
    r.value = number;
    return r;
  }
  const bool cm = !metric.empty() && (metric[0] == 'c' || metric[0] == 'C');
  const double markMm = metric.empty() ? unitToMm(Unit::In) : cm ? unitToMm(Unit::Cm) : unitToMm(Unit::Mm);
  // When the mark names the display unit the number passes unchanged, with no rounding from a
  // multiply and divide. Otherwise it goes through millimetres: "25 mm" read in centimetres is 25
  // * 1 / 10 = 2.5.
  r.value = markMm == unitToMm(unit) ? number : number * markMm / unitToMm(unit);
  return r;
}

LengthReading readLength(const Json& raw, Unit unit) {
  if (raw.is_string()) return readLength(std::string_view(raw.get_ref<const std::string&>()), unit);
  // A stored JSON number has no mark, so it is taken as already being in the display unit.
  return LengthReading{parseDim(raw), "", ""};
}

double parseLength(const Json& raw, Unit unit) {
  return readLength(raw, unit).value;
}

double parseDim(std::string_view raw) {
  // The trim after stripping matters: 12 " becomes "12 " once its mark is gone, and the trailing
  // blank would make every form fail.
  std::string t = jsTrim(jsTrim(stripInchMarks(jsTrim(raw))));
  if (t.empty()) return NaN;
  double v;
  // The finite test turns an overflow such as "1e999", which reads as infinity, into NaN.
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
