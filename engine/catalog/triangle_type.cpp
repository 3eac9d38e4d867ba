// v7, the arbitrary triangle solver: any three of its sides A, B, C and angles E, F, G (each angle opposite
// the side of the same place), the notes while fewer than three are entered, and the result rows.
#include "base/number_format.hpp"
#include "base/parse_dim.hpp"
#include "catalog/component_registry.hpp"
#include "catalog/field_builders.hpp"
#include "catalog/plate_figure.hpp"
#include "kernel/triangle.hpp"

#include <cmath>
#include <string>

namespace pf {
namespace {

// No defaults, and a text that is no number is simply no value: the solver judges the set.
Field triField(Field f) {
  // Without a default an untouched field stays empty and is not counted as one of the three
  // values. With checked off, unreadable text gets as far as v7Run, which skips it.
  f.def = nullptr;
  f.checked = false;
  return f;
}

const Field V7_A = triField(lengthField("v7_A", "Side A", "Opposite Angle E", nullptr));
const Field V7_B = triField(lengthField("v7_B", "Side B", "Opposite Angle F", nullptr));
const Field V7_C = triField(lengthField("v7_C", "Side C", "Opposite Angle G", nullptr));
const Field V7_E = triField(angleField("v7_E", "Angle E", "Opposite Side A", nullptr));
const Field V7_F = triField(angleField("v7_F", "Angle F", "Opposite Side B", nullptr));
const Field V7_G = triField(angleField("v7_G", "Angle G", "Opposite Side C", nullptr));
// The order is a contract: sides at 0 to 2, angles at 3 to 5, and the angle opposite side i at i +
// 3. v7Run fills the solver's input by this index and the relation texts rely on the same spacing.
const std::array<const Field*, 6> V7_FIELDS{&V7_A, &V7_B, &V7_C, &V7_E, &V7_F, &V7_G};

const char* const ENTER_ANY_THREE =
    "Enter any 3 valid values among sides A/B/C and angles E/F/G, then click 'Start' below. Click 'Clear' to "
    "empty all 6 fields at once.";

// Gives a result that carries a note and no geometry, so an unfinished entry is shown as a hint
// and not as an error.
Result pending(std::string title, std::string message) {
  Result r;
  r.note = Message{std::move(title), std::move(message)};
  return r;
}

std::string key(size_t i) {
  return std::string(1, TRI_KEYS[i]);
}

// For i = 0 this names angle E, the partner of side A; i must stay in 0 to 2.
std::string sideRelation(size_t i) {
  return "Opposite angle " + key(i + 3);
}

std::string angleRelation(size_t i) {
  return "Opposite side " + key(i);
}

Result v7Run(const std::string&, const CalcInput& in) {
  TriKnown known;
  int count = 0;
  for (size_t i = 0; i < V7_FIELDS.size(); ++i) {
    const Json* v = stored(in, V7_FIELDS[i]->id);
    if (!v) continue;
    const double x = parseDim(*v);
    // Text that does not read as a finite number counts as not entered: 3, 4 and "abc" give a
    // count of 2 and the request for one more value.
    if (!std::isfinite(x)) continue;
    known[i] = x;
    ++count;
  }
  // Nothing is solved until three values stand; a record restored with three shows its result at once.
  if (count > 3)
    return E("Too many values entered",
             "Keep 3 base values, then click 'Start'. Click 'Clear' to reset all extra values.");
  if (count == 0) return pending("Enter 3 values first", ENTER_ANY_THREE);
  if (count < 3) return pending("Need " + std::to_string(3 - count) + " more values", ENTER_ANY_THREE);

  // Reached with exactly three values. The solver may still refuse them, and its own reason is
  // then shown.
  const TriSolution s = solveTriangle(known);
  if (!s.ok) {
    // Tells the two failures apart for the title: with no side among the three values the size is
    // open, otherwise the values contradict each other.
    const bool anglesOnly = !known[0] && !known[1] && !known[2];
    return E(anglesOnly ? "Three angles cannot determine size" : "These values cannot form a triangle",
             s.reason);
  }
  Result res;
  res.cutGeo = {DrawPrim{LayerKey::Cut, true, triangleOutline(s), std::nullopt, {}}};
  res.cutPieces = {CutPiece{"triangle", "Arbitrary triangle", res.cutGeo, 1}};
  res.figName = "Arbitrary triangle (actual size)";
  res.figData = TriangleFigure{s};
  // Sides first, then angles, in the same order as V7_FIELDS.
  res.tri = Json{{"values", {s.sides[0], s.sides[1], s.sides[2], s.angles[0], s.angles[1], s.angles[2]}}};
  Table t;
  t.title = "Three-side triangle calculation table";
  t.head = {"Name", "Relation", "Value", "Source"};
  t.open = true;
  for (size_t i = 0; i < 3; ++i) {
    const std::string v = fmtIn(in, s.sides[i]);
    res.key.push_back({"Side " + key(i), sideRelation(i), v, true, {}});
    t.rows.push_back({"Side " + key(i), sideRelation(i), v, known[i] ? "Given" : "Calculated"});
  }
  // The key row gets the bare number because its unit is passed separately as DEG; the table cell
  // is plain text and needs the degree sign appended.
  for (size_t i = 0; i < 3; ++i) {
    const std::string v = fmt(s.angles[i], 2);
    res.key.push_back({"Angle " + key(i + 3), angleRelation(i), v, true, DEG});
    t.rows.push_back(
        {"Angle " + key(i + 3), angleRelation(i), v + "°", known[i + 3] ? "Given" : "Calculated"});
  }
  res.tables = {std::move(t)};
  res.tip =
      "<b>Naming</b>: angle E lies opposite side A, F opposite B and G opposite C.<br>Enter any three of "
      "the six values and click 'Start' to solve; after a change, solve again. 'Clear' empties all six "
      "fields.<br>Three angles fix only the shape, never the size: give at least one side.<br>The "
      "labels in the drawing stand at their actual positions.";
  if (s.warning) res.tip += "<br><b>" + *s.warning + "</b>";
  return res;
}

// Runs during static initialization, after the fields above have been built, since it copies them
// and takes their addresses.
const RegisterComponentType V7_TYPE{[] {
  ComponentType t;
  t.page = {
      "v7", "plate", "Arbitrary Triangle Solver", "3 Sides & 3 Angles · Enter Any 3 to Solve", "tri", false,
      true, {}};
  t.position = 22;
  t.run = v7Run;
  t.pendingUntilEntered = true;
  t.figureKinds = {std::string(TriangleFigure::KIND)};
  // The second case has two solutions: A = 4, B = 5 and E = 40° give sin F = 5 · sin 40° ÷ 4 ≈
  // 0.803, so F can be about 53.5° or 126.5°, and both leave room for a positive G.
  t.referenceCases = {
      {"three sides", "", Unit::Mm, {{V7_A.id, "3"}, {V7_B.id, "4"}, {V7_C.id, "5"}}},
      {"two sides and an opposite angle, two solutions",
       "",
       Unit::In,
       {{V7_A.id, "4"}, {V7_B.id, "5"}, {V7_E.id, "40"}}},
      {"two sides and the included angle",
       "",
       Unit::Cm,
       {{V7_B.id, "12 1/2"}, {V7_C.id, "20"}, {V7_E.id, "75"}}},
      {"one side and two angles", "", Unit::Mm, {{V7_C.id, "800"}, {V7_E.id, "30"}, {V7_F.id, "45"}}}};
  return withModeFields(
      std::move(t), {{"",
                      {V7_A, V7_B, V7_C, V7_E, V7_F, V7_G},
                      {group("Enter Any 3 Sides or Angles", {&V7_A, &V7_B, &V7_C, &V7_E, &V7_F, &V7_G})}}});
}()};

} // namespace
} // namespace pf
