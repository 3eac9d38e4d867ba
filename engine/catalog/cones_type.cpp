// The cone family: r3 (concentric cone reducer), r5 (multi-course segmented cone) and r7 (spherical tank
// dome cap). Not built yet: page entries and input steps only.
#include "catalog/component_registry.hpp"
#include "catalog/field_builders.hpp"

namespace pf {
namespace {

Field count(const char* id) {
  return countField(id, "", "", nullptr);
}

// The course lengths: a comma list of lengths, each converted on its own when the unit changes.
Field courseLengths() {
  Field f = lengthField("r5_cs", "", "", nullptr);
  f.type = "txt";
  f.lengthList = true;
  return f;
}

const RegisterComponentType R3_TYPE{
    plannedType({"r3",
                 "red",
                 "Concentric Cone Reducer",
                 "Radial Sector · Chord Layout · Brake Folds",
                 "cone",
                 true,
                 true,
                 {}},
                6,
                {{"",
                  {},
                  {{"End Circumferences & Slant Length", {"r3_Cb", "r3_Cs", "r3_L"}},
                   {"Brake Folds & Section Split", {"r3_p", "r3_c", "r3_sheets"}},
                   {"Collar & Seam Lap Allowances", {"r3_ab", "r3_as", "r3_lap"}}}}},
                {count("r3_p"), count("r3_sheets")})};

const RegisterComponentType R5_TYPE{
    plannedType({"r5",
                 "red",
                 "Multi-Course Segmented Cone (Up to 10 Courses)",
                 "Stack Transition / Vessel Cone Bottom",
                 "bands",
                 true,
                 true,
                 {}},
                7,
                {{"",
                  {},
                  {{"Large & Small End Circumferences", {"r5_Cb", "r5_Cs"}},
                   {"Slant Height & Courses", {"r5_L", "r5_n", "r5_k"}},
                   {"Course Lengths & Active Course", {"r5_cs", "r5_pick"}},
                   {"Collar & Seam Lap Allowances", {"r5_ab", "r5_as", "r5_lap"}}}}},
                {count("r5_n"), count("r5_k"), count("r5_pick"), courseLengths()})};

const RegisterComponentType R7_TYPE{plannedType(
    {"r7", "red", "Spherical Tank Dome Cap", "Multi-Ring & Multi-Gore Dome", "cap", true, true, {}}, 8,
    {{"",
      {},
      {{"Dome Crown, Circumference & Cap", {"r7_h", "r7_C", "r7_cap"}},
       {"Gores, Rings & Active Ring", {"r7_g", "r7_s", "r7_pick"}},
       {"Collar & Seam Lap Allowances", {"r7_ab", "r7_as", "r7_lap"}}}}},
    {count("r7_g"), count("r7_s"), count("r7_pick")})};

} // namespace
} // namespace pf
