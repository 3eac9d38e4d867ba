/*
 * Draws small figures with Dwg and checks what out() makes of them: SVG text for the screen, and
 * primitives, annotations, callouts and hot spots for export and tapping. Coordinates have y
 * pointing down, and sizes of text, ticks and strokes follow from the span of the figure. Further
 * tests cover the number and text formatting, the styles, and ShownDrawings, which keeps the hot
 * spots of drawings under their ids for later lookup.
 */
#include "drawing/dwg.hpp"
#include "drawing/hot_spot.hpp"
#include "drawing/sheet_drawing_adapter.hpp"
#include "drawing/shown_drawings.hpp"
#include "drawing/style.hpp"
#include "drawing/svg_text.hpp"
#include "svg_check.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

using namespace pf::drawing;
using pf::P2;

namespace {

// A small figure in the manner of the real ones: outline, a thin line, a numbered dimension, a text.
pf::Drawing sampleFigure(DrawingFrame frame = {}) {
  // Only the frame varies between calls, so the tests below can compare whole SVG strings of two
  // figures.
  Dwg d(std::move(frame));
  Styles st = STY(100);
  d.poly({{0, 0}, {100, 0}, {100, -40}, {0, -40}}, st.net, true);
  d.line(50, 0, 50, -40, st.thin);
  d.dim(0, 10, 100, 10, "Overall width 100", {.side = 1.3, .callout = 1, .print = "100"});
  // The text contains characters that XML must escape; the well-formedness test looks for it again
  // after parsing.
  d.txt(50, -20, "Inside <A&B>", {.size = 0.6});
  return d.out();
}

} // namespace

// Halves round away from zero, trailing zeros are dropped and a value that rounds to zero loses
// its sign. Large values never switch to an exponent, and non-finite ones become 0 so that no
// attribute holds "nan" or "inf".
TEST(SvgText, NumbersAreRoundedToThreeDecimalsInFixedForm) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {{1.23456, "1.235"},
               {-2.5, "-2.5"},
               {-0.0001, "0"},
               {1e6, "1000000"},
               {12, "12"},
               {0.0005, "0.001"},
               {-0.0005, "-0.001"},
               {0.1 + 0.2, "0.3"},
               {123456.7891, "123456.789"},
               {-7.05, "-7.05"},
               {1e13, "10000000000000"},
               {NAN, "0"},
               {INFINITY, "0"}};
  for (const auto& c : cases)
    EXPECT_EQ(num(c.v), c.text) << c.v;
}

TEST(SvgText, EscapingAndTextWidth) {
  // The control character \x01 is left out altogether, because XML 1.0 has no way to write it, not
  // even as an escape.
  EXPECT_EQ(xmlEscape("a<b>&\"c'\x01"), "a&lt;b&gt;&amp;&quot;c&#39;");
  // Widths count characters, not bytes: the degree sign takes two bytes but adds 0.6 em like a
  // letter, so "45°" is 3 x 0.6 = 1.8. The three-byte Chinese character counts as one full em.
  struct Case {
    const char* s;
    double em;
  } cases[] = {{"abc", 1.8}, {"45\xC2\xB0", 1.8}, {"\xE4\xB8\xAD", 1.0}, {"", 0}};
  for (const auto& c : cases)
    EXPECT_NEAR(textEm(c.s), c.em, 1e-12) << c.s;
}

TEST(Styles, WidthsAndLayersFollowTheSpan) {
  Styles st = STY(280); // w = 1
  struct Case {
    const Style* s;
    double width;
    pf::LayerKey layer;
  } cases[] = {{&st.net, 2.35, pf::LayerKey::Cut},
               {&st.thin, 0.9, pf::LayerKey::Roll},
               {&st.bend, 1.15, pf::LayerKey::Bend},
               {&st.axis, 0.95, pf::LayerKey::Center},
               {&st.seam, 2.6, pf::LayerKey::Cut}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(c.s->width, c.width);
    EXPECT_EQ(c.s->exportLayer, c.layer);
  }
  EXPECT_EQ(st.bend.dash, "5 3");
  EXPECT_EQ(REF(520).exportLayer, std::nullopt);
  EXPECT_DOUBLE_EQ(REF(520).width, 1);
  // A style left at its defaults goes to the cut layer, so a stroke meant for the screen only must
  // have its exportLayer cleared.
  EXPECT_EQ(Style{}.exportLayer, pf::LayerKey::Cut);
}

