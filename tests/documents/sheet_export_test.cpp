// The single-fitting export path: the files of each request as Debian's ezdxf and an XML parser read them,
// the panel's facts, and the sentences of every refusal.
#include "base/error.hpp"
#include "base/units.hpp"
#include "catalog/compute.hpp"
#include "catalog/pages.hpp"
#include "documents/sheet_export.hpp"
#include "support/third_party_readers.hpp"

#include <gtest/gtest.h>

using namespace pf;
using namespace pf::documents;

namespace {

// Only the layer and the two end points are set; the entity type stays at its default.
geo::Entity line(const std::string& layer, double x1, double y1, double x2, double y2) {
  geo::Entity e;
  e.layer = layer;
  e.points = {{x1, y1}, {x2, y2}};
  return e;
}

// A 100 x 50 mm plate with a 10 mm hole, a bend, a centre line, a mark and a text.
geo::SheetGeometry plate(bool withCut = true) {
  geo::SheetGeometryInit g;
  geo::Entity outline;
  outline.type = geo::EntityType::Polyline;
  outline.layer = "CUT";
  outline.points = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
  outline.closed = true;
  // One bulge per vertex. In DXF a bulge of 0 is a straight segment, so the closed outline is a
  // plain rectangle.
  outline.bulges = {0, 0, 0, 0};
  geo::Entity hole;
  hole.type = geo::EntityType::Circle;
  hole.layer = "CUT";
  hole.x = 20;
  hole.y = 25;
  hole.r = 5;
  // Without the cut, the outline and the hole are left out but the bend, centre line, mark and
  // text stay. That gives a drawing that isn't empty and yet has nothing to cut, which the
  // refusals need.
  if (withCut) g.entities = {outline, hole};
  // The mark at y = 55 and the text at y = 60 lie above the 50 mm plate. If they were counted into
  // the cut size, the height of 50 expected in the facts test would no longer hold.
  for (auto e : {line("BEND", 50, 0, 50, 50), line("CENTER", 0, 25, 100, 25), line("MARK", 0, 55, 100, 55)})
    g.entities.push_back(e);
  g.annotations = {{50, 60, 3, "[1] Overall width 100", 0, "middle"}};
  return geo::SheetGeometry(std::move(g));
}

// Only a UserError counts as a refusal; another exception leaves this function and fails the test.
// The closing text equals none of the expected sentences, so a call that is accepted shows up as a
// mismatch.
std::string refusal(const std::function<void()>& f) {
  try {
    f();
  } catch (const UserError& e) {
    return e.what();
  }
  return "(no refusal)";
}

TEST(SheetExport, EachRequestWritesTheFileItsReaderConfirms) {
  const ExportSource manual{plate(), false, UNIT_MM};
  const ExportSource inches{plate(), false, UNIT_IN};
  struct Case {
    const char* name;
    // A reference, so the sources must outlive the table; both are locals declared above it.
    const ExportSource& source;
    SheetExportRequest request;
    std::string profile;
    std::vector<std::string> layers; // the layers the file holds
    // In DXF, $INSUNITS is 1 for inches and 4 for millimetres. The SVG rows carry a 0 that is not
    // compared.
    int insunits;                    // DXF only
  };
  // In a request the second value is cutOnly, the third chooses the automatic exporter or leaves
  // it open, and the fourth is the DXF unit. The row "cut only" sets the third to false and still
  // expects the profile "auto", so cutOnly wins over that choice. Its "mm" also overrides the inch
  // source, hence 4.
  const Case cases[] = {
      {"manual dxf",
       manual,
       {"dxf", false, std::nullopt, std::nullopt, {}},
       "manual",
       {"BEND", "CENTER", "CUT", "MARK", "TEXT"},
       4},
      {"inch values default to inch dxf",
       inches,
       {"dxf", false, std::nullopt, std::nullopt, {}},
       "manual",
       {"BEND", "CENTER", "CUT", "MARK", "TEXT"},
       1},
      {"automatic exporter chosen", manual, {"dxf", false, true, "in", {}}, "auto", {"BEND", "CUT"}, 1},
      {"cut only", inches, {"dxf", true, false, "mm", {}}, "auto", {"CUT"}, 4},
      {"manual svg",
       manual,
       {"svg", false, std::nullopt, std::nullopt, {}},
       "manual",
       {"BEND", "CENTER", "CUT", "MARK", "TEXT"},
       0},
      {"cut only svg", manual, {"svg", true, std::nullopt, std::nullopt, {}}, "auto", {"CUT"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SheetFile file = exportSheet(c.source, c.request);
    EXPECT_EQ(file.profile, c.profile);
    EXPECT_EQ(file.extension, c.request.format);
    std::vector<std::string> layers;
    for (const auto& [layer, n] : file.counts)
      if (n > 0) layers.push_back(layer);
    // The comparison depends on order as well as content, so the rows list their layers
    // alphabetically.
    EXPECT_EQ(layers, c.layers);
    if (c.request.format == "dxf") {
      EXPECT_EQ(file.mime, "application/dxf");
      const test::DxfReport read = test::readDxf(file.data);
      // A file that can't be read ends the whole test here, since the checks below would only look
      // at an empty report.
      ASSERT_TRUE(read.ok) << read.error;
      EXPECT_TRUE(read.auditErrors.empty());
      EXPECT_EQ(read.insunits, c.insunits);
      EXPECT_EQ(file.dxfUnit, c.insunits == 1 ? "in" : "mm");
      // The maps are compared whole. A layer with a count of zero on one side only fails here,
      // although the loop above would skip it.
      EXPECT_EQ(read.counts, file.counts);
    } else {
      EXPECT_EQ(file.mime, "image/svg+xml");
      const test::SvgReport read = test::readSvg(file.data);
      ASSERT_TRUE(read.ok) << read.error;
      std::vector<std::string> drawn;
      for (const auto& [layer, n] : read.layers)
        drawn.push_back(layer);
      EXPECT_EQ(drawn, c.layers);
    }
  }
}

TEST(SheetExport, TheFactsOfThePanelComeFromTheFilesReadBack) {
  const ExportSource source{plate(), false, UNIT_IN};
  const SheetExportFacts facts = exportFacts(source);
  // The source is in inches, but the facts stay in millimetres: converted, 100 would read about
  // 3.937.
  EXPECT_NEAR(facts.cut.width, 100, 1e-6);
  EXPECT_NEAR(facts.cut.height, 50, 1e-6);
  EXPECT_EQ(facts.pieces, 1u);
  EXPECT_EQ(facts.holes, 1u);
  EXPECT_EQ(facts.innerContours, 1u);
  // Only the unit is set. The file goes to readDxf, so the default format of a request has to be
  // dxf.
  SheetExportRequest mm;
  mm.dxfUnit = "mm";
  EXPECT_EQ(facts.fullCounts, test::readDxf(exportSheet(source, mm).data).counts);
  // The same request is used again with one change, so cutCounts is compared with an export that
  // differs from the previous one in cutOnly alone.
  mm.cutOnly = true;
  EXPECT_EQ(facts.cutCounts, test::readDxf(exportSheet(source, mm).data).counts);
  EXPECT_EQ(facts.cutCounts.size(), 1u);
}

TEST(SheetExport, RefusalsAreSentencesForTheUser) {
  const ExportSource noCut{plate(false), false, UNIT_MM};
  const ExportSource source{plate(), false, UNIT_MM};
  Result failed;
  failed.err = Message{"Dimensions don't match", "Main and branch circumferences must both be positive."};
  // The calls are wrapped so that nothing throws while the table is built; refusal() runs them one
  // by one. They hold the locals above by reference and must not outlive this test.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] {
         exportSheet(noCut, {"dxf", true, std::nullopt, std::nullopt, {}});
       },
       "No cut outlines to export"},
      {[&] { exportFacts(noCut); }, "No cut outlines to export"},
      {[&] {
         exportSheet(source, {"pdf", false, std::nullopt, std::nullopt, {}});
       },
       "\"pdf\" is not an export format of the drawing; choose dxf or svg."},
      {[&] {
         exportSheet(source, {"dxf", false, std::nullopt, "ft", {}});
       },
       "DXF units are in or mm."},
      {[&] { exportSource(failed, UNIT_IN, false, false); },
       "This drawing can't be exported. Fix the parameters as prompted first"},
      {[&] { exportSource(failed, UNIT_IN, true, false); },
       "This drawing can't be exported. Fix the parameters as prompted first"},
  };
  for (const auto& [call, message] : cases)
    EXPECT_EQ(refusal(call), message);
}

