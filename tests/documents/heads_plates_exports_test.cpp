// The heads', bucket's, plate's and triangle's files as a CAD program and a cutting table read them: a
// true circle stays a circle (a CIRCLE or two half arcs, never a polygon), a gore's rivet holes are holes
// of the cut piece (inner contours), and a bucket with open ends exports only what is cut. Every file passes
// ezdxf's audit.
#include "catalog/compute.hpp"
#include "catalog/pages.hpp"
#include "documents/sheet_export.hpp"
#include "support/third_party_readers.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pf {
namespace {

documents::ExportSource sourceOf(const std::string& key, const Values& vals, FabMode fab,
                                 Unit unit = Unit::Mm) {
  const Result r = calcOutput(key, CalcInput{vals, unit, fab});
  EXPECT_TRUE(r.ok()) << (r.err ? r.err->title + ": " + r.err->message : "pending");
  return documents::exportSource(r, unitIndex(unit), fab == FabMode::Auto, pageOf(key)->nestCutOnly);
}

test::DxfReport dxfOf(const documents::ExportSource& s) {
  documents::SheetExportRequest dxf;
  dxf.format = "dxf";
  const auto file = documents::exportSheet(s, dxf);
  test::DxfReport seen = test::readDxf(file.data);
  EXPECT_TRUE(seen.ok) << seen.error;
  EXPECT_TRUE(seen.auditErrors.empty());
  return seen;
}

// The CUT layer's entity types, the rest left out.
std::map<std::string, int> cutTypes(const test::DxfReport& r) {
  std::map<std::string, int> out;
  for (const auto& [type, n] : r.types)
    if (type.rfind("CUT:", 0) == 0) out[type.substr(4)] = n;
  return out;
}

// A full circle is written either as one CIRCLE or as two half ARCs; nothing else.
bool circlesOnly(const std::map<std::string, int>& types, int circles) {
  const int arcs = types.contains("ARC") ? types.at("ARC") : 0;
  const int whole = types.contains("CIRCLE") ? types.at("CIRCLE") : 0;
  return whole + arcs / 2 == circles && arcs % 2 == 0 && types.size() <= 2 &&
         std::all_of(types.begin(), types.end(),
                     [](const auto& t) { return t.first == "ARC" || t.first == "CIRCLE"; });
}

TEST(HeadsPlatesExports, CircleBlankIsATrueCircleInEveryMode) {
  for (FabMode fab : {FabMode::Manual, FabMode::Auto})
    for (Unit unit : {Unit::Mm, Unit::In}) {
      SCOPED_TRACE(std::string(fabModeText(fab)) + " " + std::string(unitText(unit)));
      const auto s = sourceOf("h2", {{"h2_v", "314.159"}}, fab, unit);
      const auto seen = dxfOf(s);
      EXPECT_TRUE(circlesOnly(cutTypes(seen), 1)) << seen.types.size();
      ASSERT_EQ(s.sheet.outerContour().size(), 1u);
      for (const auto& seg : s.sheet.outerContour()[0].segments)
        EXPECT_TRUE(seg.isArc());
      const auto facts = documents::exportFacts(s);
      EXPECT_EQ(facts.pieces, 1u);
      const double D = 314.159 / 3.141592653589793 * (unit == Unit::In ? 25.4 : 1);
      EXPECT_NEAR(facts.cut.maxX - facts.cut.minX, D, 1e-6 * D);
    }
}

TEST(HeadsPlatesExports, GoreRivetHolesAreHolesOfTheCutPiece) {
  for (FabMode fab : {FabMode::Manual, FabMode::Auto}) {
    SCOPED_TRACE(fabModeText(fab));
    const auto s = sourceOf("h1", {{"h1_view", "Cut gore"}}, fab);
    EXPECT_EQ(s.sheet.outerContour().size(), 1u);
    EXPECT_EQ(s.sheet.holes().size(), 19u);
    const auto seen = dxfOf(s);
    auto types = cutTypes(seen);
    EXPECT_GE(types["POLYLINE"] + types["LINE"], 1);
    types.erase("POLYLINE");
    types.erase("LINE");
    EXPECT_TRUE(circlesOnly(types, 19));
    const auto facts = documents::exportFacts(s);
    EXPECT_EQ(facts.pieces, 1u);
    EXPECT_EQ(facts.innerContours, 19u);
  }
}

// With open ends the sheet's edges are the bucket ends: the outline drawn for reference is not exported.
TEST(HeadsPlatesExports, BucketWithOpenEndsExportsOnlyWhatIsCut) {
  struct Case {
    FabMode fab;
    Values vals;
    int cut, bend;
  };
  for (const Case& c : {Case{FabMode::Manual, {}, 7, 5}, Case{FabMode::Auto, {}, 12, 5},
                        Case{FabMode::Manual, {{"v5_ends", "Cut"}}, 1, 5}}) {
    SCOPED_TRACE(std::string(fabModeText(c.fab)) + (c.vals.empty() ? " open" : " cut"));
    const auto s = sourceOf("v5", c.vals, c.fab);
    std::map<std::string, int> layers;
    for (const auto& e : s.sheet.entities())
      ++layers[e.layer];
    EXPECT_EQ(layers["CUT"], c.cut);
    EXPECT_EQ(layers["BEND"], c.bend);
    const auto seen = dxfOf(s);
    EXPECT_EQ(seen.counts.at("BEND"), c.bend);
  }
}

TEST(HeadsPlatesExports, PlateAndTriangleAreOneClosedOutline) {
  for (const auto& [key, vals] :
       {std::pair<std::string, Values>{"v6", {{"v6_l2", "30"}}},
        std::pair<std::string, Values>{"v7", {{"v7_A", "3"}, {"v7_B", "4"}, {"v7_C", "5"}}}}) {
    SCOPED_TRACE(key);
    for (FabMode fab : {FabMode::Manual, FabMode::Auto}) {
      const auto s = sourceOf(key, vals, fab);
      EXPECT_EQ(s.sheet.outerContour().size(), 1u);
      EXPECT_TRUE(s.sheet.holes().empty());
      EXPECT_TRUE(s.sheet.outerContour()[0].closed);
      EXPECT_GT(dxfOf(s).counts.at("CUT"), 0);
    }
  }
}

} // namespace
} // namespace pf
