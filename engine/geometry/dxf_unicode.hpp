#pragma once
// DXF R12 has no reliable way to say that a file is UTF-8: a file without a code page is read by CAD
// programs as the local ANSI code page, so "°" written as raw UTF-8 shows as "Â°". Files written here are
// therefore pure ASCII, with every other character as the \U+XXXX escape that CAD programs understand in
// texts and names, and the reader turns the escapes back into characters.
#include <string>
#include <string_view>

namespace pf::geo {

// UTF-8 text as printable ASCII: characters outside U+0020..U+007E become \U+XXXX (four upper-case hex
// digits; characters beyond U+FFFF as a UTF-16 surrogate pair of escapes). A backslash that would itself
// read as the start of an escape is escaped (\U+005C) so that the text reads back exactly. Bytes that are not
// valid UTF-8 become U+FFFD.
std::string dxfAsciiText(std::string_view utf8);

// The reverse, for values read from a DXF file: each \U+XXXX (four hex digits, either case) becomes that
// character in UTF-8, a high and low surrogate escape in a row become one character, a lone surrogate becomes
// U+FFFD (as does \U+0000). Everything else, including malformed escapes, is kept as it stands.
std::string decodeDxfUnicodeEscapes(std::string_view text);

} // namespace pf::geo
