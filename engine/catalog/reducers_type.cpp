// The reducer family: r1 (universal concentric / eccentric reducer) and r2 (eccentric reducer by 24-division
// triangulation). Not built yet: page entries and input steps only.
#include "catalog/component_registry.hpp"
#include "catalog/field_builders.hpp"

namespace pf {
namespace {

std::vector<ModeFields> r1Modes() {
  std::vector<ModeFields> modes;
  for (const char* m : {"ecc", "con", "two", "obl"}) {
    std::vector<std::string> mid{"r1_n", "r1_parts"};
    if (std::string(m) == "two") mid.push_back("r1_etwo");
    if (std::string(m) == "obl") mid.push_back("r1_eobl");
    modes.push_back({m,
                     {},
                     {{"End Circumferences & Vertical Height", {"r1_Cb", "r1_Cs", "r1_h"}},
                      {"Divisions, Segments & Offset", mid},
                      {"Collar & Seam Lap Allowances", {"r1_ab", "r1_as", "r1_lap"}}}});
  }
  return modes;
}

const RegisterComponentType R1_TYPE{plannedType(
    {"r1",
     "red",
     "Universal Concentric / Eccentric Reducer",
     "Flat-on-Bottom / Concentric / Offset / Oblique",
     "reducer",
     true,
     true,
     {{"ecc", "Flat-on-Side Eccentric", "One side vertical (default)"},
      {"con", "Concentric", "Coaxial ends"},
      {"two", "Dual-Taper Offset", "Both sides sloped"},
      {"obl", "Oblique Cone", "Small end overhangs vertical"}}},
    4, r1Modes(), {countField("r1_n", "", "", nullptr), countField("r1_parts", "", "", nullptr)})};

const RegisterComponentType R2_TYPE{
    plannedType({"r2",
                 "red",
                 "Eccentric Reducer (24-Div Triangulation)",
                 "24 Divisions · True Lengths & Diagonals",
                 "reducer",
                 true,
                 true,
                 {}},
                5,
                {{"",
                  {},
                  {{"Large & Small End Circumferences", {"r2_Cb", "r2_Cs"}},
                   {"Vertical Height, Offset & Segments", {"r2_h", "r2_e", "r2_parts"}},
                   {"Collar & Seam Lap Allowances", {"r2_ab", "r2_as", "r2_lap"}}}}},
                {countField("r2_parts", "", "", nullptr)})};

} // namespace
} // namespace pf
