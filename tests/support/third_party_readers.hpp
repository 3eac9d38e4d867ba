#pragma once
// Exported files read by third-party readers: DXF through Debian's python3-ezdxf (with its audit), SVG
// through Python's XML parser. Every family's export test goes through these, so what a CAD program or
// browser would refuse fails here first.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pf::test {

using Extents = std::array<double, 4>; // minX, minY, maxX, maxY in the file's own units

struct DxfReport {
  bool ok = false;        // the reader opened the file
  std::string error;      // its refusal when not
  bool asciiOnly = false; // every byte printable ASCII or CR/LF
  std::vector<std::string> auditErrors;
  std::vector<std::string> auditFixes;
  std::string version; // $ACADVER
  std::optional<int> insunits;
  std::optional<int> measurement;
  std::map<std::string, int> counts; // entities per layer (TEXT included)
  std::map<std::string, int> types;  // "LAYER:TYPE" -> count
  // "LAYER:ARC" / "LAYER:CIRCLE" -> the radius of each, in file order and the file's own units
  std::map<std::string, std::vector<double>> radii;
  std::vector<std::string> texts;         // TEXT values as CAD shows them (escapes decoded)
  std::map<std::string, Extents> extents; // per layer, texts left out
  std::optional<Extents> geometryExtents; // all layers, texts left out
};

struct SvgReport {
  bool ok = false;
  std::string error;
  std::string root; // "{http://www.w3.org/2000/svg}svg"
  std::string width, height;
  std::vector<double> viewBox;
  std::string title;
  std::map<std::string, int> layers;         // data-layer -> elements
  std::map<std::string, std::string> dashes; // data-layer -> stroke-dasharray ("" when none)
  std::vector<std::string> texts;
};

// Both read every file in one reader run (one interpreter start for a whole family's exports).
std::vector<DxfReport> readDxfFiles(const std::vector<std::string>& dxfTexts);
std::vector<SvgReport> readSvgFiles(const std::vector<std::string>& svgTexts);

DxfReport readDxf(const std::string& dxfText);
SvgReport readSvg(const std::string& svgText);

} // namespace pf::test
