#pragma once
// Where `plyforge nest` gets its parts: DXF files read as an import reads them, and the cut pieces of a
// fitting computed in CNC fabrication. The only file of the nesting commands that knows the catalog and
// the drawing adapter.
#include "geometry/types.hpp"
#include "nesting/nesting_layout.hpp"

#include <optional>
#include <string>
#include <vector>

namespace pf::cli {

struct DxfPartOptions {
  std::string cutLayer; // empty: chosen automatically
  bool assumeMm = false;
};

// The file's entities with their layers mapped (cut layer to CUT, BEND/CENTER/MARK kept, the rest
// dropped). Throws pf::UserError for an unreadable file, undeclared units without `assumeMm`, or a cut
// layer that cannot be chosen.
std::vector<geo::Entity> dxfPartEntities(const std::string& path, const DxfPartOptions& options);

struct ComponentRequest {
  std::string key, mode, unit = "in";
  std::vector<std::string> sets;
};

struct ComponentPiece {
  std::string id;    // the piece's id within the result
  std::string label; // the component's name and the piece's label
  std::vector<geo::Entity> entities;
  int perComponent = 1;
};

// The cut pieces of the fitting in CNC fabrication, in millimetres. A usage error (unknown key, mode or
// field) prints its message and gives none; a computation that fails throws its sentence.
std::optional<std::vector<ComponentPiece>> componentPieces(const ComponentRequest& request);

} // namespace pf::cli