// Recorded coordinates are divided by the record scale, here 1 in x and 8 in y, so y = -80 is
// recorded as -10. The circle's centre is divided as well (-40 to -5), but its radius of 3 is
// already the true size. On screen it is therefore multiplied, giving ry = 3 x 8 = 24.
TEST(Recorder, RecordScaleKeepsExportsTrueToSize) {
  auto f = [] {
    Dwg d;
    d.recScale(1, 8);
    Styles st = STY(100);
    d.poly({{0, 0}, {100, -80}}, st.net);
    d.circle(20, -40, 3, st.net);
    d.contour({{0, 0}, {10, -80}, {20, 0}}, {{{10, -40}, 5, 0, 1, 0, 2}}, st.net, true);
    return d.out();
  }();
  ASSERT_EQ(f.prims.size(), 3u);
  EXPECT_DOUBLE_EQ(f.prims[0].points[1].y, -10);
  EXPECT_DOUBLE_EQ(f.prims[0].points[1].x, 100);
  ASSERT_TRUE(f.prims[1].circ);
  EXPECT_DOUBLE_EQ(f.prims[1].circ->cy, -5);
  EXPECT_DOUBLE_EQ(f.prims[1].circ->r, 3);
  EXPECT_EQ(f.prims[1].points.size(), 25u);
  EXPECT_TRUE(f.prims[1].closed);
  ASSERT_EQ(f.prims[2].arcs.size(), 1u);
  EXPECT_DOUBLE_EQ(f.prims[2].arcs[0].c.y, -5);
  // On screen the circle is stretched with the piece.
  EXPECT_EQ(pf::test::attrValues(f.svg, "ellipse", "ry"), std::vector<std::string>{"24"});
}

// Of the four shapes only the bend line is recorded: two strokes have no export layer and the
// third shape has a single point. All four still appear as paths in the SVG.
TEST(Recorder, NoneLayerAndShortListsAreDrawnButNeverRecorded) {
  auto f = [] {
    Dwg d;
    Styles st = STY(100);
    Style drawnOnly = st.seam;
    drawnOnly.exportLayer = std::nullopt;
    d.line(0, 0, 100, 0, drawnOnly);
    d.line(0, 0, 0, 50, REF(100));
    d.poly({{5, 5}}, st.net);
    d.line(0, 50, 100, 50, st.bend);
    return d.out();
  }();
  ASSERT_EQ(f.prims.size(), 1u);
  EXPECT_EQ(f.prims[0].layer, pf::LayerKey::Bend);
  EXPECT_EQ(pf::test::attrValues(f.svg, "path", "d").size(), 5u); // grid cell + 4 drawn
}

TEST(Recorder, DotExportsACentreCross) {
  auto f = [] {
    Dwg d;
    d.dot(10, 20, 1.5);
    return d.out();
  }();
  ASSERT_EQ(f.prims.size(), 2u);
  for (const auto& g : f.prims) {
    EXPECT_EQ(g.layer, pf::LayerKey::Center);
    // Each arm runs the full diameter of the dot, 2 x 1.5 = 3.
    EXPECT_NEAR(std::hypot(g.points[1].x - g.points[0].x, g.points[1].y - g.points[0].y), 3.0, 1e-12);
  }
  // In the export the cross is two lines on CENTER.
  auto sheet = pf::drawing::adapter::toSheet(f.prims, 1);
  ASSERT_EQ(sheet.entities().size(), 2u);
  for (const auto& e : sheet.entities())
    EXPECT_EQ(e.layer, "CENTER");
}

