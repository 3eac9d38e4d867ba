// The head family: h1 (vessel head gore, field ids carrying the segment count: h1_15_C) and h2 (full circle
// disc and ring): page entries, fields and input steps, checks in order, and the result rows.
#include "base/error.hpp"
#include "base/number_format.hpp"
#include "base/text_concat.hpp"
#include "catalog/component_registry.hpp"
#include "catalog/compute.hpp"
#include "catalog/field_builders.hpp"
#include "catalog/head_figure.hpp"
#include "catalog/output_builders.hpp"
#include "kernel/geometry_helpers.hpp"
#include "kernel/heads.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace pf {
namespace {

// Gives the integer text that field ids, row labels and messages are joined from. Lengths go
// through fmtIn instead, which also takes the input.
std::string num(long long v) {
  return std::to_string(v);
}

// ---- h1 fields ----

struct HeadDefaults {
  // The segment count is the key of the row: segmentIndex searches on it and segmentFields puts it
  // into the ids.
  int segs;
  double C, h;
  int N;
  double hole, st;
  // How many segments get the stretch, with 0 meaning all of them. The 12 row stretches the first
  // 3 by 0.05, while the 15 row stretches all by 0.05.
  int sf;
};

// The defaults of each segment count.
const std::array<HeadDefaults, 5> H1DEF{{{10, 300, 45, 28, 12, 0, 0},
                                         {12, 299, 40, 28, 13, 0.05, 3},
                                         {15, 600, 70, 32, 20, 0.05, 0},
                                         {18, 800, 90, 58, 40, 0.1, 0},
                                         {20, 1500, 150, 64, 45, 0, 0}}};
// Must be one of the counts in H1DEF, because fieldsForCount dereferences its index without a
// test.
constexpr int H1_SEGS_DEFAULT = 15;

inline const char* const H1_ORIGINAL = "Original";
// The choice text is also the value compared in h1Run and set by the reference cases, so all of
// them go through this constant.
inline const char* const H1_CUT_VIEW = "Cut gore";

// The choices have to match the counts in H1DEF. A count offered here without a row there would
// show the fields of 15 segments and then be refused by h1Run.
const Field H1_N = choiceField("h1_n", "Meridional Segments", {"10", "12", "15", "18", "20"}, H1_SEGS_DEFAULT,
                               Measure::Count);
const Field H1_VIEW = choiceField("h1_view", "Flat pattern", {H1_ORIGINAL, H1_CUT_VIEW}, H1_ORIGINAL);
// This field and the four after it carry no segment count in their ids, so one value serves every
// count.
const Field H1_EXT = lengthField("h1_ext", "Base Skirt Extension", "Straight extension at base", 5);
const Field H1_HD = lengthField("h1_hd", "Rivet / Screw Hole Dia", "", 0.3);
// Punching needs both this and the hole diameter above 0; either one at 0 turns it off in h1Run.
const Field H1_HN = countField("h1_hn", "Hole Pitch Divisions", "0 = no holes", 10);
const Field H1_HG = lengthField("h1_hg", "Hole Edge Inset", "Center distance from edge", 1.4);
const Field H1_HT = lengthField("h1_ht", "Apex Center Hole Offset", "From apex cut line (0 = none)", 2.0);

// The fields of one segment count, prefix h1_<n>_.
struct SegmentFields {
  // segmentFields fills these by position, so the order here and the order of its initializers
  // must change together.
  Field C, h, N, a, hole, st, sf, nw;
};

// Builds the eight fields whose ids carry the count: 12 segments give the prefix "h1_12_" and ids
// such as "h1_12_C". The lap of 0.4 and the trim of 0 are the same for every count; the other six
// defaults come from the row.
SegmentFields segmentFields(const HeadDefaults& d) {
  const std::string p = "h1_" + num(d.segs) + "_";
  return {circumferenceField(p + "C", "Base Circumference", "", d.C),
          lengthField(p + "h", "Crown Rise Height", "Dish depth", d.h),
          countField(p + "N", "Number of Gores (Petals)", "Total gores", d.N),
          lengthField(p + "a", "Side Seam Lap", "", 0.4),
          lengthField(p + "hole", "Apex Hole Diameter", "Center cutout / cap", d.hole),
          lengthField(p + "st", "Segment Stretch Allowance", "Forming compensation (0 = exact)", d.st),
          countField(p + "sf", "Apply Stretch to First N Segs", "0 = all segments", d.sf),
          lengthField(p + "nw", "Apex End Taper Trim", "", 0)};
}

// Entry i belongs to row i of H1DEF. One index from segmentIndex is used for both arrays and for
// the field lists, so all three need the same order.
const std::array<SegmentFields, 5> H1_SEGMENT_FIELDS{segmentFields(H1DEF[0]), segmentFields(H1DEF[1]),
                                                     segmentFields(H1DEF[2]), segmentFields(H1DEF[3]),
                                                     segmentFields(H1DEF[4])};

// The index of a segment count in H1DEF, or nothing for a count that is not offered.
std::optional<size_t> segmentIndex(long long segs) {
  // A linear search over five rows. A count of 18 gives 3, and 13 gives nothing.
  for (size_t i = 0; i < H1DEF.size(); ++i)
    if (H1DEF[i].segs == segs) return i;
  return std::nullopt;
}

// Picks the fields to show for the current input without failing, since a form has to be drawn
// even while the count can't be read. The result refers to an element of H1_SEGMENT_FIELDS, not to
// a copy, and h1FieldList depends on that.
const SegmentFields& fieldsForCount(const CalcInput& in) {
  long long n = H1_SEGS_DEFAULT;
  try {
    // A UserError from here is dropped on purpose and n keeps its default of 15. h1Run reads the
    // same field without a catch, so the user still gets the error there.
    n = cnt(in, H1_N);
  } catch (const UserError&) {
  }
  // A count that reads well but isn't offered, such as 13, also falls back to the 15 segment
  // fields.
  return H1_SEGMENT_FIELDS[segmentIndex(n).value_or(*segmentIndex(H1_SEGS_DEFAULT))];
}

// Sets the order of the 15 fields. It copies the shared H1_ fields, so the lists built from it
// must be defined below those fields, as objects in one file are initialized from top to bottom.
FieldList fieldListOf(const SegmentFields& s) {
  return {H1_N, H1_VIEW, s.C, s.h, s.N, s.a, s.hole, s.st, s.sf, s.nw, H1_EXT, H1_HD, H1_HN, H1_HG, H1_HT};
}

// Every list is made once: the field list is asked for on every redraw. No default is in millimetres, so a
// list is the same in every unit.
const std::array<FieldList, 5> H1_FIELD_LISTS{
    fieldListOf(H1_SEGMENT_FIELDS[0]), fieldListOf(H1_SEGMENT_FIELDS[1]), fieldListOf(H1_SEGMENT_FIELDS[2]),
    fieldListOf(H1_SEGMENT_FIELDS[3]), fieldListOf(H1_SEGMENT_FIELDS[4])};

// Finds the index by subtracting the start of the array from the address of the chosen element: 18
// segments is element 3, so list 3 is returned. This works only while fieldsForCount returns a
// reference into H1_SEGMENT_FIELDS. The list lives as long as the program, so its address may be
// kept.
const FieldList& h1FieldList(const CalcInput& in) {
  return H1_FIELD_LISTS[static_cast<size_t>(&fieldsForCount(in) - H1_SEGMENT_FIELDS.data())];
}

// Returns a copy of the list, whereas declaredFields hands out a pointer to the same list without
// copying.
FieldList h1Fields(const std::string&, const CalcInput& in) {
  return h1FieldList(in);
}

// Groups the fields under headings for whichever count the ids belong to, taking the prefix from
// the ids rather than from the input. Without a prefix there is no grouping. The six groups
// together name the same 15 fields as fieldListOf, so a field added there needs a place here too.
std::optional<std::vector<FieldGroup>> h1Groups(std::string_view, const std::vector<std::string>& ids) {
  const std::string p = divisionPrefix("h1", ids);
  if (p.empty()) return std::nullopt;
  return std::vector<FieldGroup>{
      {"Segments & Pattern View", {H1_N.id, H1_VIEW.id}},
      {"Circumference, Crown Height & Gores", {p + "C", p + "h", p + "N"}},
      {"Apex Cap Hole, Seam Bite & Stretch", {p + "a", p + "hole", p + "st"}},
      {"Stretch Range, Tip Trim & Base Extension", {p + "sf", p + "nw", H1_EXT.id}},
      {"Rivet / Screw Punch Holes", {H1_HD.id, H1_HN.id}},
      {"Hole Edge Inset & Tip Offset", {H1_HG.id, H1_HT.id}}};
}

// Lists the fields of all counts, not just the chosen one: 7 shared fields plus 5 counts times 8
// fields, 47 in all.
FieldList h1Known() {
  FieldList out{H1_N, H1_VIEW, H1_EXT, H1_HD, H1_HN, H1_HG, H1_HT};
  for (const auto& s : H1_SEGMENT_FIELDS)
    for (const Field* f : {&s.C, &s.h, &s.N, &s.a, &s.hole, &s.st, &s.sf, &s.nw})
      out.push_back(*f);
  return out;
}

// ---- h1 ----

Result h1Run(const std::string&, const CalcInput& in) {
  // Unlike fieldsForCount, this has no fallback: a count that isn't offered ends the calculation,
  // so no result is computed for 15 segments when something else was entered.
  const auto index = segmentIndex(cnt(in, H1_N));
  if (!index) return E("Invalid segment count", "Meridional segments must be 10, 12, 15, 18 or 20.");
  const SegmentFields& sf = H1_SEGMENT_FIELDS[*index];
  const int segs = H1DEF[*index].segs;
  const double C = val(in, sf.C), rise = val(in, sf.h), lap = val(in, sf.a), hole = val(in, sf.hole);
  const double stretch = val(in, sf.st), trim = val(in, sf.nw);
  const long long N = cnt(in, sf.N), stretchCount = cnt(in, sf.sf);
  const double ext = val(in, H1_EXT), hd = val(in, H1_HD), gap = val(in, H1_HG), tip = val(in, H1_HT);
  const long long hn = cnt(in, H1_HN);
  // Written as a negated "all hold" test so that a value that is not a number is refused too,
  // since every comparison with one is false.
  if (!(C > 0 && rise > 0 && N >= 3))
    return E("Dimensions don't match",
             "Circumference and arc height must be positive; gores must be at least 3.");
  // The upper limits on gores and holes come before both counts are narrowed to int further down.
  if (auto big = tooMany(static_cast<double>(N), 2000, "Gore count")) return *big;
  if (auto big = tooMany(static_cast<double>(hn), 200, "Hole divisions")) return *big;
  if (ext < 0 || hd < 0 || hn < 0 || gap < 0 || tip < 0)
    return E("Invalid allowance / punching", "Large-end allowance, hole diameter, hole divisions, hole edge "
                                             "distance and small-end center hole distance from end cannot be "
                                             "negative.");
  // A negative hole would cut the gore longer than it is.
  if (hole < 0)
    return E("Invalid apex hole", "Apex hole diameter cannot be negative. Enter 0 for no polar cap.");
  // A trim beyond the lap leaves the gore a negative width at the pole.
  if (lap < 0 || trim < 0 || trim > lap)
    return E("Invalid lap / taper trim",
             "Side seam lap and apex end taper trim cannot be negative, and the taper "
             "trim cannot be more than the side seam lap " +
                 fmtIn(in, lap) + " (you entered " + fmtIn(in, trim) + ").");
  // The values are passed by position. The stretch count has no limit check of its own, so it is
  // clamped before the cast: 5000 becomes 1000, which is still far above the 20 segments of the
  // largest gore, and any negative count becomes -1.
  HeadModel g = calcHead({C, rise, static_cast<int>(N), segs, hole, lap, stretch,
                          static_cast<int>(std::clamp(stretchCount, -1LL, 1000LL)), trim});
  // A negative stretch is not refused when read, because it is allowed as long as each segment
  // keeps a positive length. That can only be judged on the computed segments, and the message
  // names the first one that fails, counted from 1 at the pole.
  for (size_t i = 0; i < g.seg.size(); ++i)
    if (!(g.seg[i] > KERNEL_EPS))
      return E("Stretch allowance too small", "Segment stretch allowance " + fmtIn(in, stretch) +
                                                  " leaves segment " + num(static_cast<long long>(i + 1)) +
                                                  " a length of " + fmtIn(in, g.seg[i]) +
                                                  "; every segment must stay longer than 0.");
  // Checked before headCut, so the cut is only computed for a model in which the hole could be
  // placed.
  if (!g.holeCut)
    return E("Inner circle diameter too large", "Inner circle diameter " + fmtIn(in, hole) +
                                                    " already exceeds the tank opening diameter " +
                                                    fmtIn(in, 2 * g.R) +
                                                    ", so the polar cap hole cannot be cut. Enter 0 for no "
                                                    "polar cap.");
  // By now the hole divisions are known to lie between 0 and 200, so the cast keeps their value.
  HeadCut hc = headCut(g, {ext, hd, static_cast<int>(hn), gap, tip});
  // A hole close to the opening can get past the holeCut test and still leave nothing of the gore.
  // The base extension counts toward the remaining length, which is why the message offers it as a
  // remedy.
  if (!(hc.Lrem > KERNEL_EPS))
    return E("Inner circle diameter too large", "Inner circle diameter " + fmtIn(in, hole) +
                                                    " reaches the tank opening diameter " +
                                                    fmtIn(in, 2 * g.R) +
                                                    " and leaves no gore to cut. Make it smaller, add a base "
                                                    "skirt extension, or enter 0 for no polar cap.");
  const bool punched = hn > 0 && hd > 0;
  const bool cutView = sv(in, H1_VIEW) == H1_CUT_VIEW;

  Result res;
  res.solid = true;
  // The piece is always the cut gore; the view shown is either it or the uncut gore.
  std::vector<DrawPrim> piece = headFlatGeometry(g, hc, {true, punched});
  // In the cut view this copies the piece, so it has to run before the piece is moved into
  // cutPieces. In the other view the uncut gore is drawn, while the exported piece stays the cut
  // one.
  res.cutGeo = cutView ? piece : headFlatGeometry(g, hc, {false, false});
  res.cutPieces.push_back(
      CutPiece{"gore", "Head single gore cut piece", std::move(piece), static_cast<int>(N)});
  res.figName = cutView ? std::string("Cut gore (inner circle cut · large-end allowance") +
                              (punched ? " · punching" : "") + ")"
                        : std::string("Single gore cut");
  // Seven rows are always added and punching adds up to three more.
  res.key.reserve(10);
  res.key.push_back({"Total gore length", "Includes extension", fmtIn(in, g.total), true, {}});
  res.key.push_back(
      {"Inner circle cut length", "Cut off from the small-end tip", fmtIn(in, hc.cut), true, {}});
  res.key.push_back({"Total gore length (incl. large-end allowance)",
                     "Total gore length + large-end allowance",
                     fmtIn(in, hc.tot),
                     true,
                     {}});
  res.key.push_back(
      {"Cut gore length", "Total gore length − inner circle cut length", fmtIn(in, hc.Lrem), true, {}});
  res.key.push_back(
      {"Gore large-end width", "Circumference ÷ number of gores (net)", fmtIn(in, g.bigNet), false, {}});
  res.key.push_back(
      {"Full gore width", "Large end incl. allowance on both sides", fmtIn(in, g.bigW), true, {}});
  res.key.push_back({"Center width per gore",
                     "Inner circle circumference ÷ number of gores",
                     fmtIn(in, g.holeW),
                     false,
                     {}});
  // Rows too narrow for holes stay in the table with a note; the number counted here is used for
  // the sentence in the tip.
  int skipped = 0;
  for (const auto& h : hc.rows)
    skipped += h.ok ? 0 : 1;
  if (punched) {
    res.key.push_back({"Hole spacing", "Cut gore length ÷ hole divisions", fmtIn(in, hc.s), true, {}});
    res.key.push_back({"Holes per gore", "Paired rows of two holes + one centered hole at small end",
                       num(headHoleCount(hc)), false, NU});
    // An offset of 0 means there is no centered hole, so its row is left out.
    if (tip > 0)
      res.key.push_back(
          {"Small-end centered hole", "Distance from inner circle cut line", fmtIn(in, tip), true, {}});
  }
  Table all;
  all.title = "All data";
  all.head = {"Node", "Gore half width", "From small end", "Cumulative added length (to large end)"};
  res.list.reserve(g.seg.size());
  all.rows.reserve(g.w.size());
  for (size_t i = 0; i < g.w.size(); ++i) {
    // There is one node more than there are segments: 15 segments give nodes 1 to 16. The last
    // node is the large end, where no segment starts, so neither g.acc nor g.seg is read for it
    // and its added length is written as 0.
    const bool base = i + 1 == g.w.size();
    std::string acc = base ? std::string("0") : fmtIn(in, g.acc[i]);
    // Runs before the table row is built, because acc is moved into that row below.
    if (!base)
      res.list.push_back({concat({"Band ", num(static_cast<long long>(i + 1)), " segment"}),
                          concat({"Axial segment length · cumulative added length ", acc}),
                          fmtIn(in, g.seg[i]), std::nullopt});
    std::vector<Cell> row;
    row.reserve(4);
    row.emplace_back(static_cast<double>(i + 1));
    row.emplace_back(fmtIn(in, g.w[i]));
    row.emplace_back(fmtIn(in, g.fromS[i]));
    row.emplace_back(std::move(acc));
    all.rows.push_back(std::move(row));
  }
  res.tables.push_back(std::move(all));
  if (punched) {
    Table holes;
    holes.title = "Hole locations (two holes per row, same on both sides)";
    holes.head = {"Row", "From large end", "From small-end cut line", "Hole center to edge",
                  "Hole center to centerline"};
    // The table is set open only when the cut gore is the pattern on view.
    holes.open = cutView;
    holes.rows.reserve(hc.rows.size());
    // Subtracting the cut turns a position along the uncut gore into a distance from the cut line:
    // 50 with a cut of 10 reads 40. The distance to the edge is the half width less the distance
    // to the centerline: 7.4 less 6 reads 1.4. The centered hole has no such pair and gets text
    // instead.
    for (const auto& h : hc.rows)
      holes.rows.push_back(cellsOf(
          (h.mid ? std::string("Small end, centered") : num(h.k)) + (h.ok ? "" : " (too narrow, no holes)"),
          fmtIn(in, h.d), fmtIn(in, h.x - hc.cut), h.mid ? std::string("—") : fmtIn(in, h.w - h.y),
          h.mid ? std::string("1 hole, centered") : fmtIn(in, h.y)));
    res.tables.push_back(std::move(holes));
  }
  // The tip in one piece: a chain of + would grow it again at every step.
  const std::string holeTip =
      punched
          ? concat({"<br><b>Holes</b>: spacing = (total − cut) ÷ divisions = ", fmtIn(in, hc.s),
                    "; the first row sits ", fmtIn(in, gap),
                    " from the large end, each next row one spacing toward the apex, both holes inset ",
                    fmtIn(in, gap), " from the edges",
                    tip > 0 ? concat({", and one centred hole ", fmtIn(in, tip), " from the apex cut line"})
                            : std::string(),
                    ".",
                    skipped > 0 ? concat({" ", num(skipped), " row(s) too narrow for holes were skipped."})
                                : std::string()})
          : std::string();
  // The large end is node segs + 1, in step with the numbering of the data table: node 16 for 15
  // segments.
  res.tip =
      concat({"<b>", num(N), " gores</b> close the head. Node 1 is the small end (pole), node ",
              num(segs + 1), " the large end.<br>The stretch allowance (", fmtIn(in, stretch),
              ") is an empirical forming compensation; enter 0 when the gores fit without it.<br>The inner "
              "circle cut length is interpolated within the segment that holds the hole radius. The cut gore "
              "is trimmed there at the apex and extended straight at the base by ",
              fmtIn(in, ext), ".", holeTip, "<br>The 3D view shows the whole head."});
  // Last: the figure takes the model and the cut gore over.
  if (cutView)
    res.figData = GoreCutFigure{std::move(g), std::move(hc), segs, static_cast<int>(N), punched, hd};
  else
    res.figData = GoreFigure{std::move(g), std::move(hc), segs};
  return res;
}

// ---- h2 ----

inline const char* const H2_BY_CIRCUMFERENCE = "By circumference";
inline const char* const H2_BY_DIAMETER = "By diameter";

const Field H2_BY =
    choiceField("h2_by", "Calculation method", {H2_BY_CIRCUMFERENCE, H2_BY_DIAMETER}, H2_BY_CIRCUMFERENCE);
// One field holds the number for both methods. The label given here fits the circumference method,
// and the fields function of the type replaces it for the other.
const Field H2_V = circumferenceField("h2_v", "Circumference", "Entered per the method above", 100);

// Shared by the calculation, the label and the quick fill, so all three agree on the method.
bool byDiameter(const CalcInput& in) {
  return sv(in, H2_BY) == H2_BY_DIAMETER;
}

// While the circle is computed by its diameter, the quick fill writes the total OD itself.
bool circleByDiameter(std::string_view fieldId, const CalcInput& in) {
  // Both parts are needed: the method field itself must not match, and by circumference the number
  // is not a diameter.
  return fieldId == H2_V.id && byDiameter(in);
}

Result h2Run(const std::string&, const CalcInput& in) {
  const double v = val(in, H2_V);
  // Also refuses a value that is not a number, as the comparison is then false.
  if (!(v > 0)) return E("Invalid value", "Circumference or diameter must be greater than 0.");
  const bool diameter = byDiameter(in);
  // Both sizes are derived from the one number. An entry of 100 by circumference gives a diameter
  // of about 31.83 and a radius of about 15.92; by diameter it gives a circumference of about
  // 314.16 and a radius of 50.
  const double D = diameter ? v : v / PI, C = diameter ? PI * v : v, R = D / 2;
  Result res;
  res.cutGeo = {circleBlank(R)};
  // The piece reuses the geometry just drawn, so the sheet and the cut piece show the same circle,
  // needed once.
  res.cutPieces = {CutPiece{"circle", "Full circle", res.cutGeo, 1}};
  res.figName = "Full circle (round blank)";
  res.figData = CircleFigure{C, D, R};
  // Only the area names its own unit, the squared one; the other rows leave theirs empty.
  res.key = {
      {"Diameter", "Circumference ÷ π, or enter the diameter directly", fmtIn(in, D), true, {}},
      {"Circumference", "Diameter × π, or enter the circumference directly", fmtIn(in, C), true, {}},
      {"Radius", "Diameter ÷ 2", fmtIn(in, R), false, {}},
      {"Area", "π × radius²", fmtIn(in, PI * R * R), false, unitOf(in) + "²"},
  };
  res.tip = "The blank is a true circle: it is exported as a circle, never as a polygon.<br>Enter the " +
            std::string(diameter ? "diameter" : "circumference") +
            " as the method says; switching the method keeps the number and changes its meaning.";
  return res;
}

// ---- descriptors ----

const RegisterComponentType H1_TYPE{[] {
  ComponentType t;
  t.page = {"h1",
            "head",
            "Vessel Head Gore (10–20 Segs)",
            "Dished Head Petals · Apex Hole & Rivet Punch",
            "gore",
            true,
            true,
            {}};
  t.position = 16;
  t.fields = h1Fields;
  // Returning the address is sound because h1FieldList refers to a list made once for the whole
  // run of the program, never to a temporary.
  t.declaredFields = [](std::string_view, const CalcInput& in) { return &h1FieldList(in); };
  t.groups = h1Groups;
  t.run = h1Run;
  t.knownFields = h1Known();
  // These are the two figures h1Run can store in figData; a third one there would need its kind
  // listed here.
  t.figureKinds = {std::string(GoreFigure::KIND), std::string(GoreCutFigure::KIND)};
  // Fields of a single count are named by literal ids because those ids are built from the prefix.
  // The 12 segment case leaves out the stretch fields, so its 0.05 on the first 3 segments comes
  // from H1DEF. The trim of 0.2 in the last case is accepted because it stays within the default
  // lap of 0.4.
  t.referenceCases = {
      {"cut gore with holes", "", Unit::Mm, {{H1_VIEW.id, H1_CUT_VIEW}}},
      {"12 segments, stretch on the first 3, cut gore in inches",
       "",
       Unit::In,
       {{H1_N.id, "12"},
        {H1_VIEW.id, H1_CUT_VIEW},
        {"h1_12_C", "120 1/2"},
        {"h1_12_h", "16"},
        {"h1_12_hole", "5"}}},
      {"no apex hole, no holes", "", Unit::Mm, {{H1_N.id, "10"}, {"h1_10_hole", "0"}, {H1_HN.id, "0"}}},
      {"20 segments with a taper trim, no centred hole",
       "",
       Unit::Cm,
       {{H1_N.id, "20"}, {H1_VIEW.id, H1_CUT_VIEW}, {"h1_20_nw", "0.2"}, {H1_HT.id, "0"}, {H1_EXT.id, "0"}}}};
  return t;
}()};

const RegisterComponentType H2_TYPE{[] {
  ComponentType t;
  t.page = {"h2",
            "head",
            "Full Circle Disc & Ring",
            "Circumference / Diameter · True Circle Blank",
            "circle",
            false,
            true,
            {}};
  t.position = 17;
  t.run = h2Run;
  t.figureKinds = {std::string(CircleFigure::KIND)};
  t.referenceCases = {
      {"by diameter in inches", "", Unit::In, {{H2_BY.id, H2_BY_DIAMETER}, {H2_V.id, "48 1/2"}}},
      {"a disc wider than a metre", "", Unit::Mm, {{H2_V.id, "6000"}}}};
  // Has to come before the wrapper below, which takes over the fields function that is set here.
  t = withModeFields(std::move(t),
                     {{"", {H2_BY, H2_V}, {group("Circle Calculation Mode & Dimension", {&H2_BY, &H2_V})}}});
  // The earlier function is captured by value, so the new one calls the stored copy and not itself
  // once it has replaced it.
  t.fields = [declared = t.fields](const std::string& mode, const CalcInput& in) {
    FieldList out = declared(mode, in);
    // Only the label changes. The id stays the same, which is why a number already typed survives
    // a switch of the method.
    for (auto& f : out)
      if (f.id == H2_V.id && byDiameter(in)) f.label = "Diameter";
    return out;
  };
  // Lets the quick fill ask, for each field and input, whether it should write a diameter rather
  // than a circumference.
  t.quickFillTakesDiameter = circleByDiameter;
  return t;
}()};

} // namespace
} // namespace pf
