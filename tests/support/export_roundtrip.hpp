#pragma once
// The round trip every flat piece's exports must survive: the sheet written as DXF (millimetres and inches,
// `manual` and `auto` profile) and SVG (both profiles), each file read back by the project's own reader and
// by third-party readers (ezdxf with its audit, the XML parser), with the same entities per layer, the same
// bounds and the same texts. Every family's export test runs its pieces through expectExportsRoundTrip.
#include "geometry/sheet_geometry.hpp"
#include "support/third_party_readers.hpp"

#include <optional>
#include <string>
#include <vector>

namespace pf::test {

struct ExportExpectation {
  // Size of the CUT layer's bounding box in millimetres, when the test knows it.
  std::optional<double> cutWidthMm;
  std::optional<double> cutHeightMm;
  double tolMm = 1e-3;
  // The radii (mm) of the true arcs along the CUT outline, when the test knows them: the DXF must carry them
  // as ARC entities, each of one of these radii and every radius at least once.
  std::vector<double> cutArcRadiiMm;
};

// Reports every deviation as a GoogleTest failure naming the file variant; wrap the call in SCOPED_TRACE to
// name the piece.
void expectExportsRoundTrip(const geo::SheetGeometry& sheet, const ExportExpectation& expect = {});

// The checks of one DXF text written from `sheet` with `profile` ("manual"/"auto") and `dxfUnit`
// ("mm"/"in"), given what the third-party reader saw of it. For tests that write the file another way (the
// command line, an export panel).
void expectDxfMatchesSheet(const std::string& dxf, const DxfReport& seen, const geo::SheetGeometry& sheet,
                           const std::string& profile, const std::string& dxfUnit,
                           const ExportExpectation& expect = {});

// The checks of one SVG text written from `sheet` with `profile`.
void expectSvgMatchesSheet(const SvgReport& seen, const geo::SheetGeometry& sheet,
                           const std::string& profile);

} // namespace pf::test
