#pragma once
// How a nesting job starts: from the current component or from an external DXF file.
#include "app/nesting_host.hpp"
#include "geometry/dxf_reader.hpp"

#include <string>

namespace pf::app {

struct DeclaredComponent {
  ComponentSnapshot snapshot; // a new snapshot of the current component with its declared pieces
  std::string name;
  std::string tag; // the job's record that this component was added
};

// The current component computed in CNC fabrication and declared as pieces; throws the page's sentences.
DeclaredComponent declareCurrentComponent(App& app);

// intent: "" (ask when an old job exists), "continue" or "new". Returns {ask} or {opened}.
Json openForComponent(NestingHost& host, const std::string& intent);

struct DxfUpload {
  std::string text; // decoded
  geo::DxfDocument doc;
};
// The checks of a picked file (name, size), decoded and read; throws the import's sentences.
DxfUpload readDxfUpload(const std::string& name, const std::string& base64);
// The automatic layer mapping of a file, or null when the user must choose.
Json autoLayerMap(const geo::DxfDocument& doc);
// What the layer review shows of a file.
Json dxfReview(const std::string& name, const geo::DxfDocument& doc);

// A new job from an external DXF file: one part straight away when its layers map by themselves, else the
// layer review.
Json openExternalDxf(NestingHost& host, const std::string& name, const std::string& base64);

} // namespace pf::app
