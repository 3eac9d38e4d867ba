// The tee family: t1 (90° tee, concentric or eccentric), t2 (universal angle lateral) and t3 (pipe mitered
// to a flat plane): page entries, fields and input steps, checks in order, and the result rows.
#include "base/error.hpp"
#include "base/number_format.hpp"
#include "catalog/component_registry.hpp"
#include "catalog/field_builders.hpp"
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

// Initialization runs from top to bottom within this source, so the list has to stand above T1_N
// and T1E_N, which are built from it.
const std::vector<std::string> DIVISIONS{"12", "16", "24"};

// ---- fields ----

const Field T1_CM = circumferenceField("t1_Cm", "Header Circumference", "Over insulation", 450);
const Field T1_CB = circumferenceField("t1_Cb", "Branch Circumference", "Same as header for equal tee", 200);
const Field T1_N = choiceField("t1_n", "Divisions", DIVISIONS, 12, Measure::Count);
// The eccentric mode has its own ids for circumferences, offset and divisions, so its entries and
// defaults stay apart from the concentric ones. Rise length and lap, T1_L and T1_LAP, are shared
// by both modes.
const Field T1E_CM = circumferenceField("t1e_Cm", "Header Circumference", "Over insulation", 1509.5);
const Field T1E_CB = circumferenceField("t1e_Cb", "Branch Circumference", "", 87);
const Field T1E_E = lengthField("t1e_e", "Outer Offset", "Header outer wall to branch outer wall", 97);
const Field T1E_N = choiceField("t1e_n", "Divisions", DIVISIONS, 16, Measure::Count);
const Field T1_L = lengthField("t1_L", "Branch Rise Length", "Measured from lowest crotch point", 50);
const Field T1_LAP = lengthField("t1_lap", "Seam Lap Allowance", "Added to both ends of wrapper", 2.5);

const Field T2_CM = circumferenceField("t2_Cm", "Header Insulated Circumference", "", 450);
const Field T2_CB = circumferenceField("t2_Cb", "Branch Insulated Circumference", "", 200);
const Field T2_SP = lengthField("t2_sp", "Heel / Spine Height", "Enter pipe OD for 45° lateral", 65.66);
const Field T2_CR = lengthField("t2_cr", "Crotch Height", "Enter 0 when using angle ratio", 0);
const Field T2_D = lengthField("t2_d", "Reference Pipe OD", "Diameter used to measure rise", 50);
const Field T2_L = lengthField("t2_L", "Branch Rise Length", "Measured from crotch", 50);
const Field T2_LAP = lengthField("t2_lap", "Seam Lap Allowance", "Added to both ends", 2.5);

inline const char* const T3_PIPE_VIEW = "Pipe miter flat pattern";
inline const char* const T3_PLANE_VIEW = "Plane ellipse hole";
// The option text doubles as the stored value: t3Run compares it with T3_PLANE_VIEW. Rewording a
// view name therefore also changes which stored records are recognised as the plane view.
const Field T3_VIEW = choiceField("t3_view", "Output", {T3_PIPE_VIEW, T3_PLANE_VIEW}, T3_PIPE_VIEW);
const Field T3_C = circumferenceField("t3_C", "Pipe Circumference", "", 80);
const Field T3_H = lengthField("t3_H", "Max Miter Drop", "Longest minus shortest element", 19);
const Field T3_L = lengthField("t3_L", "Base Pipe Length", "Added to all miter ordinates", 50);
const Field T3_MARGIN = lengthField("t3_margin", "Plate Edge Margin", "Margin around elliptical opening", 20);

// Divisions of a tee: one of the offered counts, or an older stored count that still divides evenly.
int teeDivisions(const CalcInput& in, const Field& divisions) {
  // The count is checked as a long long before it is narrowed, so the cast to int cannot lose
  // anything. A stored 20 passes although the page does not offer it; 18 fails because 18 % 4 is
  // 2. Failure is thrown as a UserError, so the caller gets a usable count or no return at all.
  const long long n = cnt(in, divisions);
  if (n < 4 || n > 360 || n % 4 != 0) throw UserError("The number of divisions must be a multiple of 4.");
  return static_cast<int>(n);
}

