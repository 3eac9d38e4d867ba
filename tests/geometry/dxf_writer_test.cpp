/*
 * Checks the DXF that sheetDxf and layoutDxf produce, mostly at the level of group codes. Sheets
 * come from the shared builders, the written text is cut back into pairs by pairsOf and
 * entitiesOf, and value picks single codes for comparison. These helpers are independent of the
 * project's reader, so a mistake shared by writer and reader can still show. Some tests also read
 * the file back with parseDxfR12 or a second reader to confirm that the content survives.
 */
#include "geometry/dxf_writer.hpp"

#include "base/error.hpp"
#include "geometry/dxf_reader.hpp"
#include "geometry/primitives.hpp"
#include "support/export_roundtrip.hpp"
#include "support/sheet_builders.hpp"
#include "support/third_party_readers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace pf::geo;
using pf::test::sheetOf;
// A pointer to the shared builder, which gives it a short name here. Default arguments do not
// carry over to a pointer, so calls have to pass each one.
const auto line = pf::test::lineEntity;
const auto circle = pf::test::circleEntity;

// Takes layer, centre and radius from the circle builder and then changes the type. Angles are in
// degrees, and clockwise gives the direction of travel from a0 to a1.
Entity arc(std::string layer, Point c, double r, double a0, double a1, bool clockwise) {
  Entity e = pf::test::circleEntity(std::move(layer), c, r);
  e.type = EntityType::Arc;
  e.a0 = a0;
  e.a1 = a1;
  e.clockwise = clockwise;
  return e;
}

// The group-code pairs of the ENTITIES section, one entity per inner list of (code, value).
using Pairs = std::vector<std::pair<int, std::string>>;

// Expects complete pairs with CRLF after each line, the last one included. For "0\r\nEOF\r\n" the
// code ends at 1 and the value at 6, so the value is the 3 characters from position 3, and the
// next pair would start at 8, the end of the text.
Pairs pairsOf(const std::string& dxf) {
  Pairs out;
  std::size_t at = 0;
  while (at < dxf.size()) {
    const auto codeEnd = dxf.find("\r\n", at);
    const auto valueEnd = dxf.find("\r\n", codeEnd + 2);
    out.emplace_back(std::stoi(dxf.substr(at, codeEnd - at)),
                     dxf.substr(codeEnd + 2, valueEnd - codeEnd - 2));
    at = valueEnd + 2;
  }
  return out;
}

std::vector<Pairs> entitiesOf(const std::string& dxf) {
  const Pairs all = pairsOf(dxf);
  std::vector<Pairs> out;
  bool inEntities = false;
  for (const auto& [code, value] : all) {
    if (code == 2 && value == "ENTITIES") {
      inEntities = true;
      continue;
    }
    if (!inEntities) continue;
    if (code == 0 && (value == "ENDSEC" || value == "EOF")) break;
    // Code 0 opens a new entity. The first pair after the section name has this code, so
    // out.back() below has an element to refer to.
    if (code == 0) out.emplace_back();
    out.back().emplace_back(code, value);
  }
  return out;
}

std::string value(const Pairs& entity, int code) {
  for (const auto& [c, v] : entity) {
    if (c == code) return v;
  }
  return "<none>";
}

// The expected beginning of a file up to the ENTITIES name. Comparing it as a prefix also proves
// that no other section or variable stands in between.
std::string header(const std::string& insunits, const std::string& measurement) {
  return "0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n$ACADVER\r\n1\r\nAC1009\r\n9\r\n$INSUNITS\r\n70\r\n" +
         insunits + "\r\n9\r\n$MEASUREMENT\r\n70\r\n" + measurement +
         "\r\n0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n";
}

DxfWriterOptions inches() {
  DxfWriterOptions o;
  o.dxfUnit = "in";
  return o;
}

TEST(DxfWriter, HeaderDeclaresTheUnitAndNothingElse) {
  const auto sheet = sheetOf({line("CUT", {0, 0}, {25.4, 0})});
  const std::string mm = sheetDxf(sheet, "manual");
  const std::string in = sheetDxf(sheet, "manual", inches());
  EXPECT_EQ(mm.substr(0, header("4", "1").size()), header("4", "1"));
  EXPECT_EQ(in.substr(0, header("1", "0").size()), header("1", "0"));
  // The closing text is 19 characters long, counting each CRLF as two.
  EXPECT_EQ(mm.substr(mm.size() - 19), "0\r\nENDSEC\r\n0\r\nEOF\r\n");
  ASSERT_EQ(entitiesOf(in).size(), 1u);
  EXPECT_EQ(value(entitiesOf(in)[0], 11), "1");
  EXPECT_EQ(value(entitiesOf(in)[0], 8), "CUT");
}

