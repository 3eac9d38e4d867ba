// Catalog entries of the tee family: t1 (90° tee, concentric or eccentric), t2 (universal angle lateral)
// and t3 (pipe mitered to a flat plane): fields, checks in order, and the result rows.
#include "base/error.hpp"
#include "base/number_format.hpp"
#include "catalog/entries.hpp"
#include "catalog/output_builders.hpp"
#include "catalog/tee_figure.hpp"
#include "kernel/geometry_helpers.hpp"
#include "kernel/tees.hpp"

#include <cmath>

namespace pf {
namespace {

std::string num(int v) {
  return std::to_string(v);
}

// Divisions of a tee: one of the offered counts, or an older stored count that still divides evenly.
int teeDivisions(const CalcInput& in, const char* id, int def) {
  const long long n = cnt(in, id, def);
  if (n < 4 || n > 360 || n % 4 != 0) throw UserError("The number of divisions must be a multiple of 4.");
  return static_cast<int>(n);
}

// Returns an error Result for the caller to pass on, or nullopt when both values are usable.
// Callers test that Cb is positive first, because with Cb at 0 every lap would fail and the user
// would get the wrong message.
std::optional<Result> lengthAndLapChecks(const CalcInput& in, double L, double lap, double Cb) {
  // Written as a negated comparison so that NaN is rejected together with zero and negative
  // lengths.
  if (!(L > 0))
    return E("Invalid branch tee length",
             "Tee length measured from the lowest point (crotch) must be greater than 0 (currently " +
                 fmtIn(in, L) + ").");
  // The upper bound is exclusive: with Cb = 200 a lap of 49.9 passes and 50 is refused. A lap of 0
  // is allowed.
  if (lap < 0 || !(lap < Cb / 4))
    return E("Invalid girth seam lap",
             "Lap cannot be negative or exceed one quarter of the branch circumference (currently " +
                 fmtIn(in, lap) + ").");
  return std::nullopt;
}

// Rows and tables every tee shares: one list row per station, the cutoff table and the ordinate table.
void stationOutputs(Result& r, const CalcInput& in, const TeePiece& pc,
                    const std::vector<std::string>& labels) {
  Table t;
  t.title = "Cutoff and tee cut height";
  t.head = {"Station", "Angle", "Cutoff", "Tee cut height"};
  t.open = true;
  for (size_t j = 0; j < pc.st.size(); ++j) {
    const auto& s = pc.st[j];
    // One decimal is needed for the angle because 16 divisions give steps of 22.5°.
    const std::string angle = fmt(s.deg, 1) + "°", cut = fmtIn(in, s.cut), ht = fmtIn(in, s.ht);
    // The list row shows the cut height as its value and puts the cutoff in the subtitle, while
    // the table gives each its own column.
    r.list.push_back({labels[j], angle + " · Cutoff " + cut, ht, std::nullopt});
    t.rows.push_back({static_cast<double>(j + 1), angle, cut, ht});
  }
  r.tables.push_back(std::move(t));
  // The sequence holds zero-based station indexes, so the callback adds 1 to match the station
  // numbers in the list and the cutoff table.
  r.tables.push_back(posTable(
      pc.model.seq, pc.model.pitch, [](int j) { return num(j + 1); }, in.unit));
}

// Replaces cutGeo and cutPieces with one and the same outline, so the drawing and the piece list
// cannot differ. n must be the division count that pc was calculated with; t2 and t3 pass fixed
// values of 16 and 12.
void teeGeometry(Result& r, const TeePiece& pc, int n, const std::string& id, const std::string& label) {
  DrawPrim outline = teePieceFlatGeometry(pc, n);
  r.cutGeo = {outline};
  r.cutPieces = {CutPiece{id, label, {outline}, 1}};
}

// Builds the HTML help text shared by t1 and t2. The height formula in it means that the station
// with the largest cutoff ends at exactly the tee length, and the others stand higher by the
// difference. The lateral flag leaves out the hints on equal and eccentric tees, which concern t1
// alone.
std::string cutoffTip(const CalcInput& in, double lap, bool lateral) {
  std::string tip = "<b>Cutoffs</b> are trimmed from the top edge of the stock at each station";
  if (!lateral)
    tip += " (the side is 0 for the concentric tee; for an equal tee enter the same circumference twice; for "
           "the "
           "eccentric tee, offset = run radius − (outside offset + branch radius))";
  tip += ".<br>The piece that remains, measured from its lowest point (the crotch), is the <b>branch tee "
         "length</b>; tee cut height = tee length + max cutoff − that station's cutoff.<br>The girth seam "
         "lap (" +
         fmtIn(in, lap) + ") is added to each end of the strip, continuing the curve of the other end.";
  return tip;
}

// ---- t1 ----

std::vector<Field> t1Fields(const std::string& mode, const CalcInput&) {
  std::vector<Field> f;
  if (mode == "ecc") {
    f = {{"t1e_Cm", "Header Circumference", "Over insulation", 1509.5, ""},
         {"t1e_Cb", "Branch Circumference", "", 87, ""},
         {"t1e_e", "Outer Offset", "Header outer wall to branch outer wall", 97, ""},
         {"t1e_n", "Divisions", "sel:12,16,24", 16, ""}};
  } else {
    f = {{"t1_Cm", "Header Circumference", "Over insulation", 450, ""},
         {"t1_Cb", "Branch Circumference", "Same as header for equal tee", 200, ""},
         {"t1_n", "Divisions", "sel:12,16,24", 12, ""}};
  }
  f.push_back({"t1_L", "Branch Rise Length", "Measured from lowest crotch point", 50, ""});
  f.push_back({"t1_lap", "Seam Lap Allowance", "Added to both ends of wrapper", 2.5, ""});
  return f;
}

// Checks run from general to specific, since each relies on the one before: positive
// circumferences, branch not larger than main, length and lap, then the offset range. Only after
// that is the station model calculated, the cut piece derived from it, and the rows and figure
// filled from both.
Result t1Run(const std::string& mode, const CalcInput& in) {
  const bool ecc = mode == "ecc";
  const double Cm = ecc ? val(in, "t1e_Cm", 1509.5) : val(in, "t1_Cm", 450);
  const double Cb = ecc ? val(in, "t1e_Cb", 87) : val(in, "t1_Cb", 200);
  const double e = ecc ? val(in, "t1e_e", 97) : 0;
  const double L = val(in, "t1_L", 50);
  const double lap = val(in, "t1_lap", 2.5);
  if (!(Cm > 0) || !(Cb > 0))
    return E("Dimensions don't match", "Main and branch circumferences must both be positive.");
  if (Cb > Cm) return E("Branch larger than main", "Branch circumference cannot exceed main circumference.");
  if (auto bad = lengthAndLapChecks(in, L, lap, Cb)) return *bad;
  const double R = Cm / (2 * PI), r = Cb / (2 * PI);
  // Because Cb ≤ Cm was checked above, R − r is never negative and the range is not empty. With
  // the defaults R is about 240.2 and r about 13.8, so offsets up to about 226.4 pass. The 1e-9
  // lets a value equal to the limit through despite rounding.
  if (ecc && (e < 0 || e > R - r + 1e-9)) {
    const std::string rr = fmtIn(in, R - r);
    return E("Offset out of range",
             "Offset must be between 0 and " + rr + " (" + rr +
                 " = concentric, 0 = branch outer wall flush with the outermost side of the main). Larger "
                 "values no "
                 "longer form a tee; check that the main circumference and offset are entered correctly.");
  }
  const int n = ecc ? teeDivisions(in, "t1e_n", 16) : teeDivisions(in, "t1_n", 12);
  // The offset stays unset for a concentric tee. Passing 0 instead would describe a different
  // shape, since 0 means that the branch is flush with the outermost side of the main.
  TeeInput ti{Cm, Cb, n, std::nullopt};
  if (ecc) ti.e = e;
  const StationModel m = calcTee(ti);
  const TeePiece pc = teePiece(m, Cb, L, lap);

  // Labels depend on the position within the station list, so they follow the chosen division
  // count. In the eccentric case the middle station is found by 2 * j == last: with last = 8 that
  // is j = 4, shown as station 5. An odd last has no middle station and gets no such label.
  const int last = static_cast<int>(m.st.size()) - 1;
  std::vector<std::string> labels;
  for (int j = 0; j <= last; ++j) {
    std::string s = "Station " + num(j + 1);
    if (!ecc) {
      if (j == 0) s += " side (trim 0)";
      if (j == last) s += " crotch (front/back center)";
    } else {
      if (j == 0)
        s += " outside or top";
      else if (j == last)
        s += " inside or crotch";
      else if (2 * j == last)
        s += " side or seam";
    }
    labels.push_back(s);
  }

  Result res;
  res.solid = true;
  teeGeometry(res, pc, n, "branch", "Branch tee");
  res.key.push_back({"Branch tee length", "Measured from the lowest point (crotch)", fmtIn(in, L), true, {}});
  res.key.push_back({"Stock height", "Tee length + max trim value", fmtIn(in, pc.sheetH), true, {}});
  res.key.push_back(
      {"Cut width", "Branch circumference + girth seam lap at both ends", fmtIn(in, pc.W), true, {}});
  // The largest cutoff is the crotch; with a small axis offset it is not the last station.
  res.key.push_back(
      {"Max trim value", "Station " + num(pc.cMaxStation + 1) + " (crotch)", fmtIn(in, pc.cMax), false, {}});
  res.key.push_back({"Division pitch", "Branch circumference ÷ " + num(n), fmtIn(in, m.pitch), true, {}});
  // The entered offset is measured between outer walls, while this row shows the distance between
  // axes. By the formula in the tip the defaults give 240.2 − (97 + 13.8), about 129.4.
  if (ecc)
    res.key.push_back(
        {"Offset", "Branch axis offset from run axis (calculated, not editable)", fmtIn(in, m.F), false, {}});
  res.key.push_back(
      {"Run diameter / Branch diameter", "", fmtIn(in, 2 * R) + " / " + fmtIn(in, 2 * r), false, {}});
  stationOutputs(res, in, pc, labels);
  res.tip = cutoffTip(in, lap, false);
  res.figName = "Branch tee cutting · incl. trim values";
  res.figData = TeeFigure{
      pc, teeSurf(ecc ? "ecc" : "con", m, pc), m.seq, m.pitch, labels, true, R, "Branch tee (cut piece)", "",
      ""};
  return res;
}

// ---- t2 ----

std::vector<Field> t2Fields(const std::string&, const CalcInput&) {
  return {{"t2_Cm", "Header Insulated Circumference", "", 450, ""},
          {"t2_Cb", "Branch Insulated Circumference", "", 200, ""},
          {"t2_sp", "Heel / Spine Height", "Enter pipe OD for 45° lateral", 65.66, ""},
          {"t2_cr", "Crotch Height", "Enter 0 when using angle ratio", 0, ""},
          {"t2_d", "Reference Pipe OD", "Diameter used to measure rise", 50, ""},
          {"t2_L", "Branch Rise Length", "Measured from crotch", 50, ""},
          {"t2_lap", "Seam Lap Allowance", "Added to both ends", 2.5, ""}};
}

// Takes two measured heights and a reference diameter in place of an angle, and lets calcTeeUni
// derive the angle from them. The division count is fixed at 16 here, so there is no count to
// validate.
Result t2Run(const std::string&, const CalcInput& in) {
  const double Cm = val(in, "t2_Cm", 450), Cb = val(in, "t2_Cb", 200);
  const double sp = val(in, "t2_sp", 65.66), cr = val(in, "t2_cr", 0), d = val(in, "t2_d", 50);
  const double L = val(in, "t2_L", 50), lap = val(in, "t2_lap", 2.5);
  if (!(Cm > 0) || !(Cb > 0) || !(d > 0))
    return E("Dimensions don't match", "Circumference and steel pipe diameter must be positive numbers.");
  if (Cb > Cm)
    return E("Branch larger than main",
             "Branch insulation circumference cannot be larger than run insulation circumference.");
  // The sign is dropped for this check alone; calcTeeUni receives both heights as entered. A rise
  // of up to 20 times the diameter passes, so with d = 50 the limit is 1000 and the default rise
  // of 65.66 is well inside.
  const double rise = std::fabs(sp - cr);
  if (20 * d < rise)
    return E("Steel pipe diameter too small", "Crown and throat heights differ by " + fmtIn(in, rise) +
                                                  ", so a pipe with a diameter of " + fmtIn(in, d) +
                                                  " would be needed to measure it, which is not possible. "
                                                  "Steel pipe diameter should be the diameter "
                                                  "of the pipe used as a spacer when measuring the heights.");
  if (auto bad = lengthAndLapChecks(in, L, lap, Cb)) return *bad;
  const StationModel m = calcTeeUni({Cm, Cb, sp, cr, d});
  const TeePiece pc = teePiece(m, Cb, L, lap);
  std::vector<std::string> labels;
  // The indexes 4 and 8 rest on the 16 divisions: 8 steps are half the way round, from crown to
  // crotch, and 4 steps are a quarter. The 16 passed to teeGeometry, the "÷ 16" text and the
  // "Station 9" row depend on the same count and must change with it.
  for (int j = 0; j < static_cast<int>(m.st.size()); ++j) {
    std::string s = "Station " + num(j + 1);
    if (j == 0)
      s += " outer or crown";
    else if (j == 8)
      s += " inside or crotch";
    else if (j == 4)
      s += " at seam";
    labels.push_back(s);
  }
  Result res;
  res.solid = true;
  teeGeometry(res, pc, 16, "branch", "Lateral tee branch");
  res.key.push_back({"Branch tee length", "Measured from the lowest point (crotch)", fmtIn(in, L), true, {}});
  // Unlike t1, the smallest cutoff is subtracted, because a lateral can have negative ones. For
  // example, a length of 50 with cutoffs from −2 to 30 needs stock 82 high, not 80.
  res.key.push_back({"Stock height", "Tee length + max cutoff − min cutoff", fmtIn(in, pc.sheetH), true, {}});
  res.key.push_back({"Cut width",
                     "Branch insulation circumference + girth seam laps at both ends",
                     fmtIn(in, pc.W),
                     true,
                     {}});
  res.key.push_back({"Tee length setting",
                     "Axial height difference across the insulation diameter",
                     fmtIn(in, m.T),
                     false,
                     {}});
  res.key.push_back({"Division pitch", "Branch insulation circumference ÷ 16", fmtIn(in, m.pitch), true, {}});
  // Station 9 is index 8, read without a bounds check, so the model must supply at least nine
  // stations.
  res.key.push_back({"Throat cutoff", "Station 9", fmtIn(in, m.st[8].h), false, {}});
  res.key.push_back(
      {"Tee angle (reference)", "Angle between branch and run", fmt(m.angleDeg, 1), false, DEG});
  stationOutputs(res, in, pc, labels);
  std::string tip = cutoffTip(in, lap, true);
  // The small tolerance keeps rounding noise around zero from showing the note on negative
  // cutoffs.
  if (pc.cMin < -1e-9)
    tip += "<br>This example has a <b>negative cutoff</b> (small angle: the side lies lower than the crown). "
           "The "
           "top edge of the stock is set by the lowest station; the drawing already includes it.";
  // The reference angle is atan2(OD, crown − crotch): a crown height equal to the reference OD gives 45°,
  // and 60° needs OD ÷ √3 (about 0.577 × OD); half the OD would give 63.4°.
  tip += "<br><b>Usage:</b> for a 45° lateral enter the reference pipe OD as the crown height; for a 60° "
         "lateral "
         "enter OD ÷ √3 (about 0.577 × OD); leave the crotch at 0. When the angle is unknown, measure the "
         "crown and "
         "crotch heights on the steel branch and enter the steel pipe diameter as the reference OD.";
  res.tip = tip;
  res.figName = "Branch tee cutting · incl. trim values";
  res.figData = TeeFigure{
      pc, teeSurf("uni", m, pc), m.seq, m.pitch, labels, true, m.R, "Lateral tee branch (cut piece)", "", ""};
  return res;
}

// ---- t3 ----

inline const char* const T3_PIPE_VIEW = "Pipe miter flat pattern";

// The view is stored as its display text. The default must match one of the listed options, and
// t3Run compares the text of the plate option literally, so renaming an option means editing it in
// each place.
std::vector<Field> t3Fields(const std::string&, const CalcInput&) {
  return {{"t3_view", "Output", "sel:Pipe miter flat pattern,Plane ellipse hole", T3_PIPE_VIEW, ""},
          {"t3_C", "Pipe Circumference", "", 80, ""},
          {"t3_H", "Max Miter Drop", "Longest minus shortest element", 19, ""},
          {"t3_L", "Base Pipe Length", "Added to all miter ordinates", 50, ""},
          {"t3_margin", "Plate Edge Margin", "Margin around elliptical opening", 20, ""}};
}

// One calculation serves two outputs: the flat pattern of the pipe, or the plate with the
// elliptical hole. Any view text other than the plate option gives the pipe. The view selects the
// geometry, figure and tip, while the key rows, slant list and position table are the same for
// both.
Result t3Run(const std::string&, const CalcInput& in) {
  const bool plane = sv(in, "t3_view", T3_PIPE_VIEW) == "Plane ellipse hole";
  const double C = val(in, "t3_C", 80), H = val(in, "t3_H", 19), L = val(in, "t3_L", 50);
  const double margin = val(in, "t3_margin", 20);
  if (!(C > 0)) return E("Dimensions don't match", "Circumference must be a positive number.");
  if (!(H > 0))
    return E("Invalid max miter drop", "Max miter drop is the longest element minus the shortest element and "
                                       "must be greater than 0 (currently " +
                                           fmtIn(in, H) + ").");
  // Zero is valid for the length and for the margin: the shortest element then has length 0, or
  // the plate ends at the ellipse. The miter drop must be above zero, as checked before.
  if (L < 0)
    return E("Invalid pipe length", "Pipe length cannot be negative (currently " + fmtIn(in, L) + ").");
  if (margin < 0) return E("Invalid ellipse margin", "Ellipse margin cannot be negative.");
  const StationModel m = calcMiter({C, H});
  const TeePiece pc = miterPiece(m, C, L);
  // Calculated for the pipe view too, because the ellipse axes and plate size appear among the key
  // rows of both views.
  const MiterPlate plate = miterPlane(C, H, margin);
  std::vector<std::string> names;
  for (size_t j = 0; j < m.st.size(); ++j)
    names.push_back("Miter " + num(static_cast<int>(j) + 1));

  Result res;
  if (plane) {
    res.solid = false;
    // cutGeo has to be set before the next statement, which copies it into the cut piece.
    res.cutGeo = miterPlaneFlatGeometry(plate);
    res.cutPieces = {CutPiece{"plane", "Flat plate with elliptical hole", res.cutGeo, 1}};
    res.figName = "Plane ellipse hole";
    res.figData = MiterPlaneFigure{plate};
  } else {
    res.solid = true;
    // The 12 is fixed and has to agree with the stations from calcMiter, the "÷ 12" row and the
    // tip, which names slant 7 as the longest, half way round.
    teeGeometry(res, pc, 12, "pipe", "Pipe miter flat pattern");
      res.figName = "Pipe miter cutting";
    res.figData = TeeFigure{pc,
                            teeSurf("miter", m, pc),
                            m.seq,
                            m.pitch,
                            names,
                            false,
                            0,
                            "Pipe miter (cut piece)",
                            "Pipe length",
                            "Slant length (incl. pipe length)"};
  }
  res.key.push_back({"Pipe length", "Slant 1 (shortest element line)", fmtIn(in, L), true, {}});
  // With the defaults the elements run from 50 at slant 1 to 50 + 19 = 69 at the longest.
  res.key.push_back({"Longest", "Pipe length + max slant height", fmtIn(in, L + H), true, {}});
  res.key.push_back({"Average", "Circumference ÷ 12", fmtIn(in, m.pitch), true, {}});
  res.key.push_back({"Diameter", "Ellipse minor axis", fmtIn(in, plate.minor), false, {}});
  // With C = 80 the diameter is about 25.46, and a drop of 19 gives a major axis of √(25.46² +
  // 19²), about 31.77.
  res.key.push_back(
      {"Ellipse major axis", "√(diameter² + max slant height²)", fmtIn(in, plate.major), true, {}});
  res.key.push_back({"Plate size",
                     "Margin around ellipse: " + fmtIn(in, plate.margin),
                     fmtIn(in, plate.W) + " × " + fmtIn(in, plate.height),
                     true,
                     {}});
  // A ratio: the same digits in every unit.
  res.key.push_back({"Average slant", "Max slant height ÷ diameter", fmt(H / (C / PI), 3), false, NU});
  // The model heights exclude the pipe length, so L is added for the value column while the
  // subtitle keeps the bare slant height. Whole degrees are enough because 12 divisions give steps
  // of 30°.
  for (size_t j = 0; j < m.st.size(); ++j)
    res.list.push_back({names[j], fmt(m.st[j].deg, 0) + "° · original slant length " + fmtIn(in, m.st[j].h),
                        fmtIn(in, L + m.st[j].h), std::nullopt});
  // The callback holds its own copy of the names and uses each sequence entry as an index into
  // them, so the sequence may contain only valid zero-based station indexes.
  res.tables.push_back(posTable(
      m.seq, m.pitch, [names](int j) { return names[static_cast<size_t>(j)]; }, in.unit));
  if (plane)
    res.tip =
        "The <b>elliptical hole</b> is the orthographic projection of the angled cut: minor axis = pipe "
        "diameter, major axis = √(diameter² + max slant height²). It is centred on the plate with the margin "
        "(" +
        fmtIn(in, plate.margin) + ") on all sides.";
  else
    res.tip =
        "Measure <b>12 divisions</b> around the pipe from the shortest element (slant 1). Every slant length "
        "includes the pipe length: slant 1 = pipe length, slant 7 = pipe length + max slant height.<br>The "
        "slant lengths do not depend on the circumference.";
  return res;
}

} // namespace

// Pairs the field list of each component with the run function that reads the same ids. Every key
// other than "t1" and "t2" yields the t3 entry, so a further component needs its own test ahead of
// the last return.
ComponentEntry teeEntry(std::string_view key) {
  if (key == "t1") return {t1Fields, t1Run, {}};
  if (key == "t2") return {t2Fields, t2Run, {}};
  return {t3Fields, t3Run, {}};
}

} // namespace pf
