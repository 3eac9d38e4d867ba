// The gore elbow family: e1 (90° mitered gore elbow) and e2 (custom-angle gore elbow). Their field ids
// carry the chosen division count (e1_12_C). Not built yet: page entries and input steps only.
#include "catalog/component_registry.hpp"
#include "catalog/field_builders.hpp"

#include <algorithm>

namespace pf {
namespace {

using Ids = std::vector<std::string>;

bool has(const Ids& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::optional<std::vector<FieldGroup>> e1Groups(std::string_view mode, const Ids& ids) {
  const std::string p = divisionPrefix("e1", ids);
  if (p.empty()) return std::nullopt;
  return std::vector<FieldGroup>{
      {"Divisions, Pattern View & Gores", {"e1_n", "e1_view", p + "P"}},
      {"Circumference & Measured Arc", {p + "C", mode == "chord" ? p + "ch" : p + "arc", p + "d"}},
      {"Seam Bite, Seam Lap & Bulge", {p + "a", p + "seam_mode", p + "seam", p + "f"}},
      {"End Collar, Gore Spacing & Center Gores", {p + "edge", p + "gap", p + "hearts"}}};
}

std::optional<std::vector<FieldGroup>> e2Groups(std::string_view, const Ids& ids) {
  const std::string p = divisionPrefix("e2", ids);
  if (p.empty()) return std::nullopt;
  Ids first{"e2_n", "e2_view"};
  if (has(ids, "e2_80_Ps"))
    first.push_back("e2_80_Ps");
  else if (has(ids, p + "P"))
    first.push_back(p + "P");
  return std::vector<FieldGroup>{
      {"Divisions, Pattern View & Gores", first},
      {"Jacketing & Bare Pipe Size", {p + "C", has(ids, p + "d") ? p + "d" : p + "Ci"}},
      {"Measured Heel & Throat Arcs", {p + "o", p + "i"}},
      {"Seam Bite & Seam Lap", {p + "a", p + "seam_mode", p + "seam"}},
      {"Trim & Gore Spacing", {p + "cut", p + "gap"}}};
}

// The stored ids that are not lengths: counts, the bulge factor, the views and seam modes, per division.
FieldList e1Known() {
  FieldList out{countField("e1_n", "", "", nullptr), textField("e1_view", "", "", nullptr)};
  for (const char* n : {"12", "16", "24", "48"}) {
    const std::string p = std::string("e1_") + n + "_";
    for (const char* c : {"P", "hearts", "cd"})
      out.push_back(countField(p + c, "", "", nullptr));
    out.push_back(ratioField(p + "f", "", "", nullptr));
    out.push_back(textField(p + "seam_mode", "", "", nullptr));
  }
  return out;
}

FieldList e2Known() {
  FieldList out{countField("e2_n", "", "", nullptr), textField("e2_view", "", "", nullptr),
                countField("e2_80_Ps", "", "", nullptr)};
  for (const char* n : {"12", "24", "48", "80"}) {
    const std::string p = std::string("e2_") + n + "_";
    out.push_back(countField(p + "P", "", "", nullptr));
    out.push_back(textField(p + "seam_mode", "", "", nullptr));
  }
  return out;
}

const RegisterComponentType E1_TYPE{[] {
  ComponentType t = plannedType({"e1",
                                 "elb",
                                 "90° Mitered Gore Elbow",
                                 "90° Stovepipe / Gore Elbow · 12/16/24/48 Div",
                                 "elbow",
                                 true,
                                 false,
                                 {{"arc", "By Heel Arc Length", "Measure bare elbow outer arc"},
                                  {"chord", "By Throat Chord", "Straight distance across inside throat"}}},
                                11, {}, e1Known());
  t.groups = e1Groups;
  return t;
}()};

const RegisterComponentType E2_TYPE{[] {
  ComponentType t = plannedType({"e2",
                                 "elb",
                                 "Custom-Angle Gore Elbow",
                                 "By Heel & Throat Arcs · 12/24/48/80 Div",
                                 "elbow",
                                 true,
                                 false,
                                 {}},
                                12, {}, e2Known());
  t.groups = e2Groups;
  return t;
}()};

} // namespace
} // namespace pf