TEST(DxfWriter, CircleIsTwoHalfArcsUnlessSourceCirclesArePreserved) {
  const auto sheet = sheetOf({circle("CUT", {0, 0}, 10)});
  // 10 mm are 10 / 25.4 = 0.393700787... inches, rounded to 0.39370079. Angles are the same in
  // both units.
  for (const auto& [unit, radius] : {std::pair{"mm", "10"}, std::pair{"in", "0.39370079"}}) {
    SCOPED_TRACE(unit);
    DxfWriterOptions o;
    o.dxfUnit = unit;
    const auto arcs = entitiesOf(sheetDxf(sheet, "manual", o));
    ASSERT_EQ(arcs.size(), 2u);
    EXPECT_EQ(
        arcs[0],
        (Pairs{
            {0, "ARC"}, {8, "CUT"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, radius}, {50, "0"}, {51, "180"}}));
    EXPECT_EQ(value(arcs[1], 50), "180");
    // The second half ends at 0, not 360, in line with the rule that written angles stay below a
    // full turn.
    EXPECT_EQ(value(arcs[1], 51), "0");
  }
  DxfWriterOptions keep;
  keep.preserveSourceCircles = true;
  const auto whole = entitiesOf(layoutDxf(sheet.layout(), keep));
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0], (Pairs{{0, "CIRCLE"}, {8, "CUT"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "10"}}));
}

TEST(DxfWriter, ClockwiseArcIsWrittenFromItsEndToItsStart) {
  // From (10, 0) clockwise round to (0, 10): the long way, three quarters of a turn.
  const auto sheet = sheetOf({arc("CUT", {0, 0}, 10, 0, 90, true)});
  const auto arcs = entitiesOf(sheetDxf(sheet));
  ASSERT_EQ(arcs.size(), 1u);
  // A DXF ARC runs counterclockwise from code 50 to code 51, so the clockwise direction is
  // expressed by swapping the ends: 90 to 0 covers 270 degrees.
  EXPECT_EQ(value(arcs[0], 50), "90");
  EXPECT_EQ(value(arcs[0], 51), "0");
}

// Zero is written without a sign, including when it results from rounding -1e-9. With rounding on,
// 1e7 appears as plain digits; full precision keeps the shortest text that gives back the same
// double. NaN and infinity have no DXF form and raise a UserError.
TEST(DxfWriter, NumbersAreRoundedToEightDecimalsInShortestForm) {
  struct Case {
    double v;
    const char* rounded;
    const char* full;
  } cases[] = {
      {1.0 / 3, "0.33333333", "0.3333333333333333"},
      {-0.0, "0", "0"},
      {-1e-9, "0", "-1e-09"},
      {2.5, "2.5", "2.5"},
      {-123456.123456789, "-123456.12345679", "-123456.123456789"},
      {1e7, "10000000", "10000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dxfNumber(c.v), c.rounded) << c.v;
    EXPECT_EQ(dxfNumber(c.v, true), c.full) << c.v;
  }
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(dxfNumber(bad), pf::UserError);
  }
  const auto sheet = sheetOf({line("CUT", {0, 0}, {1.0 / 3, 2})});
  DxfWriterOptions full;
  full.fullPrecision = true;
  EXPECT_EQ(value(entitiesOf(sheetDxf(sheet))[0], 11), "0.33333333");
  EXPECT_EQ(value(entitiesOf(sheetDxf(sheet, "manual", full))[0], 11), "0.3333333333333333");
}

// The wrap to 0 has to take the rounding into account: 360 - 1e-10 is still below 360 as a double
// and becomes 360 at eight decimals.
TEST(DxfWriter, AnglesStayBelowAFullTurnAfterRounding) {
  // The end point sits a hair below 360 degrees: written as 0, not 360.
  const double a = 360 - 1e-10;
  const auto sheet = sheetOf({arc("CUT", {0, 0}, 10, 180, a, false)});
  const auto arcs = entitiesOf(sheetDxf(sheet));
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_EQ(value(arcs[0], 51), "0");
}

// The run of line breaks turns into one blank, since a line break inside a value would shift the
// pairs after it. Anchor "end" gives 72 = 2, and because aligned text is placed by its second
// point, 11/21 repeat the position from 10/20.
TEST(DxfWriter, TextsAreOneLinePureAsciiAndAlignedByTheirAnchor) {
  Annotation a;
  a.x = 10;
  a.y = 20;
  a.height = 3.5;
  a.text = "Branch tee\r\n\r\n90\u00b0 \u00d8 87 \u00d7 2";
  a.angle = -90;
  a.anchor = "end";
  const auto sheet = sheetOf({line("CUT", {0, 0}, {1, 1})}, {a});
  const std::string dxf = sheetDxf(sheet, "manual");
  const auto entities = entitiesOf(dxf);
  ASSERT_EQ(entities.size(), 2u);
  EXPECT_EQ(entities[1], (Pairs{{0, "TEXT"},
                                {8, "TEXT"},
                                {10, "10"},
                                {20, "20"},
                                {30, "0"},
                                {40, "3.5"},
                                {1, "Branch tee 90\\U+00B0 \\U+00D8 87 \\U+00D7 2"},
                                {50, "-90"},
                                {72, "2"},
                                {73, "2"},
                                {11, "10"},
                                {21, "20"},
                                {31, "0"}}));
  // Our reader and a CAD program both show the characters again.
  const auto doc = parseDxfR12(decodeDxfBytes(dxf));
  ASSERT_EQ(doc.annotations.size(), 1u);
  EXPECT_EQ(doc.annotations[0].text, "Branch tee 90\u00b0 \u00d8 87 \u00d7 2");
  const auto seen = pf::test::readDxf(dxf);
  ASSERT_TRUE(seen.ok) << seen.error;
  EXPECT_TRUE(seen.asciiOnly);
  EXPECT_EQ(seen.texts, std::vector<std::string>{"Branch tee 90\u00b0 \u00d8 87 \u00d7 2"});
  // The auto profile has no texts.
  EXPECT_EQ(entitiesOf(sheetDxf(sheet, "auto")).size(), 1u);
}

