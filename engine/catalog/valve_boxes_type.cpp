// The valve and flange box family: v1 (square-top round-bottom valve box, or circular flange box). Not
// built yet: page entry and input steps only.
#include "catalog/component_registry.hpp"
#include "catalog/field_builders.hpp"

namespace pf {
namespace {

const RegisterComponentType V1_TYPE{
    plannedType({"v1",
                 "valve",
                 "Square-Top Round-Bottom Valve & Flange Box",
                 "Valve Cladding Box / Circular Flange Box",
                 "valve",
                 true,
                 false,
                 {{"box", "Square-Top Valve Box", ""}, {"fl", "Circular Flange Box", ""}}},
                18,
                {{"box",
                  {},
                  {{"Pipe Circumference & Insulation Thickness", {"v1_C", "v1_tb", "v1_ts"}},
                   {"Box Height, Length & Measured Strip", {"v1_H", "v1_Lb", "v1_meas"}},
                   {"End Cap Hem, Lap & Crimp Neck", {"v1_a", "v1_lap", "v1_sk"}},
                   {"Corner Relief & V-Notch Marks", {"v1_B", "v1_md", "v1_ma"}}}},
                 {"fl",
                  {},
                  {{"Flange Outer & Inner Bore Circumference", {"v1_Cf", "v1_Ci", "v1_t"}},
                   {"Sector Count & Hem Allowances", {"v1_fn", "v1_fa", "v1_fia"}},
                   {"Axial Length & Seam Lap", {"v1_fL", "v1_flap"}},
                   {"Crimp Neck & Corner Relief", {"v1_fsk", "v1_fB"}}}}},
                {countField("v1_fn", "", "", nullptr), angleField("v1_ma", "", "", nullptr)})};

} // namespace
} // namespace pf
