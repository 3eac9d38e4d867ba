/*
 * Checks how drawing primitives, in display units with y down, become sheet geometry in
 * millimetres with y up. The tests follow that path from layer naming, scaling and the flip,
 * through clean-up and the merge with an exact cut outline, to the choice of geometry from a
 * calculator result. Bad scales throw, while results that are unfinished, failed or too large give
 * an empty optional.
 */
#include "drawing/sheet_drawing_adapter.hpp"

#include "base/error.hpp"
#include "geometry/primitives.hpp"

#include "support/sheet_builders.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using pf::test::drawPrim;

using pf::ArcSpan;
using pf::DrawPrim;
using pf::P2;
using pf::Result;
using namespace pf::drawing::adapter;
using pf::geo::EntityType;

constexpr double PI = std::numbers::pi;

std::vector<std::string> layersOf(const pf::geo::SheetGeometry& s) {
  std::vector<std::string> out;
  for (const auto& e : s.entities())
    out.push_back(e.layer);
  return out;
}

TEST(SheetDrawingAdapter, LayerTableNamesEveryExportLayer) {
  // The order of the table is checked along with its names.
  std::vector<std::string> dxf;
  for (const auto& l : LAYERS)
    dxf.emplace_back(l.dxf);
  EXPECT_EQ(dxf, (std::vector<std::string>{"CUT", "BEND", "ROLL", "CENTER", "MARK"}));
  // Every layer key has its row, under its own name, and a primitive on it lands on that export layer.
  for (auto key : {pf::LayerKey::Cut, pf::LayerKey::Bend, pf::LayerKey::Roll, pf::LayerKey::Center,
                   pf::LayerKey::Mark}) {
    const DrawingLayer& l = layerOf(key);
    EXPECT_EQ(l.layer, key);
    EXPECT_EQ(l.key, pf::layerKeyName(key));
    // Lookup by name returns a pointer, null for an unknown name, and must reach the very row that
    // lookup by key refers to, not a copy.
    EXPECT_EQ(layerOf(l.key), &l);
    const auto sheet = toSheet({drawPrim(key, {{0, 0}, {1, 0}})}, 1);
    ASSERT_EQ(sheet.entities().size(), 1u) << l.key;
    EXPECT_EQ(sheet.entities()[0].layer, l.dxf);
  }
  ASSERT_NE(layerOf("ctr"), nullptr);
  EXPECT_EQ(layerOf("ctr")->description, "Centerline");
  EXPECT_EQ(layerOf("none"), nullptr);
}

TEST(SheetDrawingAdapter, InchDrawingBecomesMillimetresWithYUp) {
  pf::FigureText label;
  label.at = {2, 3};
  label.height = 0.25;
  label.angle = 30;
  label.text = "Branch";
  // At 25.4 mm per inch the label's (2, 3) becomes (50.8, -76.2) and its height 0.25 becomes 6.35.
  // The flip mirrors rotation too, so 30° turns into -30°.
  const auto sheet = toSheet({drawPrim(pf::LayerKey::Cut, {{0, 1}, {10, 1}})}, 25.4, {label});
  ASSERT_EQ(sheet.entities().size(), 1u);
  const auto& e = sheet.entities()[0];
  EXPECT_EQ(e.type, EntityType::Line);
  EXPECT_EQ(e.layer, "CUT");
  EXPECT_DOUBLE_EQ(e.points[1].x - e.points[0].x, 254);
  EXPECT_DOUBLE_EQ(e.points[0].y, -25.4);
  ASSERT_EQ(sheet.annotations().size(), 1u);
  const auto& a = sheet.annotations()[0];
  EXPECT_DOUBLE_EQ(a.x, 50.8);
  EXPECT_DOUBLE_EQ(a.y, -76.2);
  EXPECT_DOUBLE_EQ(a.height, 6.35);
  EXPECT_DOUBLE_EQ(a.angle, -30);
  EXPECT_EQ(a.text, "Branch");
}