// Uses "manual" because that mode writes texts, so the bad annotations reach the writer. A line
// break in a layer name would split the value into two lines and is refused, not replaced as it is
// in a text.
TEST(DxfWriter, RefusesWhatCannotBeWritten) {
  Annotation badText;
  badText.height = 0;
  Annotation nanText;
  nanText.x = std::nan("");
  struct Case {
    const char* name;
    SheetGeometry sheet;
    const char* message;
  } cases[] = {
      {"layerWithLineBreak", sheetOf({line("CUT\nX", {0, 0}, {1, 0})}), "Invalid layer name"},
      {"zeroTextHeight", sheetOf({line("CUT", {0, 0}, {1, 0})}, {badText}),
       "Invalid drawing text coordinates or font size"},
      {"textNotFinite", sheetOf({line("CUT", {0, 0}, {1, 0})}, {nanText}),
       "Invalid drawing text coordinates or font size"},
  };
  for (const auto& c : cases) {
    try {
      sheetDxf(c.sheet, "manual");
      ADD_FAILURE() << c.name << ": no error";
    } catch (const pf::UserError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
  }
  // An unknown mode is refused even for a sheet without entities.
  EXPECT_THROW(sheetDxf(sheetOf({}), "machine"), pf::UserError);
}

TEST(DxfWriter, NonAsciiLayerNamesAreEscapedAndReadBack) {
  const auto sheet = sheetOf({line("Schnitt \u00e4", {0, 0}, {1, 0})});
  const std::string dxf = sheetDxf(sheet);
  EXPECT_EQ(value(entitiesOf(dxf)[0], 8), "Schnitt \\U+00E4");
  // The file is plain ASCII, so it can go to the parser without decodeDxfBytes; the parser itself
  // resolves the escape in the layer name.
  EXPECT_EQ(parseDxfR12(dxf).entities.at(0).layer, "Schnitt \u00e4");
}

TEST(DxfWriter, CommonEdgesAreLeftOutOfTheLaterPart) {
  // Two squares sharing the edge x = 10: with common-edge cutting the second part does not cut it again.
  auto square = [](double x0) {
    Entity e;
    e.type = EntityType::Polyline;
    e.layer = "CUT";
    e.closed = true;
    e.points = {{x0, 0}, {x0 + 10, 0}, {x0 + 10, 10}, {x0, 10}};
    return e;
  };
  PartsLayout layout({PlacedPart{"a", {square(0)}, {}, {}}, PlacedPart{"b", {square(10)}, {}, {}}});
  DxfWriterOptions o;
  // A polyline is written side by side, hence 4 + 4 = 8 entities. With commonEdge on, the side
  // from (10, 0) to (10, 10) is written once, leaving 7.
  EXPECT_EQ(entitiesOf(layoutDxf(layout, o)).size(), 8u);
  o.paths.commonEdge = true;
  EXPECT_EQ(entitiesOf(layoutDxf(layout, o)).size(), 7u);
}

TEST(DxfWriter, EveryLayerShapeAndTextSurvivesTheRoundTrip) {
  Entity poly;
  poly.type = EntityType::Polyline;
  poly.layer = "CUT";
  poly.closed = true;
  poly.points = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
  // A bulge belongs to the side that starts at its vertex: 0.5 bends the right side outward and
  // -0.25 the left side inward. The inward depth is 0.25 * 50 / 2 = 6.25, which stays clear of the
  // circle starting at x = 15.
  poly.bulges = {0, 0.5, 0, -0.25};
  Annotation label;
  label.x = 50;
  label.y = 25;
  label.height = 5;
  // Includes characters that XML-based formats must escape, both kinds of quotes and a non-ASCII
  // sign.
  label.text = "A & B <tee> \"90\u00b0\" 'x'";
  label.anchor = "middle";
  label.angle = 30;
  const auto sheet = sheetOf({poly, circle("CUT", {20, 25}, 5), line("BEND", {50, 0}, {50, 50}),
                              line("ROLL", {60, 0}, {60, 50}), arc("CENTER", {80, 25}, 8, 10, 200, false),
                              line("MARK", {0, -5}, {100, -5})},
                             {label});
  SCOPED_TRACE("all layers");
  pf::test::expectExportsRoundTrip(sheet);
}

} // namespace
