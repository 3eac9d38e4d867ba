#pragma once
// What an export keeps: `manual` drawings for people keep every layer and the texts; `auto` output for
// machines keeps only the cut outlines and bend references.
#include "geometry/types.hpp"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pf::geo {

class DXFProfile {
public:
  // "manual" or "auto"; anything else fails with "Unknown manufacturing export mode".
  explicit DXFProfile(const std::string& name = "auto");

  const std::string& name() const { return name_; }
  // The layers kept; empty for `manual` (all layers).
  const std::optional<std::vector<std::string>>& onlyLayers() const { return onlyLayers_; }
  bool includeText() const { return includeText_; }
  bool keeps(const std::string& layer) const;
  std::vector<Entity> filter(std::span<const Entity> entities) const;

private:
  std::string name_;
  std::optional<std::vector<std::string>> onlyLayers_;
  bool includeText_ = false;
};

} // namespace pf::geo
