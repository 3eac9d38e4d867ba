#pragma once
// The one path from a computed result to its single-fitting files: which sheet is exported (the machine
// geometry in CNC mode, the composed figure for people otherwise), the DXF and SVG written from it by the
// exporter of the mode, and the facts the export panel shows. The command line, the page's export commands
// and the work order all come through here, so a message or a rule is stated once.
#include "catalog/result.hpp"
#include "documents/work_order_input.hpp"
#include "geometry/primitives.hpp"
#include "geometry/sheet_geometry.hpp"
#include "geometry/svg_writer.hpp"

#include <map>
#include <optional>
#include <string>

namespace pf::documents {

inline constexpr const char* NOT_EXPORTABLE =
    "This drawing can't be exported. Fix the parameters as prompted first";
inline constexpr const char* NO_CUT = "No cut outlines to export";

// A sheet ready to be written, with the mode it was made for.
struct ExportSource {
  geo::SheetGeometry sheet;
  bool automatic = false; // machine geometry (CNC mode); else the drawing for people
  int unit = 0;           // display unit of the result
};

// What a result exports: in CNC mode (`automatic`) its machine geometry, else its composed figure (every
// drawing layer and its texts, with the kernel's exact cut outline in place of the drawn one). Fails with
// NOT_EXPORTABLE when the result failed or its geometry cannot be made.
ExportSource exportSource(const Result& result, int unit, bool automatic, bool nestCutOnly);

struct SheetExportRequest {
  std::string format = "dxf";         // "dxf" or "svg"
  bool cutOnly = false;               // only the CUT layer, always written by the automatic exporter
  std::optional<bool> automatic;      // the exporter; default: the one of the source's mode
  std::optional<std::string> dxfUnit; // "in" or "mm"; default: in for inch values, else mm
  geo::SvgOptions svg;
};

struct SheetFile {
  std::string data;      // the file's text
  std::string extension; // "dxf" or "svg"
  std::string mime;
  std::string profile; // "manual" (every layer and the texts) or "auto" (CUT and BEND)
  std::string dxfUnit; // the units the DXF declares; empty for SVG
  // Entities per layer (CUT … MARK, and TEXT when texts were written), as the DXF of the drawing reads
  // back: for an SVG, the DXF the same drawing would give.
  std::map<std::string, int> counts;
};

// Writes one file. Fails with NO_CUT for a cut-only request without CUT entities, with a sentence naming
// the choices for an unknown format or DXF unit, and with the writers' errors.
SheetFile exportSheet(const ExportSource& source, const SheetExportRequest& request);

// The sheet as a work order drawing: its SVG file, written by the exporter of its mode, for any stroke width.
DrawingSvg exportDrawing(ExportSource source);

// What the export panel states before anything is saved.
struct SheetExportFacts {
  geo::Bounds cut;               // millimetres: the CUT entities of the full DXF, read back
  std::size_t pieces = 0;        // closed outer contours; 1 when there are cut entities but none is closed
  std::size_t holes = 0;         // circles on CUT
  std::size_t innerContours = 0; // closed contours inside an outer one (an elliptical hole too)
  std::map<std::string, int> fullCounts; // entities per layer (TEXT too) of the full DXF in mm, read back
  std::map<std::string, int> cutCounts;  // the same of the cut-only DXF
};
// Fails with NO_CUT when the sheet has no CUT entity.
SheetExportFacts exportFacts(const ExportSource& source);

} // namespace pf::documents