TEST(SheetExport, ATeeExportsItsFigureByHandAndItsMachineGeometryInCncMode) {
  // No values are entered, so both calculations run on the page's own defaults and differ only in
  // the fabrication mode.
  Values vals;
  const Result byHand = calcOutput("t1", CalcInput{vals, Unit::In, FabMode::Manual});
  const Result cnc = calcOutput("t1", CalcInput{vals, Unit::In, FabMode::Auto});
  ASSERT_TRUE(byHand.ok() && cnc.ok());
  const bool nestCutOnly = pageOf("t1")->nestCutOnly;
  const ExportSource forPeople = exportSource(byHand, UNIT_IN, false, nestCutOnly);
  const ExportSource forMachines = exportSource(cnc, UNIT_IN, true, nestCutOnly);
  EXPECT_FALSE(forPeople.automatic);
  EXPECT_TRUE(forMachines.automatic);
  const auto people = exportFacts(forPeople), machines = exportFacts(forMachines);
  EXPECT_GT(people.fullCounts.at("ROLL"), 0);
  EXPECT_GT(people.fullCounts.at("TEXT"), 0);
  // The layer must be missing from the map altogether; an entry with a count of zero would fail
  // too.
  EXPECT_FALSE(machines.fullCounts.count("ROLL"));
  EXPECT_FALSE(machines.fullCounts.count("TEXT"));
  // Both are the same piece: the kernel's cut outline.
  EXPECT_NEAR(people.cut.width, machines.cut.width, 1e-6);
  EXPECT_NEAR(people.cut.height, machines.cut.height, 1e-6);
}

} // namespace
