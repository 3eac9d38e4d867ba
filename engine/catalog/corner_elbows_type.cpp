// The corner and cold-insulation elbow family: e3 (sharp-throat corner elbow), e4 (90° cold-insulation
// elbow, 12 divisions) and e5 (the same with 16 divisions). Not built yet: page entries and input steps only.
#include "catalog/component_registry.hpp"
#include "catalog/field_builders.hpp"

namespace pf {
namespace {

Field count(const char* id) {
  return countField(id, "", "", nullptr);
}

// The same groups in every mode.
std::vector<ModeFields> everyMode(const std::vector<const char*>& modes, std::vector<FieldGroup> groups) {
  std::vector<ModeFields> out;
  for (const char* m : modes)
    out.push_back({m, {}, groups});
  return out;
}

const RegisterComponentType E3_TYPE{plannedType(
    {"e3",
     "elb",
     "Sharp-Throat Corner Elbow",
     "Zero Inside Radius · 2 or 3 Center Gores",
     "elbow",
     true,
     false,
     {{"edge", "End", "Mitered end sections"},
      {"link", "Linking center gore", "One side links to an end gore, the other to a center gore"},
      {"center", "Center gore", "Used with 3 center gores"}}},
    13,
    everyMode({"edge", "link", "center"},
              {{"End Gore & Center Gore Circumference", {"e3_Cb", "e3_Ch"}},
               {"End Heel Height & Center Gore Count", {"e3_He", "e3_nh"}},
               {"Seam Bite & Circumferential Lap", {"e3_a", "e3_ea", "e3_seam"}}}),
    {count("e3_nh")})};

const RegisterComponentType E4_TYPE{plannedType(
    {"e4",
     "elb",
     "90° Cold-Insulation Elbow (12-Div)",
     "Stadium-Section Cryogenic Elbow · 12 Div",
     "elbow",
     true,
     false,
     {{"edge", "End", "Mitered straight pipe section"}, {"heart", "Center", "Racetrack center gore"}}},
    14,
    everyMode({"edge", "heart"}, {{"Pipe & Center Gore Circumference", {"e4_Cp", "e4_Ch"}},
                                  {"Center Offset Dia & End Throat Height", {"e4_Dd", "e4_hi"}},
                                  {"Center Heel/Throat Arcs & Gore Count", {"e4_ao", "e4_ai", "e4_nh"}},
                                  {"Seam Bite & Circumferential Lap", {"e4_a", "e4_seam"}}}),
    {count("e4_nh")})};

const RegisterComponentType E5_TYPE{plannedType(
    {"e5",
     "elb",
     "90° Cold-Insulation Elbow (16-Div)",
     "Multi-Core Cryogenic Elbow · 16 Div",
     "elbow",
     true,
     false,
     {{"edge", "End gore", ""}, {"link", "Linking center gore", ""}, {"center", "Center gore", ""}}},
    15,
    everyMode({"edge", "link", "center"},
              {{"Pipe Circumference & End Gore Heights", {"e5_Cp", "e5_ho", "e5_hi"}},
               {"End Gores, Seam Bite & Lap", {"e5_ne", "e5_a", "e5_seam"}},
               {"Center Gore Circumference & Arcs", {"e5_Cc", "e5_ao", "e5_ai"}},
               {"Center Gores & Transition Half-Heights", {"e5_nh", "e5_he", "e5_hc"}}}),
    {count("e5_ne"), count("e5_nh")})};

} // namespace
} // namespace pf
