/*
 * Converts between UTF-8 bytes and code points and flattens texts to one line. Decoding moves a
 * byte index forward by at least one byte per step, so malformed input still ends the loop.
 * Encoding applies the same limits in reverse, so surrogates and values beyond U+10FFFF become
 * U+FFFD in both directions.
 */
#include "geometry/utf8_text.hpp"

namespace pf::geo {
namespace {

// Decodes the sequence starting at text[i] and advances i past it (one byte for an invalid one).
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  std::size_t len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return REPLACEMENT_CHARACTER;
  }
  // This must come before the continuation bytes are read, because byte() does no bounds check. A
  // text ending in E2 82 gives two U+FFFD, one for each byte.
  if (i + len > text.size()) {
    ++i;
    return REPLACEMENT_CHARACTER;
  }
  for (std::size_t k = 1; k < len; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return REPLACEMENT_CHARACTER;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // The minimum for each length rejects overlong forms: C0 80 decodes to 0, below 0x80, so the two
  // bytes become one U+FFFD each.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return REPLACEMENT_CHARACTER;
  }
  i += len;
  return cp;
}

} // namespace

std::u32string utf8CodePoints(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size())
    out += nextCodePoint(utf8, i);
  return out;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = REPLACEMENT_CHARACTER;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC takes this branch and is written as E2 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string singleLineText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inBreak = false;
  for (char ch : text) {
    const bool lineBreak = ch == '\r' || ch == '\n';
    if (!lineBreak) {
      out += ch;
    } else if (!inBreak) {
      out += ' ';
    }
    // The flag carries over to the next byte, so "a\r\n\r\nb" becomes "a b".
    inBreak = lineBreak;
  }
  return out;
}

} // namespace pf::geo
