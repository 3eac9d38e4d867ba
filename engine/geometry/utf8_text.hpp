#pragma once
// UTF-8 as code points, for the writers that escape characters (DXF) or measure texts by character (SVG),
// and the one-line form both writers give a drawing text.
#include <string>
#include <string_view>

namespace pf::geo {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// The code points of UTF-8 text; a byte that does not start a valid sequence (overlong forms and surrogates
// included) becomes U+FFFD and decoding goes on with the next byte.
std::u32string utf8CodePoints(std::string_view utf8);

// Appends one code point as UTF-8 (U+FFFD for a surrogate or a value beyond U+10FFFF).
void appendUtf8(std::string& out, char32_t cp);

// A text as one line of a file: every run of CR/LF becomes one blank.
std::string singleLineText(std::string_view text);

} // namespace pf::geo
