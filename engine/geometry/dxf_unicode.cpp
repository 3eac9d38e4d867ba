/*
 * Converts between UTF-8 and the ASCII escapes used in DXF texts and names. Both directions share
 * escapeAt, so the writer escapes a backslash wherever the reader would see an escape.
 */
#include "geometry/dxf_unicode.hpp"

#include "geometry/utf8_text.hpp"

namespace pf::geo {
namespace {

// unit must fit 16 bits; the digits come from the highest down, so 0xB0 gives \U+00B0.
void appendEscape(std::string& out, char32_t unit) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  out += "\\U+";
  for (int shift = 12; shift >= 0; shift -= 4)
    out += HEX[(unit >> shift) & 0xF];
}

int hexValue(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a') + 10;
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
  return -1;
}

// The code unit of an escape \U+XXXX starting at text[i], or -1 when there is none there.
template <class Text> long escapeAt(const Text& text, std::size_t i) {
  // The length test comes first, so the reads below stay in bounds even when i is at the end of
  // the text.
  if (i + 7 > text.size() || text[i] != '\\' || (text[i + 1] != 'U' && text[i + 1] != 'u') ||
      text[i + 2] != '+')
    return -1;
  long v = 0;
  for (std::size_t k = i + 3; k < i + 7; ++k) {
    const int h = hexValue(static_cast<char32_t>(static_cast<unsigned char>(text[k])));
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

} // namespace

std::string dxfAsciiText(std::string_view utf8) {
  const std::u32string cps = utf8CodePoints(utf8);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < cps.size(); ++i) {
    const char32_t cp = cps[i];
    if (cp == U'\\' && escapeAt(cps, i) >= 0) {
      appendEscape(out, cp);
    } else if (cp >= 0x20 && cp <= 0x7E) {
      out += static_cast<char>(cp);
    } else if (cp > 0xFFFF) {
      // U+1F600 leaves 0xF600: the upper bits 0x3D give D83D, the lower ten 0x200 give DE00.
      const char32_t v = cp - 0x10000;
      appendEscape(out, 0xD800 + (v >> 10));
      appendEscape(out, 0xDC00 + (v & 0x3FF));
    } else {
      appendEscape(out, cp);
    }
  }
  return out;
}

std::string decodeDxfUnicodeEscapes(std::string_view text) {
  if (text.find('\\') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const long unit = escapeAt(text, i);
    if (unit < 0) {
      // Output is never scanned again, so a decoded backslash cannot start a new escape.
      out += text[i++];
      continue;
    }
    i += 7;
    auto cp = static_cast<char32_t>(unit);
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      // Only an escape directly after the high surrogate can complete it. One that does not fit is
      // not consumed and is decoded on the next round.
      const long low = escapeAt(text, i);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        i += 7;
        cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
      } else {
        cp = REPLACEMENT_CHARACTER;
      }
    } else if ((cp >= 0xDC00 && cp <= 0xDFFF) || cp == 0) {
      cp = REPLACEMENT_CHARACTER;
    }
    appendUtf8(out, cp);
  }
  return out;
}

} // namespace pf::geo
