// The square-to-round family: s1 (concentric) and s2 (eccentric). Not built yet: page entries and input
// steps only.
#include "catalog/component_registry.hpp"
#include "catalog/field_builders.hpp"

namespace pf {
namespace {

Field count(const char* id) {
  return countField(id, "", "", nullptr);
}
Field angle(const char* id) {
  return angleField(id, "", "", nullptr);
}

const RegisterComponentType S1_TYPE{
    plannedType({"s1",
                 "sq",
                 "Concentric Square-to-Round",
                 "Square / Rectangular · 20/36 Div · 1/2/4/8 Pcs",
                 "sq",
                 true,
                 true,
                 {}},
                9,
                {{"",
                  {},
                  {{"Rectangle End & Vertical Height", {"s1_L", "s1_W", "s1_H"}},
                   {"Round End & Piece Count", {"s1_C", "s1_n", "s1_parts"}},
                   {"Collar & Seam Lap Allowances", {"s1_ard", "s1_lap", "s1_asq"}},
                   {"Bend Line V-Notches", {"s1_md", "s1_ma"}}}}},
                {count("s1_n"), count("s1_parts"), angle("s1_ma")})};

const RegisterComponentType S2_TYPE{plannedType(
    {"s2", "sq", "Eccentric Square-to-Round", "Offset Round End · 1/2/4/8 Pcs", "sq", true, true, {}}, 10,
    {{"",
      {},
      {{"Rectangle End & Vertical Height", {"s2_L", "s2_W", "s2_H"}},
       {"Round End, Offset & Pieces", {"s2_C", "s2_e", "s2_parts"}},
       {"Collar & Seam Lap Allowances", {"s2_ard", "s2_lap", "s2_asq"}},
       {"Bend Line V-Notches", {"s2_md", "s2_ma"}}}}},
    {count("s2_parts"), angle("s2_ma")})};

} // namespace
} // namespace pf
