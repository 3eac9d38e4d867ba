#pragma once
// The check before machine output that the parts on the sheet are of the material and thickness the
// machine is set up for.
#include <optional>
#include <string>
#include <vector>

#include "machine/machine_config.hpp"

namespace pf {

struct PartStock {
  std::string id;
  std::string material;            // empty when the part does not say
  std::optional<double> thickness; // mm; absent (or 0) when the part does not say
};

struct MaterialReview {
  std::vector<std::string> mismatch; // a different material, or a thickness more than 1e-6 mm off
  std::vector<std::string> unknown;  // otherwise: no material or no thickness given
};

MaterialReview manufacturingMaterialReview(const std::vector<PartStock>& parts, const MachineConfig& machine);

} // namespace pf
