// The lifting-lug box family: v4 (lifting lug / trunnion box). Not built yet: page entry and input steps
// only.
#include "catalog/component_registry.hpp"
#include "catalog/field_builders.hpp"

namespace pf {
namespace {

std::vector<ModeFields> v4Modes() {
  std::vector<ModeFields> out;
  for (const char* m : {"belt", "sock", "cap"})
    out.push_back({m,
                   {},
                   {{"Pipe Circumference, Top Width & Height", {"v4_C", "v4_Wt", "v4_H"}},
                    {"Axial Length & Base Flare", {"v4_L", "v4_s"}},
                    {"End Cap Hem & Crimp Compensation", {"v4_k1", "v4_k3"}},
                    {"Wrapper Crimp & End Lap", {"v4_k2", "v4_k4"}},
                    {"Corner Relief & V-Notch Marks", {"v4_B", "v4_md", "v4_ma"}}}});
  return out;
}

const RegisterComponentType V4_TYPE{
    plannedType({"v4",
                 "valve",
                 "Lifting Lug / Trunnion Box",
                 "Pipe Saddle Enclosure · Wrapper / Crimp / End Caps",
                 "valve",
                 true,
                 false,
                 {{"belt", "Belt (box body)", "Wraps around the box body"},
                  {"sock", "Sock (wrap plate)", "Add 2.5 top and bottom · add 2 at both ends"},
                  {"cap", "Cap (end plate)", "1 piece per end · 2 pieces total"}}},
                19, v4Modes(), {angleField("v4_ma", "", "", nullptr)})};

} // namespace
} // namespace pf
