/*
 * Tests the \U+XXXX escapes that carry non-ASCII text through an ASCII file. A parameterized test
 * writes a text, checks the bytes and decodes it again; two plain tests cover input that cannot
 * round-trip, namely broken UTF-8 on writing and unusual or malformed escapes on reading.
 */
#include "geometry/dxf_unicode.hpp"

#include <gtest/gtest.h>

namespace {

using pf::geo::decodeDxfUnicodeEscapes;
using pf::geo::dxfAsciiText;

struct EscapeCase {
  // Also becomes the suffix of the generated test name, so it must be unique and made of letters,
  // digits or underscores.
  const char* name;
  std::string text;  // UTF-8 as drawn
  std::string ascii; // as written into the file
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw
// struct.
void PrintTo(const EscapeCase& c, std::ostream* os) {
  *os << c.name;
}

class DxfTextEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(DxfTextEscape, WritesPureAsciiAndReadsBackTheSameText) {
  const auto& c = GetParam();
  const std::string written = dxfAsciiText(c.text);
  EXPECT_EQ(written, c.ascii);
  // The unsigned type matters: with a signed char, bytes from 0x80 up would be negative.
  for (unsigned char ch : written)
    EXPECT_TRUE(ch >= 0x20 && ch <= 0x7E) << "byte " << int(ch);
  EXPECT_EQ(decodeDxfUnicodeEscapes(written), c.text);
}

// U+1F4D0 needs a surrogate pair: less 0x10000 it is 0xF4D0, whose upper bits give D83D and lower
// ten bits DCD0. A backslash is escaped just where the text would otherwise read as an escape;
// "\U+12" has too few digits for that.
INSTANTIATE_TEST_SUITE_P(
    Texts, DxfTextEscape,
    ::testing::Values(EscapeCase{"plain", "Branch tee 205 x 57.462", "Branch tee 205 x 57.462"},
                      EscapeCase{"degree", "90\u00b0 Tee", "90\\U+00B0 Tee"},
                      EscapeCase{"shopSigns", "\u00d8 87 \u00d7 2 \u00b7 lap",
                                 "\\U+00D8 87 \\U+00D7 2 \\U+00B7 lap"},
                      EscapeCase{"cjk", "\u5207\u65ad", "\\U+5207\\U+65AD"},
                      EscapeCase{"beyondBmp", "\U0001F4D0", "\\U+D83D\\U+DCD0"},
                      EscapeCase{"literalEscapeLookalike", "C:\\U+0041", "C:\\U+005CU+0041"},
                      EscapeCase{"plainBackslash", "a\\b \\U+12", "a\\b \\U+12"},
                      EscapeCase{"tab", "a\tb", "a\\U+0009b"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DxfTextEscape, InvalidUtf8BecomesReplacementCharacter) {
  // The literal is split because "b" is a hex digit and would be read as part of \xff.
  EXPECT_EQ(dxfAsciiText("a\xff"
                         "b\xc3"),
            "a\\U+FFFDb\\U+FFFD");
  EXPECT_EQ(dxfAsciiText("\xc0\xaf"), "\\U+FFFD\\U+FFFD"); // overlong "/"
}

TEST(DxfTextEscape, ReaderDecodesEscapesFromOtherWriters) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\\u+00b0", "\u00b0"},                     // lower case
      {"\\U+D83D\\U+DCD0x", "\U0001F4D0x"},       // surrogate pair
      {"\\U+D83Dx", "\ufffdx"},                   // lone high surrogate
      {"\\U+DCD0", "\ufffd"},                     // lone low surrogate
      {"\\U+0000", "\ufffd"},                     // no NUL inside a text
      {"\\U+12G4 \\U+ \\U", "\\U+12G4 \\U+ \\U"}, // malformed: kept
      {"raw \u00b0 stays", "raw \u00b0 stays"},   // older files wrote UTF-8 directly
  };
  for (const auto& c : cases)
    EXPECT_EQ(decodeDxfUnicodeEscapes(c.in), c.out) << c.in;
}

} // namespace
