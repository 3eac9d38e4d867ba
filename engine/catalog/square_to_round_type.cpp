// The square-to-round family: s1 (concentric, square or rectangular, 20 or 36 divisions) and s2 (eccentric,
// the round end shifted towards one short side), each cut in 1, 2, 4 or 8 triangulated pieces: page
// entries, fields and input steps, checks in order, and the result rows.
#include "base/error.hpp"
#include "base/number_format.hpp"
#include "catalog/component_registry.hpp"
#include "catalog/field_builders.hpp"
#include "catalog/output_builders.hpp"
#include "catalog/square_to_round_figure.hpp"
#include "kernel/geometry_helpers.hpp"
#include "kernel/square_to_round.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

namespace pf {
namespace {

std::string num(long long v) {
  return std::to_string(v);
}

std::string numbered(std::string_view name, long long v) {
  std::string s(name);
  s += num(v);
  return s;
}

// These texts offer the same four counts that commonChecks accepts and pieceTip describes, so a
// new count has to be added in all three places.
const std::vector<std::string> PARTS{"1", "2", "4", "8"};

// ---- fields ----

const Field S1_L = lengthField("s1_L", "Rectangle Length", "", 500);
const Field S1_W = lengthField("s1_W", "Rectangle Width", "", 500);
const Field S1_H = lengthField("s1_H", "Vertical Height", "Perpendicular height", 100);
// The default circumference is that of a circle 500 across (500 × π ≈ 1570.8), the same as the
// default rectangle sides, so the default shape is a square with a round end of equal width.
const Field S1_C = circumferenceField("s1_C", "Round Collar Circumference", "Round end", 1570.8);
const Field S1_N = choiceField("s1_n", "Divisions", {"20", "36"}, 20, Measure::Count);
const Field S1_PARTS = choiceField("s1_parts", "Split Pieces", PARTS, 2, Measure::Count);
const Field S1_ARD = lengthField("s1_ard", "Round Collar Allowance", "Added at round end", 5);
const Field S1_LAP = lengthField("s1_lap", "Seam Lap Allowance", "Added at each piece joint", 2.5);
const Field S1_ASQ = lengthField("s1_asq", "Rectangular Flange Allowance", "Added along rect sides", 5);
const Field S1_MD = lengthField("s1_md", "Bend Line V-Notch Depth", "At round collar edge", 0.5);
const Field S1_MA = angleField("s1_ma", "Bend Line V-Notch Angle", "Degrees", 10);

// 628.32 is the circumference of a circle 200 across, equal to the default sides of 200, and the
// default offset is 0. The tip in s2Run says that three heights are equal with the default inputs,
// so these defaults and that sentence have to change together.
const Field S2_C = circumferenceField("s2_C", "Round Collar Circumference", "", 628.32);
const Field S2_L = lengthField("s2_L", "Rectangle Length", "", 200);
const Field S2_W = lengthField("s2_W", "Rectangle Width", "", 200);
const Field S2_H = lengthField("s2_H", "Vertical Height", "", 120);
const Field S2_E =
    lengthField("s2_e", "Outer Offset", "Round outer edge to near short side (negative if overhanging)", 0);
const Field S2_PARTS = choiceField("s2_parts", "Split Pieces", PARTS, 2, Measure::Count);
const Field S2_ARD = lengthField("s2_ard", "Round Collar Allowance", "", 5);
const Field S2_LAP = lengthField("s2_lap", "Seam Lap Allowance", "", 2.5);
const Field S2_ASQ = lengthField("s2_asq", "Rectangular Flange Allowance", "", 5);
const Field S2_MD = lengthField("s2_md", "Bend Line V-Notch Depth", "", 0.5);
const Field S2_MA = angleField("s2_ma", "Bend Line V-Notch Angle", "Degrees", 10);

// The fields both types share, read once.
struct Common {
  // The depth md and angle ma reach the pieces only in Auto fabrication, but commonChecks tests
  // them in every mode.
  int parts = 0;
  double ard = 0, lap = 0, asq = 0, md = 0, ma = 0;
};

// Returns the first failed check, or nullopt when the values may be used. Both run functions call
// it before any geometry is built. The notch angle has to lie strictly between 0 and 90, so both
// ends are refused, and the negated form of that test makes a NaN angle fail too.
std::optional<Result> commonChecks(const Common& c) {
  if (c.parts != 1 && c.parts != 2 && c.parts != 4 && c.parts != 8)
    return E("Invalid number of pieces", "Number of pieces must be 1, 2, 4 or 8.");
  if (c.ard < 0 || c.lap < 0 || c.asq < 0 || c.md < 0 || !(c.ma > 0 && c.ma < 90))
    return E("Invalid allowance / notch",
             "Allowance, lap and notch depth cannot be negative; notch angle must be between 0 and 90°.");
  return std::nullopt;
}

// An out-of-range count reads as itself, so the check above can name it; the choice lists offer none.
int countOf(const CalcInput& in, const Field& f) {
  // A count beyond a million either way becomes 0 before the narrowing cast, so the cast always
  // fits an int. Zero is no offered count, so the piece and division checks refuse it; a 5 stays 5
  // and is refused there as well.
  const long long v = cnt(in, f);
  return v < -1000000 || v > 1000000 ? 0 : static_cast<int>(v);
}

Common commonOf(const CalcInput& in, const Field& parts, const Field& ard, const Field& lap, const Field& asq,
                const Field& md, const Field& ma) {
  // The values are filled in by position, in the order Common declares its members. The parameters
  // are all plain Field references, so swapping two of them at a call would still compile and
  // would, for example, use the lap as the collar allowance.
  return {countOf(in, parts), val(in, ard), val(in, lap), val(in, asq), val(in, md), val(in, ma)};
}

bool cnc(const CalcInput& in) {
  // The one test for plasma cutting. The marks, the table's last column, the tip and the figure
  // name all go by it, so they cannot disagree about the layout.
  return in.fab == FabMode::Auto;
}

// Gathers the kernel's input for both types. x0 and x1 are the positions of the two short sides,
// measured from the circle centre: s1 passes -L/2 and L/2, s2 passes -a and b. The mark stays
// unset outside Auto fabrication.
SqPieceSet piecesOf(const CalcInput& in, double x0, double x1, double W, double H, double r, int n,
                    const Common& c) {
  SqPiecesInput pi;
  pi.x0 = x0;
  pi.x1 = x1;
  pi.W = W;
  pi.H = H;
  pi.r = r;
  pi.n = n;
  pi.parts = c.parts;
  pi.aSq = c.asq;
  pi.aRd = c.ard;
  pi.lap = c.lap;
  // V marks are cut only on the plasma table; by hand the layout shows the division lines instead.
  if (cnc(in)) pi.mark = SqMark{c.md, c.ma};
  return sqPieces(pi);
}

// Cut geometry, cut pieces, the piece table, and the three rows every transition ends with.
// The figure draws each outline from its own piece, so the laid-out outlines move into the result.
void pieceOutputs(Result& res, const CalcInput& in, const SqPieceSet& set, SqFlatLayout& flat) {
  // The flat layout has to hold an outline for each piece of the set, because both are read with
  // the same index. The cut pieces are made from these outlines before the vector is moved into
  // the result, and the callers store flat in the figure record only after this call.
  const int count = static_cast<int>(set.pieces.size());
  res.cutPieces.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    res.cutPieces.push_back(
        cutPiece("piece-" + num(i + 1), "Piece " + num(i + 1), flat.cutGeo[static_cast<size_t>(i)]));
  res.cutGeo = std::move(flat.cutGeo);
  // A moved-from vector has an unspecified content; clearing it makes sure that the figure record
  // receives an empty one.
  flat.cutGeo.clear();
  res.key.push_back({"Pieces", "Total number of pieces", num(count) + " pcs", true, NU});
  const auto [w, h] = sqMaterialPerPiece(set);
  res.key.push_back({"Material per piece",
                     "Largest piece: width × height (incl. allowance, lap)",
                     fmtIn(in, w) + " × " + fmtIn(in, h),
                     true,
                     {}});
  // Angles are compared as shown text, not as numbers, so 93.21 and 93.24 both read "93.2°" and
  // are listed once. They keep the order in which the corners first gave them.
  std::vector<std::string> angles;
  for (const auto& n : set.cornerNotch) {
    // An overlapping corner gets no cut, so its angle is not listed. When every corner overlaps,
    // the list stays empty and the row below shows a dash instead.
    if (n.overlap) continue;
    const std::string a = fmt(n.deg, 1) + "°";
    if (std::find(angles.begin(), angles.end(), a) == angles.end()) angles.push_back(a);
  }
  if (!angles.empty()) {
    std::string v;
    for (const auto& a : angles)
      v += (v.empty() ? "" : " / ") + a;
    // cornerValue finds this row by its name, so the name here, in the other branch and in that
    // function has to be identical.
    res.key.push_back(
        {"Square-end corner notch", "Angle to cut open when length and width form 90°", v, false, NU});
  } else {
    // The dash is more than display text: pieceTip compares against it to leave out the corner
    // notch paragraph.
    res.key.push_back({"Square-end corner notch",
                       "Square corner material angle ≥ 180°: no cut, split evenly to clear", "—", false, NU});
  }
  Table t;
  t.title = "Material per piece";
  t.head = {"Piece", "Width", "Height", "Round-end marking notches"};
  t.open = true;
  for (int i = 0; i < count; ++i) {
    const SqPiece& pc = set.pieces[static_cast<size_t>(i)];
    // Width and height go in as texts already formatted for the current unit, while the piece
    // number and the mark count stay numbers. Both branches of the conditional are written as Cell
    // because they need a common type.
    t.rows.push_back({static_cast<double>(i + 1), fmtIn(in, pc.box.w), fmtIn(in, pc.box.h),
                      cnc(in) ? Cell{static_cast<double>(pc.marks)} : Cell{std::string("—")}});
  }
  res.tables.push_back(std::move(t));
}

std::string figNameOf(int count, bool notch) {
  return num(count) + "-piece flat pattern · " + (notch ? "Notch layout (plasma)" : "Line layout (manual)");
}

// One overlapping corner is enough for the tip to explain the trimmed allowances, even if the
// other corners still get a notch.
bool anyOverlap(const SqPieceSet& set) {
  for (const auto& n : set.cornerNotch)
    if (n.overlap) return true;
  return false;
}

// The tip: the type's own opening, then what every transition says about its pieces. Appended into one
// string reserved for the whole text, so it is not copied and regrown at each part.
std::string pieceTip(std::string_view opening, const CalcInput& in, const SqPieceSet& set, const Common& c,
                     const std::string& angles) {
  std::string tip;
  tip.reserve(1536);
  tip += opening;
  tip +=
      "<b>Pieces:</b> 1 piece splits on the centre line of one wide side, 2 pieces on the centre lines of "
      "both wide sides, 4 pieces on the centre lines of all four sides; 8 pieces give four side plates (each "
      "with one whole square edge) and four corner sectors (each a quarter of the round "
      "end).<br><b>Allowances:</b> the rectangular flange allowance (";
  tip += fmtIn(in, c.asq);
  tip += ") runs along the square end, the round collar allowance (";
  tip += fmtIn(in, c.ard);
  tip += ") along the round end and the seam lap (";
  tip += fmtIn(in, c.lap);
  tip += ") along each piece joint.";
  // The angles come from cornerValue as finished text, such as "93.2° / 95°"; the dash means that
  // no corner is to be cut open.
  if (angles != "—") {
    tip += "<br><b>Corner notch:</b> at each square corner the two allowances end square to their own edge; "
           "cut the notch between them open (";
    tip += angles;
    tip += ") so that length and width form 90° after forming.";
  }
  if (cnc(in)) {
    tip += "<br><b>CNC:</b> a V mark (depth ";
    tip += fmtIn(in, c.md);
    tip += ", angle ";
    tip += fmt(c.ma, 0);
    tip += "°) is cut at the end of each division line on the round end; press the crease along each line "
           "after cutting.";
  } else {
    tip += "<br><b>Manual:</b> the drawing shows the division lines and the net lines; mark them and cut by "
           "hand.";
  }
  if (anyOverlap(set))
    tip +=
        "<br><b>Overlapping corner:</b> the round end is larger than the square end here, so the "
        "allowances were trimmed back by half along the corner bisector; a small gap remains at that corner "
        "after forming.";
  tip += "<br>A round end larger than the rectangle is handled by the same triangulation without error.";
  return tip;
}

// Reads the angles back from the key rows, so it gives them only after pieceOutputs has added its
// row. Without that row it returns the dash, and the tip would silently lose its notch paragraph.
std::string cornerValue(const Result& r) {
  for (const auto& k : r.key)
    if (k.name == "Square-end corner notch") return k.value;
  return "—";
}

// ---- s1 ----

const std::vector<std::string> LINE_NAMES{"Longest diagonal", "2nd longest", "3rd longest", "4th longest",
                                          "5th longest"};

// The concentric list's names and angles depend only on the division count, so each offered count's are
// written once and copied into every result.
struct ConRowNames {
  // Names and angles are parallel lists: entry i of each belongs to line i of the model's long or
  // wide lines.
  std::vector<std::string> longNames, wideNames;
  std::vector<std::string> longAngles, wideAngles;
};

ConRowNames conRowNamesOf(int n) {
  // The ones only stand in for the dimensions; just the number of lines and their phi angles are
  // read from this model.
  const Sq2rModel m = calcSq2r({1, 1, 1, 1, n});
  ConRowNames t;
  for (size_t i = 0; i < m.longLines.size(); ++i) {
    // The index is capped at the last name, so lines after the fifth would all be called "5th
    // longest" and not read past the list.
    t.longNames.push_back("Length direction " + LINE_NAMES[std::min(i, LINE_NAMES.size() - 1)]);
    t.longAngles.push_back(fmt(m.longLines[i].phi, 0) + "°");
  }
  for (size_t i = 0; i < m.wideLines.size(); ++i) {
    // With 20 divisions the first wide line is called "Longest"; with 36 it keeps the shared name
    // "Longest diagonal".
    const std::string name = i == 0 && n == 20 ? "Longest" : LINE_NAMES[std::min(i, LINE_NAMES.size() - 1)];
    t.wideNames.push_back("Width direction " + name);
    t.wideAngles.push_back(fmt(m.wideLines[i].phi, 0) + "°");
  }
  return t;
}

const ConRowNames& conRowNames(int n) {
  // Both tables are built on the first call, whichever count is asked for. Every count other than
  // 20 gets the table for 36, so s1Run has to check n before coming here.
  static const ConRowNames T20 = conRowNamesOf(20), T36 = conRowNamesOf(36);
  return n == 20 ? T20 : T36;
}

// Checks the input, builds the model, cuts it into pieces and flattens them, then writes the rows,
// the tip and the figure records. The records come last because they take over the set, the flat
// layout and the plan that the earlier steps still read.
Result s1Run(const std::string&, const CalcInput& in) {
  const double L = val(in, S1_L), W = val(in, S1_W), H = val(in, S1_H), C = val(in, S1_C);
  // Written as !(x > 0) so that a NaN is refused along with zero and negative values.
  if (!(L > 0) || !(W > 0) || !(H > 0) || !(C > 0))
    return E("Dimensions don't match", "Length, width, height and circumference must all be positive.");
  const Common c = commonOf(in, S1_PARTS, S1_ARD, S1_LAP, S1_ASQ, S1_MD, S1_MA);
  if (auto bad = commonChecks(c)) return *bad;
  // The station sequences need a multiple of 4; only the two offered counts are laid out.
  const int n = countOf(in, S1_N);
  if (n != 20 && n != 36) return E("Invalid number of divisions", "Number of divisions must be 20 or 36.");
  // The plan keeps the model the rows are read from; it moves into the figure record last.
  SqPlan plan;
  plan.con = calcSq2r({L, W, H, C, n});
  // This refers into plan, so it may be read only until plan is moved into the figure record at
  // the end.
  const Sq2rModel& m = plan.con;
  // The circle centre is the origin and lies midway between the short sides: a length of 900 gives
  // -450 and 450.
  SqPieceSet set = piecesOf(in, -L / 2, L / 2, W, H, m.r, n, c);
  SqFlatLayout flat = sqPieceFlatGeometry(set);

  plan.L = L;
  plan.W = W;
  plan.n = n;
  const ConRowNames& names = conRowNames(n);
  plan.longNames = names.longNames;
  plan.wideNames = names.wideNames;

  Result res;
  res.solid = true;
  res.key.reserve(9);
  res.list.reserve(m.longLines.size() + m.wideLines.size());
  res.key.push_back({"Long triangle perpendicular bisector", "", fmtIn(in, m.hLong), true, {}});
  res.key.push_back({"Wide triangle perpendicular bisector", "", fmtIn(in, m.hWide), true, {}});
  res.key.push_back({"Half length", "", fmtIn(in, L / 2), false, {}});
  res.key.push_back({"Half width", "", fmtIn(in, W / 2), false, {}});
  res.key.push_back({"Divisions", "Circumference ÷ " + num(n), fmtIn(in, m.pitch), true, {}});
  pieceOutputs(res, in, set, flat);
  for (size_t i = 0; i < m.longLines.size(); ++i)
    res.list.push_back(
        {names.longNames[i], names.longAngles[i], fmtIn(in, m.longLines[i].len), std::nullopt});
  // The wide lines are listed from last to first, so the list runs on round the corner from the
  // long lines. The index is tested before it is decremented, so three lines give 2, 1, 0, and an
  // empty list is skipped without the unsigned index wrapping.
  for (size_t i = m.wideLines.size(); i-- > 0;)
    res.list.push_back(
        {names.wideNames[i], names.wideAngles[i], fmtIn(in, m.wideLines[i].len), std::nullopt});
  res.tip =
      pieceTip("<b>For a square</b> the long and wide values (true lines, perpendicular bisectors, halves) "
               "come out equal.<br>Angles are measured from the direction facing the long side.<br>",
               in, set, c, cornerValue(res));
  const bool notch = cnc(in);
  res.figName = figNameOf(c.parts, notch);
  res.fig2Name = "Top view (corner numbering)";
  // This record takes a copy of plan and has to be filled before the next statement moves plan
  // away. The radius is read through m, which refers into plan, for the same reason.
  res.fig2Data = Sq2rFigure{-L / 2, L / 2, W, m.r, 0, plan};
  res.figData = SqPiecesFigure{
      std::move(set), std::move(flat), notch, std::move(plan), c.asq, c.ard, c.lap, c.md, c.ma};
  return res;
}

// ---- s2 ----

// The eccentric list's twenty names and angles never change, so they are written once and copied into
// every result.
struct OffRowName {
  std::string label, angle;
};

// Builds four runs of five rows, with the number counted from k + 1. The angles go 0 to 40 for the
// long end length, 50 to 90 for the long end width, 90 to 50 for the short end width and 40 to 0
// for the short end length. Runs with falling k also number from 5 down to 1. s2Run reads the rows
// strictly in this order.
std::vector<OffRowName> offRowNamesOf() {
  std::vector<OffRowName> t;
  const auto add = [&t](std::string_view name, int k, int deg) {
    t.push_back({numbered(name, k + 1), num(deg) + "°"});
  };
  for (int k = 0; k <= 4; ++k)
    add("Long end length ", k, 10 * k);
  for (int k = 4; k >= 0; --k)
    add("Long end width ", k, 90 - 10 * k);
  for (int k = 0; k <= 4; ++k)
    add("Short end width ", k, 90 - 10 * k);
  for (int k = 4; k >= 0; --k)
    add("Short end length ", k, 10 * k);
  return t;
}

// Built once, on the first call. s2Run walks the vector by raw pointer, which stays valid because
// the vector is constant and lives until the program ends.
const std::vector<OffRowName>& offRowNames() {
  static const std::vector<OffRowName> T = offRowNamesOf();
  return T;
}

Result s2Run(const std::string&, const CalcInput& in) {
  const double C = val(in, S2_C), L = val(in, S2_L), W = val(in, S2_W), H = val(in, S2_H);
  // The offset is kept out of the positive test below, since zero and negative values are valid
  // here.
  const double e = val(in, S2_E);
  if (!(C > 0) || !(L > 0) || !(W > 0) || !(H > 0))
    return E("Dimensions don't match", "Circumference, length, width, and rise must be positive numbers.");
  const Common c = commonOf(in, S2_PARTS, S2_ARD, S2_LAP, S2_ASQ, S2_MD, S2_MA);
  if (auto bad = commonChecks(c)) return *bad;
  // Comparisons with NaN are false, so a NaN carried into m.a or m.b would slip past both limit
  // tests below.
  if (!std::isfinite(e)) return E("Dimensions don't match", "Outer offset must be a number.");
  const Sq2rOffModel m = calcSq2rOff({L, W, H, C, e});
  // a is the distance from the circle centre to the near short side and turns negative once the
  // centre lies outside it. The limit itself is refused: with a radius of 100, -99 passes and -100
  // does not.
  if (m.a <= -m.r)
    return E(
        "Outer offset too negative",
        "The circle center is more than one radius outside the near short side. Check the outer offset (when "
        "it extends past the near short side, enter only the overhang amount, as a negative value).");
  // The same limit on the far side: past it the round end no longer stands over the rectangle.
  if (m.b <= -m.r)
    return E("Outer offset too large",
             "The circle center is more than one radius outside the far short side. "
             "Check the outer offset and the rectangle length.");
  // Eccentric pieces always use 36 divisions, the same count that plan.n and the "1/36" row carry.
  // The origin is again the circle centre, so the near short side lies at -a and the far one at b.
  SqPieceSet set = piecesOf(in, -m.a, m.b, W, H, m.r, 36, c);
  SqFlatLayout flat = sqPieceFlatGeometry(set);
  SqPlan plan;
  plan.eccentric = true;
  // A copy, so m stays readable after plan has been moved, unlike the reference in s1Run.
  plan.off = m;
  plan.L = L;
  plan.W = W;
  plan.n = 36;

  Result res;
  res.solid = true;
  res.key.reserve(11);
  res.list.reserve(20);
  res.key.push_back(
      {"Flattened half-length (long)", "Circle center to far short side", fmtIn(in, m.b), false, {}});
  res.key.push_back(
      {"Flattened half-length (short)", "Circle center to near short side", fmtIn(in, m.a), false, {}});
  res.key.push_back({"Long triangle height", "", fmtIn(in, m.triLong), true, {}});
  res.key.push_back({"Short end width triangle slant length", "", fmtIn(in, m.triNear), true, {}});
  res.key.push_back({"Width triangle slant length", "Far end", fmtIn(in, m.triFar), true, {}});
  res.key.push_back({"1/36", "Circle circumference ÷ 36", fmtIn(in, m.pitch), true, {}});
  res.key.push_back({"Half width", "", fmtIn(in, W / 2), false, {}});
  pieceOutputs(res, in, set, flat);
  // Far long, far wide, near wide, near long: each side's five lines, the wide and the near long ones
  // from the last.
  const OffRowName* name = offRowNames().data();
  // Adds the five rows of one side. The name pointer is shared by the four calls and moves on with
  // each row, so the calls have to keep the order of offRowNamesOf. Each list of lengths has to
  // hold at least five entries.
  const auto rows = [&](const std::vector<double>& lens, bool fromLast) {
    for (size_t i = 0; i < 5; ++i, ++name)
      res.list.push_back({name->label, name->angle, fmtIn(in, lens[fromLast ? 4 - i : i]), std::nullopt});
  };
  rows(m.farLong, false);
  // Reading from the last entry matches the falling numbers of this run: farWide[4] goes to "Long
  // end width 5" at 50°, and farWide[0] to "Long end width 1" at 90°.
  rows(m.farWide, true);
  rows(m.nearWide, false);
  rows(m.nearLong, true);
  res.tip = pieceTip("With the default inputs the long triangle height, the short end width triangle slant "
                     "length and the width triangle slant length are equal.<br>Angles are measured from the "
                     "direction facing the long side.<br>",
                     in, set, c, cornerValue(res));
  const bool notch = cnc(in);
  res.figName = figNameOf(c.parts, notch);
  res.fig2Name = "Top view (upper half numbered)";
  // Copies plan before the following statement moves it. The zero is the circle centre, the origin
  // that -a and b are measured from.
  res.fig2Data = Sq2rFigure{-m.a, m.b, W, m.r, 0, plan};
  res.figData = SqPiecesFigure{
      std::move(set), std::move(flat), notch, std::move(plan), c.asq, c.ard, c.lap, c.md, c.ma};
  return res;
}

// ---- descriptors ----

ComponentType sqType(PageInfo page, int position, RunFn run, ModeFields fields,
                     std::vector<ReferenceCase> cases) {
  // The figure kinds come from the KIND constants of the two records that the run functions store,
  // so the declared kinds and the records stay in step.
  ComponentType t;
  t.page = std::move(page);
  t.position = position;
  t.run = std::move(run);
  t.figureKinds = {std::string(SqPiecesFigure::KIND), std::string(Sq2rFigure::KIND)};
  t.referenceCases = std::move(cases);
  return withModeFields(std::move(t), {std::move(fields)});
}

// Registers the type while static objects are initialised. Objects of one source file are
// initialised in the order of their definition, so this has to stay below the S1_ fields whose ids
// and addresses it uses. The last case has a circle 420 across (1319.47 ÷ π) on a 300 square,
// which makes the round end the larger one.
const RegisterComponentType S1_TYPE{sqType(
    {"s1",
     "sq",
     "Concentric Square-to-Round",
     "Square / Rectangular · 20/36 Div · 1/2/4/8 Pcs",
     "sq",
     true,
     true,
     {}},
    9, s1Run,
    {"",
     {S1_L, S1_W, S1_H, S1_C, S1_N, S1_PARTS, S1_ARD, S1_LAP, S1_ASQ, S1_MD, S1_MA},
     {group("Rectangle End & Vertical Height", {&S1_L, &S1_W, &S1_H}),
      group("Round End & Piece Count", {&S1_C, &S1_N, &S1_PARTS}),
      group("Collar & Seam Lap Allowances", {&S1_ARD, &S1_LAP, &S1_ASQ}),
      group("Bend Line V-Notches", {&S1_MD, &S1_MA})}},
    {{"rectangle in 36 divisions, 8 pieces, in mm",
      "",
      Unit::Mm,
      {{S1_L.id, "900"},
       {S1_W.id, "420"},
       {S1_H.id, "380"},
       {S1_C.id, "1000"},
       {S1_N.id, "36"},
       {S1_PARTS.id, "8"}}},
     {"one piece in inches",
      "",
      Unit::In,
      {{S1_L.id, "20"},
       {S1_W.id, "14 1/2"},
       {S1_H.id, "9"},
       {S1_C.id, "40"},
       {S1_PARTS.id, "1"},
       {S1_ARD.id, "1/4"},
       {S1_LAP.id, "3/8"},
       {S1_ASQ.id, "1/4"},
       {S1_MD.id, "1/32"}}},
     {"round end larger than the rectangle, 4 pieces",
      "",
      Unit::Mm,
      {{S1_L.id, "300"}, {S1_W.id, "300"}, {S1_H.id, "150"}, {S1_C.id, "1319.47"}, {S1_PARTS.id, "4"}}}})};

// Like S1_TYPE, this has to stay below its fields. In the overhanging case a circumference of 70
// gives a circle about 22.3 across; with an offset of -6 its centre still lies about 5.1 inside
// the near short side, so the case stays clear of the offset limit.
const RegisterComponentType S2_TYPE{
    sqType({"s2", "sq", "Eccentric Square-to-Round", "Offset Round End · 1/2/4/8 Pcs", "sq", true, true, {}},
           10, s2Run,
           {"",
            {S2_C, S2_L, S2_W, S2_H, S2_E, S2_PARTS, S2_ARD, S2_LAP, S2_ASQ, S2_MD, S2_MA},
            {group("Rectangle End & Vertical Height", {&S2_L, &S2_W, &S2_H}),
             group("Round End, Offset & Pieces", {&S2_C, &S2_E, &S2_PARTS}),
             group("Collar & Seam Lap Allowances", {&S2_ARD, &S2_LAP, &S2_ASQ}),
             group("Bend Line V-Notches", {&S2_MD, &S2_MA})}},
           {{"offset rectangle, 4 pieces, in mm",
             "",
             Unit::Mm,
             {{S2_C.id, "900"},
              {S2_L.id, "700"},
              {S2_W.id, "400"},
              {S2_H.id, "260"},
              {S2_E.id, "30"},
              {S2_PARTS.id, "4"}}},
            {"overhanging round end, 8 pieces, in cm",
             "",
             Unit::Cm,
             {{S2_C.id, "70"},
              {S2_L.id, "30"},
              {S2_W.id, "26"},
              {S2_H.id, "20"},
              {S2_E.id, "-6"},
              {S2_PARTS.id, "8"},
              {S2_ARD.id, "0.5"},
              {S2_LAP.id, "0.25"},
              {S2_ASQ.id, "0.5"},
              {S2_MD.id, "0.05"}}},
            {"one piece", "", Unit::In, {{S2_PARTS.id, "1"}}}})};

} // namespace
} // namespace pf
