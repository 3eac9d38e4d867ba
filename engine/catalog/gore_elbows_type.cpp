// The gore elbow family: e1 (90° mitered gore elbow, by heel arc or throat chord) and e2 (custom-angle gore
// elbow, by heel and throat arcs). Their field ids carry the chosen division count (e1_12_C), so each
// division count keeps its own values; the checks in order and the result rows.
#include "base/error.hpp"
#include "base/number_format.hpp"
#include "catalog/component_registry.hpp"
#include "catalog/compute.hpp"
#include "catalog/elbow_figure.hpp"
#include "catalog/elbow_outputs.hpp"
#include "catalog/field_builders.hpp"
#include "catalog/output_builders.hpp"
#include "kernel/elbow_sheet.hpp"
#include "kernel/geometry_helpers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace pf {
namespace {

// Room for the key rows of any of the family's results, so they are not moved while they are added.
constexpr size_t KEY_ROWS = 18;

using Ids = std::vector<std::string>;

std::string num(long long v) {
  return std::to_string(v);
}

bool has(const Ids& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// These texts are both the choices offered and the values the runs compare with. A view other than
// FULL_VIEW is treated as the half gore.
inline const char* const HALF_VIEW = "Half gore";
inline const char* const FULL_VIEW = "Full set";
// The texts must match those tested in seamModeOf, or a choice would silently become a side lap.
// The list stands above E1F and E2F because those are built from it during static initialization,
// which follows the order of definition in this file.
const std::vector<std::string> SEAM_MODES{"Throat Lap", "Side Lap", "Heel Lap"};

// The seam position of a seam mode and the name it goes by ("Side Lap" for anything else).
struct SeamMode {
  // pos is the word the kernel input takes ("outer", "inner" or "side"); name is the text shown to
  // the user.
  std::string pos, name;
};
SeamMode seamModeOf(const std::string& choice) {
  if (choice == "Heel Lap") return {"outer", choice};
  if (choice == "Throat Lap") return {"inner", choice};
  return {"side", "Side Lap"};
}

// The seam mode is picked from a row of tabs.
Field seamModeField(const std::string& p) {
  Field f = choiceField(p + "seam_mode", "Seam Lap Mode", SEAM_MODES, "Side Lap");
  f.tabs = true;
  return f;
}

// The default is in millimetres whatever the current unit is, and defaultInMm marks it so. The
// label is only a starting value, which shown replaces by the name of the chosen lap.
Field seamField(const std::string& p) {
  Field f = lengthField(p + "seam", "Side Lap", "Added to each side of circumference", GIRTH_SEAM_LAP_MM);
  f.defaultInMm = true;
  return f;
}

// The field list as shown: defaults in the current unit, and the lap labelled by the chosen seam mode.
FieldList shown(FieldList fields, const CalcInput& in, const Field& seamMode, const Field& seam) {
  const std::string name = seamModeOf(sv(in, seamMode)).name;
  for (auto& f : fields) {
    f.def = defaultIn(f, in.unit);
    // The default has just been brought into the current unit, so the mark goes; leaving it set
    // would declare a converted value to be millimetres still.
    f.defaultInMm = false;
    if (f.id == seam.id) f.label = name;
  }
  return fields;
}

// Heel and throat seams are the same for each gore. With side laps the measurement says whether
// this gore's seam lies on the opposite side, which is how neighbouring gores are told apart in
// the table.
std::string seamSide(const ElbowPageMeasure& m) {
  if (m.seamPos == "outer") return "Heel (outer arc)";
  if (m.seamPos == "inner") return "Throat (inner arc)";
  return m.alternateSeam ? "Opposite side" : "Side";
}

// One row per gore in the order of the set's measurements, which is also the order of the strip.
// The caller passes whether the full set is the chosen view, so the table starts open only there.
Table setTable(const ElbowSet& set, bool open, const CalcInput& in) {
  Table t;
  t.title = "Full-Set Gore Nesting (Bottom to Top)";
  t.head = {"Gore", "Seam Side", "Max Ht", "Min Ht", "Base Offset"};
  t.open = open;
  t.rows.reserve(set.measurements.size());
  for (const auto& m : set.measurements)
    t.rows.push_back(
        cellsOf(m.name, seamSide(m), fmtIn(in, m.maxHeight), fmtIn(in, m.minHeight), fmtIn(in, m.offset)));
  return t;
}

Table stationTable(const ElbowModel& m, const CalcInput& in) {
  // Stations are counted from 0 in the code and from 1 on the page, here as in heightCheck and the
  // result rows.
  return posTable(
      m.seq, m.pitch, [](int j) { return num(j + 1); }, in.unit);
}

// The first station whose height is not positive, with that height.
std::optional<std::pair<int, double>> firstNonPositive(const std::vector<double>& heights) {
  // Written as a negated comparison so that NaN is caught as well; a height no larger than
  // KERNEL_EPS also counts as not positive.
  for (size_t j = 0; j < heights.size(); ++j)
    if (!(heights[j] > KERNEL_EPS)) return std::pair{static_cast<int>(j), heights[j]};
  return std::nullopt;
}

// Returns the error to hand to the user, or nothing when the heights will do. Callers return the
// error at once, so the later steps work on positive heights only. `what` names the height in the
// message and `advice` closes it with the inputs to look at.
std::optional<Result> heightCheck(const CalcInput& in, const std::vector<double>& heights,
                                  const std::string& what, const std::string& advice) {
  const auto bad = firstNonPositive(heights);
  if (!bad) return std::nullopt;
  return E("Gore height is not positive", "The " + what + " at station " + num(bad->first + 1) + " is " +
                                              fmtIn(in, bad->second) +
                                              "; a gore needs a positive height at every station. " + advice);
}

std::optional<Result> centerRadiusCheck(const CalcInput& in, double R, const std::string& advice) {
  // NaN fails this comparison too and is reported like a radius of 0 or less.
  if (R > 0) return std::nullopt;
  return E("Center r is not positive",
           "The center r comes out at " + fmtIn(in, R) + "; it must be greater than 0. " + advice);
}

// A length of the inner arc that a center r below the insulated radius would make negative: that arc is
// squeezed out, so it shows as 0 beside the note of the tip.
double innerLength(double v) {
  return std::max(0.0, v);
}

std::string fullSetTip(const ElbowSet& set, const CalcInput& in) {
  std::string t =
      "<br><b>Full set</b>: one strip from bottom to top, end gore 1 → center gores → end gore 2. ";
  // The first part tells where the seams lie, the second how neighbouring gores are cut. Shared
  // cut lines are tested before the gap, so the gap is mentioned only for gores that are cut
  // separately.
  if (set.seamPos == "outer" || set.seamPos == "inner")
    t += std::string("All seams are aligned on the ") + (set.seamPos == "outer" ? "heel" : "throat") + ".";
  else
    t += "Side lap mode offsets adjacent gores by half a turn.";
  if (set.allShared)
    t += " Adjacent gores share their cut lines: one cut serves both with zero waste; strip length " +
         fmtIn(in, set.len) + ".";
  else if (set.pageGap > 0)
    t += " Gores are cut separately with a gap of " + fmtIn(in, set.pageGap) +
         " between them, which should exceed the machine kerf.";
  else
    t += " Gores are cut separately; set a gore kerf gap when the machine uses kerf compensation.";
  return t;
}

std::string materialDesc(const ElbowSet& set, bool whole) {
  // The order of the tests decides the text: a gap matters only when the full set is shown, then
  // comes whether the cuts are shared. The edge allowance text is left for shared cuts without
  // such a gap.
  if (whole && set.pageGap > 0) return "Includes spacing between gores";
  if (!set.allShared) return "Based on actual full-set gore nesting span";
  return "Includes edge allowance on both sides";
}

// What both gore elbows put in the result from the sheet: the half-gore profile or the full-set strip, the
// pieces to cut and the half gore's figure. The sheet's pages and machine geometry move into the result.
void sheetOutputs(Result& res, ElbowSheet& sh, const ElbowModel& m, bool whole, int pages, double lap,
                  const std::string& seamName, ProfileRecord prof) {
  res.solid = true;
  res.seamAllowance = m.seamAllowance;
  res.seamPos = m.seamPos;
  // The outlines are copied here, not moved, because setFigure takes the originals later. The set
  // is left alone too, since the callers still read it for their rows, tables and tip. The profile
  // is used only for the half gore; the full set view drops it.
  if (whole) {
    res.cutWidth = sh.cutWidth;
    res.cutGeo = sh.outlines;
    res.nestingGeo = std::move(sh.machine);
    res.cutPieces.push_back(
        CutPiece{"set", "Full set (end gore 1 to gore " + num(pages) + ")", sh.outlines, 1});
    res.figName = "Full set nesting (" + num(pages) + " gores · " + seamName + ")";
  } else {
    res.cutPieces = std::move(sh.pages);
    res.figName = "Half gore flat pattern (" + seamName + ")";
    // The circumference is rebuilt as pitch times divisions: a pitch of 10 with 12 divisions gives
    // 120.
    elbowPageFigure(res, std::move(prof), lap, m.rho, m.pitch * m.n);
  }
}

// The full set's figure, made last: it takes the set and the strip's outlines over.
void setFigure(Result& res, ElbowSheet& sh, const ElbowModel& m, double lap, double edge) {
  // Moves the set and the outlines out of the sheet, so nothing may read them afterwards. Call it
  // after the tables and the tip are made, and only for the full set view.
  res.figData = ElbowSetFigure{std::move(sh.set), m.n, m.R, m.rho, m.th, edge, lap, std::move(sh.outlines)};
}

// ---- e1 ----

struct E1Row {
  // n selects the row and becomes part of the field ids. The other members are the defaults of the
  // fields with the same names in e1Fields.
  int n;
  double P, C, arc, ch, d, a, f, edge, hearts;
};
// E1F and E1_LISTS are built from these rows in the same order, so one index serves all three. The
// first row is also the one shown for a count that is not offered, and the reference cases below
// pick rows by their position.
const std::vector<E1Row> E1DEF{{12, 7, 120, 65, 27.55, 21.9, 0.4, 0, 5, 0},
                               {16, 13, 300, 120, 70, 27.3, 0.4, 0, 5, 0},
                               {24, 13, 700, 400, 32, 200, 0.4, 0, 5, 0},
                               {48, 18, 540, 477, 249, 150, 0.5, 0, 5, 4}};

struct E1Fields {
  // Members are filled by position in e1Fields. As they share one type, swapping two of them would
  // still compile and would attach the wrong input to a dimension.
  Field P, C, arc, ch, d, a, seamMode, seam, f, edge, gap, hearts;
};

E1Fields e1Fields(const E1Row& r) {
  // The division count in the prefix keeps the values apart: with 24 divisions the circumference
  // is stored as "e1_24_C", with 12 as "e1_12_C".
  const std::string p = "e1_" + num(r.n) + "_";
  return {countField(p + "P", "Total Gores (Ends + Full Gores)", "2 end half-gores count as 2", r.P),
          circumferenceField(p + "C", "Jacketing Circumference", "Over insulation", r.C),
          lengthField(p + "arc", "Measured Heel Arc", "", r.arc),
          lengthField(p + "ch", "Measured Throat Chord", "Inside corner-to-corner chord", r.ch),
          lengthField(p + "d", "Bare Pipe OD", "", r.d),
          lengthField(p + "a", "Gore Seam Bite", "Added per station", r.a),
          seamModeField(p),
          seamField(p),
          ratioField(p + "f", "Anti-Bulge Factor", "0 = off; 0.6 = standard relief", r.f),
          lengthField(p + "edge", "End Cuff Extension", "Added to both end gores", r.edge),
          lengthField(p + "gap", "Full-Set Gore Kerf Gap", "Extra spacing between nested gores", 0),
          countField(p + "hearts", "Center-Only Gore Count", "0 = skip center-only stock calc", r.hearts)};
}

// Built once at static initialization, after E1DEF and SEAM_MODES and before the lists and the
// registration that read it.
const std::vector<E1Fields> E1F = [] {
  std::vector<E1Fields> out;
  for (const auto& r : E1DEF)
    out.push_back(e1Fields(r));
  return out;
}();

const Field E1_N = choiceField("e1_n", "Divisions", {"12", "16", "24", "48"}, 12, Measure::Count);
const Field E1_VIEW = choiceField("e1_view", "Flat pattern", {HALF_VIEW, FULL_VIEW}, HALF_VIEW);

// The row of a division count, if it is one of the offered counts.
template <class Row> const Row* rowOf(const std::vector<Row>& rows, long long n) {
  // The pointer leads into the given vector, so callers can subtract its data() to get the index
  // for the parallel tables; 24 divisions in E1DEF give 1 row past 16, index 2.
  for (const auto& r : rows)
    if (r.n == n) return &r;
  return nullptr;
}

// The row whose fields are shown: that of the stored division count, or the first row for a count that
// is not offered (the computation then refuses it).
template <class Row> size_t shownRow(const std::vector<Row>& rows, const CalcInput& in, const Field& n) {
  // cnt throws for an entry it cannot read as a count. The page still needs a field list then, so
  // the user can correct the entry; the first row supplies it.
  try {
    if (const auto* r = rowOf(rows, cnt(in, n))) return static_cast<size_t>(r - rows.data());
  } catch (const UserError&) {
  }
  return 0;
}

FieldList e1List(const E1Fields& F, const std::string& mode) {
  // Only the measure belonging to the mode is listed: the throat chord for "chord", the heel arc
  // otherwise. Both exist in E1Fields under their own ids, so they do not share a stored value.
  return {E1_N, E1_VIEW, F.P,   F.C,     mode == "chord" ? F.ch : F.arc, F.d, F.a, F.seamMode, F.seam,
          F.f,  F.edge,  F.gap, F.hearts};
}

FieldList e1FieldsOf(const std::string& mode, const CalcInput& in) {
  const E1Fields& F = E1F[shownRow(E1DEF, in, E1_N)];
  // Works on a fresh copy of the list, because shown rewrites defaults and the lap's label to suit
  // the current inputs. The lists in E1_LISTS stay as declared.
  return shown(e1List(F, mode), in, F.seamMode, F.seam);
}

// The lists of every division count and mode as declared, kept for the input check.
const std::vector<std::array<FieldList, 2>> E1_LISTS = [] {
  // In each pair, index 0 is the arc list and index 1 the chord list; e1Declared relies on that
  // order.
  std::vector<std::array<FieldList, 2>> out;
  for (const auto& F : E1F)
    out.push_back({e1List(F, "arc"), e1List(F, "chord")});
  return out;
}();

const FieldList* e1Declared(std::string_view mode, const CalcInput& in) {
  // Points into a table that lives as long as the program, so the caller need not copy it. It uses
  // the same row choice as e1FieldsOf, which keeps the checked list and the shown list on the same
  // ids.
  return &E1_LISTS[shownRow(E1DEF, in, E1_N)][mode == "chord" ? 1 : 0];
}

Result badDivisions(const std::string& choices) {
  return E("Invalid division count", "Divisions must be " + choices + "; choose one of them.");
}

// What to check when a gore comes out without height, by the measure taken.
const std::string E1_ARC_ADVICE = "Check the steel outer arc, the bare pipe OD and the circumference.";
const std::string E1_CHORD_ADVICE =
    "Check the steel outer arc (or measured chord), the bare pipe OD and the circumference.";

// Reads the inputs, refuses unusable ones, solves the elbow, lays out the sheet and then fills the
// result. The checks stand in the order the numbers are used, and the first one that fails gives
// the answer. Towards the end the order matters because parts of the sheet are moved into the
// result: first the pieces, and the set and its outlines only after the tables and the tip have
// read them.
Result e1Run(const std::string& mode, const CalcInput& in) {
  // Unlike the field list, the computation takes no fallback row: a count that is not offered is
  // refused, and an error thrown by cnt passes on to the caller.
  const E1Row* row = rowOf(E1DEF, cnt(in, E1_N));
  if (!row) return badDivisions("12, 16, 24 or 48");
  const E1Fields& F = E1F[static_cast<size_t>(row - E1DEF.data())];
  const int n = row->n;
  const bool chord = mode == "chord";
  const double C = val(in, F.C), d = val(in, F.d), a = val(in, F.a), lap = val(in, F.seam);
  const double f = val(in, F.f), edge = val(in, F.edge), gap = val(in, F.gap);
  // Only the measure of the current mode is read, so a leftover entry in the other one cannot
  // disturb the result.
  const double measured = val(in, chord ? F.ch : F.arc);
  const long long P = cnt(in, F.P);
  // The condition is stated positively and negated as a whole, so NaN in a compared value is
  // refused too. The gap also needs isfinite, because infinity would pass the test against 0. The
  // end cuff may be negative here; its effect is checked on the finished gores.
  if (!(P >= 2 && C > 0 && d > 0 && lap >= 0 && std::isfinite(gap) && gap >= 0 && measured > 0))
    return E(
        "Dimensions don't match",
        "End plus center gore count must be at least 2; circumference, steel diameter, and steel outer arc "
        "(or measured chord length) must be positive; seam lap and gore nesting gap cannot be negative.");
  // Stands before the narrowing of P to int and before the sheet is laid out, whose work grows
  // with the number of gores.
  if (auto big = tooMany(static_cast<double>(P), 500, "Gore count")) return *big;
  const long long hearts = cnt(in, F.hearts);
  const SeamMode seam = seamModeOf(sv(in, F.seamMode));
  const bool whole = sv(in, E1_VIEW) == FULL_VIEW;

  Elbow90Input ei;
  ei.P = static_cast<int>(P);
  ei.C = C;
  ei.d = d;
  ei.a = a;
  ei.n = n;
  // Just one of the two measures is filled in; the other keeps the default of the input record.
  if (chord)
    ei.chord = measured;
  else
    ei.arc = measured;
  ei.f = f;
  ei.edge = edge;
  // Limited to 0 through 100000 before the narrowing to int: an entry of -3 is calculated as 0,
  // which means no center-only stock.
  ei.hearts = static_cast<int>(std::max(0LL, std::min(hearts, 100000LL)));
  ei.seamPos = seam.pos;
  // From here on the model with the seam allowance applied is used; the plain one is not kept.
  const ElbowModel m = applySeamAllowance(calcElbow90(ei), lap, mmScaleOf(in));
  const std::string& advice = chord ? E1_CHORD_ADVICE : E1_ARC_ADVICE;
  // A bad radius is reported before the heights are looked at, since it is the more direct sign of
  // measurements that do not fit together.
  if (auto bad = centerRadiusCheck(in, m.R, advice)) return *bad;
  // The sheet and the checks want plain lists of heights, one entry per station. The stations in
  // the model keep their own values, which the rows further down read after these lists have been
  // moved away.
  std::vector<double> h, lower, upper;
  h.reserve(m.st.size());
  lower.reserve(m.st.size());
  upper.reserve(m.st.size());
  for (const auto& s : m.st) {
    h.push_back(s.h);
    lower.push_back(s.lower);
    upper.push_back(s.upper);
  }
  if (auto bad = heightCheck(in, h, "half-gore height", advice)) return *bad;
  // Any factor other than 0 turns the relief on, and with it the two extra checks, the extra
  // profile values and the extra table.
  const bool bulge = f != 0;
  // The relief changes the lower and upper gores separately, so a positive half-gore height does
  // not show that both are still positive. The advice names the factor, as it is the input that
  // set them apart.
  if (bulge) {
    if (auto bad = heightCheck(in, lower, "expansion-joint lower gore height",
                               "Reduce the anti-bulge factor or check the steel outer arc."))
      return *bad;
    if (auto bad = heightCheck(in, upper, "expansion-joint upper gore height",
                               "Reduce the anti-bulge factor or check the steel outer arc."))
      return *bad;
  }

  // The heights move into the sheet; the stations still hold them.
  ElbowSheet sh = elbowSheetPattern(
      {&m, static_cast<int>(P), lap, edge, gap, whole, std::move(h), std::move(lower), std::move(upper), {}});
  // A negative end cuff can eat an end gore away.
  for (const auto& page : sh.set.measurements)
    if (!(page.minHeight > KERNEL_EPS))
      return E("Gore height is not positive",
               page.name + " comes out at " + fmtIn(in, page.minHeight) +
                   " at its lowest station; a gore needs a positive height at every station. Check the end "
                   "cuff extension.");

  // Takes the profile out of the sheet and completes it with texts before sheetOutputs hands it
  // on, because the JSON form is written there.
  ProfileRecord prof = std::move(sh.profile);
  prof.name = "Half-gore height";
  prof.labels.reserve(static_cast<size_t>(n / 2 + 1));
  if (bulge) prof.extra.reserve(static_cast<size_t>(n / 2 + 1));
  // The stations cover half the girth, from the inner arc to the outer arc with both ends
  // included: 12 divisions give j from 0 to 6, which is 7 stations. The model must hold as many.
  for (int j = 0; j <= n / 2; ++j) {
    prof.labels.push_back(elbLab(j, n));
    if (bulge)
      prof.extra.push_back({{"Expansion-joint lower gore", m.st[static_cast<size_t>(j)].lower},
                            {"Expansion-joint upper gore", m.st[static_cast<size_t>(j)].upper}});
  }

  Result res;
  res.key.reserve(KEY_ROWS);
  sheetOutputs(res, sh, m, whole, static_cast<int>(P), lap, seam.name, std::move(prof));
  // Can be negative: a center r of 50 with an insulated radius of 60 gives -10. The row then shows
  // 0 through innerLength, and the note at the end of the tip explains it.
  const double innerR = m.R - m.rho;
  res.key.push_back({"Insulated diameter", "Insulated circumference ÷ π", fmtIn(in, m.D), true, {}});
  res.key.push_back({"Center r", "Steel elbow centerline bend radius", fmtIn(in, m.R), false, {}});
  res.key.push_back(
      {"Inside bend r", "Center r − insulated radius", fmtIn(in, innerLength(innerR)), true, {}});
  // In arc mode this value is the user's own entry, so only chord mode lists it as a result.
  if (chord) res.key.push_back({"Steel outer arc (calculated)", "", fmtIn(in, m.arcOut), false, {}});
  res.key.push_back({"Division pitch", num(n) + " equal divisions", fmtIn(in, m.pitch), true, {}});
  // The last station is the outer arc and the first the inner arc; with 12 divisions the outer one
  // is station 7.
  res.key.push_back(
      {"Outer arc half-gore height", "Station " + num(n / 2 + 1), fmtIn(in, m.st.back().h), true, {}});
  res.key.push_back({"Inner arc half-gore height", "Station 1", fmtIn(in, m.st.front().h), true, {}});
  res.key.push_back({"Insulated outer arc", "", fmtIn(in, m.arcInsOut), false, {}});
  res.key.push_back({"Insulated inner arc", "", fmtIn(in, innerLength(m.arcInsIn)), false, {}});
  // The set is laid out in both views, so the half gore page also tells how much material the
  // whole elbow takes.
  res.key.push_back(
      {"Material width per elbow set", materialDesc(sh.set, whole), fmtIn(in, sh.set.len), true, {}});
  res.key.push_back({"Net circumference", "Net flat pattern size", fmtIn(in, C), true, {}});
  res.key.push_back(
      {"Cut width (across)", "Net circumference + lap on both sides", fmtIn(in, sh.cutWidth), true, {}});
  res.key.push_back({seam.name, "Added to each side of circumference", fmtIn(in, lap), true, {}});
  if (hearts > 0)
    res.key.push_back({"Center gores material width",
                       num(hearts) + " center gores staggered nesting",
                       fmtIn(in, m.heartsW),
                       true,
                       {}});
  res.key.push_back({"Inner arc chord length",
                     "Insulated inner arc chord length",
                     fmtIn(in, innerLength(m.chordIn)),
                     false,
                     {}});
  if (whole) {
    res.key.push_back(
        {"Full set material length", "One strip: end 1 → center → end 2", fmtIn(in, sh.set.len), true, {}});
    if (gap > 0)
      res.key.push_back(
          {"Gore nesting spacing", "Extra material between adjacent gores", fmtIn(in, gap), true, {}});
  }

  res.list.reserve(m.st.size());
  for (int j = 0; j <= n / 2; ++j) {
    // The same stations and labels as in the profile, so a row of the list and a line of the
    // drawing carry the same name.
    const auto& s = m.st[static_cast<size_t>(j)];
    std::string detail = fmt(s.deg, 1) + "°";
    if (bulge) detail += " · lower gore " + fmtIn(in, s.lower) + " · upper gore " + fmtIn(in, s.upper);
    res.list.push_back({elbLab(j, n), detail, fmtIn(in, s.h), std::nullopt});
  }
  // This table goes in front of the station and set tables and starts open, as its heights replace
  // the plain half-gore height when the relief is on.
  if (bulge) {
    Table t;
    t.title = "Anti-flare upper/lower gores";
    t.head = {"Station", "Expansion-joint lower gore", "Half-gore height", "Expansion-joint upper gore"};
    t.open = true;
    t.rows.reserve(m.st.size());
    for (size_t j = 0; j < m.st.size(); ++j)
      t.rows.push_back(cellsOf(static_cast<double>(j + 1), fmtIn(in, m.st[j].lower), fmtIn(in, m.st[j].h),
                               fmtIn(in, m.st[j].upper)));
    res.tables.push_back(std::move(t));
  }
  res.tables.push_back(stationTable(m, in));
  res.tables.push_back(setTable(sh.set, whole, in));

  std::string tip =
      "<b>Half-gore height</b> = arc of the station's element line within the half gore + seam "
      "bite − inner-arc reduction (full at the inner arc, none at the outer arc). A center gore "
      "is two half gores, an end gore one.<br>Nesting starts from the side station; drawing "
      "numbers are station numbers.";
  if (bulge)
    tip += "<br><b>Anti-bulge</b>: the lower gore is reduced and the upper gore increased, so adjacent gores "
           "are cut separately.";
  tip += "<br>Inner turn r = center r − insulated radius.";
  if (whole) tip += fullSetTip(sh.set, in);
  // The same condition that makes the inside bend radius negative, so the rows held at 0 never
  // appear without this explanation.
  if (m.R < m.rho)
    tip += "<br><b>Note:</b> Center r " + fmtIn(in, m.R) + " is less than the insulation radius " +
           fmtIn(in, m.rho) +
           "; the inner arc has been squeezed out. Check the steel outer arc and circumference.";
  res.tip = tip;
  // Has to stay behind setTable and fullSetTip, which read the set that is moved away here.
  if (whole) setFigure(res, sh, m, lap, edge);
  return res;
}

std::optional<std::vector<FieldGroup>> e1Groups(std::string_view mode, const Ids& ids) {
  // The prefix is taken from the ids of the shown list, so the groups follow the division count in
  // use. Without a prefix there is nothing to build the ids from, and no grouping is returned.
  const std::string p = divisionPrefix("e1", ids);
  if (p.empty()) return std::nullopt;
  // Together the groups name each field of e1List once for the given mode. A field added to that
  // list needs a place here as well.
  return std::vector<FieldGroup>{
      {"Divisions, Pattern View & Gores", {"e1_n", "e1_view", p + "P"}},
      {"Circumference & Measured Arc", {p + "C", mode == "chord" ? p + "ch" : p + "arc", p + "d"}},
      {"Seam Bite, Seam Lap & Bulge", {p + "a", p + "seam_mode", p + "seam", p + "f"}},
      {"End Collar, Gore Spacing & Center Gores", {p + "edge", p + "gap", p + "hearts"}}};
}

// Lists the fields of every division count with both measures, not just those on the page, because
// stored values of the other counts remain. The older id is made by replacing the final "P":
// "e1_12_P" becomes "e1_12_cd". It is declared as a count since isLengthField takes an undeclared
// id for a length.
FieldList e1Known() {
  FieldList out{E1_N, E1_VIEW};
  for (const auto& F : E1F) {
    for (const Field* f :
         {&F.P, &F.C, &F.arc, &F.ch, &F.d, &F.a, &F.seamMode, &F.seam, &F.f, &F.edge, &F.gap, &F.hearts})
      out.push_back(*f);
    // An older stored count of these divisions.
    out.push_back(countField(F.P.id.substr(0, F.P.id.size() - 1) + "cd", "", "", nullptr));
  }
  return out;
}

// ---- e2 ----

struct E2Row {
  // As in E1Row, n selects the row and the values serve as field defaults. The exception is k,
  // which has no field: e2Run passes it straight to the kernel, so the user cannot change it.
  int n;
  double P, C, d, o, i, a, k, cut;
};
// d is the bare pipe OD for 12 divisions, its circumference for the others.
const std::vector<E2Row> E2DEF{{12, 5, 120, 15.9, 45, 34, 0.4, 0.05, 0},
                               {24, 2, 300, 200, 50, 25, 0.35, 0, 0},
                               {48, 2, 1275, 1200, 231, 70, 0, 0, 20},
                               {80, 2, 705, 640, 161.5, 54, 0.4, 0, 0}};

struct E2Fields {
  // Filled by position like E1Fields. d stands for two different measures, the pipe's diameter for
  // 12 divisions and its circumference for the others; e2Run turns the second into a diameter.
  Field P, C, d, o, i, a, seamMode, seam, cut, gap;
};

const Field E2_N = choiceField("e2_n", "Divisions", {"12", "24", "48", "80"}, 12, Measure::Count);
const Field E2_VIEW = choiceField("e2_view", "Flat pattern", {HALF_VIEW, FULL_VIEW}, HALF_VIEW);

E2Fields e2Fields(const E2Row& r) {
  const std::string p = "e2_" + num(r.n) + "_";
  // With 80 divisions one center gore is measured instead of the whole arcs. The labels say so,
  // and the count has its own id "e2_80_Ps", which e2Run and e2Groups treat apart from the usual
  // count.
  const bool segment = r.n == 80;
  return {segment
              ? countField("e2_80_Ps", "Ends + centers per set",
                           "80 sets measure only one segment; production quantity follows the actual gore "
                           "count",
                           2)
              : countField(p + "P", "Total Gores (Ends + Center)", "", r.P),
          circumferenceField(p + "C", "Insulated Circumference", "", r.C),
          r.n == 12 ? lengthField(p + "d", "Bare Pipe OD", "", r.d)
                    : lengthField(p + "Ci", "Bare Pipe Circumference", "", r.d),
          segment ? lengthField(p + "o", "Iron center outer width",
                                "Outer width of one iron center gore segment", r.o)
                  : lengthField(p + "o", "Iron outer arc", "", r.o),
          segment ? lengthField(p + "i", "Iron center inner width",
                                "Inner width of one iron center gore segment", r.i)
                  : lengthField(p + "i", "Iron inner arc", "", r.i),
          lengthField(p + "a", "Gore Seam Bite", "", r.a),
          seamModeField(p),
          seamField(p),
          lengthField(p + "cut", "Uniform Half-Gore Trim", "Shorten each half-gore", r.cut),
          lengthField(p + "gap", "Full-Set Gore Kerf Gap", "Extra spacing between nested gores", 0)};
}

// Runs parallel to E2DEF and E2_LISTS; position 1, for instance, is the 24 division row in all
// three.
const std::vector<E2Fields> E2F = [] {
  std::vector<E2Fields> out;
  for (const auto& r : E2DEF)
    out.push_back(e2Fields(r));
  return out;
}();

FieldList e2List(const E2Fields& F) {
  return {E2_N, E2_VIEW, F.P, F.C, F.d, F.o, F.i, F.a, F.seamMode, F.seam, F.cut, F.gap};
}

// This type has no modes, so the mode text is ignored and the list depends on the division count
// alone.
FieldList e2FieldsOf(const std::string&, const CalcInput& in) {
  const E2Fields& F = E2F[shownRow(E2DEF, in, E2_N)];
  return shown(e2List(F), in, F.seamMode, F.seam);
}

// The list of every division count as declared, kept for the input check.
const std::vector<FieldList> E2_LISTS = [] {
  std::vector<FieldList> out;
  for (const auto& F : E2F)
    out.push_back(e2List(F));
  return out;
}();

const FieldList* e2Declared(std::string_view, const CalcInput& in) {
  // The declared list, with the lap's default still in millimetres and its label unchanged, in
  // contrast to what e2FieldsOf returns.
  return &E2_LISTS[shownRow(E2DEF, in, E2_N)];
}

const std::string E2_ADVICE = "Check the iron outer and inner arcs, the pipe size and the circumference.";

// Follows the same path as e1Run with two differences. The model is solved from both arcs, and a
// uniform trim takes the place of the anti-bulge relief and the end cuff. For 80 divisions the
// gore count used for solving differs from the count laid out on the strip.
Result e2Run(const std::string&, const CalcInput& in) {
  const E2Row* row = rowOf(E2DEF, cnt(in, E2_N));
  if (!row) return badDivisions("12, 24, 48 or 80");
  const E2Fields& F = E2F[static_cast<size_t>(row - E2DEF.data())];
  const int n = row->n;
  const bool segment = n == 80;
  const double C = val(in, F.C), a = val(in, F.a), lap = val(in, F.seam), gap = val(in, F.gap);
  // For 24, 48 and 80 divisions the entry is a circumference: 200 becomes a diameter of about
  // 63.66.
  const double d = n == 12 ? val(in, F.d) : val(in, F.d) / PI;
  const double outer = val(in, F.o), inner = val(in, F.i), trim = val(in, F.cut);
  // The measured segment is solved as a set of 2, whatever count the user gives. A full set of 7
  // therefore has P = 2 for the model and pages = 7 for the sheet.
  const long long P = segment ? 2 : cnt(in, F.P);
  // The inner arc may be 0, while the outer arc must be positive. Negating the whole condition
  // also refuses NaN in a compared value.
  if (!(P >= 2 && C > 0 && d > 0 && lap >= 0 && std::isfinite(gap) && gap >= 0 && outer > 0 && inner >= 0))
    return E("Dimensions don't match",
             "Gores must be at least 2; circumference, iron size and outer arc must be "
             "positive; seam lap and gore nesting spacing cannot be negative.");
  // Equal arcs would mean a straight pipe, which has no bend to calculate. The message uses the
  // field labels, as they differ for 80 divisions.
  if (outer <= inner)
    return E("Outer arc must exceed inner arc", F.o.label + " must be greater than " + F.i.label + ".");
  long long pages = P;
  if (segment) {
    const double sets = val(in, F.P);
    // Read as a plain number, so wholeness is tested here: 6.5 differs from its floor and is
    // refused, 7 passes. NaN fails the first comparison.
    if (!(sets >= 2 && sets <= 500 && std::floor(sets) == sets))
      return E("Invalid set gore count",
               "The ends + centers count for an 80-set run must be an integer from 2 to "
               "500; the actual cut quantity cannot be changed automatically.");
    pages = static_cast<long long>(sets);
  } else if (auto big = tooMany(static_cast<double>(P), 500, "Gore count")) {
    return *big;
  }
  const SeamMode seam = seamModeOf(sv(in, F.seamMode));
  const bool whole = sv(in, E2_VIEW) == FULL_VIEW;
  // The kernel input is filled by position, so the order of the values must follow its
  // declaration. Again only the model with the seam allowance is kept.
  const ElbowModel m = applySeamAllowance(
      calcElbowAny({static_cast<int>(P), C, d, outer, inner, a, row->k, trim, n, seam.pos}), lap,
      mmScaleOf(in));
  const std::string& advice = E2_ADVICE;
  if (auto bad = centerRadiusCheck(in, m.R, advice)) return *bad;
  // h holds the widths before the trim and cut those after it. Both are needed, since the page
  // shows the old value beside the new one.
  std::vector<double> h, cut;
  h.reserve(m.st.size());
  cut.reserve(m.st.size());
  for (const auto& s : m.st) {
    h.push_back(s.h);
    cut.push_back(s.cut);
  }
  if (auto bad = heightCheck(in, h, "half-gore width", advice)) return *bad;
  const bool trimmed = trim != 0;
  if (trimmed) {
    // The untrimmed widths have already passed, so comparing the trim with the smallest one covers
    // the rest. With a smallest width of 25 a trim of 20 passes and one of 25 is refused.
    const double smallest = *std::min_element(h.begin(), h.end());
    if (!(trim < smallest - KERNEL_EPS))
      return E("Uniform trim too large", "Uniform Half-Gore Trim " + fmtIn(in, trim) +
                                             " must be less than the smallest half-gore width " +
                                             fmtIn(in, smallest) + ", or a gore would have no height left.");
  }
  // Picks what is really cut. The sheet gets this list three times, for the half-gore, lower and
  // upper heights, because without a relief the three are equal. It is a reference, so h and cut
  // must outlive it.
  const std::vector<double>& heights = trimmed ? cut : h;

  // No end cuff: the end gores stand on their straight edge.
  ElbowSheet sh =
      elbowSheetPattern({&m, static_cast<int>(pages), lap, 0, gap, whole, heights, heights, heights, {}});

  ProfileRecord prof = std::move(sh.profile);
  prof.name = trimmed ? "Adjusted half-gore height" : "Half-gore width";
  prof.labels.reserve(static_cast<size_t>(n / 2 + 1));
  for (int j = 0; j <= n / 2; ++j) {
    prof.labels.push_back(elbLab(j, n));
    // Keeps the untrimmed width with each line of the profile, whose heights are the trimmed ones.
    if (trimmed) prof.extra.push_back({{"Before", h[static_cast<size_t>(j)]}});
  }

  Result res;
  res.key.reserve(KEY_ROWS);
  // Passes the laid out count rather than P, so that the names of the set and its piece give the
  // number of gores on the strip.
  sheetOutputs(res, sh, m, whole, static_cast<int>(pages), lap, seam.name, std::move(prof));
  res.key.push_back({"Center r", "Derived from outer and inner arcs", fmtIn(in, m.R), false, {}});
  res.key.push_back(
      {"Inside bend r", "Center r − insulated radius", fmtIn(in, innerLength(m.R - m.rho)), true, {}});
  if (whole) {
    res.key.push_back(
        {"Full set material length", "One strip: end 1 → center → end 2", fmtIn(in, sh.set.len), true, {}});
    if (gap > 0)
      res.key.push_back(
          {"Gore nesting spacing", "Extra material between adjacent gores", fmtIn(in, gap), true, {}});
  }
  res.key.push_back({"Net circumference", "Net flat pattern size", fmtIn(in, C), true, {}});
  res.key.push_back(
      {"Cut width (across)", "Net circumference + lap on both sides", fmtIn(in, sh.cutWidth), true, {}});
  res.key.push_back({"Elbow angle", "", fmt(m.bendDeg, 2), false, DEG});
  res.key.push_back({"Segment length", num(n) + " of 1 division", fmtIn(in, m.pitch), true, {}});
  res.key.push_back(
      {"Outer insulation length", "Insulated outer arc half gore", fmtIn(in, m.insOut), false, {}});
  res.key.push_back({"Inner insulation length",
                     "Insulated inner arc half gore",
                     fmtIn(in, innerLength(m.insIn)),
                     false,
                     {}});

  res.list.reserve(m.st.size());
  for (int j = 0; j <= n / 2; ++j) {
    const auto& s = m.st[static_cast<size_t>(j)];
    std::string detail = fmt(s.deg, 1) + "°";
    if (trimmed) detail += " · before " + fmtIn(in, s.h);
    // The main value is the height to cut; with a trim the earlier width moves into the detail
    // text.
    res.list.push_back({elbLab(j, n), detail, fmtIn(in, trimmed ? s.cut : s.h), std::nullopt});
  }
  res.tables.push_back(stationTable(m, in));
  res.tables.push_back(setTable(sh.set, whole, in));

  std::string tip = segment
                        ? "Measure the inside and outside width of <b>one center gore</b> on a steel gored "
                          "elbow."
                        : "Measure the outer and inner arcs of the steel elbow directly.";
  tip += "<br>The <b>half-gore width</b> includes the seam bite; the uniform trim shortens every half gore "
         "equally to adjust the elbow length.<br>Inner turn r = center r − insulated radius.";
  if (whole) tip += fullSetTip(sh.set, in);
  // Explains the inner lengths shown as 0 above, as in e1Run.
  if (m.R < m.rho)
    tip += "<br><b>Note:</b> Center r " + fmtIn(in, m.R) + " is less than the insulation radius " +
           fmtIn(in, m.rho) +
           ", the inner arc has collapsed; check the iron outer arc and inner arc (or circumference).";
  res.tip = tip;
  // The edge of 0 repeats what the sheet was laid out with, so figure and strip agree. As in
  // e1Run, this comes after the last reading of the set.
  if (whole) setFigure(res, sh, m, lap, 0);
  return res;
}

std::optional<std::vector<FieldGroup>> e2Groups(std::string_view, const Ids& ids) {
  const std::string p = divisionPrefix("e2", ids);
  if (p.empty()) return std::nullopt;
  Ids first{"e2_n", "e2_view"};
  // Decides by the ids on the page: "e2_80_Ps" for 80 divisions, the prefixed "P" for the others.
  // The pipe size below is chosen the same way between "d" and "Ci".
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

FieldList e2Known() {
  // "e2_80_P" is not among the fields built by e2Fields, which uses "e2_80_Ps" for that count. It
  // is declared here as a count so that a stored value is not taken for a length.
  FieldList out{E2_N, E2_VIEW, countField("e2_80_P", "", "", nullptr)};
  for (const auto& F : E2F)
    for (const Field* f : {&F.P, &F.C, &F.d, &F.o, &F.i, &F.a, &F.seamMode, &F.seam, &F.cut, &F.gap})
      out.push_back(*f);
  return out;
}

ComponentType goreType(PageInfo page, int position, FieldsFn fields,
                       const FieldList* (*declared)(std::string_view, const CalcInput&), GroupsFn groups,
                       RunFn run, FieldList known, std::vector<ReferenceCase> cases) {
  ComponentType t;
  t.page = std::move(page);
  t.position = position;
  t.fields = std::move(fields);
  t.declaredFields = declared;
  t.groups = std::move(groups);
  t.run = std::move(run);
  t.knownFields = std::move(known);
  // Both views must be covered: the half gore yields an ElbowFigure and the full set an
  // ElbowSetFigure. A run that returned another kind would need it added here.
  t.figureKinds = {std::string(ElbowFigure::KIND), std::string(ElbowSetFigure::KIND)};
  t.referenceCases = std::move(cases);
  return t;
}

// Built at static initialization and therefore placed after the tables it reads. In the reference
// cases E1F[0], E1F[2] and E1F[3] are the rows for 12, 24 and 48 divisions; inserting a row in
// E1DEF would shift them away from the count set beside them.
const RegisterComponentType E1_TYPE{goreType(
    {"e1",
     "elb",
     "90° Mitered Gore Elbow",
     "90° Stovepipe / Gore Elbow · 12/16/24/48 Div",
     "elbow",
     true,
     false,
     {{"arc", "By Heel Arc Length", "Measure bare elbow outer arc"},
      {"chord", "By Throat Chord", "Straight distance across inside throat"}}},
    11, e1FieldsOf, e1Declared, e1Groups, e1Run, e1Known(),
    {{"throat chord in mm", "chord", Unit::Mm, {}},
     {"full set with anti-bulge in cm", "arc", Unit::Cm, {{E1_VIEW.id, FULL_VIEW}, {E1F[0].f.id, "0.6"}}},
     {"heel lap full set with a gap, 24 divisions",
      "arc",
      Unit::In,
      {{E1_N.id, "24"}, {E1_VIEW.id, FULL_VIEW}, {E1F[2].seamMode.id, "Heel Lap"}, {E1F[2].gap.id, "1/2"}}},
     {"48 divisions with center-only gores, throat lap",
      "arc",
      Unit::In,
      {{E1_N.id, "48"}, {E1F[3].seamMode.id, "Throat Lap"}}}})};

// Has an empty mode list, so its reference cases carry an empty mode text. The first case lays out
// 7 gores from one measured segment, and E2F[1] is the 24 division row, matching the count chosen
// in that case.
const RegisterComponentType E2_TYPE{
    goreType({"e2",
              "elb",
              "Custom-Angle Gore Elbow",
              "By Heel & Throat Arcs · 12/24/48/80 Div",
              "elbow",
              true,
              false,
              {}},
             12, e2FieldsOf, e2Declared, e2Groups, e2Run, e2Known(),
             {{"80-division segment, full set of 7",
               "",
               Unit::In,
               {{E2_N.id, "80"}, {E2_VIEW.id, FULL_VIEW}, {"e2_80_Ps", "7"}}},
              {"48 divisions with a trim in mm", "", Unit::Mm, {{E2_N.id, "48"}}},
              {"24 divisions, throat lap full set with a gap in cm",
               "",
               Unit::Cm,
               {{E2_N.id, "24"},
                {E2_VIEW.id, FULL_VIEW},
                {E2F[1].seamMode.id, "Throat Lap"},
                {E2F[1].gap.id, "0.3"}}}})};

} // namespace
} // namespace pf
