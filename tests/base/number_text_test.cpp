// Typed dimensions in, display text out: the readings and printings a fitter relies on.
#include "base/js_number.hpp"
#include "base/number_format.hpp"
#include "base/parse_dim.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace pf {
namespace {

// The sign covers the whole mixed number: -2 1/2 is -(2 + 0.5) = -2.5, not -1.5. Text that does
// not fit in full is unreadable, with no partial result: 12abc does not become 12. A zero
// denominator or an overflow such as 1e400 gives NaN too, never infinity.
TEST(ParseDim, ReadsTheFormsAUserTypes) {
  struct Case {
    std::string text;
    double want; // NaN = unreadable
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases{
      {"12 3/8", 12.375},
      {"12-3/8", 12.375},
      {"12.375in", 12.375},
      {"12 3/8\"", 12.375},
      {" 12 3/8 in ", 12.375},
      {"12in", 12},
      {"12 in", 12},
      {"12\"", 12},
      {"12''", 12},
      {"12 IN", 12},
      {"-2 1/2", -2.5},
      {"-2-1/2", -2.5},
      {"3/8", 0.375},
      {"-1/2", -0.5},
      {"12 3 / 8", 12.375},
      {"1.5e2", 150},
      {"-.5", -0.5},
      {"5.", 5},
      {"+7", 7},
      {"0", 0},
      {"3/0", nan},
      {"12 3/0", nan},
      {"1,5", nan},
      {"", nan},
      {"   ", nan},
      {"\"", nan},
      {"12abc", nan},
      {"12inch", nan},
      {"1e400", nan},
      {"Infinity", nan},
      {"0x10", nan},
      {"1 2", nan},
      {"12 3/8 3", nan},
      {"\u00a012 3/8 in\u00a0", 12.375},
      {"\u3000-2 1/2\t", -2.5},
      {"--2", nan},
  };
  for (const auto& c : cases) {
    double got = parseDim(std::string_view(c.text));
    // NaN is unequal to itself, so an unreadable case needs its own check.
    if (std::isnan(c.want))
      EXPECT_TRUE(std::isnan(got)) << "'" << c.text << "' gave " << got;
    else
      EXPECT_DOUBLE_EQ(got, c.want) << "'" << c.text << "'";
  }
}

// JSON numbers skip the text rules. Null, booleans and infinity are not dimensions, so true does
// not become 1.
TEST(ParseDim, TakesStoredNumbersAsTheyAre) {
  EXPECT_EQ(parseDim(Json(450)), 450);
  EXPECT_EQ(parseDim(Json(12.375)), 12.375);
  EXPECT_TRUE(std::isnan(parseDim(Json(nullptr))));
  EXPECT_TRUE(std::isnan(parseDim(Json(true))));
  EXPECT_TRUE(std::isnan(parseDim(Json(std::numeric_limits<double>::infinity()))));
}

// A mark names the unit the number was typed in and the result is in the unit passed: 6 in read
// for mm gives 6 x 25.4 = 152.4, and 64 cm read for inches gives 640 / 25.4. With no mark the
// number is taken to be in the passed unit already.
TEST(ReadLength, ConvertsFromTheUnitTheMarkNames) {
  struct Case {
    std::string text;
    Unit unit;
    double want; // NaN = unreadable
    std::string mark;
    std::string otherMark;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases{
      {"6 in", Unit::Mm, 152.4, "in", ""},
      {"6in", Unit::Cm, 15.24, "in", ""},
      {"6\"", Unit::Mm, 152.4, "\"", ""},
      {"12 3/8''", Unit::Mm, 314.325, "''", ""},
      {"640mm", Unit::In, 640 / 25.4, "mm", ""},
      {"64 cm", Unit::In, 640 / 25.4, "cm", ""},
      {"64 CM", Unit::Mm, 640, "CM", ""},
      {"1/2 cm", Unit::Mm, 5, "cm", ""},
      {"-25.4mm", Unit::In, -1, "mm", ""},
      {"12 3/8 in", Unit::In, 12.375, "in", ""},
      {"450", Unit::Mm, 450, "", ""},
      {"450", Unit::In, 450, "", ""},
      {"12 mm", Unit::Mm, 12, "mm", ""},
      {"6 in 3 mm", Unit::Mm, nan, "mm", "in"},
      {"mm", Unit::Mm, nan, "", ""},
      {"12 3/0 mm", Unit::Mm, nan, "mm", ""},
      {"1-2", Unit::Mm, nan, "", ""},
      {"12mmm", Unit::Mm, nan, "", ""},
  };
  for (const auto& c : cases) {
    const LengthReading r = readLength(std::string_view(c.text), c.unit);
    if (std::isnan(c.want))
      EXPECT_TRUE(std::isnan(r.value)) << "'" << c.text << "' gave " << r.value;
    else
      EXPECT_NEAR(r.value, c.want, 1e-9) << "'" << c.text << "'";
    // The mark is reported as typed, so CM stays upper case, and it is reported even when the
    // number is unreadable, as in 12 3/0 mm. With two different marks the last goes to mark and
    // the earlier to otherMark, and the value is NaN.
    EXPECT_EQ(r.mark, c.mark) << "'" << c.text << "'";
    EXPECT_EQ(r.otherMark, c.otherMark) << "'" << c.text << "'";
  }
  // A stored number carries no mark, so it comes back unconverted.
  EXPECT_EQ(parseLength(Json(450), Unit::Cm), 450);
}

// A tie is judged on the binary value and not on the digits in the source. 0.125 is exact and goes
// up to 0.13; 1.005 is stored slightly below the tie and gives 1.00, while 8.345 is stored
// slightly above and gives 8.35.
TEST(Fmt, RoundsTiesAwayFromZeroWithTheUnitDecimals) {
  struct Case {
    double v;
    int dp;
    std::string want;
  };
  // Expected texts are what JavaScript's toFixed gives, with the one-trailing-zero rule at 3 decimals
  // and no negative zero.
  const std::vector<Case> cases{
      {0.125, 2, "0.13"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {1.005, 2, "1.00"},
      {12.5, 3, "12.50"},
      {12.34, 3, "12.34"},
      {12.345, 3, "12.345"},
      {12.35, 3, "12.35"},
      {12, 3, "12.00"},
      {-0.00001, 1, "0.0"},
      {-0.0, 2, "0.00"},
      {-0.0004, 3, "0.00"},
      {0.0005, 3, "0.001"},
      {1.45, 1, "1.4"},
      {-1.45, 1, "-1.4"},
      {8.345, 2, "8.35"},
      {0.045, 2, "0.04"},
      {999.9995, 3, "1000.00"},
      {1e20, 1, "100000000000000000000.0"},
      {9.5, 0, "10"},
      {999.5, 0, "1000"},
      {-0.5, 0, "-1"},
      {0.5, 0, "1"},
      {0.375, 2, "0.38"},
      {-99.875, 2, "-99.88"},
      {-9.96, 1, "-10.0"},
      {71.6197243913529, 3, "71.62"},
      {1.0000000000000002, 15, "1.000000000000000"},
      {1e21, 2, "1e+21"},
      // Just off a tie in binary, either side, and on both sides of a billion.
      {2.675, 2, "2.67"},
      {0.9995, 3, "1.00"},
      {8.0005, 3, "8.001"},
      {0.145, 2, "0.14"},
      {4.35, 1, "4.3"},
      {123456.0005, 3, "123456.00"},
      {999999999.95, 1, "1000000000.0"},
      {999999999.9995, 3, "1000000000.00"},
      {5e-324, 3, "0.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fmt(c.v, c.dp), c.want) << c.v << " dp " << c.dp;
  // A value that is NaN, infinite or absent shows as a dash, so a failed calculation never prints
  // as a number.
  EXPECT_EQ(fmt(std::numeric_limits<double>::quiet_NaN(), 2), "—");
  EXPECT_EQ(fmt(std::numeric_limits<double>::infinity(), 2), "—");
  EXPECT_EQ(fmt(std::optional<double>{}, 2), "—");
  // The second argument is a unit index here, not a number of decimals. Inches use 3 decimals, so
  // 12.5 becomes 12.500 and loses one zero; mm uses 1 and cm uses 2.
  EXPECT_EQ(fmtLen(12.5, 0), "12.50");
  EXPECT_EQ(fmtLen(-0.00001, 1), "0.0");
  EXPECT_EQ(fmtLen(314.325, 2), "314.32"); // 314.32499999… in binary
  // toFixed itself keeps the minus on a rounded zero and keeps the third decimal zero; fmt is what
  // removes them.
  EXPECT_EQ(toFixed(-0.001, 2), "-0.00");
  EXPECT_EQ(toFixed(8.5, 3), "8.500");
}

// fmt is toFixed with its two rules (no negative zero, one trailing zero dropped at 3 decimals), whichever
// way a value is written: on and beside exact ties, near powers of ten and across the magnitudes shown.
TEST(Fmt, AgreesWithToFixedAndItsRulesEverywhere) {
  const auto expected = [](double v, int dp) {
    std::string s = toFixed(v, dp);
    // Drops the minus only when nothing but zeros and the point follows: -0.00 becomes 0.00, while
    // -0.01 keeps its sign.
    if (s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos) s.erase(0, 1);
    // Removes a single zero, so 12.000 becomes 12.00 and not 12.
    if (dp == 3 && s.back() == '0') s.pop_back();
    return s;
  };
  std::vector<double> values;
  // The grid yields 8001 x 7 x 3 = 168021 values. Its largest step, 4000 x 249999.9995, reaches
  // just under a billion.
  for (int k = -4000; k <= 4000; ++k) {
    const double tie = k / 16.0 + 1 / 2048.0; // exact in binary, half a unit of three decimals off 1/16ths
    // Each value goes in with its two neighbouring doubles, because a rounding shortcut is
    // likeliest to go wrong one step away from a tie.
    for (double v : {k / 8.0, k / 2000.0, k * 0.0005, k * 0.05 + 0.005, tie, k * 1234.5678, k * 249999.9995})
      values.insert(values.end(), {v, std::nextafter(v, -INFINITY), std::nextafter(v, INFINITY)});
  }
  // The fixed seed makes a failure repeatable with the same standard library.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(-1, 1);
  // The exponent i % 12 - 3 runs from -3 to 8, so the sizes range up to 100 million on both sides
  // of zero.
  for (int i = 0; i < 20000; ++i)
    values.push_back(unit(random) * std::pow(10.0, i % 12 - 3));
  // Adds values that round up to a billion, the billion itself with both signs, and both zeros.
  for (double v : {999999999.5, 999999999.95, 999999999.9995, 1e9, -1e9, 0.0, -0.0})
    values.push_back(v);
  // With about 188000 values and seven precisions this makes some 1.3 million comparisons; ASSERT
  // stops at the first mismatch so that one fault does not flood the log.
  for (double v : values)
    for (int dp = 0; dp <= 6; ++dp)
      ASSERT_EQ(fmt(v, dp), expected(v, dp)) << std::setprecision(17) << v << " dp " << dp;
}

// The value is rounded to sixteenths and then reduced: 12.35 x 16 = 197.6 goes to 198, which is 12
// and 6/16, so 12-3/8. Rounding can carry into the whole number, as 15.96875 x 16 = 255.5 goes to
// 256, so 16. A small negative keeps its sign, giving -0.
TEST(FmtFrac, NearestSixteenthOnlyInInches) {
  struct Case {
    double v;
    std::string want;
  };
  const std::vector<Case> cases{
      {12.35, "12-3/8\""},  {3.97, "4\""},        {0.03125, "1/16\""}, {0.5, "1/2\""},
      {-2.75, "-2-3/4\""},  {12.375, "12-3/8\""}, {0, "0\""},          {-0.01, "-0\""},
      {7.999999999, "8\""}, {15.96875, "16\""},   {1.25, "1-1/4\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fmtFrac(c.v, 0), c.want) << c.v;
  // Units 1 and 2 are metric, where a fraction has no use, so the text is empty; NaN gives an
  // empty text too, not the dash of fmt.
  EXPECT_EQ(fmtFrac(12.35, 1), "");
  EXPECT_EQ(fmtFrac(12.35, 2), "");
  EXPECT_EQ(fmtFrac(std::numeric_limits<double>::quiet_NaN(), 0), "");
}

// The notation changes at the limits JavaScript uses: 0.000001 is still written out but 1e-7 has
// an exponent, and 1e21 is the first large power of ten with one. Negative zero prints as 0.
TEST(JsNumber, PrintsTheShortestTextAJavaScriptProgramPrints) {
  struct Case {
    double v;
    std::string want;
  };
  // Expected texts from node's String(x).
  const std::vector<Case> cases{
      {1270, "1270"},
      {0.5, "0.5"},
      {1e-7, "1e-7"},
      {1.5e21, "1.5e+21"},
      {123456789012345680000.0, "123456789012345680000"},
      {1e21, "1e+21"},
      {0.000001, "0.000001"},
      {0.0000012345, "0.0000012345"},
      {-0.1, "-0.1"},
      {25 / 25.4, "0.984251968503937"},
      {1.0 / 3, "0.3333333333333333"},
      {9007199254740992.0, "9007199254740992"},
      {12.375 * 25.4, "314.325"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {-1234.5678, "-1234.5678"},
      {-0.0, "0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(jsNumber(c.v), c.want);
  // Unlike fmt, this prints NaN as a word, since the text follows JavaScript and is not meant for
  // display.
  EXPECT_EQ(jsNumber(std::numeric_limits<double>::quiet_NaN()), "NaN");
}

// The rules differ from parseDim: empty text is 0 and not unreadable, the prefixes 0x, 0b and 0o
// are read (0o17 is 15), and fractions such as 3/8 are refused. A sign before a prefix makes the
// text unreadable.
TEST(JsToNumber, ReadsPlainNumbersAsNumberDoes) {
  struct Case {
    std::string text;
    double want;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases{
      {"", 0},    {" 12 ", 12}, {"0x1F", 31}, {"1e3", 1000}, {"+5", 5},      {"-.5", -0.5},
      {"5.", 5},  {"0b101", 5}, {"0o17", 15}, {"2.5", 2.5},  {"1,5", nan},   {"12abc", nan},
      {".", nan}, {"1e", nan},  {"3/8", nan}, {"0x", nan},   {"-0x10", nan},
  };
  for (const auto& c : cases) {
    double got = jsToNumber(c.text);
    if (std::isnan(c.want))
      EXPECT_TRUE(std::isnan(got)) << c.text;
    else
      EXPECT_EQ(got, c.want) << c.text;
  }
  // Infinity is a valid reading here, while parseDim refuses the same word.
  EXPECT_TRUE(std::isinf(jsToNumber("Infinity")));
}

} // namespace
} // namespace pf
