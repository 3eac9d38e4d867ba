/*
 * Builds the text of drawings by appending to a string the caller owns, so one buffer can collect
 * a whole drawing. Numbers are written with std::to_chars, which ignores the locale and so keeps
 * the decimal point a dot. Text is escaped byte by byte, while its width is measured per UTF-8
 * character.
 */
#include "drawing/svg_text.hpp"

#include <charconv>
#include <cmath>

namespace pf::drawing {

double N(double v) {
  return std::round(v * 1000.0) / 1000.0;
}

void appendNum(std::string& s, double v) {
  if (!std::isfinite(v)) {
    s += '0';
    return;
  }
  double m = std::round(v * 1000.0);
  if (std::abs(m) < 9e15) {
    // Thousandths as a whole number: exact, and far cheaper than a general float conversion on the
    // thousands of numbers of a 3D frame.
    auto t = static_cast<long long>(m);
    // The sign is written by hand because the whole part can lose it: -0.5 gives t = -500, and 500
    // / 1000 is 0. A value that rounds to zero gets no sign.
    if (t < 0) s += '-';
    unsigned long long u =
        t < 0 ? 0ULL - static_cast<unsigned long long>(t) : static_cast<unsigned long long>(t);
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, u / 1000);
    s.append(buf, res.ptr);
    unsigned frac = static_cast<unsigned>(u % 1000);
    if (frac) {
      char f[4] = {'.', static_cast<char>('0' + frac / 100), static_cast<char>('0' + frac / 10 % 10),
                   static_cast<char>('0' + frac % 10)};
      int len = 4;
      // The loop ends because frac is not zero: 12.5 leaves ".500", which is cut to ".5".
      while (f[len - 1] == '0')
        --len;
      s.append(f, static_cast<size_t>(len));
    }
    return;
  }
  double r = m / 1000.0;
  char buf[512];
  auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed);
  s.append(buf, res.ptr);
}

void appendExact(std::string& s, double v) {
  if (!std::isfinite(v)) {
    s += '0';
    return;
  }
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  s.append(buf, res.ptr);
}

std::string num(double v) {
  std::string s;
  appendNum(s, v);
  return s;
}

void appendEscaped(std::string& s, std::string_view text) {
  for (char ch : text) {
    switch (ch) {
    case '&':
      s += "&amp;";
      break;
    case '<':
      s += "&lt;";
      break;
    case '>':
      s += "&gt;";
      break;
    case '"':
      s += "&quot;";
      break;
    case '\'':
      s += "&#39;";
      break;
    default:
      // XML 1.0 has no way to write the other control characters, so they are left out.
      if (static_cast<unsigned char>(ch) >= 0x20 || ch == '\t' || ch == '\n' || ch == '\r') s += ch;
    }
  }
}

std::string xmlEscape(std::string_view text) {
  std::string s;
  appendEscaped(s, text);
  return s;
}

double textEm(std::string_view utf8) {
  double w = 0;
  for (size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i]);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    unsigned cp = b;
    if (len > 1 && i + len <= utf8.size()) {
      // The mask drops the length bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or four
      // bytes.
      cp = b & (0x3F >> (len - 1));
      for (size_t k = 1; k < len; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    } else {
      // A sequence cut off by the end of the text counts its lead byte as one narrow character.
      len = 1;
    }
    w += cp > 0xFF ? 1.0 : 0.6;
    i += len;
  }
  return w;
}

} // namespace pf::drawing