// One dimension yields several texts. The figure prints the short text next to a numbered disc,
// the callout table keeps the full label, and the annotation joins number and short text as "[1]
// 1200".
TEST(Recorder, DimensionShowsPrintTextWhileTheCalloutTableGetsTheWholeLabel) {
  auto f = [] {
    Dwg d;
    d.poly({{0, 0}, {1200, 0}, {1200, -300}}, STY(1200).net, true);
    d.dim(0, 40, 1200, 40, "Overall width 1200", {.side = 1.3, .callout = 1, .print = "1200"});
    return d.out();
  }();
  ASSERT_EQ(f.callouts.size(), 1u);
  EXPECT_EQ(f.callouts[0].number, 1);
  EXPECT_EQ(f.callouts[0].label, "Overall width 1200");
  auto texts = pf::test::elemTexts(f.svg, "text");
  ASSERT_EQ(texts.size(), 2u); // the disc's number and the value
  EXPECT_EQ(texts[0], "1");
  EXPECT_EQ(texts[1], "1200");
  int marks = 0;
  for (const auto& g : f.prims)
    marks += g.layer == pf::LayerKey::Mark;
  // The three lines that make up the dimension go to the MARK layer.
  EXPECT_EQ(marks, 3);
  const auto& h = f.hots.back();
  // The hot spot separates the words of the label from its value, which moves to a "Size" row.
  EXPECT_EQ(h.title, "Overall width");
  ASSERT_EQ(h.rows.size(), 1u);
  EXPECT_EQ(h.rows[0].first, "Size");
  EXPECT_EQ(h.rows[0].second, "1200");
  ASSERT_EQ(f.annotations.size(), 1u);
  EXPECT_EQ(f.annotations[0].text, "[1] 1200");
}

TEST(Recorder, DimensionOffsetTicksAndRotation) {
  Dwg d;
  d.poly({{0, 0}, {60, 0}}, STY(60).net);
  // A vertical dimension drawn upwards, moved 2 ticks along its normal (to the right).
  d.dim(0, 0, 0, -60, "Height 60", {.side = -1.3, .offset = 2, .rotate = true});
  // Read before out(), so these are the positions that dim itself recorded.
  const auto& h = d.hots().back();
  // One tick is a sixtieth of the span, here 1. The line therefore stands at x = 2 and the text at
  // 2 - 1.3 = 0.7, since side is counted from the shifted line.
  double tk = 60.0 / 60.0;
  EXPECT_NEAR(h.segs[0][0], 2 * tk, 1e-12);
  EXPECT_NEAR(h.segs[0][2], 2 * tk, 1e-12);
  EXPECT_NEAR(h.pts[0].x, 2 * tk - 1.3 * tk, 1e-12);
  std::string svg = d.out().svg;
  EXPECT_NE(svg.find("rotate(90 "), std::string::npos) << svg; // -90° folded into (-90, 90]
}

TEST(Recorder, NumberedTextBecomesPrefixedAnnotation) {
  auto f = [] {
    Dwg d;
    d.poly({{0, 0}, {270, 0}}, STY(270).net);
    d.txt(10, 0, "Slant", {.size = 0.6, .anchor = "start", .callout = 3});
    return d.out();
  }();
  ASSERT_EQ(f.annotations.size(), 1u);
  EXPECT_EQ(f.annotations[0].text, "[3] Slant");
  EXPECT_EQ(f.annotations[0].anchor, "start");
  // The base text height is the span divided by 27, here 10, and size multiplies it to 6.
  EXPECT_NEAR(f.annotations[0].height, 270.0 / 27 * 0.6, 1e-9);
  ASSERT_EQ(f.callouts.size(), 1u);
  EXPECT_EQ(f.callouts[0].label, "Slant");
}

TEST(Recorder, AnnotationAngleFollowsTheRecordScale) {
  auto f = [] {
    Dwg d;
    d.recScale(1, 4);
    d.poly({{0, 0}, {100, -100}}, STY(100).net);
    d.txt(0, -40, "Side", {.dy = 1, .rot = 45});
    return d.out();
  }();
  ASSERT_EQ(f.annotations.size(), 1u);
  double fs = 100.0 / 27;
  // dy counts in text heights and is added before the division by the record scale: (-40 + 3.70) /
  // 4 is about -9.07.
  EXPECT_NEAR(f.annotations[0].at.y, (-40 + fs) / 4, 1e-9);
  // The direction is scaled, not the angle: with y divided by 4, a slope of 45 degrees becomes
  // atan(1/4), about 14.04 degrees.
  EXPECT_NEAR(f.annotations[0].angle, std::atan2(std::sin(M_PI / 4) / 4, std::cos(M_PI / 4)) * 180 / M_PI,
              1e-9);
}

