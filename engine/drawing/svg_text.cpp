#include "drawing/svg_text.hpp"

#include <charconv>
#include <cmath>

namespace pf::drawing {

double N(double v) {
  return std::round(v * 1000.0) / 1000.0;
}

void appendNum(std::string& s, double v) {
  double r = std::isfinite(v) ? N(v) : 0.0;
  if (r == 0.0) r = 0.0; // no "-0"
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed);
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
      cp = b & (0x3F >> (len - 1));
      for (size_t k = 1; k < len; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    } else {
      len = 1;
    }
    w += cp > 0xFF ? 1.0 : 0.6;
    i += len;
  }
  return w;
}

} // namespace pf::drawing