TEST(SheetDrawingAdapter, ArcBulgesKeepTheirSenseThroughTheFlip) {
  // A half circle about (10, 10) bulging to +x in the drawing; after the flip the arc's centre is (10, -10)
  // and the contour is one closed polyline whose arc edges are true arcs.
  const P2 c{10, 10};
  // Angles run in the drawing's y-down frame: on(-90) is (10, 0), on(0) is (20, 10) and on(90) is
  // (10, 20).
  auto on = [&](double deg) {
    return P2{c.x + 10 * std::cos(deg * PI / 180), c.y + 10 * std::sin(deg * PI / 180)};
  };
  DrawPrim d = drawPrim(pf::LayerKey::Cut, {{0, 0}, on(-90), on(-45), on(0), on(45), on(90), {0, 20}}, true);
  // The last two values are the first and last point index of the arc, so edges 1 to 4 are curved
  // and the others straight.
  d.arcs = {ArcSpan{c, 10, -PI / 2, PI / 2, 1, 5}};
  const auto sheet = toSheet({d}, 1);
  ASSERT_EQ(sheet.entities().size(), 1u);
  const auto segs = pf::geo::segments(sheet.entities()[0]);
  // Seven points on a closed contour give seven edges, the last one running from (0, 20) back to
  // (0, 0).
  ASSERT_EQ(segs.size(), 7u);
  // A bulge with the wrong sign would keep the end points but mirror the centre across each chord,
  // so checking the centre catches a sense lost in the flip.
  for (int k = 1; k <= 4; ++k) {
    ASSERT_TRUE(segs[k].center) << k;
    EXPECT_NEAR(segs[k].center->x, 10, 1e-9);
    EXPECT_NEAR(segs[k].center->y, -10, 1e-9);
  }
  EXPECT_FALSE(segs[0].center);
  EXPECT_FALSE(segs[5].center);
  const auto b = pf::geo::bounds(sheet.entities());
  EXPECT_NEAR(b.maxX, 20, 1e-9) << "the arc reaches x = 20";
  EXPECT_NEAR(b.minY, -20, 1e-9);
}