TEST(Frame, WithoutGridTheDrawingIsTheScreenDrawingMinusTheGrid) {
  pf::Drawing screen = sampleFigure();
  pf::Drawing bare = sampleFigure({.grid = false});
  std::string noGrid = std::regex_replace(screen.svg, std::regex("<defs>.*?</defs><rect[^>]*/>"), "");
  // Without this check the test would also pass if the pattern matched nothing and the grid option
  // had no effect.
  EXPECT_NE(noGrid, screen.svg);
  EXPECT_EQ(noGrid, bare.svg);
  EXPECT_EQ(bare.prims.size(), 5u); // outline, thin line, the dimension's three lines
  EXPECT_EQ(bare.prims, screen.prims);
  EXPECT_EQ(bare.callouts.size(), screen.callouts.size());
  EXPECT_EQ(bare.annotations.size(), screen.annotations.size());
}

TEST(Frame, TheIdOfTheFrameNamesTheDrawingAndItsGrid) {
  pf::Drawing d = sampleFigure({.id = "g42"});
  EXPECT_EQ(d.id, "g42");
  EXPECT_EQ(pf::test::attrValues(d.svg, "svg", "data-hid"), std::vector<std::string>{"g42"});
  // Ids are shared by the whole page an SVG is embedded in, so the pattern's id is built from the
  // drawing's own; otherwise one drawing's fill could refer to another's grid.
  EXPECT_EQ(pf::test::attrValues(d.svg, "pattern", "id"), std::vector<std::string>{"g42-grid"});
  EXPECT_NE(d.svg.find("url(#g42-grid)"), std::string::npos);
  // Apart from its id, a drawing depends only on what was drawn.
  EXPECT_EQ(std::regex_replace(sampleFigure({.id = "g7"}).svg, std::regex("g7"), "g42"), d.svg);
}

TEST(Recorder, EmptyDrawingRendersAsEmptyText) {
  Dwg d;
  // A spot with neither segments nor points has no place in the drawing, so it does not count as
  // content and is not handed out.
  d.hot({}, "nothing", {});
  pf::Drawing out = d.out();
  EXPECT_EQ(out.svg, "");
  EXPECT_TRUE(out.hots.empty());
}

TEST(Recorder, OutputIsWellFormedWithEscapedTextsAndRootAttributes) {
  std::string svg = sampleFigure().svg;
  std::string why;
  ASSERT_TRUE(pf::test::parsesAsXml(svg, &why)) << why;
  auto texts = pf::test::elemTexts(svg, "text");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Inside <A&B>"), texts.end());
  EXPECT_EQ(pf::test::attrValues(svg, "svg", "class"), std::vector<std::string>{"dwg"});
  EXPECT_EQ(pf::test::attrValues(svg, "svg", "data-hid"), std::vector<std::string>{"g1"});
  EXPECT_EQ(svg.find("data-lyr"), std::string::npos);
}

TEST(Recorder, TextExtentsWidenTheViewBoxUnlessTheBoxIsFixed) {
  auto viewBox = [](bool fixed) {
    Dwg d;
    d.poly({{0, 0}, {100, 0}, {100, -10}}, STY(100).net, true);
    d.txt(100, 0, "A label that runs far past the right edge", {.anchor = "start"});
    // A fixed box is used exactly as given: neither the 0.05 passed with it nor the long label
    // widens it.
    std::string svg = fixed ? d.out(0.05, false, Box{0, -10, 100, 10}).svg : d.out().svg;
    return pf::test::attrValues(svg, "svg", "viewBox").at(0);
  };
  // Cuts the viewBox at its second space to read the third number, the width; stod skips the
  // leading space.
  double w = std::stod(viewBox(false).substr(viewBox(false).find(' ', viewBox(false).find(' ') + 1)));
  // The bound allows for only twenty characters of 0.6 em at the base height of 100/27, about
  // 144.4 in all, so it holds without knowing the exact margin.
  EXPECT_GT(w, 100 + 100.0 / 27 * 0.6 * 20);
  EXPECT_EQ(viewBox(true), "0 -10 100 10");
}

