// The flat family: v5 (rectangular duct / box wrapper) and v6 (multi-panel stepped flat plate): page
// entries, fields and input steps, checks in order, and the result rows.
#include "base/number_format.hpp"
#include "catalog/component_registry.hpp"
#include "catalog/field_builders.hpp"
#include "catalog/plate_figure.hpp"
#include "kernel/geometry_helpers.hpp"
#include "kernel/plates.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace pf {
namespace {

std::string num(long long v) {
  return std::to_string(v);
}

// ---- fields ----

inline const char* const V5_OPEN_ENDS = "Don't cut (plate edge is bucket end)";
// v5Run compares the chosen text with this constant, so the wording is part of the stored data:
// any other text leaves the ends uncut.
inline const char* const V5_CUT_ENDS = "Cut";

// Constants in one source file are initialised from top to bottom, so these fields must stay above
// V5_TYPE, whose initialiser copies them at start-up.
const Field V5_LEN = lengthField("v5_len", "Duct / Box Length", "", 100);
const Field V5_S1 = lengthField("v5_s1", "Side 1 Width", "", 30);
const Field V5_S2 = lengthField("v5_s2", "Side 2 Width", "", 20);
const Field V5_S3 = lengthField("v5_s3", "Side 3 Width", "Keep for U-channel, 0 for L-angle", 30);
const Field V5_S4 = lengthField("v5_s4", "Side 4 Width", "Enter 0 for U-channel", 20);
const Field V5_LW = lengthField("v5_lw", "Start Seam Lap", "", 5);
const Field V5_LL = lengthField("v5_ll", "End Seam Lap", "", 5);
const Field V5_D1 = lengthField("v5_d1", "End 1 V-Notch Depth", "At each bend corner", 0.9);
const Field V5_A1 = angleField("v5_a1", "End 1 V-Notch Angle", "Degrees", 10);
const Field V5_D2 = lengthField("v5_d2", "End 2 V-Notch Depth", "At each bend corner", 4.3);
const Field V5_A2 = angleField("v5_a2", "End 2 V-Notch Angle", "Degrees", 35);
const Field V5_ENDS = choiceField("v5_ends", "End edges", {V5_OPEN_ENDS, V5_CUT_ENDS}, V5_OPEN_ENDS);
// Older records stored one length for sides 1 and 3 and one width for sides 2 and 4.
inline const char* const V5_OLD_LENGTH = "v5_L";
inline const char* const V5_OLD_WIDTH = "v5_W";

inline const char* const V6_CENTRED = "Centered";
inline const char* const V6_FLUSH = "One end flush";
// v6Run treats this wording the same as V6_FLUSH, so a record that holds it keeps its flush
// layout.
inline const char* const V6_FLUSH_OLD = "One end aligned";

const Field V6_W1 = lengthField("v6_w1", "Panel 1 Width", "", 20);
const Field V6_L1 = lengthField("v6_l1", "Panel 1 Length", "", 50);
const Field V6_W2 = lengthField("v6_w2", "Panel 2 Width", "", 20);
const Field V6_L2 = lengthField("v6_l2", "Panel 2 Length", "", 50);
const Field V6_W3 = lengthField("v6_w3", "Panel 3 Width", "0 = unused", 0);
const Field V6_L3 = lengthField("v6_l3", "Panel 3 Length", "0 = unused", 0);
Field alignField() {
  Field f = choiceField("v6_align", "Plate alignment", {V6_CENTRED, V6_FLUSH}, V6_CENTRED);
  // Only the two current texts are passed as choices; the older one is kept apart from them here.
  f.keptChoices = {V6_FLUSH_OLD};
  return f;
}
const Field V6_ALIGN = alignField();

// ---- v5 ----

// A side's default is the older record's value when it holds one.
const char* olderSideId(const Field& f) {
  return f.id == V5_S1.id || f.id == V5_S3.id ? V5_OLD_LENGTH : V5_OLD_WIDTH;
}

double side(const CalcInput& in, const Field& f) {
  // The lookup has two steps: the older shared value, or else the field's default in the input's
  // unit, becomes the fallback for the side's own value. A record with v5_L = 40 and v5_W = 25 and
  // no side values gives sides 40, 25, 40, 25, while a stored v5_s3 still wins for side 3.
  const double def = val(in, olderSideId(f), defaultIn(f, in.unit).get<double>());
  return val(in, f.id, def);
}

bool angleOk(const BoxNotch& n) {
  // A notch of no depth is not cut, so its angle may be 0.
  return n.d > 0 ? n.a > 0 && n.a < 90 : n.a >= 0 && n.a < 90;
}

std::string notchText(const CalcInput& in, const BoxNotch& n) {
  return fmtIn(in, n.d) + " long, " + fmt(n.a, 0) + "°";
}

// Checks the input in stages, and the first failure returns its message. The notch tests come last
// because they compare against lengths and faces already known to be valid. One BoxSheet then
// supplies the cut lines, the rows and the figure, so they can't disagree. The checks use both
// notches as entered, so switching the fabrication mode does not change which inputs are accepted.
Result v5Run(const std::string&, const CalcInput& in) {
  const double len = val(in, V5_LEN);
  // Sides are read through side() rather than val(), so older records with shared sizes still
  // calculate.
  const std::array<double, 4> sides{side(in, V5_S1), side(in, V5_S2), side(in, V5_S3), side(in, V5_S4)};
  const double lapW = val(in, V5_LW), lapL = val(in, V5_LL);
  const BoxNotch m1{val(in, V5_D1), val(in, V5_A1)}, m2{val(in, V5_D2), val(in, V5_A2)};
  const bool cutEnds = sv(in, V5_ENDS) == V5_CUT_ENDS;
  const bool cnc = in.fab == FabMode::Auto;
  // The condition is written as a negated list of requirements, so a value that is not a number
  // fails it too.
  if (!(len > 0 && sides[0] > 0 && sides[1] > 0 && sides[2] >= 0 && sides[3] >= 0))
    return E("Dimensions don't match",
             "Bucket length, side 1 length and side 2 width must be positive; sides 3 and 4 can be 0.");
  // Sides can be dropped only from the end: 30, 20, 30, 0 is a U shape and 30, 20, 0, 0 an angle,
  // but 30, 20, 0, 20 is refused.
  if (sides[2] == 0 && sides[3] > 0)
    return E(
        "Side 4 can't be kept on its own",
        "When side 3 length is 0, side 4 width must also be 0. For a U shape, set only side 4 width to 0.");
  if (lapW < 0 || lapL < 0 || m1.d < 0 || m2.d < 0 || !angleOk(m1) || !angleOk(m2))
    return E("Invalid lap / notch",
             "Lap and notch depth can't be negative; notch angle must be between 0 and 90°.");
  // Notches run in from both ends of the same bend line, so their depths share the length. Depths
  // of 0.9 and 4.3 need more than 5.2; an equal length is refused as well, because the tips would
  // meet.
  if (m1.d + m2.d >= len)
    return E("Notch too deep", "Combined notch depth at both ends " + fmtIn(in, m1.d + m2.d) +
                                   " is already longer than the bucket length.");
  // Starts at infinity and drops to the narrowest positive width, laps included. Zero widths are
  // skipped because they form no face; counting them would refuse each shape with a dropped side.
  // Sides 1 and 2 are positive here, so a finite value always results.
  double face = HUGE_VAL;
  for (double w : {sides[0], sides[1], sides[2], sides[3], lapW, lapL})
    if (w > 0) face = std::min(face, w);
  const double h1 = notchHalfWidth(m1), h2 = notchHalfWidth(m2);
  const bool mouthWider = h1 > h2;
  // A face between two intersections loses half a notch opening at each edge, 2 × hw together.
  // With hw = 2, a face of 4 would be used up completely, so only wider faces pass. If both ends
  // open equally, the message names the other end.
  const double hw = std::max(h1, h2);
  if (2 * hw >= face)
    return E("Notch too wide", std::string(mouthWider ? "Mouth-end" : "Other-end") + " notch opens " +
                                   fmtIn(in, 2 * hw) + " at the edge, wider than the narrowest face " +
                                   fmtIn(in, face) + "; adjacent notches would merge.");

  // A depth of 0 removes the mouth-end notch from the sheet outside CNC mode. The entered m1 stays
  // untouched, because the rows and the figure still show its size.
  const BoxNotch m1Cut = cnc ? m1 : BoxNotch{0, m1.a};
  const BoxSheet sheet = boxSheet({len, sides, lapW, lapL, m1Cut, m2, cutEnds});
  Result res;
  res.solid = true;
  res.cutGeo = boxSheetCutGeometry(sheet);
  // The cut piece uses this flat geometry and not cutGeo, because the cut lines leave out the
  // plate ends when the ends are not cut.
  res.nestingGeo = boxSheetFlatGeometry(sheet);
  res.cutPieces = {CutPiece{"shell", "Square bucket flat pattern", res.nestingGeo, 1}};
  res.figName = "Square bucket flat pattern (1 sheet)";
  res.figData = BoxFigure{sheet, sides, lapW, lapL, m1, m2, res.cutGeo};
  // The earlier check guarantees that a positive side 4 comes with a positive side 3, so testing
  // from the last side down is enough to tell the shapes apart.
  const std::string forming = sides[3] > 0   ? "4-sided square bucket"
                              : sides[2] > 0 ? "U-shaped 3-sided box"
                                             : "2-sided angle box";
  const long long lines = static_cast<long long>(sheet.cuts.size());
  res.key = {
      {"Flat length", "Lap on both sides + each non-zero face", fmtIn(in, sheet.X), true, {}},
      {"Bucket length", "", fmtIn(in, len), true, {}},
      {"Forming", "", forming, false, NU},
      {"Lines to cut", cutEnds ? "Full outline + notches" : "Two side edges + each notch (ends not cut)",
       num(lines) + " lines", true, NU},
      {"Mouth-end notches", cnc ? "Every intersection · V shape" : "Not cut on hand drawing; draw bend lines",
       notchText(in, m1), false, NU},
      {"Other-end notches", "Every intersection · V shape (opens at edge: " + fmtIn(in, 2 * h2) + ")",
       notchText(in, m2), false, NU},
  };
  // Intersection i lies between faces i and i + 1, so the sheet must hold one more face than
  // intersections: four sides between two laps make 6 faces and 5 intersections.
  for (size_t i = 0; i < sheet.J.size(); ++i)
    res.list.push_back({"Intersection " + num(static_cast<long long>(i + 1)),
                        sheet.faces[i].name + " | " + sheet.faces[i + 1].name, fmtIn(in, sheet.J[i]),
                        std::nullopt});
  std::string faces;
  for (const auto& f : sheet.faces)
    faces += (faces.empty() ? "" : ", ") + f.name + " " + fmtIn(in, f.width);
  // The tip counts one notch per intersection at each notched end: 5 intersections read as 10
  // notches in CNC mode and as 5 on a hand drawing, where the mouth end has none.
  const long long notches = static_cast<long long>(sheet.J.size());
  res.tip =
      "<b>Faces from left to right</b>: " + faces + ". A face of 0 makes no line.<br>" +
      (cnc ? "Mouth end: a V notch (" + notchText(in, m1) + ") at every intersection, the lap seams included."
           : std::string("Mouth end: no notches on a hand drawing; draw the bend lines instead.")) +
      "<br>Other end: a V notch (" + notchText(in, m2) +
      ") at every intersection.<br>The cut list gives each intersection's distance from the plate "
      "edge.<br>" +
      (cutEnds ? std::string("<b>Ends cut</b>: the plate is wider than the bucket, so the full outline is "
                             "cut.")
               : "<b>Ends not cut</b>: the plate edges are the bucket ends; only the two side edges and " +
                     num(cnc ? 2 * notches : notches) + " notches are cut.") +
      "<br>The 3D view shows the whole bucket.";
  return res;
}

// ---- v6 ----

Result v6Run(const std::string&, const CalcInput& in) {
  // Reads three fixed plate slots, checks them as pairs and lets variablePlate merge them. Slots
  // stay in input order even when unused, so "Plate 3" in the list is the third input whatever the
  // others hold.
  const std::array<PlateSize, 3> plates{PlateSize{val(in, V6_W1), val(in, V6_L1)},
                                        PlateSize{val(in, V6_W2), val(in, V6_L2)},
                                        PlateSize{val(in, V6_W3), val(in, V6_L3)}};
  const std::string align = sv(in, V6_ALIGN);
  const bool flush = align == V6_FLUSH || align == V6_FLUSH_OLD;
  bool bad = plates[0].w == 0 && plates[1].w == 0 && plates[2].w == 0;
  // Each slot must be wholly unused or wholly positive: 0 × 0 and 15 × 80 pass, while 15 × 0 and
  // negative sizes fail. The line above has already refused three zero widths, so at least one
  // real plate is left to merge.
  for (const auto& p : plates)
    bad = bad || !((p.w == 0 && p.l == 0) || (p.w > 0 && p.l > 0));
  if (bad)
    return E("Invalid plate size",
             "Each plate must have both length and width greater than 0, or both set to 0; "
             "at least one plate must be nonzero.");
  const VariablePlate plate = variablePlate({plates, flush});
  Result res;
  res.cutGeo = variablePlateFlatGeometry(plate);
  res.cutPieces = {CutPiece{"plate", "Merged plate", res.cutGeo, 1}};
  res.figName = "Merged variable plate outline";
  res.figData = VariablePlateFigure{plate};
  res.key = {
      {"Total width", "Sum of effective plate widths", fmtIn(in, plate.W), true, {}},
      {"Total length",
       flush ? "Longest plate length (aligned at same end)" : "Longest plate length (short plates centered)",
       fmtIn(in, plate.H),
       true,
       {}},
      {"Effective plates", "Plates with length and width both 0 are hidden", num(plate.parts), false, NU},
  };
  for (size_t i = 0; i < plates.size(); ++i) {
    const auto& p = plates[i];
    // After the check above, a slot that is not used is 0 × 0; it still gets a row, marked as
    // hidden.
    const bool used = p.w > 0 && p.l > 0;
    res.list.push_back({"Plate " + num(static_cast<long long>(i + 1)), "Width × Length",
                        used ? fmtIn(in, p.w) + " × " + fmtIn(in, p.l) : "Hidden", std::nullopt});
  }
  res.tip = "Up to three plates are joined side by side along the width, " +
            std::string(flush ? "flush at one end" : "each centred on the longest") +
            ".<br>Only the outer cut line remains; the joints leave no lines.<br>A plate with width and "
            "length both 0 is hidden; not all three may be 0.";
  return res;
}

// ---- descriptors ----

const RegisterComponentType V5_TYPE{[] {
  // The lambda runs while this constant is being initialised at start-up, so the registration
  // receives a finished descriptor.
  ComponentType t;
  // The two flags are solid and nestCutOnly, in that order: the box has a 3D preview, but its cut
  // lines may not stand in as machine geometry, and v5Run fills nestingGeo separately.
  t.page = {"v5",
            "valve",
            "Rectangular Duct / Box Wrapper",
            "4-Sided / U-Channel / L-Angle · Dual V-Notches",
            "valve",
            true,
            false,
            {}};
  t.position = 20;
  t.run = v5Run;
  t.figureKinds = {std::string(BoxFigure::KIND)};
  // Each case gives a name, a mode id, a unit and some field values. The values must pass v5Run's
  // checks: the angle box zeroes sides 3 and 4 together, and the inch case may use angles of 0
  // because its depths are 0 too.
  t.referenceCases = {{"two-sided angle box with cut ends",
                       "",
                       Unit::Mm,
                       {{V5_S3.id, "0"}, {V5_S4.id, "0"}, {V5_ENDS.id, V5_CUT_ENDS}}},
                      {"U channel in inches without notches",
                       "",
                       Unit::In,
                       {{V5_LEN.id, "36"},
                        {V5_S1.id, "12 1/2"},
                        {V5_S2.id, "8"},
                        {V5_S4.id, "0"},
                        {V5_D1.id, "0"},
                        {V5_A1.id, "0"},
                        {V5_D2.id, "0"},
                        {V5_A2.id, "0"}}},
                      {"older record with one length and one width",
                       "",
                       Unit::Cm,
                       {{V5_OLD_LENGTH, "40"}, {V5_OLD_WIDTH, "25"}, {V5_LEN.id, "120"}}}};
  // The flat list and the four groups name the same twelve fields, so a new field needs a place in
  // both.
  t = withModeFields(
      std::move(t), {{"",
                      {V5_LEN, V5_S1, V5_S2, V5_S3, V5_S4, V5_LW, V5_LL, V5_D1, V5_A1, V5_D2, V5_A2, V5_ENDS},
                      {group("Duct Length & Sides 1–2", {&V5_LEN, &V5_S1, &V5_S2}),
                       group("Sides 3–4 & First Seam Lap", {&V5_S3, &V5_S4, &V5_LW}),
                       group("Second Seam Lap & End 1 V-Notches", {&V5_LL, &V5_D1, &V5_A1}),
                       group("End 2 V-Notches & Stock Edge Mode", {&V5_D2, &V5_A2, &V5_ENDS})}}});
  // The capture copies the function set by withModeFields before the assignment replaces it. The
  // wrapper calls that copy and then swaps in the side defaults, so this step must come after
  // withModeFields.
  t.fields = [declared = t.fields](const std::string& mode, const CalcInput& in) {
    FieldList out = declared(mode, in);
    for (auto& f : out)
      if (f.id == V5_S1.id || f.id == V5_S2.id || f.id == V5_S3.id || f.id == V5_S4.id)
        f.def = side(in, f.id == V5_S1.id   ? V5_S1
                         : f.id == V5_S2.id ? V5_S2
                         : f.id == V5_S3.id ? V5_S3
                                            : V5_S4);
    return out;
  };
  // The older ids are added only to the known fields, not to the mode's field list, so they are
  // not among the inputs declared above.
  t.knownFields.push_back(lengthField(V5_OLD_LENGTH, "Side 1 and 3 Width", "", 30));
  t.knownFields.push_back(lengthField(V5_OLD_WIDTH, "Side 2 and 4 Width", "", 20));
  return t;
}()};

const RegisterComponentType V6_TYPE{[] {
  ComponentType t;
  // The flags are the reverse of v5's: no 3D preview, but the plain outline may serve as machine
  // geometry, and v6Run sets no separate nesting geometry.
  t.page = {"v6",
            "plate",
            "Multi-Panel Stepped Flat Plate",
            "Merge Up to 3 Plates · Centered or Flush-End",
            "plate",
            false,
            true,
            {}};
  t.position = 21;
  t.run = v6Run;
  t.figureKinds = {std::string(VariablePlateFigure::KIND)};
  // The last case zeroes both sizes of plate 2 and relies on plate 3 being 0 × 0 by default, which
  // leaves a single plate.
  t.referenceCases = {
      {"three plates flush at one end",
       "",
       Unit::Mm,
       {{V6_W3.id, "15"}, {V6_L3.id, "80"}, {V6_ALIGN.id, V6_FLUSH}}},
      {"older flush text, short middle plate in inches",
       "",
       Unit::In,
       {{V6_L2.id, "30 1/4"}, {V6_W3.id, "10"}, {V6_L3.id, "50"}, {V6_ALIGN.id, V6_FLUSH_OLD}}},
      {"one plate", "", Unit::Cm, {{V6_W2.id, "0"}, {V6_L2.id, "0"}}}};
  return withModeFields(std::move(t), {{"",
                                        {V6_W1, V6_L1, V6_W2, V6_L2, V6_W3, V6_L3, V6_ALIGN},
                                        {group("Plate 1 Width & Length", {&V6_W1, &V6_L1}),
                                         group("Plate 2 Width & Length", {&V6_W2, &V6_L2}),
                                         group("Plate 3 & Alignment Mode", {&V6_W3, &V6_L3, &V6_ALIGN})}}});
}()};

} // namespace
} // namespace pf
