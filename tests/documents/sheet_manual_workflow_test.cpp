/*
 * Builds a small plate by hand and sends it through the manual drawing path to its files. One test
 * writes DXF and SVG, reads both back with separate readers and expects all five layers and the
 * single text. The other turns the plate into a function from stroke width to SVG, places it on a
 * work order and lets qpdf check the PDF. That file goes to a scratch folder, and qpdf must be
 * installed for the test to pass.
 */
#include "base/error.hpp"
#include "base/units.hpp"
#include "doc_test_support.hpp"
#include "documents/sheet_export.hpp"
#include "documents/sheet_manual_workflow.hpp"
#include "documents/svg_raster.hpp"
#include "documents/work_order.hpp"
#include "support/third_party_readers.hpp"

#include <gtest/gtest.h>

using namespace pf;
using namespace pf::documents;

namespace {

geo::Entity line(const std::string& layer, double x1, double y1, double x2, double y2) {
  geo::Entity e;
  e.layer = layer;
  e.points = {{x1, y1}, {x2, y2}};
  return e;
}

// A 100 x 50 mm plate with a bend line, a centre line, a mark and a text.
geo::SheetGeometry plate() {
  geo::SheetGeometryInit g;
  geo::Entity outline;
  outline.type = geo::EntityType::Polyline;
  outline.layer = "CUT";
  outline.points = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
  outline.closed = true;
  outline.bulges = {0, 0, 0, 0};
  g.entities = {outline, line("BEND", 50, 0, 50, 50), line("CENTER", 0, 25, 100, 25),
                line("MARK", 0, 55, 100, 55)};
  g.annotations = {{50, 60, 3, "[1] Overall width 100", 0, "middle"}};
  return SheetManualWorkflow::geometry(std::move(g));
}

} // namespace

TEST(SheetManualWorkflow, DrawingsKeepEveryLayerAndTheTexts) {
  EXPECT_STREQ(SheetManualWorkflow::mode, "MANUAL");
  geo::SheetGeometry g = plate();
  std::string dxf = SheetManualWorkflow::dxf(g);
  std::string svg = SheetManualWorkflow::svg(g);
  for (const char* layer : {"CUT", "BEND", "CENTER", "MARK", "TEXT"})
    EXPECT_NE(svg.find(std::string("data-layer=\"") + layer + "\""), std::string::npos) << layer;
  test::DxfReport dxfRead = test::readDxf(dxf);
  ASSERT_TRUE(dxfRead.ok) << dxfRead.error;
  EXPECT_TRUE(dxfRead.auditErrors.empty());
  // Indexing adds a zero for a layer that is missing, so an absent layer fails the check instead
  // of throwing.
  for (const char* layer : {"CUT", "BEND", "CENTER", "MARK", "TEXT"})
    EXPECT_GT(dxfRead.counts[layer], 0) << layer;
  EXPECT_EQ(dxfRead.texts, std::vector<std::string>{"[1] Overall width 100"});
  test::SvgReport svgRead = test::readSvg(svg);
  ASSERT_TRUE(svgRead.ok) << svgRead.error;
  EXPECT_EQ(svgRead.texts, std::vector<std::string>{"[1] Overall width 100"});
}

TEST(SheetManualWorkflow, SheetDrawingPrintsOnAWorkOrder) {
  DrawingSvg d = exportDrawing(ExportSource{plate(), false, UNIT_MM});
  auto vb = svgViewBox(d(0.2));
  ASSERT_TRUE(vb);
  // The plate is exactly 100 wide. A wider box shows that the drawing has room around the outline,
  // whose stroke would otherwise be cut at the edge.
  EXPECT_GT(vb->w, 100);
  EXPECT_NE(d(0.75).find("0.75"), std::string::npos); // the stroke width reaches the drawing
  WorkOrderInput in;
  in.name = "Plate";
  in.unit = "mm";
  in.no = "CV-261230-002";
  in.geometry = d;
  in.date = {2026, 12, 30, 5, 0};
  auto pages = renderWorkOrder(in);
  // The pages are moved into the PDF writer and can't be used afterwards.
  auto file = workOrderPdf(std::move(pages), workOrderTitle(in.name, in.no), in.date);
  auto path = test::writeScratch("manual_workflow", "plate.pdf", file);
  auto check = test::runCommand("qpdf --check '" + path.string() + "'");
  EXPECT_EQ(check.status, 0) << check.output;
  // An empty list of pages is refused with a UserError instead of giving a PDF without pages.
  std::vector<PdfPageImage> none;
  EXPECT_THROW(SheetManualWorkflow::pdf(none), UserError);
}
