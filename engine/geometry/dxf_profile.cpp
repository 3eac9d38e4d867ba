/*
 * Selects entities for an export by layer name: the constructor turns the mode into a layer list
 * and a text flag, and filter copies, in order, the entities that keeps accepts.
 */
#include "geometry/dxf_profile.hpp"

#include "base/error.hpp"

#include <algorithm>

namespace pf::geo {

DXFProfile::DXFProfile(const std::string& name) : name_(name) {
  if (name == "manual") {
    includeText_ = true;
  } else if (name == "auto") {
    onlyLayers_ = std::vector<std::string>{"CUT", "BEND"};
  } else {
    throw UserError("Unknown manufacturing export mode");
  }
}

// An unset list keeps everything; names must match exactly.
bool DXFProfile::keeps(const std::string& layer) const {
  return !onlyLayers_ || std::find(onlyLayers_->begin(), onlyLayers_->end(), layer) != onlyLayers_->end();
}

std::vector<Entity> DXFProfile::filter(std::span<const Entity> entities) const {
  std::vector<Entity> out;
  for (const auto& e : entities)
    if (keeps(e.layer)) out.push_back(e);
  return out;
}

} // namespace pf::geo