// The length, lap and branch circumference fields the checks are about, for the page to point at.
struct LengthLapFields {
  // These are references, so the fields named here must outlive the check. The callers pass the
  // namespace-level field constants, which last as long as the program.
  const Field &length, &lap, &branch;
};

// Shared by t1Run and t2Run. An empty return means both values passed; otherwise the caller
// returns the contained error at once, before the station model is calculated. Cb must already be
// known to be positive, since the lap limit is derived from it.
std::optional<Result> lengthAndLapChecks(const CalcInput& in, double L, double lap, double Cb,
                                         const LengthLapFields& f) {
  // Written as a negated comparison so that a NaN is refused too; L <= 0 would let it through.
  if (!(L > 0))
    return E("Invalid branch tee length",
             "Tee length measured from the lowest point (crotch) must be greater than 0 (currently " +
                 fmtIn(in, L) + ").",
             {f.length.id});
  // The lap has to stay below a quarter of the branch circumference: with Cb = 200 the limit is
  // 50, so the default 2.5 passes and 60 is refused. Zero is allowed and means no lap. The branch
  // field is reported as well, because a circumference entered too small can be the real cause.
  if (lap < 0 || !(lap < Cb / 4))
    return E("Invalid girth seam lap",
             "Lap cannot be negative or exceed one quarter of the branch circumference (currently " +
                 fmtIn(in, lap) + ").",
             {f.lap.id, f.branch.id});
  return std::nullopt;
}

// Rows and tables every tee shares: one list row per station, the cutoff table and the ordinate table.
void stationOutputs(Result& r, const CalcInput& in, const TeePiece& pc,
                    const std::vector<std::string>& labels) {
  // The labels must hold at least one entry per station of the piece, in the same order, as they
  // are indexed without a check. The callers build them from the model the piece was made from.
  Table t;
  t.title = "Cutoff and tee cut height";
  t.head = {"Station", "Angle", "Cutoff", "Tee cut height"};
  t.open = true;
  t.rows.reserve(pc.st.size());
  r.list.reserve(r.list.size() + pc.st.size());
  for (size_t j = 0; j < pc.st.size(); ++j) {
    const auto& s = pc.st[j];
    std::string angle = fmt(s.deg, 1) + "°", cut = fmtIn(in, s.cut), ht = fmtIn(in, s.ht);
    // The list row has to be built before the table row: it copies the texts, while the next
    // statement moves them away and would leave the list with emptied strings.
    r.list.push_back({labels[j], angle + " · Cutoff " + cut, ht, std::nullopt});
    t.rows.push_back(cellsOf(static_cast<double>(j + 1), std::move(angle), std::move(cut), std::move(ht)));
  }
  r.tables.push_back(std::move(t));
  // The callback receives a zero-based station index taken from the sequence and returns the name
  // shown for it, here the station number counted from 1.
  r.tables.push_back(posTable(
      pc.model.seq, pc.model.pitch, [](int j) { return num(j + 1); }, in.unit));
}

// Puts one outline in two places: inside a named cut piece with quantity 1, and in the result's
// flat list of cut geometry. The first push copies the outline and the last one moves it, so their
// order matters. The division count must be the one the piece was calculated with.
void teeGeometry(Result& r, const TeePiece& pc, int n, const std::string& id, const std::string& label) {
  DrawPrim outline = teePieceFlatGeometry(pc, n);
  CutPiece piece{id, label, {}, 1};
  piece.geo.push_back(outline);
  r.cutPieces.push_back(std::move(piece));
  r.cutGeo.push_back(std::move(outline));
}

