/*
 * Checks the SVG drawing of a sheet mostly by a round trip: sheetSvg writes it, readSvg reads it
 * back, and the view box, layers, dashes and texts are compared. Most box checks use the same 100
 * x 50 plate, whose margin of 1 gives -1 -1 102 52, so any difference from that comes from the
 * added entity or text. Bad line widths and text heights must be refused with a UserError.
 */
#include "geometry/svg_writer.hpp"

#include "base/error.hpp"
#include "support/sheet_builders.hpp"
#include "support/third_party_readers.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace pf::geo;
using pf::test::sheetOf;
// An alias for the shared builder; as a function pointer it needs all arguments spelled out.
const auto line = pf::test::lineEntity;

Entity rectangle(double w, double h) {
  Entity e;
  e.type = EntityType::Polyline;
  e.layer = "CUT";
  e.closed = true;
  e.points = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  return e;
}

// The height is fixed at 4, which the expected text extents below rely on.
Annotation text(std::string s, double x, double y, std::string anchor = "start") {
  Annotation a;
  a.x = x;
  a.y = y;
  a.height = 4;
  a.text = std::move(s);
  a.anchor = std::move(anchor);
  return a;
}

TEST(SvgWriter, RectangleIsOneToOneWithAMillimetreMargin) {
  const auto sheet = sheetOf({rectangle(100, 50), line("BEND", {50, 0}, {50, 50})});
  const std::string svg = sheetSvg(sheet);
  EXPECT_NE(svg.find("width=\"102mm\" height=\"52mm\" viewBox=\"-1 -1 102 52\""), std::string::npos) << svg;
  // Drawing coordinates have y pointing up and SVG has it pointing down. The flip maps y to 50 -
  // y, so the top edge at 50 lands on 0.
  EXPECT_NE(svg.find("transform=\"translate(0 50) scale(1 -1)\""), std::string::npos);
  const auto seen = pf::test::readSvg(svg);
  ASSERT_TRUE(seen.ok) << seen.error;
  EXPECT_EQ(seen.viewBox, (std::vector<double>{-1, -1, 102, 52}));
  EXPECT_EQ(seen.dashes.at("BEND"), "2 1");
  EXPECT_EQ(seen.dashes.at("CUT"), "");
  EXPECT_EQ(seen.layers, (std::map<std::string, int>{{"CUT", 1}, {"BEND", 1}}));
}

TEST(SvgWriter, AutoProfileHasOnlyCutAndBend) {
  const auto sheet =
      sheetOf({rectangle(100, 50), line("BEND", {50, 0}, {50, 50}), line("MARK", {0, 60}, {100, 60}),
               line("CENTER", {0, 25}, {100, 25}), line("ROLL", {10, 0}, {10, 50})},
              {text("label", 10, 10)});
  const auto manual = pf::test::readSvg(sheetSvg(sheet, "manual"));
  const auto automatic = pf::test::readSvg(sheetSvg(sheet, "auto"));
  ASSERT_TRUE(manual.ok && automatic.ok);
  // The five entities use five different layers; the label accounts for the sixth.
  EXPECT_EQ(manual.layers.size(), 6u);
  EXPECT_EQ(automatic.layers, (std::map<std::string, int>{{"CUT", 1}, {"BEND", 1}}));
  EXPECT_TRUE(automatic.texts.empty());
  // The MARK line at y = 60 would make the box taller, so the unchanged height shows that left-out
  // entities do not count towards it.
  EXPECT_EQ(automatic.viewBox, (std::vector<double>{-1, -1, 102, 52}));
  EXPECT_EQ(manual.dashes.at("CENTER"), "2 1");
  EXPECT_EQ(manual.dashes.at("MARK"), "");
}

TEST(SvgWriter, TextsAreEscapedAndWidenTheBox) {
  struct Case {
    const char* name;
    Annotation a;
    // At the right edge the text ends at 113, and the margins make 115. Each wide character counts
    // a full height, so two of them reach 108 and the box is 110 wide.
    std::vector<double> viewBox;
  } cases[] = {
      // 5 characters x 0.65 x 4 = 13 wide, 4 above and below the anchor line
      {"startAtRightEdge", text("A&<>\"", 100, 25), {-1, -1, 115, 52}},
      {"endAtLeftEdge", text("'abc'", 0, 25, "end"), {-14, -1, 115, 52}},
      {"middleAboveTheTop", text("x", 50, 60, "middle"), {-1, -1, 102, 66}},
      {"wideCharacters", text("\u5207\u65ad", 100, 25), {-1, -1, 110, 52}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto sheet = sheetOf({rectangle(100, 50)}, {c.a});
    const auto seen = pf::test::readSvg(sheetSvg(sheet));
    ASSERT_TRUE(seen.ok) << seen.error;
    ASSERT_EQ(seen.viewBox.size(), 4u);
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(seen.viewBox[i], c.viewBox[i], 1e-7) << i;
    // The reader undoes the escaping, so the original text must come back unchanged.
    EXPECT_EQ(seen.texts, std::vector<std::string>{c.a.text});
  }
}

TEST(SvgWriter, RotatedTextExtentIsRotatedToo) {
  Annotation a = text("abcd", 100, 0); // 10.4 long; turned up it reaches y = 10.4 at x 96..104
  a.angle = 90;
  const auto seen = pf::test::readSvg(sheetSvg(sheetOf({rectangle(100, 50)}, {a})));
  ASSERT_TRUE(seen.ok);
  // Turned by 90°, the 4 on either side of the anchor line extends x to 104, so the box runs from
  // -1 to 105. Left unrotated, the text would reach 110.4.
  EXPECT_NEAR(seen.viewBox[2], 106, 1e-7);
  EXPECT_NEAR(seen.viewBox[3], 52, 1e-7);
}

TEST(SvgWriter, RefusesBadLineWidthsAndTexts) {
  const auto sheet = sheetOf({rectangle(10, 10)});
  for (double w : {0.0, -1.0, std::nan("")}) {
    try {
      sheetSvg(sheet, "manual", SvgOptions{w});
      // Reached only if nothing was thrown. The loop includes NaN because it fails every
      // comparison, including "less than or equal to zero".
      ADD_FAILURE() << w;
    } catch (const pf::UserError& e) {
      EXPECT_STREQ(e.what(), "Drawing line width must be a positive number");
    }
  }
  Annotation bad = text("x", 0, 0);
  bad.height = -1;
  EXPECT_THROW(sheetSvg(sheetOf({rectangle(10, 10)}, {bad})), pf::UserError);
  // The auto profile writes no texts, so it does not look at them.
  EXPECT_NO_THROW(sheetSvg(sheetOf({rectangle(10, 10)}, {bad}), "auto"));
}

TEST(SvgWriter, StrayBytesAndControlCharactersKeepTheDocumentReadable) {
  // The literal is split because a hex escape takes in every hex digit that follows, and b and c
  // are hex digits.
  const auto sheet = sheetOf({rectangle(10, 10)}, {text("a\x01"
                                                        "b\xff"
                                                        "c\r\nd",
                                                        0, 0)});
  const auto seen = pf::test::readSvg(sheetSvg(sheet));
  ASSERT_TRUE(seen.ok) << seen.error;
  // The control character becomes a space, the stray byte becomes U+FFFD, and the line break ends
  // up as a single space.
  EXPECT_EQ(seen.texts, std::vector<std::string>{"a b\ufffdc d"});
}

} // namespace
