#pragma once
// The one DXF writer: DXF R12 text of a layout at 1:1, in millimetres or inches. The header declares the unit
// ($INSUNITS, $MEASUREMENT); there are no tables, so layers exist by name only. The text is pure ASCII (see
// dxf_unicode.hpp), every line ends with CR LF.
#include "geometry/cutting_paths.hpp"
#include "geometry/layout.hpp"
#include "geometry/sheet_geometry.hpp"
#include "geometry/types.hpp"

#include <optional>
#include <string>
#include <vector>

namespace pf::geo {

struct DxfWriterOptions {
  std::string dxfUnit = "mm";          // "in": lengths divided by 25.4, inches declared; anything else: mm
  bool fullPrecision = false;          // numbers unrounded instead of rounded to 8 decimals
  bool preserveSourceCircles = false;  // each entity's own segments, circles whole, instead of cutting paths
  std::vector<Annotation> annotations; // written as TEXT on layer TEXT
  CuttingConfig paths;                 // common edge and part order, when circles are not preserved
};

// Throws pf::UserError: "Invalid DXF coordinate", "Invalid layer name", "Invalid drawing text coordinates or
// font size", and the path errors of cuttingPaths.
std::string layoutDxf(const Layout& layout, const DxfWriterOptions& config = {});

// The rule for a drawing text in every file format: finite position, angle and height, and a positive
// height; else "Invalid drawing text coordinates or font size".
void checkDrawingText(const Annotation& a);

// A number as the writer puts it in the file: rounded to 8 decimals unless `fullPrecision`, then the shortest
// text that reads back as that value, never "-0". Throws "Invalid DXF coordinate" for a non-finite value.
std::string dxfNumber(double v, bool fullPrecision = false);

// The DXF of a sheet under an export profile ("manual": every layer and the sheet's texts; "auto": CUT and
// BEND only, no texts). Texts in `config.annotations` are replaced by the sheet's own for "manual" and
// dropped for "auto".
std::string sheetDxf(const SheetGeometry& sheet, const std::string& profile = "manual",
                     DxfWriterOptions config = {});

} // namespace pf::geo