// With lateral set, the remarks on concentric, equal and eccentric tees are left out, as they do
// not apply to t2. The formula in the text works like this: for a tee length of 50 and a largest
// cutoff of 10, a station with cutoff 4 gets a cut height of 50 + 10 − 4 = 56.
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

// Where the largest trim lies: the crotch at the last station. A small axis offset moves it to a middle
// station, named as the cut list names it, or between two stations, at the angle given.
std::string maxTrimPlace(const TeePiece& pc, const std::vector<std::string>& labels) {
  const int last = static_cast<int>(pc.st.size()) - 1;
  // The peak lies between two stations, so the loop looks for the pair around it; this relies on
  // station angles rising with the index. With stations at 0°, 22.5° and 45° and a peak at 30°,
  // below stops at 1 and the text names Station 2 and Station 3. The bound below + 1 < last keeps
  // the upper neighbour within the stations.
  if (pc.cMaxBetween) {
    int below = 0;
    while (below + 1 < last && pc.st[static_cast<size_t>(below) + 1].deg < pc.cMaxDeg)
      ++below;
    return "At " + fmt(pc.cMaxDeg, 1) + "° between Station " + num(below + 1) + " and Station " +
           num(below + 2);
  }
  const std::string station = "Station " + num(pc.cMaxStation + 1);
  if (pc.cMaxStation == last) return station + " (crotch)";
  const std::string& label = labels[static_cast<size_t>(pc.cMaxStation)];
  // Cuts the leading "Station N" and the space after it from the label: "Station 5 side or seam"
  // leaves "side or seam". The length test keeps substr from starting past the end, which would
  // throw, when the label is the bare station name.
  const std::string name = label.size() > station.size() ? label.substr(station.size() + 1) : "";
  return name.empty() ? station : station + " (" + name + ")";
}

