// The head family: h1 (vessel head gore, field ids carrying the segment count: h1_15_C) and h2 (full circle
// disc and ring). Not built yet: page entries and input steps only.
#include "catalog/component_registry.hpp"
#include "catalog/field_builders.hpp"

namespace pf {
namespace {

std::optional<std::vector<FieldGroup>> h1Groups(std::string_view, const std::vector<std::string>& ids) {
  const std::string p = divisionPrefix("h1", ids);
  if (p.empty()) return std::nullopt;
  return std::vector<FieldGroup>{{"Segments & Pattern View", {"h1_n", "h1_view"}},
                                 {"Circumference, Crown Height & Gores", {p + "C", p + "h", p + "N"}},
                                 {"Apex Cap Hole, Seam Bite & Stretch", {p + "a", p + "hole", p + "st"}},
                                 {"Stretch Range, Tip Trim & Base Extension", {p + "sf", p + "nw", "h1_ext"}},
                                 {"Rivet / Screw Punch Holes", {"h1_hd", "h1_hn"}},
                                 {"Hole Edge Inset & Tip Offset", {"h1_hg", "h1_ht"}}};
}

// The stored ids that are not lengths: the segment and hole counts, the view, and per segment count the
// gore count and the stretch range.
FieldList h1Known() {
  FieldList out{countField("h1_n", "", "", nullptr), countField("h1_hn", "", "", nullptr),
                textField("h1_view", "", "", nullptr)};
  for (const char* n : {"10", "12", "15", "18", "20"}) {
    const std::string p = std::string("h1_") + n + "_";
    out.push_back(countField(p + "N", "", "", nullptr));
    out.push_back(countField(p + "sf", "", "", nullptr));
  }
  return out;
}

const RegisterComponentType H1_TYPE{[] {
  ComponentType t = plannedType({"h1",
                                 "head",
                                 "Vessel Head Gore (10–20 Segs)",
                                 "Dished Head Petals · Apex Hole & Rivet Punch",
                                 "gore",
                                 true,
                                 true,
                                 {}},
                                16, {}, h1Known());
  t.groups = h1Groups;
  return t;
}()};

// While the circle is computed by its diameter, the quick fill writes the total OD itself.
bool circleByDiameter(std::string_view fieldId, const CalcInput& in) {
  return fieldId == "h2_v" && sv(in, "h2_by", "") == "By diameter";
}

const RegisterComponentType H2_TYPE{[] {
  ComponentType t = plannedType({"h2",
                                 "head",
                                 "Full Circle Disc & Ring",
                                 "Circumference / Diameter · True Circle Blank",
                                 "circle",
                                 false,
                                 true,
                                 {}},
                                17, {{"", {}, {{"Circle Calculation Mode & Dimension", {"h2_by", "h2_v"}}}}});
  t.quickFillTakesDiameter = circleByDiameter;
  return t;
}()};

} // namespace
} // namespace pf
