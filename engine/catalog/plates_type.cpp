// The flat family: v5 (rectangular duct / box wrapper), v6 (multi-panel stepped flat plate) and v7 (triangle
// solver). Not built yet: page entries and input steps only.
#include "catalog/component_registry.hpp"
#include "catalog/field_builders.hpp"

namespace pf {
namespace {

Field angle(const char* id) {
  return angleField(id, "", "", nullptr);
}

const RegisterComponentType V5_TYPE{
    plannedType({"v5",
                 "valve",
                 "Rectangular Duct / Box Wrapper",
                 "4-Sided / U-Channel / L-Angle · Dual V-Notches",
                 "valve",
                 true,
                 false,
                 {}},
                20,
                {{"",
                  {},
                  {{"Duct Length & Sides 1–2", {"v5_len", "v5_s1", "v5_s2"}},
                   {"Sides 3–4 & First Seam Lap", {"v5_s3", "v5_s4", "v5_lw"}},
                   {"Second Seam Lap & End 1 V-Notches", {"v5_ll", "v5_d1", "v5_a1"}},
                   {"End 2 V-Notches & Stock Edge Mode", {"v5_d2", "v5_a2", "v5_ends"}}}}},
                {angle("v5_a1"), angle("v5_a2"), textField("v5_ends", "", "", nullptr)})};

const RegisterComponentType V6_TYPE{
    plannedType({"v6",
                 "plate",
                 "Multi-Panel Stepped Flat Plate",
                 "Merge Up to 3 Plates · Centered or Flush-End",
                 "plate",
                 false,
                 true,
                 {}},
                21,
                {{"",
                  {},
                  {{"Plate 1 Width & Length", {"v6_w1", "v6_l1"}},
                   {"Plate 2 Width & Length", {"v6_w2", "v6_l2"}},
                   {"Plate 3 & Alignment Mode", {"v6_w3", "v6_l3", "v6_align"}}}}})};

const RegisterComponentType V7_TYPE{plannedType(
    {"v7",
     "plate",
     "Arbitrary Triangle Solver",
     "3 Sides & 3 Angles · Enter Any 3 to Solve",
     "tri",
     false,
     true,
     {}},
    22, {{"", {}, {{"Enter Any 3 Sides or Angles", {"v7_A", "v7_B", "v7_C", "v7_E", "v7_F", "v7_G"}}}}},
    {angle("v7_E"), angle("v7_F"), angle("v7_G")})};

} // namespace
} // namespace pf
