#pragma once
// Reading DXF R12 files from anywhere: strict byte decoding by the declared code page, then a strict parse
// that either returns the whole drawing in millimetres or refuses the file with one sentence.
#include "base/json.hpp"
#include "geometry/types.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace pf::geo {

struct DxfDocument {
  std::string unit = "mm"; // always millimetres: inch files are converted on reading
  double scale = 1;        // always 1: the values are already converted
  bool unitsDeclared = false;
  // What $INSUNITS said: "mm", "inch" (converted on reading), "unspecified" (0) or "none" (not declared).
  std::string declaredUnits = "none";
  std::vector<Entity> entities; // in file order
  std::vector<Annotation> annotations;
  std::vector<std::string> warnings; // in the order raised; duplicates possible
};

// The file's bytes as UTF-8 text, decoded strictly in the encoding its $DWGCODEPAGE names (UTF-8 when none).
std::string decodeDxfBytes(std::string_view bytes);

// The iconv name of the encoding a $DWGCODEPAGE value stands for (already trimmed and upper-cased);
// empty for an unsupported code page. An empty value means none was declared.
std::string dxfEncodingFor(const std::string& codePage);

DxfDocument parseDxfR12(std::string_view text);

// Gives every entity the purpose its layer is assigned in `mapping` (a JSON object from layer name to one of
// CUT, BEND, CENTER, MARK, IGNORE) and drops the IGNORE ones.
DxfDocument mapDxfLayers(const DxfDocument& doc, const Json& mapping);

// What a reader of the file wants to know: unit handling, entity counts per layer and type, bounds in mm,
// annotations and the distinct warnings.
Json dxfSummaryJson(const DxfDocument& doc);

// Each distinct warning once, in order of first appearance, joined by "; ".
std::string distinctWarnings(const std::vector<std::string>& warnings);

} // namespace pf::geo
