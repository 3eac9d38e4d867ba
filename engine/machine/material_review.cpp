/*
 * Sorts parts into those that contradict the machine setup and those that say too little to tell;
 * parts that match appear in neither list.
 */
#include "machine/material_review.hpp"

#include <cmath>

namespace pf {

MaterialReview manufacturingMaterialReview(const std::vector<PartStock>& parts,
                                           const MachineConfig& machine) {
  MaterialReview r;
  for (const auto& p : parts) {
    bool hasThickness = p.thickness && *p.thickness != 0;
    bool wrongMaterial = !p.material.empty() && p.material != machine.material;
    bool wrongThickness = hasThickness && std::abs(*p.thickness - machine.thickness) > 1e-6;
    // A contradiction wins over a gap: a part of the wrong material without a thickness is listed
    // only as a mismatch.
    if (wrongMaterial || wrongThickness)
      r.mismatch.push_back(p.id);
    else if (p.material.empty() || !hasThickness)
      r.unknown.push_back(p.id);
  }
  return r;
}

} // namespace pf