// Both modes run through the same steps and differ in the fields read, the offset and the station
// labels. The checks go from basic to derived: positive sizes, branch against main, length and
// lap, then the offset, whose range needs valid radii. Errors name the field ids of the active
// mode, so the page points at inputs the user can see.
Result t1Run(const std::string& mode, const CalcInput& in) {
  const bool ecc = mode == "ecc";
  const double Cm = val(in, ecc ? T1E_CM : T1_CM);
  const double Cb = val(in, ecc ? T1E_CB : T1_CB);
  const double e = ecc ? val(in, T1E_E) : 0;
  const double L = val(in, T1_L);
  const double lap = val(in, T1_LAP);
  const Field& main = ecc ? T1E_CM : T1_CM;
  const Field& branch = ecc ? T1E_CB : T1_CB;
  if (!(Cm > 0) || !(Cb > 0))
    return E("Dimensions don't match", "Main and branch circumferences must both be positive.",
             Cm > 0 ? std::vector{branch.id} : std::vector{main.id, branch.id});
  // Equal circumferences pass, as they make an equal tee. Refusing a larger branch here also
  // guarantees that R − r is not negative in the offset check below.
  if (Cb > Cm)
    return E("Branch larger than main", "Branch circumference cannot exceed main circumference.",
             {branch.id, main.id});
  if (auto bad = lengthAndLapChecks(in, L, lap, Cb, {T1_L, T1_LAP, branch})) return *bad;
  const double R = Cm / (2 * PI), r = Cb / (2 * PI);
  // The offset runs from the outer wall of the main to the outer wall of the branch, so its
  // largest value R − r is the concentric position. With the defaults R is about 240.24 and r
  // about 13.85, giving a limit of about 226.40; the default 97 puts the axes about 129.40 apart.
  // The 1e-9 lets an entry exactly at the limit pass despite rounding.
  if (ecc && (e < 0 || e > R - r + 1e-9)) {
    const std::string rr = fmtIn(in, R - r);
    return E("Offset out of range",
             "Offset must be between 0 and " + rr + " (" + rr +
                 " = concentric, 0 = branch outer wall flush with the outermost side of the main). Larger "
                 "values no "
                 "longer form a tee; check that the main circumference and offset are entered correctly.",
             {T1E_E.id, main.id, branch.id});
  }
  const int n = teeDivisions(in, ecc ? T1E_N : T1_N);
  TeeInput ti{Cm, Cb, n, std::nullopt};
  // Set even when the entered offset is 0: that means a branch flush with the side of the main,
  // whereas an empty offset stands for the concentric tee. Testing the value instead of the mode
  // would mix up the two.
  if (ecc) ti.e = e;
  const StationModel m = calcTee(ti);
  TeePiece pc = teePiece(m, Cb, L, lap);

  const int last = static_cast<int>(m.st.size()) - 1;
  std::vector<std::string> labels;
  for (int j = 0; j <= last; ++j) {
    // The label must begin with exactly this text, because maxTrimPlace strips the same prefix to
    // find the name of the place.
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
  // The geometry, the key rows and the station lists all read the piece or the labels, so they
  // have to be finished before both are moved into the figure data at the end.
  teeGeometry(res, pc, n, "branch", "Branch tee");
  res.key.push_back({"Branch tee length", "Measured from the lowest point (crotch)", fmtIn(in, L), true, {}});
  res.key.push_back({"Stock height", "Tee length + max trim value", fmtIn(in, pc.sheetH), true, {}});
  res.key.push_back(
      {"Cut width", "Branch circumference + girth seam lap at both ends", fmtIn(in, pc.W), true, {}});
  res.key.push_back({"Max trim value", maxTrimPlace(pc, labels), fmtIn(in, pc.cMax), false, {}});
  res.key.push_back({"Division pitch", "Branch circumference ÷ " + num(n), fmtIn(in, m.pitch), true, {}});
  if (ecc)
    res.key.push_back({"Offset",
                       "Branch axis offset from run axis (calculated, not editable)",
                       fmtIn(in, m.axisOffset),
                       false,
                       {}});
  res.key.push_back(
      {"Run diameter / Branch diameter", "", fmtIn(in, 2 * R) + " / " + fmtIn(in, 2 * r), false, {}});
  stationOutputs(res, in, pc, labels);
  res.tip = cutoffTip(in, lap, false);
  res.figName = "Branch tee cutting · incl. trim values";
  // Calculated into a local first. Members in a braced list are initialized from left to right, so
  // a teeSurf call inside the TeeFigure list would read the piece after it had been moved from.
  const TeeSurf surf = teeSurf(ecc ? "ecc" : "con", m, pc);
  res.figData = TeeFigure{
      std::move(pc), surf, m.seq, m.pitch, std::move(labels), true, R, "Branch tee (cut piece)", "", ""};
  return res;
}

// ---- t2 ----

Result t2Run(const std::string&, const CalcInput& in) {
  const double Cm = val(in, T2_CM), Cb = val(in, T2_CB);
  const double sp = val(in, T2_SP), cr = val(in, T2_CR), d = val(in, T2_D);
  const double L = val(in, T2_L), lap = val(in, T2_LAP);
  if (!(Cm > 0) || !(Cb > 0) || !(d > 0)) {
    std::vector<std::string> bad;
    // Collects every size that is not positive, so the page can mark them all at once instead of
    // one per attempt. The first element spells out std::pair because the element type of the list
    // is deduced from it.
    for (const auto& [v, f] : {std::pair{Cm, &T2_CM}, {Cb, &T2_CB}, {d, &T2_D}})
      if (!(v > 0)) bad.push_back(f->id);
    return E("Dimensions don't match", "Circumference and steel pipe diameter must be positive numbers.",
             std::move(bad));
  }
  if (Cb > Cm)
    return E("Branch larger than main",
             "Branch insulation circumference cannot be larger than run insulation circumference.",
             {T2_CB.id, T2_CM.id});
  // Only the difference of the two heights counts, and its sign is dropped for this check. With
  // the defaults it is 65.66 − 0 = 65.66, far below the limit of 20 × 50 = 1000. At the limit the
  // angle between branch and run would be atan(1/20), just under 3°.
  const double rise = std::fabs(sp - cr);
  if (20 * d < rise)
    return E("Steel pipe diameter too small",
             "Crown and throat heights differ by " + fmtIn(in, rise) + ", so a pipe with a diameter of " +
                 fmtIn(in, d) +
                 " would be needed to measure it, which is not possible. "
                 "Steel pipe diameter should be the diameter "
                 "of the pipe used as a spacer when measuring the heights.",
             {T2_D.id, T2_SP.id, T2_CR.id});
  if (auto bad = lengthAndLapChecks(in, L, lap, Cb, {T2_L, T2_LAP, T2_CB})) return *bad;
  const StationModel m = calcTeeUni({Cm, Cb, sp, cr, d});
  TeePiece pc = teePiece(m, Cb, L, lap);
  std::vector<std::string> labels;
  // Indexes 0, 4 and 8 are crown, seam and crotch because 16 divisions put half a turn at index 8
  // and a quarter turn at index 4. The other stations carry their number alone.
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
  // The lowest cutoff enters the height because it can be negative here: a tee length of 50 with
  // cutoffs from −2 to 30 needs stock of 50 + 30 + 2 = 82.
  res.key.push_back({"Stock height", "Tee length + max cutoff − min cutoff", fmtIn(in, pc.sheetH), true, {}});
  res.key.push_back({"Cut width",
                     "Branch insulation circumference + girth seam laps at both ends",
                     fmtIn(in, pc.W),
                     true,
                     {}});
  res.key.push_back({"Tee length setting",
                     "Axial height difference across the insulation diameter",
                     fmtIn(in, m.rise),
                     false,
                     {}});
  res.key.push_back({"Division pitch", "Branch insulation circumference ÷ 16", fmtIn(in, m.pitch), true, {}});
  // Index 8 is read directly, so the model must hold at least nine stations; it is the same
  // station that the labels above call the crotch.
  res.key.push_back({"Throat cutoff", "Station 9", fmtIn(in, m.st[8].h), false, {}});
  res.key.push_back(
      {"Tee angle (reference)", "Angle between branch and run", fmt(m.angleDeg, 1), false, DEG});
  stationOutputs(res, in, pc, labels);
  std::string tip = cutoffTip(in, lap, true);
  // The small tolerance keeps a cutoff that is zero apart from rounding from bringing up the
  // remark about negative cutoffs. The piece is read here, so this has to come before it is moved
  // into the figure data.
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
  // Needs the piece intact, so it is worked out before the move in the following statement.
  const TeeSurf surf = teeSurf("uni", m, pc);
  res.figData = TeeFigure{std::move(pc),
                          surf,
                          m.seq,
                          m.pitch,
                          std::move(labels),
                          true,
                          m.headerRadius,
                          "Lateral tee branch (cut piece)",
                          "",
                          ""};
  return res;
}

// ---- t3 ----

Result t3Run(const std::string&, const CalcInput& in) {
  // The view decides the cut geometry, the figure and the tip. The key rows, the station list and
  // the position table are the same for both views.
  const bool plane = sv(in, T3_VIEW) == T3_PLANE_VIEW;
  const double C = val(in, T3_C), H = val(in, T3_H), L = val(in, T3_L);
  const double margin = val(in, T3_MARGIN);
  if (!(C > 0)) return E("Dimensions don't match", "Circumference must be a positive number.", {T3_C.id});
  if (!(H > 0))
    return E("Invalid max miter drop",
             "Max miter drop is the longest element minus the shortest element and must be greater than 0 "
             "(currently " +
                 fmtIn(in, H) + ").",
             {T3_H.id});
  // Zero is accepted, unlike the branch length of a tee: slant 1 then has no length and the miter
  // starts at the edge of the pattern.
  if (L < 0)
    return E("Invalid pipe length", "Pipe length cannot be negative (currently " + fmtIn(in, L) + ").",
             {T3_L.id});
  // Checked for the pipe view as well, because the plate is calculated in either view and its
  // sizes appear among the key rows.
  if (margin < 0) return E("Invalid ellipse margin", "Ellipse margin cannot be negative.", {T3_MARGIN.id});
  const StationModel m = calcMiter({C, H});
  const TeePiece pc = miterPiece(m, C, L);
  const MiterPlate plate = miterPlane(C, H, margin);
  std::vector<std::string> names;
  for (size_t j = 0; j < m.st.size(); ++j)
    names.push_back("Miter " + num(static_cast<int>(j) + 1));

  Result res;
  if (plane) {
    res.solid = false;
    res.cutGeo = miterPlaneFlatGeometry(plate);
    // Takes a copy of the geometry set just before, so the named piece and the flat list describe
    // the same plate. Reversing the two lines would leave the piece empty.
    res.cutPieces = {CutPiece{"plane", "Flat plate with elliptical hole", res.cutGeo, 1}};
    res.figName = "Plane ellipse hole";
    res.figData = MiterPlaneFigure{plate};
  } else {
    res.solid = true;
    teeGeometry(res, pc, 12, "pipe", "Pipe miter flat pattern");
    res.figName = "Pipe miter cutting";
    // The piece and the names are copied here, not moved: pc is const, which also makes the
    // teeSurf call inside this list sound, and the names are needed again by the station list and
    // the position table.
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
  // The longest element is the base length plus the whole drop: with the defaults 50 + 19 = 69.
  res.key.push_back({"Longest", "Pipe length + max slant height", fmtIn(in, L + H), true, {}});
  res.key.push_back({"Average", "Circumference ÷ 12", fmtIn(in, m.pitch), true, {}});
  res.key.push_back({"Diameter", "Ellipse minor axis", fmtIn(in, plate.minor), false, {}});
  // The cut is as wide as the pipe and rises by H across it, so the long axis is the hypotenuse: a
  // circumference of 80 gives a diameter of about 25.46, and with H = 19 the major axis is about
  // 31.77.
  res.key.push_back(
      {"Ellipse major axis", "√(diameter² + max slant height²)", fmtIn(in, plate.major), true, {}});
  res.key.push_back({"Plate size",
                     "Margin around ellipse: " + fmtIn(in, plate.margin),
                     fmtIn(in, plate.W) + " × " + fmtIn(in, plate.height),
                     true,
                     {}});
  // A ratio: the same digits in every unit.
  res.key.push_back({"Average slant", "Max slant height ÷ diameter", fmt(H / (C / PI), 3), false, NU});
  // The station height alone is shown as the original slant; the value column adds the base
  // length. With the defaults slant 1 reads 50 and slant 7 reads 69.
  for (size_t j = 0; j < m.st.size(); ++j)
    res.list.push_back({names[j], fmt(m.st[j].deg, 0) + "° · original slant length " + fmtIn(in, m.st[j].h),
                        fmtIn(in, L + m.st[j].h), std::nullopt});
  // The callback holds its own copy of the names and is given station indexes from the sequence,
  // so each of those must be below the number of stations.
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

// ---- descriptors ----

ComponentType teeType(PageInfo page, int position, RunFn run, std::vector<ModeFields> modes,
                      std::vector<std::string> figureKinds, std::vector<ReferenceCase> cases) {
  ComponentType t;
  t.page = std::move(page);
  t.position = position;
  t.run = std::move(run);
  t.figureKinds = std::move(figureKinds);
  t.referenceCases = std::move(cases);
  // The mode fields are attached last, since the descriptor is handed over whole; anything set on
  // t afterwards would be lost.
  return withModeFields(std::move(t), std::move(modes));
}

// Built during static initialization, so the page is registered without a call from elsewhere. The
// field constants must stand above it in this source, as they are copied into the modes and
// pointed to by the groups.
const RegisterComponentType T1_TYPE{[] {
  ComponentType t =
      teeType({"t1",
               "tee",
               "90° Tee (Concentric / Eccentric)",
               "Equal / Reducing / Offset Branch",
               "tee",
               true,
               true,
               {{"con", "Concentric", "Branch centered on header"},
                {"ecc", "Eccentric", "Branch offset to one side"}}},
              1, t1Run,
              {{"con",
                {T1_CM, T1_CB, T1_N, T1_L, T1_LAP},
                {group("Header & Branch Circumference", {&T1_CM, &T1_CB}),
                 group("Divisions & Seam Allowances", {&T1_N, &T1_L, &T1_LAP})}},
               {"ecc",
                {T1E_CM, T1E_CB, T1E_E, T1E_N, T1_L, T1_LAP},
                {group("Header, Branch & Offset", {&T1E_CM, &T1E_CB, &T1E_E}),
                 group("Divisions & Seam Allowances", {&T1E_N, &T1_L, &T1_LAP})}}},
              {std::string(TeeFigure::KIND)},
              {{"equal tee in inches",
                "con",
                Unit::In,
                {{T1_CM.id, "18 3/4"}, {T1_CB.id, "18 3/4"}, {T1_N.id, "24"}}},
               {"eccentric tee in mm", "ecc", Unit::Mm, {}},
               {"eccentric tee, branch flush with the header's side", "ecc", Unit::In, {{T1E_E.id, "0"}}}});
  // Both prefixes are needed: an id such as t1e_Cm does not begin with "t1_", so the first one
  // does not cover the eccentric fields.
  t.valuePrefixes = {"t1_", "t1e_"};
  return t;
}()};

const RegisterComponentType T2_TYPE{
    teeType({"t2", "tee", "Universal Angle Lateral Tee", "Lateral Branch · Any Angle", "tee", true, true, {}},
            2, t2Run,
            {{"",
              {T2_CM, T2_CB, T2_SP, T2_CR, T2_D, T2_L, T2_LAP},
              {group("Header & Branch Circumference", {&T2_CM, &T2_CB}),
               group("Measured Pipe Dimensions", {&T2_SP, &T2_CR, &T2_D}),
               group("Branch Length & Lap", {&T2_L, &T2_LAP})}}},
            {std::string(TeeFigure::KIND)},
            {{"60° lateral in mm", "", Unit::Mm, {{T2_SP.id, "28.87"}}},
             {"measured crown and crotch in cm", "", Unit::Cm, {{T2_SP.id, "9.5"}, {T2_CR.id, "2.25"}}}})};

// Lists two figure kinds because t3Run produces either of them, depending on the chosen view. The
// reference cases cover both: the first selects the plate, the second keeps the default pipe view.
const RegisterComponentType T3_TYPE{
    teeType({"t3",
             "tee",
             "Pipe Mitered to Flat Plane",
             "Mitered Pipe End & Elliptical Hole",
             "miter",
             true,
             true,
             {}},
            3, t3Run,
            {{"",
              {T3_VIEW, T3_C, T3_H, T3_L, T3_MARGIN},
              {group("Pattern View & Pipe Circumference", {&T3_VIEW, &T3_C}),
               group("Miter Drop, Length & Margin", {&T3_H, &T3_L, &T3_MARGIN})}}},
            {std::string(TeeFigure::KIND), std::string(MiterPlaneFigure::KIND)},
            {{"plate with the elliptical hole", "", Unit::In, {{T3_VIEW.id, T3_PLANE_VIEW}}},
             {"pipe miter in mm", "", Unit::Mm, {{T3_C.id, "1200"}, {T3_H.id, "300"}, {T3_L.id, "100"}}}})};

} // namespace

} // namespace pf
