// The reducer family: r1 (universal concentric / eccentric reducer, developed as an oblique cone) and r2
// (eccentric reducer by 24-division triangulation): page entries, fields and input steps, checks in order,
// and the result rows.
#include "base/error.hpp"
#include "base/number_format.hpp"
#include "base/text_concat.hpp"
#include "catalog/component_registry.hpp"
#include "catalog/compute.hpp"
#include "catalog/field_builders.hpp"
#include "catalog/output_builders.hpp"
#include "catalog/reducer_figure.hpp"
#include "kernel/geometry_helpers.hpp"
#include "kernel/reducers.hpp"

#include <cmath>

namespace pf {
namespace {

std::string num(long long v) {
  return std::to_string(v);
}

// ---- fields ----

const Field R1_CB = circumferenceField("r1_Cb", "Large End Circumference", "", 100);
const Field R1_CS = circumferenceField("r1_Cs", "Small End Circumference", "", 60);
const Field R1_H = lengthField("r1_h", "Vertical Height", "Perpendicular height", 25);
// The choices are texts, yet the default is the number 16; r1Run reads the field as a count
// through cnt().
const Field R1_N = choiceField("r1_n", "Layout Divisions", {"12", "16"}, 16, Measure::Count);
const Field R1_PARTS = countField("r1_parts", "Circumferential Pieces", "1 = single bottom seam", 1);
const Field R1_ETWO = lengthField("r1_etwo", "Outer offset", "Positive = inset inward", 3);
// Each offset field belongs to one mode only. Both feed the same offset in r1Run, where a positive
// value insets the small end and a negative one lets it overhang the vertical.
const Field R1_EOBL =
    lengthField("r1_eobl", "Outer offset", "Enter a negative value if past the vertical line", -5);
const Field R1_AB = lengthField("r1_ab", "Large End Collar", "Extended along element", 5);
const Field R1_AS = lengthField("r1_as", "Small End Collar", "Extended inward along element", 5);
const Field R1_LAP = lengthField("r1_lap", "Longitudinal Seam Lap", "Added to each seam edge", 2.5);

const Field R2_H = lengthField("r2_h", "Vertical Height", "", 80);
const Field R2_CB = circumferenceField("r2_Cb", "Large End Circumference", "", 100);
const Field R2_CS = circumferenceField("r2_Cs", "Small End Circumference", "", 60);
// The sign runs opposite to the r1 offsets: a positive value moves the small end outward past the
// vertical side.
const Field R2_E = lengthField("r2_e", "Outer Offset", "0 = one side vertical", 0);
const Field R2_PARTS = countField("r2_parts", "Circumferential Pieces", "Divisor of 24 (1, 2, 4…)", 1);
const Field R2_AB = lengthField("r2_ab", "Large End Collar", "Along true-length line", 5);
const Field R2_AS = lengthField("r2_as", "Small End Collar", "Along true-length line", 5);
const Field R2_LAP = lengthField("r2_lap", "Seam Lap Allowance", "Added to each seam edge", 2.5);

// Shared by both reducers. An empty result means the allowances are usable; otherwise the caller
// returns the message as its own result. Zero is allowed, so a bare net pattern can be made.
std::optional<Result> allowanceCheck(const Allowances& al) {
  if (al.ab < 0 || al.as < 0 || al.lap < 0)
    return E("Invalid allowance",
             "Large-end allowance, small-end allowance, and circumferential seam lap cannot be negative.");
  return std::nullopt;
}

// A piece whose laps reach round past a full turn would overlap itself on the sheet.
Result overlapError() {
  return E("Seam laps overlap",
           "The flat pattern with its seam laps would reach past a full circle and overlap "
           "itself; reduce the seam lap or make the cone steeper.");
}

std::string piecesText(int count) {
  // A single piece adds nothing to the title, while 3 adds " · 3 pcs".
  return count > 1 ? " · " + num(count) + " pcs" : "";
}

// ---- r1 ----

Result r1Run(const std::string& mode, const CalcInput& in) {
  // The checks go from plain sizes to ones that need the model, and each relies on those before
  // it: the offset limit needs the circumferences in order, and the collar and overlap tests need
  // the developed cone. Messages for dimensions come back as a result, while a bad division count
  // or a piece that does not close is thrown as a UserError.
  const double Cb = val(in, R1_CB), Cs = val(in, R1_CS), h = val(in, R1_H);
  // Equal circumferences are refused too, so the radius difference below is positive and the sides
  // do converge to an apex.
  if (!(Cb > Cs && Cs > 0 && h > 0))
    return E("Dimensions don't match",
             "Large circumference must be greater than small circumference, and all three values must be "
             "positive.");
  const long long parts = cnt(in, R1_PARTS);
  if (parts < 1)
    return E("Invalid circumferential division", "Circumferential pieces must be an integer greater than 0.");
  // The limit of 24 pieces also keeps the later cast from long long to int in range.
  if (auto big = tooMany(static_cast<double>(parts), 24, "Circumferential pieces")) return *big;
  // A circumference difference divided by 2π is the difference of the radii: 100 and 60 give 40 /
  // 6.283 = 6.37.
  const double dR = (Cb - Cs) / (2 * PI);
  // The mode only decides where the offset comes from: concentric takes the full radius
  // difference, two modes read their own field, and anything else, "ecc" included, gets 0 for one
  // vertical side.
  const double e = mode == "con"   ? dR
                   : mode == "two" ? val(in, R1_ETWO)
                   : mode == "obl" ? val(in, R1_EOBL)
                                   : 0;
  // The limit holds in both directions. With circumferences 100 and 60, an overhang of -5 passes
  // and -7 is refused, since the limit is 6.37. The small margin keeps rounding from refusing an
  // offset that sits right on the limit.
  if (std::fabs(e) > dR + 1e-9)
    return E("Outer offset out of range",
             "Outer offset can be at most " + fmtIn(in, dR) +
                 " (difference of the large and small end radii; any larger and it passes the vertical point "
                 "of the lower pipe, so it is no longer a reducer); convert any measured excess using the "
                 "original table's convention before entering. You entered " +
                 fmtIn(in, e) + ".");
  const Allowances al{val(in, R1_AB), val(in, R1_AS), val(in, R1_LAP)};
  if (auto bad = allowanceCheck(al)) return *bad;
  const long long n = cnt(in, R1_N);
  // The form offers 12 and 16, but the calculation accepts the whole range from 4 to 360. The
  // check must come before calcReducer, which takes n as an int.
  if (n < 4 || n > 360) throw UserError("Layout divisions must be a whole number from 4 to 360.");

  ReducerModel m = calcReducer({Cb, Cs, h, e, static_cast<int>(n)});
  // The small-end collar runs inward along the radial lines, towards the apex, so the shortest
  // line is the first to run out of room. If that one has enough length, the longer ones do too.
  const double shortest = m.shortestLs();
  if (!smallEndFits(al.as, al.lap, shortest))
    return E("Small-end allowance too large",
             "The shortest radial line at the small end is only " + fmtIn(in, shortest) +
                 ", small-end allowance + lap = " + fmtIn(in, al.as + al.lap) + " does not fit.");
  const int count = static_cast<int>(parts);
  // The whole piece is developed even when the reducer is split, because the drawing, the material
  // box and the overlap test use it. The separate pieces are made only for a count above 1.
  SectorPiece whole = reducerPiece(m, al);
  const std::vector<SectorPiece> pieces =
      count > 1 ? reducerPieces(m, al, count) : std::vector<SectorPiece>{};
  // With several pieces, closing is checked on each of them instead of on the whole, as those are
  // the outlines that go out as cut pieces.
  if (count == 1 && !whole.ok) throw UserError("The reducer piece does not close.");
  for (const auto& pc : pieces)
    if (!pc.ok) throw UserError("The reducer piece does not close.");
  // The overlap flag is read from the whole piece for every count, so splitting the reducer does
  // not get round this message.
  if (whole.overlapsItself) return overlapError();

  Result res;
  res.solid = true;
  res.cutGeo.push_back(whole.cutGeo());
  // cutGeo above keeps the one whole outline for the drawing, while the cut pieces follow the
  // count: 4 gives the ids "shell-1" to "shell-4", and a single piece is plain "shell".
  if (count == 1)
    res.cutPieces.push_back(cutPiece("shell", "Reducer flat pattern", whole.cutGeo()));
  else
    for (int k = 0; k < count; ++k)
      res.cutPieces.push_back(cutPiece("shell-" + num(k + 1),
                                       "Reducer flat pattern piece " + num(k + 1) + "/" + num(count),
                                       pieces[static_cast<size_t>(k)].cutGeo()));
  // This is a reference into whole, so it may be read only until whole is moved into the figure at
  // the end.
  const BBox& box = whole.box;
  const HotRows legend{{"Large-end allowance", fmtIn(in, al.ab)},
                       {"Small-end allowance", fmtIn(in, al.as)},
                       {"Circumferential seam lap (each side)", fmtIn(in, al.lap)},
                       {"Material width", fmtIn(in, box.w)},
                       {"Material height", fmtIn(in, box.h)}};
  res.figName = "Reducer flat pattern (incl. allowances and lap" + piecesText(count) + ")";

  res.key = {
      {"Concentric reducer offset",
       "Enter this as the outer offset to get a concentric reducer",
       fmtIn(in, m.eCon),
       false,
       {}},
      {"Circumferential pieces",
       "Seams are evenly divided around the circumference starting from the lowest point; 1 = one seam at "
       "the "
       "bottom",
       num(count) + " pcs", false, NU},
      // The step is the straight chord between adjacent stations of the round end, as it is measured on the
      // formed reducer; along the flat pattern's arc the step is slightly longer.
      {"Mid-cut length",
       "Straight chord between adjacent stations on the round large end (3D, not along the flat arc)",
       fmtIn(in, m.stepB),
       true,
       {}},
      {"Small-end chord step",
       "Straight chord between adjacent stations on the round small end (3D)",
       fmtIn(in, m.stepS),
       true,
       {}},
      {"Material bounding box",
       "Includes reducer allowance and girth-seam lap",
       fmtIn(in, box.w) + " × " + fmtIn(in, box.h),
       true,
       {}},
      {"Large apex height", "Cone apex to large-end plane", fmtIn(in, m.Hb), false, {}},
      {"Small apex height", "Cone apex to small-end plane", fmtIn(in, m.Hs), false, {}},
  };
  Table all;
  all.head = {"No.",
              "Angle",
              "Large-end length",
              "Small-end length",
              "Net length",
              "Large-end length with allowance",
              "Small-end length with allowance"};
  // Half the stations are enough, because the cone is symmetric about the plane through its lowest
  // and highest lines: 16 divisions give 9 rows and 12 give 7, both end stations included.
  const int rows = m.n / 2 + 1;
  res.list.reserve(static_cast<size_t>(rows));
  all.rows.reserve(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    // Lengths are measured from the apex, so the large-end collar adds and the small-end collar
    // subtracts. With Lb = 60, Ls = 30 and collars of 5, the lengths with allowance are 65 and 25.
    const auto& s = m.st[static_cast<size_t>(i)];
    // Each value is written once and shown twice, in the list and in the table.
    std::string deg = fmt(s.deg, 1) + "°", withB = fmtIn(in, s.Lb + al.ab), withS = fmtIn(in, s.Ls - al.as);
    std::string lb = fmtIn(in, s.Lb), ls = fmtIn(in, s.Ls), lu = fmtIn(in, s.Lu);
    const std::string no = num(i + 1);
    // This entry copies lb and ls, so it must come before the loop below, which moves the strings
    // away.
    res.list.push_back({concat({"Large-end length ", no, " / Small-end length ", no}),
                        concat({deg, " · Net length ", lu, " · With allowance ", withB, " / ", withS}), lb,
                        ls});
    std::vector<Cell>& row = all.rows.emplace_back();
    row.reserve(7);
    row.emplace_back(static_cast<double>(i + 1));
    // The order of the pointers must match the headings after "No.", since each cell is placed by
    // position alone.
    for (std::string* cell : {&deg, &lb, &ls, &lu, &withB, &withS})
      row.emplace_back(std::move(*cell));
  }
  res.table = std::move(all);

  // The branches mirror the choice of offset above, with the flat-on-side text as the fallback. A
  // new mode needs a branch in both places.
  std::string use =
      mode == "con"
          ? "For a <b>concentric</b> reducer the offset is the concentric offset " + fmtIn(in, m.eCon) + "."
      : mode == "two" ? "For a <b>dual-taper</b> reducer enter the measured offset of the small end "
                        "from the large end's outer edge."
      : mode == "obl" ? "For an <b>oblique cone</b> enter a measured overhang beyond the vertical "
                        "as a negative excess."
                      : "For a <b>flat-on-side</b> eccentric reducer the offset is 0: one side is "
                        "vertical.";
  res.tip = concat(
      {use,
       "<br><b>Collars</b> run along the radial lines: large-end length + large-end collar, small-end length "
       "− small-end collar. The seam lap (",
       fmtIn(in, al.lap),
       ") is added to both seam edges.<br>Solid lines are cut lines, dash-dot lines the net pattern.<br>"
       "<b>Pieces</b>: 1 = one seam at the lowest point, 2 = lowest + highest point, 4 = plus the quarter "
       "points. Nesting cuts each piece separately; the split lines in the drawing are not exported."});
  // Last: the record takes over the model and the piece the rows above read.
  res.figData = ReducerFigure{std::move(m), {}, std::move(whole), count, legend};
  return res;
}

// ---- r2 ----

Result r2Run(const std::string&, const CalcInput& in) {
  // Works in a fixed 24 divisions, so there is no division input. Sizes, offset, piece count and
  // allowances are checked first; whether the triangles close is known only after the layout has
  // been built.
  const double h = val(in, R2_H), Cb = val(in, R2_CB), Cs = val(in, R2_CS), e = val(in, R2_E);
  if (!(Cb > Cs && Cs > 0 && h > 0))
    return E("Dimensions don't match",
             "Large circumference must be greater than small circumference, and vertical height must be "
             "positive.");
  const double dR = (Cb - Cs) / (2 * PI);
  // The offset is added to the radius difference to give the centre distance. With a difference of
  // 6.37, an offset of 0 leaves one side vertical, -6.37 puts the centres in line and +6.37
  // doubles the distance, so the limit covers both directions.
  if (std::fabs(e) > dR + 1e-9)
    return E("Outer offset out of range", "Outer offset can be at most " + fmtIn(in, dR) +
                                              " (difference between large and small radii); you entered " +
                                              fmtIn(in, e) + ".");
  const long long parts = cnt(in, R2_PARTS);
  // Testing for less than 1 first keeps a zero out of the remainder. The divisor rule also caps
  // the count: 5 fails with remainder 4, and anything above 24 leaves 24, so the later cast to int
  // fits.
  if (parts < 1 || 24 % parts != 0)
    return E("Invalid circumferential division",
             "The triangulation method unfolds into 24 divisions, so the number of circumference splits must "
             "divide 24 evenly (1, 2, 3, 4, 6, 8, 12, 24). You entered " +
                 num(parts) + ".");
  const Allowances al{val(in, R2_AB), val(in, R2_AS), val(in, R2_LAP)};
  if (auto bad = allowanceCheck(al)) return *bad;

  TriModel m = calcTri({h, Cb, Cs, e});
  TriLayout L = triFlatGeometry(m, al);
  // Must stay ahead of all uses of the layout below: when the triangles do not close, there is no
  // valid outline to cut or split.
  if (!L.closes)
    return E("Reducer too flat to triangulate",
             "The true-length lines are too short for the 24 triangles of the layout to close; increase the "
             "vertical height.");
  const int count = static_cast<int>(parts);
  Result res;
  res.solid = true;
  // The outline is copied here and not moved, because the pieces and the figure still need the
  // complete layout.
  res.cutGeo.push_back(L.outline);
  if (count == 1)
    res.cutPieces.push_back(cutPiece("shell", "Triangulation reducer flat pattern", L.outline));
  else {
    // Each outline is used once, so the loop may move it out. The list must hold one outline for
    // each of the count pieces, as it is indexed by k without a check.
    auto outlines = triFlatPieces(L, count);
    for (int k = 0; k < count; ++k)
      res.cutPieces.push_back(cutPiece("shell-" + num(k + 1),
                                       "Triangulation flat pattern, piece " + num(k + 1) + "/" + num(count),
                                       std::move(outlines[static_cast<size_t>(k)])));
  }
  res.figName = "Triangulation flat pattern (with allowance and lap" + piecesText(count) + ")";
  res.key = {
      {"Offset",
       "Center distance between large and small openings = R − r + outer offset (calculated)",
       fmtIn(in, m.X),
       false,
       {}},
      {"Circumferential pieces",
       "Seam is taken from the lowest point (No. 13) in 24 divisions; the highest point is No. 1",
       num(count) + " pcs", false, NU},
      {"Large end, 24 divisions", "", fmtIn(in, m.arcB), true, {}},
      {"Small end, 24 divisions", "", fmtIn(in, m.arcS), true, {}},
  };
  Table lines;
  lines.title = "True-length lines (large k → small k)";
  lines.head = {"No.", "Angle", "Longest line using k", "With allowance"};
  lines.open = true;
  // Thirteen lines cover half the circumference in steps of 15°, from No. 1 at 0° to No. 13 at
  // 180°; the other half repeats them.
  for (int k = 0; k <= 12; ++k) {
    // Both collars lie on the same line, one beyond each end, so both are added: a line of 80 with
    // collars of 5 and 5 shows 90.
    const double l = m.lines[static_cast<size_t>(k)];
    lines.rows.push_back(
        {static_cast<double>(k + 1), num(15 * k) + "°", fmtIn(in, l), fmtIn(in, l + al.ab + al.as)});
  }
  Table diags;
  diags.title = "Diagonals (large k → small k+1)";
  diags.head = {"No.", "Connection", "Length"};
  diags.open = true;
  diags.rows.reserve(12);
  // One diagonal crosses each gap between neighbouring lines, so 13 lines have 12. The last joins
  // large 12 to small 13, and going further would leave the listed half.
  for (int k = 0; k < 12; ++k)
    diags.rows.push_back(cellsOf(static_cast<double>(k + 1),
                                 "Large " + num(k + 1) + " to small " + num(k + 2),
                                 fmtIn(in, m.diag[static_cast<size_t>(k)])));
  res.tables.push_back(std::move(lines));
  res.tables.push_back(std::move(diags));
  res.tip =
      "Divide both openings into <b>24</b> (No. 1 on the slanted side, No. 13 on the vertical side). Draw "
      "the true-length lines first, then locate each point by crossing the diagonals; the triangle bases "
      "are the 24th parts of the circumferences.<br>The collars run along each true-length line; the two "
      "No. 13 seam lines are each set outward by the lap (" +
      fmtIn(in, al.lap) +
      ").<br><b>Pieces</b>: 1 piece seams at No. 13; 2 at No. 13 and No. 1; 4 also at No. 7 and No. 19; "
      "every piece has laps on both seams.<br>In this reducer a positive offset moves the small end "
      "outward past the vertical side, the opposite of the universal reducer.";
  // The model and the layout are handed over here, so any new row that reads m or L has to be
  // added above this line.
  res.figData = TriFigure{std::move(m), std::move(L), count};
  return res;
}

// ---- descriptors ----

std::vector<ModeFields> r1Modes() {
  // Builds the field list and form groups of each mode. The ids must match the strings r1Run
  // compares and the modes on the R1_TYPE page; an id r1Run does not know would be calculated with
  // offset 0.
  std::vector<ModeFields> modes;
  for (const char* mode : {"ecc", "con", "two", "obl"}) {
    const std::string md = mode;
    FieldList fields{R1_CB, R1_CS, R1_H, R1_N, R1_PARTS};
    // The pointers refer to the constants at the top and not to the copies in fields, which end
    // with each pass of the loop.
    std::vector<const Field*> mid{&R1_N, &R1_PARTS};
    // The comma puts both calls under the one condition, so the offset joins the field list and
    // its group together or not at all.
    if (md == "two") fields.push_back(R1_ETWO), mid.push_back(&R1_ETWO);
    if (md == "obl") fields.push_back(R1_EOBL), mid.push_back(&R1_EOBL);
    // Added after the offset, so the list order follows the order of the groups.
    for (const Field* f : {&R1_AB, &R1_AS, &R1_LAP})
      fields.push_back(*f);
    modes.push_back({md,
                     fields,
                     {group("End Circumferences & Vertical Height", {&R1_CB, &R1_CS, &R1_H}),
                      group("Divisions, Segments & Offset", mid),
                      group("Collar & Seam Lap Allowances", {&R1_AB, &R1_AS, &R1_LAP})}});
  }
  return modes;
}

const RegisterComponentType R1_TYPE{[] {
  // Runs during start-up initialisation, so the field constants that r1Modes copies must be
  // defined earlier in this file.
  ComponentType t;
  t.page = {"r1",
            "red",
            "Universal Concentric / Eccentric Reducer",
            "Flat-on-Bottom / Concentric / Offset / Oblique",
            "reducer",
            true,
            true,
            {{"ecc", "Flat-on-Side Eccentric", "One side vertical (default)"},
             {"con", "Concentric", "Coaxial ends"},
             {"two", "Dual-Taper Offset", "Both sides sloped"},
             {"obl", "Oblique Cone", "Small end overhangs vertical"}}};
  t.position = 4;
  t.run = r1Run;
  t.figureKinds = {std::string(ReducerFigure::KIND)};
  // The four cases use each mode once, with piece counts of 4, 3 and 2, and one case that sets the
  // lap and the large-end collar to 0.
  t.referenceCases = {
      {"concentric in four pieces", "con", Unit::Mm, {{R1_PARTS.id, "4"}}},
      {"dual taper in inches, 12 divisions", "two", Unit::In, {{R1_N.id, "12"}, {R1_PARTS.id, "3"}}},
      {"oblique cone in cm", "obl", Unit::Cm, {{R1_PARTS.id, "2"}}},
      {"flat on side, no laps", "ecc", Unit::Mm, {{R1_LAP.id, "0"}, {R1_AB.id, "0"}}}};
  return withModeFields(std::move(t), r1Modes());
}()};

const RegisterComponentType R2_TYPE{[] {
  ComponentType t;
  t.page = {"r2",
            "red",
            "Eccentric Reducer (24-Div Triangulation)",
            "24 Divisions · True Lengths & Diagonals",
            "reducer",
            true,
            true,
            {}};
  t.position = 5;
  t.run = r2Run;
  t.figureKinds = {std::string(TriFigure::KIND)};
  // The piece counts must divide 24 or r2Run refuses the case; 3 and 4 do, and the last case tests
  // the net pattern with all allowances at 0.
  t.referenceCases = {
      {"three pieces with an offset in mm", "", Unit::Mm, {{R2_PARTS.id, "3"}, {R2_E.id, "3"}}},
      {"four pieces in inches", "", Unit::In, {{R2_PARTS.id, "4"}}},
      {"no allowances", "", Unit::Mm, {{R2_AB.id, "0"}, {R2_AS.id, "0"}, {R2_LAP.id, "0"}}}};
  // The page declares no modes, so its fields are registered under the empty mode id, the same one
  // modeIds returns for such a page.
  return withModeFields(std::move(t),
                        {{"",
                          {R2_H, R2_CB, R2_CS, R2_E, R2_PARTS, R2_AB, R2_AS, R2_LAP},
                          {group("Large & Small End Circumferences", {&R2_CB, &R2_CS}),
                           group("Vertical Height, Offset & Segments", {&R2_H, &R2_E, &R2_PARTS}),
                           group("Collar & Seam Lap Allowances", {&R2_AB, &R2_AS, &R2_LAP})}}});
}()};

} // namespace
} // namespace pf
