#pragma once
// The output side for shops that lay out and cut by hand: a millimetre sheet becomes the drawings for people
// (DXF and SVG with every layer and the texts) and PDF documents. No device, machine or nesting is involved.
#include "documents/pdf_writer.hpp"
#include "documents/work_order_input.hpp"
#include "geometry/dxf_writer.hpp"
#include "geometry/sheet_geometry.hpp"
#include "geometry/svg_writer.hpp"

#include <string>
#include <vector>

namespace pf::documents {

struct SheetManualWorkflow {
  static constexpr const char* mode = "MANUAL";

  // A new sheet of the record g.
  static geo::SheetGeometry geometry(geo::SheetGeometryInit g) {
    return geo::createSheetGeometry(std::move(g));
  }
  // Every layer, with the sheet's texts on layer TEXT.
  static std::string dxf(const geo::SheetGeometry& geometry, geo::DxfWriterOptions config = {}) {
    return geo::sheetDxf(geometry, "manual", std::move(config));
  }
  // Every layer and the texts.
  static std::string svg(const geo::SheetGeometry& geometry, const geo::SvgOptions& options = {}) {
    return geo::sheetSvg(geometry, "manual", options);
  }
  static std::string pdf(const std::vector<PdfPageImage>& pages, const PdfMeta& meta = {}) {
    return documents::pdf(pages, meta);
  }
};

} // namespace pf::documents
