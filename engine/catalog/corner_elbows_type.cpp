// The corner and cold-insulation elbow family: e3 (sharp-throat corner elbow), e4 (90° cold-insulation
// elbow, 12 divisions) and e5 (the same with 16 divisions). Each mode shows one page (an end gore, a
// linking centre gore or a centre gore); every page of the elbow is among the pieces to cut.
#include "base/number_format.hpp"
#include "catalog/component_registry.hpp"
#include "catalog/compute.hpp"
#include "catalog/elbow_figure.hpp"
#include "catalog/elbow_outputs.hpp"
#include "catalog/field_builders.hpp"
#include "catalog/output_builders.hpp"
#include "kernel/corner_elbows.hpp"
#include "kernel/geometry_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

namespace pf {
namespace {

// Room for the key rows of any of the family's results, so they are not moved while they are added.
constexpr size_t KEY_ROWS = 18;

std::string num(long long v) {
  return std::to_string(v);
}

// The eleven stations across half of a racetrack gore with 16 divisions: 16 ÷ 2 + 1 = 9 round
// stations, with station 5 split into small, medium and large, which adds 2. The order must match
// the height vectors, because the tables pair names and heights by index.
const std::vector<std::string> STADIUM_11{"1",       "2", "3", "4", "Small 5", "Medium 5",
                                          "Large 5", "6", "7", "8", "9"};
// The same scheme for 12 divisions: 12 ÷ 2 + 1 = 7 stations, with station 4 split in three, gives
// 9 names.
const std::vector<std::string> STADIUM_9{"1", "2", "3", "S4", "M4", "L4", "5", "6", "7"};

// Makes the lap input with an id built from the component's prefix, so "e3" gives "e3_seam" and
// the three elbows keep separate values for the same kind of input.
Field girthLapField(const std::string& key) {
  Field f =
      lengthField(key + "_seam", "Girth seam lap", "Added to each side of circumference", GIRTH_SEAM_LAP_MM);
  // The shared default is a millimetre figure, so the field is marked as such; the other length
  // fields here carry no such mark.
  f.defaultInMm = true;
  return f;
}

// Shared by the three run functions so that they word the refusal alike. They call it for a lap
// below 0, so a lap of exactly 0 passes.
Result lapNegative() {
  return E("Girth seam lap cannot be negative", "Enter 0 or a positive number; 0 means no end lap.");
}

// Only builds the message; the callers make the test, and they refuse equal arcs too. Both values
// are formatted in the unit of the input, next to the labels the user sees on the fields.
Result innerNotBelowOuter(const CalcInput& in, const Field& inner, const Field& outer, double ai, double ao) {
  return E("Center inner arc must be less than the outer arc",
           inner.label + " (" + fmtIn(in, ai) + ") must be less than " + outer.label + " (" + fmtIn(in, ao) +
               "); otherwise the inside radius collapses and the center gore comes out inverted.");
}

// A page height below the centre line's other side cannot be cut.
std::optional<Result> negativeHeights(const CalcInput& in,
                                      const std::vector<const std::vector<double>*>& sets,
                                      const std::string& advice) {
  // The small tolerance lets a height that should be 0 pass when rounding leaves it just below.
  // The finite test is needed as well, since NaN compares false with everything and positive
  // infinity is not below the limit. The first bad station found, in the order of the sets, is the
  // one reported.
  for (const auto* heights : sets)
    for (double h : *heights)
      if (h < -KERNEL_EPS || !std::isfinite(h))
        return E("Gore height is negative", "A station height comes out at " + fmtIn(in, h) +
                                                "; every gore height must be 0 or more. " + advice);
  // An empty result means that every station passed, so the callers return early just when there
  // is a value.
  return std::nullopt;
}

// The page's profile names and its figure: an end page rolls into a pipe end, a centre page into the
// racetrack tube.
struct PageValueNames {
  // The second name labels the lower profile and is used for racetrack pages alone; end pages pass
  // an empty one.
  std::string name, nameLo;
};

// Labels the page's profile and hands it to the figure builder that fits the page. The page comes
// by value because its profile is moved into the figure, so a caller that still needs the page for
// a cut piece must make that piece first.
void pageFigure(Result& res, VariantPage page, const PageValueNames& names, int endDivisions,
                const std::vector<std::string>& stadium, double seam) {
  ProfileRecord& p = page.profile;
  p.name = names.name;
  // The page itself decides the branch, not the mode. A racetrack page uses the station names and
  // ignores endDivisions; a round page uses endDivisions and ignores the station names.
  if (page.stadium) {
    p.nameLo = names.nameLo;
    p.firstName = "First section";
    p.tags = stadium;
    p.labels.reserve(stadium.size());
    for (const auto& name : stadium)
      p.labels.push_back("Station " + name);
    // Moving p empties the profile alone; the other members of the page passed in the same call
    // are separate and stay valid.
    stadiumPageFigure(res, std::move(p), seam, page.C, page.ext);
  } else {
    // Half the girth is labelled with both end stations included, hence the extra one: 16
    // divisions give 9 labels and 12 give 7. The loop below runs up to and including the half for
    // the same reason.
    p.labels.reserve(static_cast<size_t>(endDivisions / 2 + 1));
    for (int j = 0; j <= endDivisions / 2; ++j)
      p.labels.push_back(elbLab(j, endDivisions));
    elbowPageFigure(res, std::move(p), seam, page.r, page.C);
  }
}

// Builds one row per station name and one cell per height column. Each column must hold at least
// as many heights as there are names, since they are read by the same index, and head needs one
// entry more than there are columns, for the station name.
Table heightTable(std::string title, std::vector<std::string> head, std::span<const std::string> names,
                  const std::vector<const std::vector<double>*>& columns, bool open, const CalcInput& in) {
  Table t;
  t.title = std::move(title);
  t.head = std::move(head);
  // Callers pass true for the table that belongs to the page on show, so the heights of the other
  // gores are still listed but start out closed.
  t.open = open;
  t.rows.reserve(names.size());
  for (size_t j = 0; j < names.size(); ++j) {
    std::vector<Cell>& row = t.rows.emplace_back();
    row.reserve(1 + columns.size());
    row.emplace_back(names[j]);
    for (const auto* c : columns)
      row.emplace_back(fmtIn(in, (*c)[j]));
  }
  return t;
}

// The station names of an end gore's table: the first 7 or 9 of these.
const std::vector<std::string> NUMBERS{"1", "2", "3", "4", "5", "6", "7", "8", "9"};

// The count is limited to the length of the list because taking more than a span holds is
// undefined. The span refers to a constant at namespace level, so it stays valid after the return;
// numbers(7) gives "1" to "7".
std::span<const std::string> numbers(size_t count) {
  return std::span<const std::string>(NUMBERS).first(std::min(count, NUMBERS.size()));
}

// Adds the two position tables that go with the height tables: first the end gore, with evenly
// pitched stations, then the centre section, whose positions come ready made in heart because its
// widened sides break the even pitch.
void ordinateTables(Result& res, const std::vector<int>& seqEdge, double pitch, const StadiumSeq& heart,
                    const std::vector<std::string>& stadium, const CalcInput& in) {
  // Station indexes count from 0 and the names from 1, so index 0 is shown as "1".
  res.tables.push_back(posTable(
      seqEdge, pitch, [](int j) { return num(j + 1); }, in.unit));
  res.tables.push_back(posTable2(
      heart.idx, heart.pos,
      [&stadium](int j) {
        // Index 4 in the 11-name list gives "Small 5" and index 7 gives "6". An index outside the
        // list falls back to its plain number; a negative one also lands there, as the cast turns
        // it into a very large value.
        return static_cast<size_t>(j) < stadium.size() ? stadium[static_cast<size_t>(j)] : num(j + 1);
      },
      in.unit));
}

// Maps a page id to the kernel's mode. "heart" is the id that e4 uses for its centre page, so it
// means the same as "center"; "edge" and any unknown id give the end gore.
VariantMode modeNamed(const std::string& mode) {
  if (mode == "link") return VariantMode::Link;
  if (mode == "center" || mode == "heart") return VariantMode::Center;
  return VariantMode::Edge;
}

// Gives every page the same fields and groups. The result of an elbow depends on all its inputs
// whichever page is shown, as the cut list covers the other pages too. The ids must be those of
// the page's own mode list and must be understood by modeNamed.
std::vector<ModeFields> everyMode(const std::vector<const char*>& modes, const FieldList& fields,
                                  const std::vector<FieldGroup>& groups) {
  std::vector<ModeFields> out;
  for (const char* m : modes)
    out.push_back({m, fields, groups});
  return out;
}

// Collects what the three descriptors have in common. The fields are attached last, by
// withModeFields, so a descriptor that wants to change them has to do so on the returned type.
ComponentType cornerType(PageInfo page, int position, RunFn run, std::vector<ModeFields> modes,
                         std::vector<ReferenceCase> cases) {
  ComponentType t;
  t.page = std::move(page);
  t.position = position;
  t.run = std::move(run);
  // Both kinds are declared because the same component draws an elbow figure for a round end page
  // and a stadium figure for a racetrack page.
  t.figureKinds = {std::string(ElbowFigure::KIND), std::string(StadiumFigure::KIND)};
  t.referenceCases = std::move(cases);
  return withModeFields(std::move(t), std::move(modes));
}

// ---- e3 ----

const Field E3_CB = circumferenceField("e3_Cb", "End circumference", "", 196);
// e3Run requires this to be no less than the end circumference. Half the difference is the centre
// widening: the defaults give (202 − 196) ÷ 2 = 3.
const Field E3_CH = circumferenceField("e3_Ch", "Center circumference", "One size larger than the end", 202);
const Field E3_HE = lengthField("e3_He", "End outer arc height", "", 22);
// With 2 both centre gores are linking gores; with 3 there is one middle gore between them.
const Field E3_NH = choiceField("e3_nh", "Center gore count", {"2", "3"}, 3, Measure::Count);
const Field E3_A =
    lengthField("e3_a", "Seam allowance", "Seam allowance for the center gore; keep it small", 0.7);
const Field E3_EA =
    lengthField("e3_ea", "End seam allowance",
                "Extra material added outward on the straight edge of the end gore port · e.g. 3", 0);
const Field E3_SEAM = girthLapField("e3");

// Checks the inputs, runs the model, checks what came out, then builds the cut list, the figure,
// the key rows and the tables from that one model. Each failed check returns its own message, so
// later steps can rely on the earlier ones.
Result e3Run(const std::string& mode, const CalcInput& in) {
  const double Cb = val(in, E3_CB), Ch = val(in, E3_CH), He = val(in, E3_HE);
  const double a = val(in, E3_A), ea = val(in, E3_EA), lap = val(in, E3_SEAM);
  const long long nh = cnt(in, E3_NH);
  // Written as a negated "all good" test so that a NaN input is refused as well: each comparison
  // with NaN is false, which makes the whole condition true. Equal circumferences are accepted and
  // mean no widening.
  if (!(Cb > 0 && Ch >= Cb && He > 0 && nh >= 2))
    return E("Dimensions don't match",
             "End circumference and end outer arc height must be positive, center gore "
             "count at least 2, and center circumference cannot be less than end "
             "circumference.");
  if (lap < 0) return lapNegative();
  if (ea < 0)
    return E("End seam allowance cannot be negative", "Enter 0 or a positive number; 0 means none.");
  // The limit of 500 is applied before the count is narrowed to int and given to the model.
  if (auto big = tooMany(static_cast<double>(nh), 500, "Center gore count")) return *big;
  // The arguments are positional, so the order matters: the two allowances at the end are both
  // plain lengths, and a swap would compile without complaint.
  DoorModel m = calcDoor({Cb, Ch, He, static_cast<int>(nh), a, ea});
  // A small end height puts the centre radius beyond the diagonal, a large one leaves no centre angle.
  if (!(std::isfinite(m.c11) && m.c11 > 0 && m.p12 > 0 && m.heartDeg > 0))
    return E(
        "Cannot calculate (source sheet shows #NUM!)",
        "The end outer arc is too large or too small, or the center gore count doesn't fit. Adjust the end "
        "outer arc or change the center gore count.");
  // The linking gore has a different half on each side, so both halves are checked along with the
  // end gore.
  if (auto bad = negativeHeights(in, {&m.edge, &m.halfEdge, &m.halfCenter},
                                 "Check the seam allowance of the center gore."))
    return *bad;
  // The model and the result hold the lap scaled by mmScaleOf, while the pattern calls below take
  // it in the unit of the input. Mixing the two would scale the lap twice or not at all.
  m.seamAllowance = lap * mmScaleOf(in);
  VariantMode vm = modeNamed(mode);
  // With 2 centre gores there is no middle one to draw, so a request for it shows the linking gore
  // instead. The flag keeps the fact that the page was replaced, because vm no longer tells, and
  // the tip explains it at the end.
  const bool noMiddle = vm == VariantMode::Center && nh < 3;
  if (noMiddle) vm = VariantMode::Link;

  Result res;
  res.key.reserve(KEY_ROWS);
  res.solid = true;
  res.seamAllowance = m.seamAllowance;
  // The end and linking pages are built for every mode, since the cut list needs both even when
  // another page is shown.
  VariantPage edge = elbowVariantPattern(m, VariantMode::Edge, lap);
  VariantPage link = elbowVariantPattern(m, VariantMode::Link, lap);
  res.cutPieces.reserve(3);
  // Two ends and two linking gores are fixed, and the rest of the centre count are middle gores: 3
  // centre gores give 2 + 2 + 1 = 5 pieces, and 2 give 4 with no middle entry. The pieces must be
  // made before pageFigure takes a page away.
  res.cutPieces.push_back(CutPiece{"edge", "End gore", elbowVariantCutPiece(edge), 2});
  res.cutPieces.push_back(CutPiece{"link", "Linking center gore", elbowVariantCutPiece(link), 2});
  if (nh >= 3)
    res.cutPieces.push_back(CutPiece{"center", "Center gore",
                                     elbowVariantCutPiece(elbowVariantPattern(m, VariantMode::Center, lap)),
                                     static_cast<int>(nh - 2)});
  if (vm == VariantMode::Edge) {
    pageFigure(res, std::move(edge), {"End height", ""}, 16, STADIUM_11, lap);
    res.figName = "End pattern";
  } else if (vm == VariantMode::Link) {
    pageFigure(res, std::move(link), {"End-side half gore center", "Center-side half gore center"}, 16,
               STADIUM_11, lap);
    res.figName = "Linking center gore (top: end side, bottom: center side)";
  } else {
    // The middle page was a temporary when its cut piece was made, so it is built again here. This
    // branch is reached only with 3 or more centre gores, as noMiddle has turned the other case
    // into the linking page. Both halves are alike, hence the same name twice.
    pageFigure(res, elbowVariantPattern(m, VariantMode::Center, lap),
               {"Center gore half", "Center gore half"}, 16, STADIUM_11, lap);
    res.figName = "Center gore";
  }

  // Rounding can leave a tiny positive or negative remainder where the arc is really 0, so
  // anything within the tolerance is shown as a plain 0.
  const double c10 = std::abs(m.c10) < KERNEL_EPS ? 0 : m.c10;
  // The midline is half of the outer radius because the inside radius of this elbow is 0, as the
  // next row states.
  res.key.push_back(
      {"Center r", "Center gore midline: center outer arc radius ÷ 2", fmtIn(in, m.Rh / 2), false, {}});
  res.key.push_back(
      {"Inside bend r", "Center r − insulated radius: 0 for a sharp inside corner", fmtIn(in, 0), true, {}});
  if (ea > 0)
    res.key.push_back({"End seam allowance",
                       "Extra material added outward on the straight edge of the end gore port",
                       fmtIn(in, ea),
                       true,
                       {}});
  // The width is read from the result after pageFigure, the one earlier step that is handed the
  // result, so this row must stay below it. If no width was set, 0 is shown.
  res.key.push_back({"Cut width (across)",
                     "Net pattern width + lap on both sides",
                     fmtIn(in, res.cutWidth.value_or(0)),
                     true,
                     {}});
  res.key.push_back({"End angle", "", fmt(m.edgeDeg, 2), false, DEG});
  res.key.push_back({"Center angle", "", fmt(m.heartDeg, 2), false, DEG});
  res.key.push_back({"Linking center gore angle (each)", "", fmt(m.F8, 2), false, DEG});
  res.key.push_back({"Middle center gore angle", "", fmt(m.F9, 2), false, DEG});
  res.key.push_back(
      {"Near-end center arc length", "Linking center gore outer arc", fmtIn(in, m.c9), true, {}});
  res.key.push_back(
      {"Center gore outer arc", nh < 3 ? "0 with 2 center gores" : "", fmtIn(in, c10), true, {}});
  res.key.push_back(
      {"Center arc length at end joint", "Half center gore joined to the end", fmtIn(in, m.c11), true, {}});
  res.key.push_back({"End increment per section", "End circumference ÷ 16", fmtIn(in, m.pitch), false, {}});
  res.key.push_back(
      {"Center widening", "(center circumference − end circumference) ÷ 2", fmtIn(in, m.ext), false, {}});

  // Nine stations are half of the 16 end divisions plus one, and the names must match that count.
  // This table opens on the end page and the next one on the other pages.
  res.tables.push_back(heightTable("End gore heights (9 stations)", {"Station", "End height"}, numbers(9),
                                   {&m.edge}, vm == VariantMode::Edge, in));
  res.tables.push_back(heightTable("Center gore half heights (11 stations)",
                                   {"Station", "End-side half gore center", "Center-side half gore center"},
                                   STADIUM_11, {&m.halfEdge, &m.halfCenter}, vm != VariantMode::Edge, in));
  ordinateTables(res, m.seqEdge, m.pitch, m.heart, STADIUM_11, in);

  std::string tip =
      "The two center gore sizes differ: the <b>linking center gore</b> (one side meets the end, "
      "the other a center gore, and the sides are fixed) and the <b>middle center gore</b>.";
  if (ea > 0)
    tip += "<br>The end seam allowance (" + fmtIn(in, ea) +
           ") adds material outward on the straight edges of the two end gores; heights and miter lines stay "
           "net.";
  tip += "<br>Design the end-joint arc as about half a center gore; switch to 2 center gores when the center "
         "gore "
         "is too narrow.<br>Each increment small 5 → medium 5 → large 5 is half the center widening.";
  // Tells the user why the page on show is not the one that was asked for.
  if (noMiddle) tip += "<br><b>2 center gores have no middle gore; shown as 'end-joining gore'.</b>";
  res.tip = tip;
  return res;
}

// ---- e4 ----

const Field E4_CP = circumferenceField("e4_Cp", "Pipe circumference", "", 72);
const Field E4_CH = circumferenceField("e4_Ch", "Center circumference", "", 77);
// Must be at least the pipe diameter; e4Fields puts a suggested value in its hint.
const Field E4_DD = lengthField("e4_Dd", "Center 4-direction offset diameter", "", 25.41);
const Field E4_HI = lengthField("e4_hi", "End inner height", "", 0.1);
const Field E4_AO = lengthField("e4_ao", "Center outer arc", "", 23);
const Field E4_AI = lengthField("e4_ai", "Center inner arc", "", 0.01);
const Field E4_NH = countField("e4_nh", "Center gore count", "", 2);
const Field E4_A = lengthField("e4_a", "Seam allowance", "", 0.5);
const Field E4_SEAM = girthLapField("e4");

// The pipe diameter plus the widening that the larger centre circumference leaves on the two
// straight sides. For 72 and 77 this is 72 ÷ π = 22.92 plus 5 ÷ 2 = 2.5, so 25.42.
double e4Suggested(double Cp, double Ch) {
  return Cp / PI + (Ch - Cp) / 2;
}

// Follows the same course as e3Run, with one kind of centre gore and therefore two pages instead
// of three.
Result e4Run(const std::string& mode, const CalcInput& in) {
  const double Cp = val(in, E4_CP), Ch = val(in, E4_CH), Dd = val(in, E4_DD), hi = val(in, E4_HI);
  const double ao = val(in, E4_AO), ai = val(in, E4_AI), a = val(in, E4_A), lap = val(in, E4_SEAM);
  const long long nh = cnt(in, E4_NH);
  // The negated form also refuses NaN. One centre gore is enough here, because both of its sides
  // are alike and can meet an end gore.
  if (!(Cp > 0 && Ch >= Cp && Dd > 0 && ao > 0 && nh >= 1))
    return E("Dimensions don't match",
             "Circumferences, offset diameter and center outer arc must be positive, and "
             "the center circumference cannot be less than the pipe circumference.");
  // The tolerance lets an offset equal to the pipe diameter through despite rounding; that is the
  // case with no widening. With a circumference of 72 the limit is 22.92, so 22 is refused and the
  // message offers 25.42 for a centre of 77.
  if (Dd < Cp / PI - KERNEL_EPS)
    return E("Center 4-direction offset diameter is too small",
             "Must be at least the pipe diameter " + fmtIn(in, Cp / PI) + " (suggested " +
                 fmtIn(in, e4Suggested(Cp, Ch)) +
                 "); any smaller and the center widening becomes negative. Current value: " + fmtIn(in, Dd) +
                 ".");
  if (lap < 0) return lapNegative();
  if (ai >= ao) return innerNotBelowOuter(in, E4_AI, E4_AO, ai, ao);
  if (auto big = tooMany(static_cast<double>(nh), 500, "Center gore count")) return *big;
  Cold12Model m = calcCold12({Cp, Ch, Dd, hi, ao, ai, static_cast<int>(nh), a});
  // The end inner height and the seam allowance have no test of their own above; values that push
  // a station below 0 are caught here, which is why the advice names them.
  if (auto bad = negativeHeights(in, {&m.edge, &m.heart},
                                 "Check the end inner height, the center inner arc and "
                                 "the seam allowance."))
    return *bad;
  m.seamAllowance = lap * mmScaleOf(in);
  // This elbow has no linking page, so every mode other than the end is drawn as the centre gore.
  const VariantMode vm = modeNamed(mode) == VariantMode::Edge ? VariantMode::Edge : VariantMode::Center;

  Result res;
  res.key.reserve(KEY_ROWS);
  res.solid = true;
  res.seamAllowance = m.seamAllowance;
  VariantPage edge = elbowVariantPattern(m, VariantMode::Edge, lap);
  VariantPage heart = elbowVariantPattern(m, VariantMode::Center, lap);
  res.cutPieces.reserve(2);
  // The two ends are fixed and the whole centre count goes into one entry, so the default of 2
  // gives 4 pieces. As in e3Run, the pieces come before the pages are moved.
  res.cutPieces.push_back(CutPiece{"edge", "End gore", elbowVariantCutPiece(edge), 2});
  res.cutPieces.push_back(
      CutPiece{"heart", "Center gore", elbowVariantCutPiece(heart), static_cast<int>(nh)});
  if (vm == VariantMode::Edge) {
    pageFigure(res, std::move(edge), {"End height", ""}, 12, STADIUM_9, lap);
    res.figName = "End pattern";
  } else {
    pageFigure(res, std::move(heart), {"Center half height", "Center half height"}, 12, STADIUM_9, lap);
    res.figName = "Center gore (full gore)";
  }
  res.key.push_back({"Center r",
                     "Inside turn r + center 4-direction offset diameter ÷ 2",
                     fmtIn(in, m.turnCenterR),
                     false,
                     {}});
  res.key.push_back({"Inside bend r",
                     "Center r − insulated radius (derived from center inner and outer arcs)",
                     fmtIn(in, m.turnInsideR),
                     true,
                     {}});
  res.key.push_back({"Cut width (across)",
                     "Net pattern width + lap on both sides",
                     fmtIn(in, res.cutWidth.value_or(0)),
                     true,
                     {}});
  // The outer height is a result here, because it has to fit the joint with the centre half gore;
  // in e5 the user enters it.
  res.key.push_back(
      {"End outer height", "Calculated: matches the center half-gore joint", fmtIn(in, m.ho), true, {}});
  res.key.push_back({"Center outer height per half gore", "", fmtIn(in, m.N6), false, {}});
  res.key.push_back({"Inner half gore inner height", "", fmtIn(in, m.O6), false, {}});
  res.key.push_back({"Center 4-part position length", "Center widening", fmtIn(in, m.ext), false, {}});
  res.key.push_back({"End increment per section", "Pipe circumference ÷ 12", fmtIn(in, m.pitch), true, {}});
  // Seven stations follow from 12 ÷ 2 + 1, and the nine of the centre table from the two added by
  // the split station 4.
  res.tables.push_back(heightTable("End gore heights (7 stations)", {"Station", "End height"}, numbers(7),
                                   {&m.edge}, vm == VariantMode::Edge, in));
  res.tables.push_back(heightTable("Center half heights (9 stations)", {"Station", "Center half height"},
                                   STADIUM_9, {&m.heart}, vm != VariantMode::Edge, in));
  ordinateTables(res, m.seqEdge, m.pitch, m.heartSeq, STADIUM_9, in);
  res.tip =
      "A sharp-inside-corner cold-insulation elbow: the <b>end gores</b> are mitered straight pipe (inner "
      "height about 0, outer height calculated) and the <b>center section</b> is racetrack-shaped, wider "
      "than "
      "the end by the center widening.";
  return res;
}

// The offset diameter's hint suggests the value of the current circumferences.
FieldList e4Fields(const FieldsFn& declared, const std::string& mode, const CalcInput& in) {
  // Starts from the declared fields for the mode and changes nothing but one hint, so defaults,
  // labels and order stay as declared. The hint follows the circumferences as they are typed and
  // is advice only; it does not change the entered offset.
  FieldList out = declared(mode, in);
  const std::string hint = "Suggested " + fmt(e4Suggested(val(in, E4_CP), val(in, E4_CH)), 2);
  // The list holds copies, so the field is found by its id and the shared constant stays
  // untouched.
  for (auto& f : out)
    if (f.id == E4_DD.id) f.hint = hint;
  return out;
}

// ---- e5 ----

const Field E5_CP = circumferenceField("e5_Cp", "Pipe circumference", "", 92);
// Entered by the user, unlike the end outer height of e4, which is calculated.
const Field E5_HO = lengthField("e5_ho", "End gore outer height", "", 11.7);
const Field E5_HI = lengthField("e5_hi", "End gore inner height", "", 0.1);
const Field E5_NE = countField("e5_ne", "End gore count", "", 2);
const Field E5_A = lengthField("e5_a", "Allowance", "", 0.6);
const Field E5_CC = circumferenceField("e5_Cc", "Middle gore circumference", "", 96);
const Field E5_AO = lengthField("e5_ao", "Center outer arc", "", 27);
const Field E5_NH = countField("e5_nh", "Center gore count", "", 3);
const Field E5_AI = lengthField("e5_ai", "Center inner arc", "", 0.001);
// The linking gore is described by two separate half heights, this one for the side that meets an
// end gore and the next for the side that meets a centre gore.
const Field E5_HE =
    lengthField("e5_he", "End gore half height (end side)", "Half of end-joining gore on the end side", 3.5);
const Field E5_HC =
    lengthField("e5_hc", "Half height (center side)", "Half of end-joining gore on the center side", 4.7);
const Field E5_SEAM = girthLapField("e5");

// Follows the same course as the other two, but the number of end gores is an input and all three
// pages are built for every mode.
Result e5Run(const std::string& mode, const CalcInput& in) {
  const double Cp = val(in, E5_CP), ho = val(in, E5_HO), hi = val(in, E5_HI), a = val(in, E5_A);
  const double Cc = val(in, E5_CC), ao = val(in, E5_AO), ai = val(in, E5_AI), he = val(in, E5_HE);
  const double hc = val(in, E5_HC), lap = val(in, E5_SEAM);
  const long long ne = cnt(in, E5_NE), nh = cnt(in, E5_NH);
  // NaN is refused through the negated form. The end heights and the half heights are not tested
  // here; the station check after the model covers what they lead to.
  if (!(Cp > 0 && Cc >= Cp && ne >= 1 && nh >= 1 && ao > 0))
    return E("Dimensions don't match",
             "Circumferences and center outer arc must be positive, and the middle gore "
             "circumference cannot be less than the pipe circumference.");
  if (lap < 0) return lapNegative();
  if (ai >= ao) return innerNotBelowOuter(in, E5_AI, E5_AO, ai, ao);
  if (auto big = tooMany(static_cast<double>(ne), 500, "End gore count")) return *big;
  if (auto big = tooMany(static_cast<double>(nh), 500, "Center gore count")) return *big;
  // Eleven positional arguments, in the order of the model and not of the form: the allowance
  // comes before the middle circumference, and the inner arc after the gore count.
  Cold16Model m = calcCold16({Cp, ho, hi, static_cast<int>(ne), a, Cc, ao, static_cast<int>(nh), ai, he, hc});
  if (auto bad = negativeHeights(in, {&m.edge, &m.center, &m.linkEdge, &m.linkCenter},
                                 "Check the end gore heights, the half heights and the allowance."))
    return *bad;
  m.seamAllowance = lap * mmScaleOf(in);
  const VariantMode vm = modeNamed(mode);

  Result res;
  res.key.reserve(KEY_ROWS);
  res.solid = true;
  res.seamAllowance = m.seamAllowance;
  VariantPage edge = elbowVariantPattern(m, VariantMode::Edge, lap);
  VariantPage link = elbowVariantPattern(m, VariantMode::Link, lap);
  VariantPage center = elbowVariantPattern(m, VariantMode::Center, lap);
  // Both linking gores are needed to join the two ends to the centre, so a cut list exists from 2
  // centre gores up. The defaults give 2 ends, 2 linking gores and 3 − 2 = 1 centre gore; with
  // exactly 2 there is no centre entry.
  if (nh >= 2) {
    res.cutPieces.reserve(3);
    res.cutPieces.push_back(CutPiece{"edge", "End gore", elbowVariantCutPiece(edge), static_cast<int>(ne)});
    res.cutPieces.push_back(CutPiece{"link", "Linking center gore", elbowVariantCutPiece(link), 2});
    if (nh > 2)
      res.cutPieces.push_back(
          CutPiece{"center", "Center gore", elbowVariantCutPiece(center), static_cast<int>(nh - 2)});
  } else {
    // A single centre gore is not an input error: the figure, key rows and tables are still
    // produced, and the message explains why the result has no pieces to cut.
    res.manufacturingError =
        "With a center gore count of 1 there is no complete cutting drawing that joins both "
        "end gores. Set the center gore count to at least 2 before adding to the work group";
  }
  // The pages can be moved from here on, because any cut pieces were made above and nothing below
  // reads them.
  if (vm == VariantMode::Edge) {
    pageFigure(res, std::move(edge), {"End gore height", ""}, 16, STADIUM_11, lap);
    res.figName = "End gore flat pattern";
  } else if (vm == VariantMode::Link) {
    pageFigure(res, std::move(link), {"Half height (end-joining)", "Half height (center-joining)"}, 16,
               STADIUM_11, lap);
    res.figName = "Linking center gore (top: toward edge, bottom: toward center)";
  } else {
    pageFigure(res, std::move(center), {"Center height", "Center height"}, 16, STADIUM_11, lap);
    res.figName = "Center gore (full gore)";
  }
  res.key.push_back(
      {"Center r", "Turn inner r + center gore offset ÷ 2", fmtIn(in, m.turnCenterR), false, {}});
  res.key.push_back({"Inside bend r",
                     "Center r − insulated radius (derived from center inner and outer arcs)",
                     fmtIn(in, m.turnInsideR),
                     true,
                     {}});
  res.key.push_back({"Cut width (across)",
                     "Net pattern width + lap on both sides",
                     fmtIn(in, res.cutWidth.value_or(0)),
                     true,
                     {}});
  res.key.push_back({"Center gore offset", "", fmtIn(in, m.Dc), false, {}});
  res.key.push_back({"Linking center gore widening", "", fmtIn(in, m.ext), false, {}});
  res.key.push_back({"1/16 division", "Pipe circumference ÷ 16", fmtIn(in, m.pitch), true, {}});
  res.key.push_back(
      {"Reference end gore angle", "Side calc from original table", fmt(m.refEdgeDeg, 0), false, DEG});
  res.key.push_back({"Reference center gore angle", "", fmt(m.refHeartDeg, 0), false, DEG});
  res.key.push_back({"Reference center gore outer arc", "", fmtIn(in, m.refArc), false, {}});
  res.tables.push_back(heightTable("End gore height (9 stations)", {"Station", "End gore height"}, numbers(9),
                                   {&m.edge}, vm == VariantMode::Edge, in));
  // The three columns must stay in the order of the headings: the full centre gore first, then the
  // end side and the centre side of the linking gore.
  res.tables.push_back(
      heightTable("Center gore half heights (11 stations)",
                  {"Station", "Center height", "Half height (end-joining)", "Half height (center-joining)"},
                  STADIUM_11, {&m.center, &m.linkEdge, &m.linkCenter}, vm != VariantMode::Edge, in));
  ordinateTables(res, m.seqEdge, m.pitch, m.heartSeq, STADIUM_11, in);
  res.tip = "The <b>end gore heights</b> carry no seam bite and are divided by the end gore count (" +
            num(ne) + "); the center gores include the allowance at every station.";
  return res;
}

// ---- descriptors ----

const RegisterComponentType E3_TYPE{[] {
  // Built inside a lambda that is called at once, so that the mode rule can be added to the
  // finished type before it is registered.
  ComponentType t = cornerType(
      {"e3",
       "elb",
       "Sharp-Throat Corner Elbow",
       "Zero Inside Radius · 2 or 3 Center Gores",
       "elbow",
       true,
       false,
       {{"edge", "End", "Mitered end sections"},
        {"link", "Linking center gore", "One side links to an end gore, the other to a center gore"},
        {"center", "Center gore", "Used with 3 center gores"}}},
      13, e3Run,
      everyMode({"edge", "link", "center"}, {E3_CB, E3_CH, E3_HE, E3_NH, E3_A, E3_EA, E3_SEAM},
                {group("End Gore & Center Gore Circumference", {&E3_CB, &E3_CH}),
                 group("End Heel Height & Center Gore Count", {&E3_HE, &E3_NH}),
                 group("Seam Bite & Circumferential Lap", {&E3_A, &E3_EA, &E3_SEAM})}),
      {{"linking gore with 2 center gores in mm", "link", Unit::Mm, {{E3_NH.id, "2"}}},
       {"stored center mode with 2 center gores", "center", Unit::In, {{E3_NH.id, "2"}}},
       {"end with an end seam allowance in cm", "edge", Unit::Cm, {{E3_EA.id, "3"}}}});
  // Hides the middle gore page when there is no such gore. A saved "center" mode can still reach
  // e3Run, which shows the linking page then; the limit of 3 must be the same in both places, and
  // the second reference case covers it.
  t.hideModes = [](const CalcInput& in) {
    return cnt(in, E3_NH) < 3 ? std::vector<std::string>{"center"} : std::vector<std::string>{};
  };
  return t;
}()};

const RegisterComponentType E4_TYPE{[] {
  // The millimetre case sets the circumferences and the offset together because they are tested
  // against each other: 720 ÷ π = 229.18, so an offset of 254.1 passes the lower limit.
  ComponentType t = cornerType(
      {"e4",
       "elb",
       "90° Cold-Insulation Elbow (12-Div)",
       "Stadium-Section Cryogenic Elbow · 12 Div",
       "elbow",
       true,
       false,
       {{"edge", "End", "Mitered straight pipe section"}, {"heart", "Center", "Racetrack center gore"}}},
      14, e4Run,
      everyMode({"edge", "heart"}, {E4_CP, E4_CH, E4_DD, E4_HI, E4_AO, E4_AI, E4_NH, E4_A, E4_SEAM},
                {group("Pipe & Center Gore Circumference", {&E4_CP, &E4_CH}),
                 group("Center Offset Dia & End Throat Height", {&E4_DD, &E4_HI}),
                 group("Center Heel/Throat Arcs & Gore Count", {&E4_AO, &E4_AI, &E4_NH}),
                 group("Seam Bite & Circumferential Lap", {&E4_A, &E4_SEAM})}),
      {{"center gore of 3 in mm",
        "heart",
        Unit::Mm,
        {{E4_NH.id, "3"}, {E4_CP.id, "720"}, {E4_CH.id, "770"}, {E4_DD.id, "254.1"}, {E4_AO.id, "230"}}},
       {"end without lap in cm", "edge", Unit::Cm, {{E4_SEAM.id, "0"}}}});
  // The capture copies the present function before the assignment replaces it. Reading t.fields
  // inside the body instead would not reach the declared fields, as by then the member holds this
  // wrapper.
  t.fields = [declared = t.fields](const std::string& mode, const CalcInput& in) {
    return e4Fields(declared, mode, in);
  };
  return t;
}()};

// Nothing is changed after cornerType, so its result is registered directly. The second reference
// case is aimed at equal circumferences, the lowest middle gore circumference that e5Run accepts.
const RegisterComponentType E5_TYPE{cornerType(
    {"e5",
     "elb",
     "90° Cold-Insulation Elbow (16-Div)",
     "Multi-Core Cryogenic Elbow · 16 Div",
     "elbow",
     true,
     false,
     {{"edge", "End gore", ""}, {"link", "Linking center gore", ""}, {"center", "Center gore", ""}}},
    15, e5Run,
    everyMode({"edge", "link", "center"},
              {E5_CP, E5_HO, E5_HI, E5_NE, E5_A, E5_SEAM, E5_CC, E5_AO, E5_AI, E5_NH, E5_HE, E5_HC},
              {group("Pipe Circumference & End Gore Heights", {&E5_CP, &E5_HO, &E5_HI}),
               group("End Gores, Seam Bite & Lap", {&E5_NE, &E5_A, &E5_SEAM}),
               group("Center Gore Circumference & Arcs", {&E5_CC, &E5_AO, &E5_AI}),
               group("Center Gores & Transition Half-Heights", {&E5_NH, &E5_HE, &E5_HC})}),
    {{"two center gores in mm", "link", Unit::Mm, {{E5_NH.id, "2"}}},
     {"equal circumferences, center gore in cm", "center", Unit::Cm, {{E5_CC.id, "92"}}}})};

} // namespace
} // namespace pf