TEST(SheetDrawingAdapter, CleaningLeavesTheDrawingButNotTheExport) {
  // The second primitive repeats the rectangle's first edge, and the third lies exactly on the
  // bend line. Of the three cut primitives one is left, beside the bend.
  const std::vector<DrawPrim> geo{drawPrim(pf::LayerKey::Cut, {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, true),
                                  drawPrim(pf::LayerKey::Cut, {{0, 0}, {100, 0}}),
                                  drawPrim(pf::LayerKey::Cut, {{-30, -30}, {-10, -30}}),
                                  drawPrim(pf::LayerKey::Bend, {{-30, -30}, {-10, -30}})};
  EXPECT_EQ(layersOf(toSheet(geo, 1)), (std::vector<std::string>{"CUT", "BEND"}));
}

TEST(SheetDrawingAdapter, ScaleMustBePositive) {
  // NaN fails every comparison, so a plain test for s <= 0 would let it through; it has to be
  // refused like zero and negative scales.
  for (double s : {0.0, -1.0, std::nan("")}) {
    try {
      toSheet({drawPrim(pf::LayerKey::Cut, {{0, 0}, {1, 0}})}, s);
      // Reached only when nothing was thrown, so a silently accepted scale fails the test.
      ADD_FAILURE() << s;
    } catch (const pf::UserError& e) {
      EXPECT_STREQ(e.what(), "Drawing scale must be a positive number");
    }
  }
}

// Puts each layer on its own unit line at x = 0, 1, 2 and so on, so no two entities coincide and
// all stay well below the x = 100 where the merge test's exact entities begin.
pf::geo::SheetGeometry sheetWithLayers(const std::vector<std::string>& layers) {
  pf::geo::SheetGeometryInit init;
  double x = 0;
  for (const auto& l : layers) {
    pf::geo::Entity e;
    e.type = EntityType::Line;
    e.layer = l;
    e.points = {{x, 0}, {x, 1}};
    x += 1;
    init.entities.push_back(e);
  }
  return pf::geo::SheetGeometry(std::move(init));
}

TEST(SheetDrawingAdapter, MergeTakesTheExactCutOutline) {
  // With equal counts each exact entity takes the place of one drawing cut, in order. With unequal
  // counts the whole exact set goes in at the first cut and the other cuts are dropped. Without a
  // drawing cut it goes to the front.
  struct Case {
    const char* name;
    std::vector<std::string> drawing;
    std::size_t exact;
    std::vector<std::string> merged; // "X<n>" is exact entity n
  } cases[] = {
      {"sameCount", {"BEND", "CUT", "MARK", "CUT", "CUT"}, 3, {"BEND", "X0", "MARK", "X1", "X2"}},
      {"fewerExact", {"BEND", "CUT", "MARK", "CUT", "CUT"}, 2, {"BEND", "X0", "X1", "MARK"}},
      {"noDrawingCut", {"BEND", "MARK"}, 2, {"X0", "X1", "BEND", "MARK"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto drawing = sheetWithLayers(c.drawing);
    pf::geo::Annotation a;
    a.text = "kept";
    drawing.setAnnotations({a});
    pf::geo::SheetGeometryInit exactInit;
    for (std::size_t i = 0; i < c.exact; ++i) {
      pf::geo::Entity e;
      e.type = EntityType::Line;
      e.layer = "CUT";
      e.points = {{100.0 + i, 0}, {100.0 + i, 5}};
      exactInit.entities.push_back(e);
    }
    const auto merged = mergeCutGeometry(drawing, pf::geo::SheetGeometry(exactInit));
    std::vector<std::string> got;
    for (const auto& e : merged.entities()) {
      // The x position tells where an entity came from: x = 101 reads back as X1, while anything
      // below 100 is a drawing entity shown by its layer.
      got.push_back(e.points[0].x >= 100 ? "X" + std::to_string(int(e.points[0].x) - 100) : e.layer);
    }
    EXPECT_EQ(got, c.merged);
    ASSERT_EQ(merged.annotations().size(), 1u);
    EXPECT_EQ(merged.annotations()[0].text, "kept");
  }
}

// The limit is fixed at 1e7 mm and divided by the scale, about 393,700 in inches. So 3.9e5 in, or
// 9,906,000 mm, still passes.
TEST(SheetDrawingAdapter, FigureLimitIsTheGeometryLimitInDisplayUnits) {
  EXPECT_DOUBLE_EQ(figureCoordinateLimit(1), 1e7);
  EXPECT_DOUBLE_EQ(figureCoordinateLimit(25.4), 1e7 / 25.4);
  const std::vector<pf::FigureText> none;
  struct Case {
    const char* name;
    double x; // a drawing coordinate
    double scale;
    bool composed;
  } cases[] = {
      {"mmWithinLimit", 9.9e6, 1, true}, // beyond the old fixed 10^6 drawing units, still a valid mm value
      {"mmBeyondLimit", 1.00001e7, 1, false}, // refused by the figure check itself
      {"inchWithinLimit", 3.9e5, 25.4, true},
      {"inchBeyondGeometry", 9e5, 25.4, false}, // below 10^6 in, but 22,860,000 mm
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fig = composeFigure({drawPrim(pf::LayerKey::Cut, {{0, 0}, {c.x, 0}, {c.x, 10}}, true)}, none,
                                   c.scale, nullptr);
    EXPECT_EQ(fig.has_value(), c.composed);
  }
  // An explicit limit still applies, and a conversion failure past it means no geometry, not an error.
  EXPECT_FALSE(
      composeFigure({drawPrim(pf::LayerKey::Cut, {{0, 0}, {10, 0}, {10, 10}}, true)}, none, 1, nullptr, 5));
  // The explicit 1e6 lets 9e5 through the figure check, but at 25.4 it becomes 22,860,000 mm and
  // the conversion refuses it.
  EXPECT_FALSE(composeFigure({drawPrim(pf::LayerKey::Cut, {{0, 0}, {9e5, 0}, {0, 9e5}}, true)}, none, 25.4,
                             nullptr, 1e6));
}

// Holds cut geometry only, with no nesting geometry, profile, error or note, so each case can add
// just the field it tests.
Result teeLike() {
  Result r;
  r.cutGeo = {drawPrim(pf::LayerKey::Cut, {{0, 0}, {205, 0}, {205, 57.462}, {0, 50}}, true)};
  return r;
}

TEST(SheetDrawingAdapter, OutputGeometryFollowsTheMode) {
  Result withNesting = teeLike();
  withNesting.nestingGeo = {drawPrim(pf::LayerKey::Cut, {{0, 0}, {205, 0}, {205, 57.462}, {0, 50}}, true),
                            drawPrim(pf::LayerKey::Bend, {{100, 0}, {100, 50}})};
  Result failed = teeLike();
  // An error or a pending note withholds the geometry although the cut outline is filled in.
  failed.err = pf::Message{"Dimensions don't match", "x"};
  Result pending = teeLike();
  pending.note = pf::Message{"Solve", "y"};
  Result empty;
  Result profiled = teeLike();
  // A profile without a strip function gives nothing; it doesn't fall back to the cut geometry
  // that is also present.
  profiled.profile = pf::Json::object();
  struct Case {
    const char* name;
    Result out;
    // The first flag selects automatic output, the second accepts plain cut geometry for it:
    // teeLike() yields CUT under {true, true} and nothing under {true, false}.
    OutputFlags flags;
    std::optional<std::vector<std::string>> layers;
  } cases[] = {
      {"manualTakesCutGeo", withNesting, {false, false}, std::vector<std::string>{"CUT"}},
      {"autoTakesNestingGeo", withNesting, {true, false}, std::vector<std::string>{"CUT", "BEND"}},
      {"autoCutOnlyType", teeLike(), {true, true}, std::vector<std::string>{"CUT"}},
      {"autoWithoutMachineGeometry", teeLike(), {true, false}, std::nullopt},
      {"error", failed, {false, false}, std::nullopt},
      {"pending", pending, {true, true}, std::nullopt},
      {"nothing", empty, {false, false}, std::nullopt},
      {"profileWithoutItsStripFunction", profiled, {true, true}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto sheet = fromOutput(c.out, 1, {}, c.flags);
    // Asserted rather than expected, because the next step dereferences both optionals.
    ASSERT_EQ(sheet.has_value(), c.layers.has_value());
    if (sheet) {
      EXPECT_EQ(layersOf(*sheet), *c.layers);
    }
  }
  const auto viaAuto = autoSourceGeometry(teeLike(), 25.4, true);
  ASSERT_TRUE(viaAuto);
  // The 205 wide outline is scaled like any other: 205 · 25.4 = 5207 mm.
  EXPECT_NEAR(pf::geo::bounds(viaAuto->entities()).width, 205 * 25.4, 1e-9);
}

TEST(SheetDrawingAdapter, StripProfileGivesItsPatternWithBendsForMachines) {
  Result r = teeLike();
  r.profile = pf::Json{{"n", 12}};
  // Returns the outline first and the bend lines second. The check inside proves that the stored
  // profile reaches the function as it was set.
  const ProfileFlat flat = [](const pf::Json& p) {
    EXPECT_EQ(p.at("n"), 12);
    return FlatStrip{{{{0, 0}, {30, 0}, {30, 10}, {0, 10}}}, {{{10, 0}, {10, 10}}, {{20, 0}, {20, 10}}}};
  };
  const auto manual = fromOutput(r, 1, flat, {false, true});
  const auto automatic = fromOutput(r, 1, flat, {true, true});
  ASSERT_TRUE(manual && automatic);
  // Both calls see the same strip; the bends are left out of manual output and kept for automatic.
  EXPECT_EQ(layersOf(*manual), (std::vector<std::string>{"CUT"}));
  EXPECT_EQ(layersOf(*automatic), (std::vector<std::string>{"CUT", "BEND", "BEND"}));
}

TEST(SheetDrawingAdapter, ProfileResultCarriesTheEndLapAndTheStripWidth) {
  // The lap extends both ends, so a lap of 2.5 gives a width from -2.5 to 32.5, which is 35.
  const ProfileFlat flat = [](const pf::Json& p) {
    const double lap = p.at("endLap").get<double>();
    return FlatStrip{{{{-lap, 0}, {30 + lap, 0}, {30 + lap, 10}, {-lap, 12}}}, {{{10, 0}, {10, 10}}}};
  };
  const auto withSeam = profileResult(pf::Json{{"n", 12}}, 2.5, flat);
  EXPECT_EQ(withSeam.profile, (pf::Json{{"n", 12}, {"endLap", 2.5}}));
  EXPECT_DOUBLE_EQ(withSeam.cutWidth, 35);
  const auto noSeam = profileResult(pf::Json{{"n", 12}}, std::nullopt, flat);
  // Without a seam the lap is stored as 0 instead of being left out, since the strip function
  // reads `endLap` unconditionally.
  EXPECT_EQ(noSeam.profile.at("endLap"), 0);
  EXPECT_DOUBLE_EQ(noSeam.cutWidth, 30);
}

TEST(SheetDrawingAdapter, OutputBeyondTheGeometryLimitIsNoGeometry) {
  Result r;
  r.cutGeo = {drawPrim(pf::LayerKey::Cut, {{0, 0}, {9e5, 0}, {9e5, 10}}, true)};
  // The same coordinates pass or fail by scale alone: 9e5 is 22,860,000 mm at 25.4, over the
  // limit, but only 900,000 mm at 1.
  EXPECT_FALSE(fromOutput(r, 25.4, {}, {false, true}));
  EXPECT_TRUE(fromOutput(r, 1, {}, {false, true}));
}

} // namespace