TEST(Recorder, ExactCutOverlayReplacesTheDrawnCutStroke) {
  CutOverlay ov;
  // The overlay is in millimetres with y pointing up, while the drawing has y pointing down; hence
  // the negative y factor in the scale expected below.
  ov.paths = {"M0 0L254 0L254 254Z"};
  ov.x0 = 0, ov.y0 = 0, ov.x1 = 254, ov.y1 = 254;
  ov.scale = 25.4;
  Dwg d({.overlay = &ov});
  d.poly({{0, 0}, {10, 0}, {10, -10}}, STY(10).net, true);
  d.line(0, 0, 10, -10, STY(10).bend);
  std::string svg = d.out().svg;
  // A single value means that only the outline carries this mark; the bend line is drawn as usual.
  EXPECT_EQ(pf::test::attrValues(svg, "path", "data-legacy-cut"), std::vector<std::string>{"1"});
  EXPECT_EQ(pf::test::attrValues(svg, "path", "data-core-cut"), std::vector<std::string>{"0"});
  // Millimetres back to inches exactly: three decimals (0.039) would draw the outline 0.9% too small.
  EXPECT_NE(svg.find("scale(0.03937007874015748 -0.03937007874015748)"), std::string::npos) << svg;
  // The legacy outline keeps its fill.
  EXPECT_NE(svg.find("fill=\"var(--fill)\" stroke=\"none\" data-legacy-cut"), std::string::npos) << svg;
}

TEST(ShownDrawings, EvictsAnOldDrawingThatIsNotShown) {
  ShownDrawings r;
  // Puts d0 to d120, one more than the 120 drawings that are kept.
  for (int i = 0; i < 121; ++i)
    r.put("d" + std::to_string(i), {{{}, {}, "spot", {}}});
  // Putting the 121st drawing evicted the first one.
  EXPECT_EQ(r.size(), 120u);
  EXPECT_FALSE(r.get("d0"));
  r.setShown({"d1", "d2"});
  // The store is full again. d1 and d2 are the oldest but are marked as shown, so the next oldest,
  // d3, has to go.
  r.put("fresh", {});
  EXPECT_TRUE(r.get("d1"));
  EXPECT_TRUE(r.get("d2"));
  EXPECT_FALSE(r.get("d3"));
  EXPECT_TRUE(r.get("fresh"));
  EXPECT_EQ(r.size(), 120u);
}

TEST(ShownDrawings, IdsAreFreshAndSpotsOfAShownDrawingAreFound) {
  ShownDrawings shown;
  const std::string first = shown.nextId();
  EXPECT_EQ(first, "g1");
  Dwg d({.id = shown.nextId()});
  EXPECT_EQ(d.id(), "g2");
  d.poly({{0, 0}, {100, 0}}, STY(100).net);
  d.hot({{0, 0, 100, 0}}, "Bottom edge", {{"Length", "100"}});
  d.hot({}, "Apex", {}, {{50, -50}});
  pf::Drawing out = d.out();
  shown.put(out.id, out.hots);
  // Clearing forgets the spots but not the id counter, so the drawing is put again before the
  // lookups.
  shown.clear();
  EXPECT_EQ(shown.nextId(), "g3"); // ids stay unique also after a clear
  shown.put(out.id, out.hots);
  // The last argument is the greatest distance accepted. The apex at (50, -50) is about 11.2 away,
  // while the bottom edge is 45 away and out of reach.
  auto near = shown.nearest(out.id, 40, -45, 24);
  ASSERT_TRUE(near);
  EXPECT_EQ(near->title, "Apex");
  EXPECT_EQ(shown.nearest(out.id, 40, 3, 24)->title, "Bottom edge");
  EXPECT_FALSE(shown.nearest(out.id, 300, 300, 24));
  // The id g1 was handed out but no drawing was ever put under it, so the lookup finds nothing.
  EXPECT_FALSE(shown.nearest(first, 40, 3, 24));
  auto j = hotJson(out.hots);
  EXPECT_EQ(j[0]["t"], "Bottom edge");
  EXPECT_EQ(j[0]["rows"][0][1], "100");
  EXPECT_EQ(j[1]["pts"][0][1], -50);
}
