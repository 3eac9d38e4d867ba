// The cone family: r3 (concentric cone reducer), r5 (multi-course segmented cone) and r7 (spherical tank
// dome cap): page entries, fields and input steps, checks in order, and the result rows.
#include "base/error.hpp"
#include "base/number_format.hpp"
#include "catalog/component_registry.hpp"
#include "catalog/compute.hpp"
#include "catalog/cone_figure.hpp"
#include "catalog/field_builders.hpp"
#include "catalog/output_builders.hpp"
#include "kernel/cones.hpp"
#include "kernel/geometry_helpers.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace pf {
namespace {

// Each run function follows one path: it reads the typed values through the field constants,
// returns a titled error at the first rule they break, has the kernel build a model, lays out flat
// pieces with collars and laps, and fills a Result with outlines, rows, tables and figure data.
// The order of the checks matters, because later steps divide, cast or allocate on values that
// earlier ones have bounded. The same constants also form the field lists of the descriptors at
// the end, so they must be defined above them. Nothing mutable is shared between runs.
std::string num(long long v) {
  return std::to_string(v);
}

// ---- fields ----

const Field R3_CB = circumferenceField("r3_Cb", "Large End Circumference", "", 300);
// The numbers given for this group pass r3Run's own slant and section checks: ends of 300 and 240
// around differ by 60 / 2π ≈ 9.55 in radius, well under the slant of 30, and the section length of
// 10 lies inside that slant.
const Field R3_CS = circumferenceField("r3_Cs", "Small End Circumference", "", 240);
const Field R3_L = lengthField("r3_L", "Slant Length", "Measured along cone side", 30);
const Field R3_P = countField("r3_p", "Brake Fold Facets", "Press-brake facet count", 11);
const Field R3_C = lengthField("r3_c", "Sub-Section Slant Length", "Measured from small end", 10);
const Field R3_SHEETS = countField("r3_sheets", "Circumferential Pieces", "Equal sector split", 1);
const Field R3_AB = lengthField("r3_ab", "Large End Collar", "Radial extension", 5);
const Field R3_AS = lengthField("r3_as", "Small End Collar", "Radial inward allowance", 5);
const Field R3_LAP = lengthField("r3_lap", "Seam Lap Allowance", "Added to each seam edge", 2.5);

// The course lengths: a comma list of lengths, each converted on its own when the unit changes.
Field courseLengthsField() {
  Field f = lengthField("r5_cs", "Custom Course Slant Lengths",
                        "Comma-separated from large end; blank = equal", "");
  // As a text field it is passed over by fieldProblem, which reads a single number and would
  // refuse a list such as "300, 300 400". The items are checked later, in r5Run, through
  // courseItems and plainDecimal.
  f.type = "txt";
  f.lengthList = true;
  f.checked = false;
  return f;
}

// With these numbers and a blank course list, r5Run makes ten courses of 1000 / 10 = 100 each, and
// each of the 8 panels takes 1648 / 8 = 206 of the large end.
const Field R5_CB = circumferenceField("r5_Cb", "Large End Circumference", "", 1648);
const Field R5_CS = circumferenceField("r5_Cs", "Small End Circumference", "", 648);
const Field R5_L = lengthField("r5_L", "Total Slant Length", "", 1000);
const Field R5_N = countField("r5_n", "Panels per Course", "Circumferential panels", 8);
const Field R5_K = countField("r5_k", "Number of Courses", "", 10);
const Field R5_CSL = courseLengthsField();
// Counted from 1. A number outside the courses is not refused: r5Run moves it to the nearest
// existing course. The ring picker of r7 works the same way.
const Field R5_PICK = countField("r5_pick", "Inspect Course #", "", 1);
const Field R5_AB = lengthField("r5_ab", "Large End Collar", "", 5);
const Field R5_AS = lengthField("r5_as", "Small End Collar", "", 5);
const Field R5_LAP = lengthField("r5_lap", "Seam Lap Allowance", "", 2.5);

// A base of 1850.4 around has a radius of about 294.5, so a rise of 72.5 stays well below the
// limit that r7Run sets at that radius.
const Field R7_H = lengthField("r7_h", "Dome Crown Rise", "", 72.5);
const Field R7_C = circumferenceField("r7_C", "Tank Base Circumference", "", 1850.4);
const Field R7_CAP = lengthField("r7_cap", "Apex Cap Diameter", "", 40);
const Field R7_G = countField("r7_g", "Circumferential Gores", "Number of petals", 22);
const Field R7_S = countField("r7_s", "Meridional Rings", "Number of tiers", 5);
const Field R7_PICK = countField("r7_pick", "Inspect Ring #", "", 1);
const Field R7_AB = lengthField("r7_ab", "Base End Collar", "", 5);
const Field R7_AS = lengthField("r7_as", "Top End Collar", "", 5);
const Field R7_LAP = lengthField("r7_lap", "Gore Seam Lap", "", 2.5);

// ---- shared ----

std::optional<Result> allowanceCheck(const Allowances& al) {
  // Zero is accepted for all three and means no collar or no lap. A negative value would cut into
  // the net piece instead of adding material, so it is refused before any piece is laid out.
  if (al.ab < 0 || al.as < 0 || al.lap < 0)
    return E("Invalid allowance",
             "Large-end allowance, small-end allowance, and circumferential seam lap cannot be negative.");
  return std::nullopt;
}

// A slant no longer than the difference of the end radii cannot join the two ends: the fan would reach a
// full turn or more.
std::optional<Result> slantCheck(const CalcInput& in, const std::string& what, double L, double Cb,
                                 double Cs) {
  // The fan's angle in radians is (Cb − Cs) / L. For 300, 240 and a slant of 30 that is 60 / 30 =
  // 2, about 115°; at a slant of 9.55 it would be 2π, a closed circle. The margin KERNEL_EPS also
  // refuses a slant that equals the difference up to rounding. Callers must already have
  // established that Cb is larger than Cs.
  const double dR = coneRadiusDifference(Cb, Cs);
  if (L > dR + KERNEL_EPS) return std::nullopt;
  return E("Slant length too short", what + " must be greater than " + fmtIn(in, dR) +
                                         ", the difference of the large-end and small-end radii; a shorter "
                                         "slant cannot join the two ends (you entered " +
                                         fmtIn(in, L) + ").");
}

// Needed besides slantCheck, which looks at the net cone alone: a fan just short of a full turn
// passes there, and its laps can still carry it over. The three run functions return this once a
// laid-out piece reports overlapsItself.
Result overlapError() {
  return E("Seam laps overlap",
           "The flat pattern with its seam laps would reach past a full circle and overlap "
           "itself; reduce the seam lap or make the cone steeper.");
}

// Width comes first, matching the "Width × height" wording of the r7 row that shows it; the gore
// table uses the same order.
std::string box(const CalcInput& in, const BBox& b) {
  return fmtIn(in, b.w) + " × " + fmtIn(in, b.h);
}

// ---- r3 ----

Result r3Run(const std::string&, const CalcInput& in) {
  const double Cb = val(in, R3_CB), Cs = val(in, R3_CS), L = val(in, R3_L);
  const long long facets = cnt(in, R3_P);
  // Written as a negated conjunction so that a value that is not a number fails as well, since
  // every comparison with it is false. Equal ends are refused too: they make a cylinder, which has
  // no apex to unroll around.
  if (!(Cb > Cs && Cs > 0 && L > 0 && facets > 0))
    return E("Dimensions don't match",
             "Large-end circumference must be greater than small-end circumference; "
             "slant length and number of parts must be positive.");
  if (auto bad = slantCheck(in, "Slant length", L, Cb, Cs)) return *bad;
  // The upper bounds on facets and pieces come before the casts to int further down, so those
  // conversions cannot lose digits.
  if (auto big = tooMany(static_cast<double>(facets), 500, "Number of parts")) return *big;
  const long long sheets = cnt(in, R3_SHEETS);
  if (sheets < 1)
    return E("Invalid circumferential division", "Circumferential pieces must be an integer greater than 0.");
  if (auto big = tooMany(static_cast<double>(sheets), 24, "Circumferential pieces")) return *big;
  // Both limits are strict, because a cut at either end leaves an empty section. By proportion, a
  // cut at 10 along a slant of 30 between 240 and 300 around has a circumference of 240 + 60 · 10
  // / 30 = 260.
  const double cut = val(in, R3_C);
  if (!(cut > 0 && cut < L))
    return E("Invalid first segment slant length",
             "First segment slant length must be greater than 0 and less than the actual slant length " +
                 fmtIn(in, L) + " (you entered " + fmtIn(in, cut) + ").");
  // The values are positional: large-end collar, small-end collar, lap. All three are plain
  // numbers, so a swapped order would compile and give wrong pieces.
  const Allowances al{val(in, R3_AB), val(in, R3_AS), val(in, R3_LAP)};
  if (auto bad = allowanceCheck(al)) return *bad;
  const ConeModel c = calcCone({Cb, Cs, L, static_cast<int>(facets), cut});
  // The small-end collar runs towards the apex and uses up the small radius, so this test needs
  // the model's rs and has to follow calcCone. It also has to precede the layout, which works with
  // the reduced radius.
  if (!smallEndFits(al.as, al.lap, c.rs))
    return E("Small-end allowance too large",
             "Small r is only " + fmtIn(in, c.rs) +
                 ", small-end allowance + lap = " + fmtIn(in, al.as + al.lap) + " does not fit.");
  const int count = static_cast<int>(sheets);
  // The whole fan is laid out even when it is to be split: the material sizes, the figure and the
  // overlap test are taken from it. A fan that overlaps itself is therefore refused even if its
  // separate sectors would not.
  SectorPiece whole = coneFlatPiece(c, al);
  const auto pieces = count > 1 ? coneFlatPieces(c, al, count) : std::vector<SectorPiece>{};
  if (whole.overlapsItself) return overlapError();

  Result res;
  res.solid = true;
  // The undivided outline goes here for one piece or many, while cutPieces holds what is really
  // cut: "shell" alone, or "shell-1", "shell-2" and so on. calcOutput tests both for finite
  // coordinates.
  res.cutGeo.push_back(whole.cutGeo());
  if (count == 1)
    res.cutPieces.push_back(cutPiece("shell", "Concentric reducer fan flat pattern", whole.cutGeo()));
  else
    for (int k = 0; k < count; ++k)
      res.cutPieces.push_back(
          cutPiece("shell-" + num(k + 1),
                   "Concentric reducer fan flat pattern, piece " + num(k + 1) + "/" + num(count),
                   pieces[static_cast<size_t>(k)].cutGeo()));
  // A reference into whole, which is moved into the figure data at the end; whatever needs the box
  // has to read it before then.
  const BBox& b = whole.box;
  const HotRows legend{{"Large-end allowance", fmtIn(in, al.ab)},
                       {"Small-end allowance", fmtIn(in, al.as)},
                       {"Circumferential seam lap (each side)", fmtIn(in, al.lap)},
                       {"Total material height", fmtIn(in, b.h)},
                       {"Material width", fmtIn(in, b.w)}};
  res.figName = "Fan-shaped flat pattern (incl. edge allowance, lap" +
                (count > 1 ? " · " + num(count) + " pcs" : "") + ")";
  // A chord is 2 · r · sin(angle / 2). Collars lengthen or shorten the radius along the generatrix
  // and leave the angle alone, so one factor serves both ends. With an angle of 2 radians and a
  // large radius of 150 plus a collar of 5, the chord is 2 · 155 · sin 1 ≈ 260.9.
  const double hs = std::sin(c.ang / 2);
  res.key = {
      {"Large r", "Apex to large end", fmtIn(in, c.rb), true, {}},
      {"Small r", "Apex to small end", fmtIn(in, c.rs), true, {}},
      {"Circumferential pieces", "Large-end and small-end circumferences divided equally",
       num(count) + " pcs", false, NU},
      {"Large chord", "Straight-line distance between outer arc ends", fmtIn(in, c.chordB), true, {}},
      {"Small chord", "", fmtIn(in, c.chordS), true, {}},
      {"Large r / small r with allowance",
       "Large r + large-end allowance / small r − small-end allowance",
       fmtIn(in, c.rb + al.ab) + " / " + fmtIn(in, c.rs - al.as),
       true,
       {}},
      {"Large / small chord with allowance",
       "Same flat pattern angle",
       fmtIn(in, 2 * (c.rb + al.ab) * hs) + " / " + fmtIn(in, 2 * (c.rs - al.as) * hs),
       false,
       {}},
      {"Total material height", "Incl. edge allowance, lap", fmtIn(in, b.h), true, {}},
      {"Material width", "Incl. edge allowance, lap", fmtIn(in, b.w), true, {}},
      {"Full material height (net)", "Excl. edge allowance", fmtIn(in, c.height), false, {}},
      {"Flat pattern angle", "", fmt(c.angDeg, 2), false, DEG},
  };
  // The fold length is the slant plus both collars, for example 30 + 5 + 5 = 40, because the
  // facets are folded over the full material and not over the net cone.
  res.list = {
      {"Fold division · half length of large end", "Total " + num(facets) + " parts", fmtIn(in, c.trapB), {}},
      {"Fold division · half length of small end", "", fmtIn(in, c.trapS), {}},
      {"Fold division · length",
       "= actual slant length + large-end allowance + small-end allowance",
       fmtIn(in, L + al.ab + al.as),
       {}},
      {"Fold division · lap at both end girth seams", "Added to each side of seam", fmtIn(in, al.lap), {}},
      {"Segmenting · calculated large R", "", fmtIn(in, c.rb), {}},
      {"Segmenting · first segment large-end circumference",
       "Cut from small end at " + fmtIn(in, cut),
       fmtIn(in, c.cutC),
       {}},
  };
  res.tip =
      "With a <b>plate roller</b>, mark the fan with the chords and the full material height.<br>With only "
      "a <b>press brake</b>, use the fold division to fold a multi-sided cone of " +
      num(facets) +
      " facets.<br>For <b>sub-sections</b>, take the first segment's large-end circumference as the next "
      "small circumference.<br>The collars run along the generatrix; the lap (" +
      fmtIn(in, al.lap) +
      ") is offset outward in parallel on both seams.<br>With several pieces the fan is divided equally "
      "by angle, each piece with laps on both seams, nested separately.";
  // This comes last because it takes over the fan: the box and the outlines have been read by now,
  // and whole must not be used afterwards.
  res.figData = ConeFigure{c, std::move(whole), count, legend};
  return res;
}

// ---- r5 ----

// One item of the course list as a plain decimal number (optional sign, digits, optional decimal part).
std::optional<double> plainDecimal(std::string_view s) {
  if (s.empty()) return std::nullopt;
  // The sign is remembered and removed here because from_chars accepts no leading plus. A negative
  // number is still returned as such, and r5Run then refuses it as not positive.
  const bool neg = s.front() == '-';
  if (s.front() == '+' || s.front() == '-') s.remove_prefix(1);
  // A lone sign leaves nothing to read, and a second sign as in "+-5" is no number.
  if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
  // Letters are barred before the conversion because from_chars would also read "inf" and "nan".
  // Exponents, unit marks and fractions fall here as well: "12 3/8" reaches this function as "12"
  // and "3/8", and the second item is refused.
  for (char ch : s)
    if (!(ch == '.' || (ch >= '0' && ch <= '9'))) return std::nullopt;
  double v = 0;
  // The whole item has to be consumed. "1.2.3" stops at the second point after reading 1.2 and is
  // refused, a point alone yields an error, and ".5" and "5." are both read. The result does not
  // depend on the locale's decimal sign.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return neg ? -v : v;
}

// The items of the course list: split at commas (also the full-width comma) and white space, empty items
// dropped.
std::vector<std::string> courseItems(const std::string& text) {
  std::vector<std::string> items;
  std::string cur;
  // Does nothing while no item is open, so neighbouring separators make no empty item: "300, 300
  // 400" gives 300, 300 and 400 although a comma and a space follow the first number.
  const auto flush = [&] {
    if (!cur.empty()) items.push_back(cur);
    cur.clear();
  };
  for (size_t i = 0; i < text.size();) {
    const std::string_view rest(text.data() + i, text.size() - i);
    // The separators outside ASCII are compared as UTF-8 byte sequences, and the index advances by
    // their full length, three bytes here and two for the no-break space. A shorter step would
    // leave stray bytes in the next item.
    if (rest.starts_with("\xEF\xBC\x8C") ||
        rest.starts_with("\xE3\x80\x80")) { // ， and the ideographic space
      flush();
      i += 3;
    } else if (rest.starts_with("\xC2\xA0")) { // no-break space
      flush();
      i += 2;
    } else if (text[i] == ',' || std::string_view(" \t\n\r\f\v").find(text[i]) != std::string_view::npos) {
      flush();
      ++i;
    } else {
      // Bytes of any other character are kept in the item, so that plainDecimal refuses it rather
      // than the text being dropped unnoticed.
      cur += text[i++];
    }
  }
  // The last item has no separator behind it and would be lost without this call.
  flush();
  return items;
}

Result r5Run(const std::string&, const CalcInput& in) {
  const double Cb = val(in, R5_CB), Cs = val(in, R5_CS), L = val(in, R5_L);
  const long long panels = cnt(in, R5_N), k = cnt(in, R5_K);
  if (!(Cb > Cs && Cs > 0 && L > 0 && panels >= 1 && k >= 1))
    return E("Dimensions don't match",
             "Large-end circumference must be greater than small-end circumference; "
             "bands and pieces must be at least 1.");
  // Bounding the count first keeps the equal division below from allocating an enormous list, and
  // keeps the later cast of the panel count within int.
  if (auto big = tooMany(static_cast<double>(k), 200, "Bands")) return *big;
  if (auto big = tooMany(static_cast<double>(panels), 200, "Pieces")) return *big;
  if (auto bad = slantCheck(in, "Total slant length", L, Cb, Cs)) return *bad;
  std::vector<double> cs;
  // A list that has items replaces the number of courses: "300, 300 400" makes three courses
  // whatever that count says, though the count must still have passed the checks above. A blank
  // list, or one made of separators, falls back to equal courses.
  const auto items = courseItems(raw(in, R5_CSL));
  if (items.empty()) {
    cs.assign(static_cast<size_t>(k), L / static_cast<double>(k));
  } else {
    for (const auto& item : items) {
      const auto v = plainDecimal(item);
      if (!v || !(*v > 0) || !std::isfinite(*v))
        return E("Invalid band slant lengths",
                 "Each band slant length must be a positive number, separated by commas.");
      cs.push_back(*v);
    }
    // Listed courses have a lower limit than equal ones, 60 against 200. The test comes after the
    // items are read, so a malformed item is reported before the length of the list.
    if (cs.size() > 60)
      return E("Too many bands",
               "Maximum 60 (currently " + num(static_cast<long long>(cs.size())) +
                   " entered). Too many bands are too heavy to calculate on a phone and cannot "
                   "be pasted.");
    double sum = 0;
    for (double c : cs)
      sum += c;
    // The tolerance is a millionth of the slant, and never less than a millionth of a unit. For a
    // slant of 1000 it is 0.001: three courses of 333.3333 add up to 999.9999 and pass, while
    // three of 333.33 miss by 0.01 and are refused.
    if (std::fabs(sum - L) > 1e-6 * std::max(1.0, L))
      return E("Band slant lengths do not add up to total slant length",
               "Total " + fmtIn(in, sum) + ", total slant length " + fmtIn(in, L) +
                   ". If they differ, the last band will not meet the small end.");
  }
  const Allowances al{val(in, R5_AB), val(in, R5_AS), val(in, R5_LAP)};
  if (auto bad = allowanceCheck(al)) return *bad;
  const int n = static_cast<int>(panels);
  const BandsModel bm = calcBands({Cb, Cs, L, cs, n});
  // Every course unrolls around its own radius, so one may fail where its neighbour fits. All are
  // tested, not just the inspected one, since all are cut.
  for (const auto& row : bm.rows)
    if (!smallEndFits(al.as, al.lap, row.rin))
      return E("Small-end allowance too large", "Band " + num(row.m) + " small-end flat radius is only " +
                                                    fmtIn(in, row.rin) +
                                                    "; small-end allowance + lap does not fit.");
  // The limit is the number of courses really built, not the typed count, because a list may have
  // replaced that. Of three courses, a pick of 0 gives index 0 and a pick of 7 gives index 2.
  // There is at least one course here, as std::clamp needs its lower limit not to exceed its upper
  // one.
  const long long courses = static_cast<long long>(bm.rows.size());
  const auto p = static_cast<size_t>(std::clamp(cnt(in, R5_PICK), 1LL, courses) - 1);
  // Only the inspected course is drawn; the others are cut alone.
  std::vector<SectorPiece> pieces;
  pieces.reserve(bm.rows.size());
  for (size_t i = 0; i < bm.rows.size(); ++i) {
    pieces.push_back(bandFlatPiece(bm.rows[i], al, i == p ? SectorParts::All : SectorParts::Cut));
    if (pieces.back().overlapsItself) return overlapError();
  }
  // Both names refer into the vectors instead of copying. The vectors do not grow after this
  // point, and the inspected piece stays whole until it is moved into the figure data.
  const CourseRow& row = bm.rows[p];
  const SectorPiece& pc = pieces[p];
  const std::string band = "Band " + num(row.m);

  Result res;
  res.solid = true;
  res.cutGeo.push_back(pc.cutGeo());
  // The figure keeps the piece shown; the others hand their outlines over (their boxes stay for the table).
  res.cutPieces.reserve(pieces.size());
  // The trailing n is the panel count: the panels of a course are identical, so one outline stands
  // for all of them. The inspected piece must be copied here, as its outline is still needed for
  // the figure.
  for (size_t i = 0; i < pieces.size(); ++i)
    res.cutPieces.push_back(cutPiece("band-" + num(bm.rows[i].m),
                                     "Band " + num(bm.rows[i].m) + " single piece",
                                     i == p ? pieces[i].cutGeo() : std::move(pieces[i]).cutGeo(), n));
  const HotRows legend{{"Large-end allowance", fmtIn(in, al.ab)},
                       {"Small-end allowance", fmtIn(in, al.as)},
                       {"Circumferential seam lap (each side)", fmtIn(in, al.lap)},
                       {"Material height per band", fmtIn(in, pc.box.h)},
                       {"Piece width", fmtIn(in, pc.box.w)}};
  res.figName = band + " single piece (incl. edge allowance, lap)";
  // Arcs belong to one panel, circumferences and diameters to the full course. With 8 panels, a
  // lower circumference of 1648 gives an arc of 206 and a diameter of 1648 / π ≈ 524.6.
  res.key = {
      {"Material height per band",
       band + " single rectangular piece width (incl. edge allowance, lap)",
       fmtIn(in, pc.box.h),
       true,
       {}},
      {"Piece width", "Includes lap on both sides", fmtIn(in, pc.box.w), true, {}},
      {"Lower arc per piece", "After dividing large-end circumference", fmtIn(in, row.arcLo), true, {}},
      {"Upper arc per piece", "Small-end circumference after division", fmtIn(in, row.arcHi), true, {}},
      {"Lower circumference / diameter", "", fmtIn(in, row.Clo) + " / " + fmtIn(in, row.Clo / PI), false, {}},
      {"Upper circumference / diameter", "", fmtIn(in, row.Chi) + " / " + fmtIn(in, row.Chi / PI), false, {}},
      {"Material per band, top and bottom (net)", "Excl. edge allowance", fmtIn(in, row.W), false, {}},
  };
  Table cut;
  cut.title = "Cut list by band";
  cut.head = {"Band",        "Slant length",        "Material per band, top and bottom (incl. allowance)",
              "Piece width", "Lower arc per piece", "Upper arc per piece"};
  cut.open = true;
  // A zero-based row index. It marks the inspected course because the loop below adds exactly one
  // row for each course, in model order.
  cut.hl = {static_cast<int>(p)};
  Table dims;
  dims.title = "Band dimensions";
  dims.head = {"Band",
               "Large-end circumference",
               "Large-end diameter",
               "Small-end circumference",
               "Small-end diameter",
               "Large-end diameter after division",
               "Small-end diameter after division"};
  dims.hl = {static_cast<int>(p)};
  // Of the pieces, just the boxes are read here, since all outlines but one have been handed over.
  // The diameters after division are those of a circle as long as one panel's arc: 206 / π ≈ 65.6.
  for (size_t i = 0; i < bm.rows.size(); ++i) {
    const CourseRow& r = bm.rows[i];
    cut.rows.push_back(cellsOf(static_cast<double>(r.m), fmtIn(in, r.c), fmtIn(in, pieces[i].box.h),
                               fmtIn(in, pieces[i].box.w), fmtIn(in, r.arcLo), fmtIn(in, r.arcHi)));
    dims.rows.push_back(cellsOf(static_cast<double>(r.m), fmtIn(in, r.Clo), fmtIn(in, r.Clo / PI),
                                fmtIn(in, r.Chi), fmtIn(in, r.Chi / PI), fmtIn(in, r.arcLo / PI),
                                fmtIn(in, r.arcHi / PI)));
  }
  res.tables.push_back(std::move(cut));
  res.tables.push_back(std::move(dims));
  res.tip = "<b>Total pieces</b>: " + num(courses) + " bands × " + num(n) + " = " + num(bm.total) +
            ".<br>Each piece's lower arc gets the large-end collar (" + fmtIn(in, al.ab) +
            ") and its upper arc loses the small-end collar (" + fmtIn(in, al.as) +
            "); both seam edges get a lap (" + fmtIn(in, al.lap) +
            "). The material per band includes these.<br>Plan the number of bands by the coil width.";
  // The inspected piece is moved out last, after the legend, rows and tables have read its box; pc
  // must not be used after this.
  res.figData = BandsFigure{row, n, std::move(pieces[p]), legend};
  return res;
}

// ---- r7 ----

Result r7Run(const std::string&, const CalcInput& in) {
  const double rise = val(in, R7_H), C = val(in, R7_C), capD = val(in, R7_CAP);
  const long long gores = cnt(in, R7_G), rings = cnt(in, R7_S);
  if (!(C > 0 && rise > 0 && gores >= 3 && rings >= 1))
    return E("Dimensions don't match",
             "Tank circumference and rise must be positive; gores at least 3, segments at least 1.");
  if (auto big = tooMany(static_cast<double>(gores), 2000, "circumferential divisions")) return *big;
  if (auto big = tooMany(static_cast<double>(rings), 200, "arc length divisions")) return *big;
  // The base radius is the rise of a half sphere, so a rise equal to it is refused as well as a
  // larger one. The test stands before calcCap, which is meant for a cap flatter than that.
  const double a = C / (2 * PI);
  if (rise >= a)
    return E("Rise out of range", "Rise " + fmtIn(in, rise) + " has reached the tank radius " + fmtIn(in, a) +
                                      ", so this is no longer a spherical cap.");
  // Zero is a valid entry: the meridian is then divided right up to the pole, and the ring that
  // ends there has no small-end edge.
  if (capD < 0) return E("Pole cap diameter cannot be negative", "Enter 0 for no pole cap.");
  const CapModel k = calcCap({C, rise, capD, static_cast<int>(gores), static_cast<int>(rings)});
  // The step is the half arc less the pole cap's radius, shared by the rings. A base radius of
  // 294.5 and a rise of 72.5 give an arc of about 306; less 20 for a cap of diameter 40, five
  // rings get about 57 each. A cap reaching the whole arc leaves zero or less, known only once the
  // model is computed.
  if (!(k.ds > 0))
    return E("Pole cap too large",
             "The pole cap radius uses up the entire meridian arc, leaving no gores to divide.");
  const Allowances al{val(in, R7_AB), val(in, R7_AS), val(in, R7_LAP)};
  if (auto bad = allowanceCheck(al)) return *bad;
  const auto p = static_cast<size_t>(std::clamp(cnt(in, R7_PICK), 1LL, rings) - 1);
  // Only the inspected ring's gore is drawn; the others are cut alone.
  std::vector<SectorPiece> pieces;
  pieces.reserve(k.rings.size());
  for (const auto& rg : k.rings) {
    // The number of pieces made so far serves as the ring's index, which holds because each ring
    // either adds one piece or ends the run. An empty return is the refusal for a small end that
    // does not fit, in place of the smallEndFits call used for the other two types.
    auto pc = capFlatPiece(rg, al, pieces.size() == p ? SectorParts::All : SectorParts::Cut);
    if (!pc)
      return E("Small-end allowance too large",
               "Band " + num(rg.m) +
                   " small-end unfolded radius is too small; the small-end allowance + lap does not fit (no "
                   "small-end allowance is kept at the pole).");
    if (pc->overlapsItself) return overlapError();
    pieces.push_back(std::move(*pc));
  }
  const CapRing& rg = k.rings[p];
  const SectorPiece& pc = pieces[p];
  const std::string band = "Band " + num(rg.m);
  const int g = static_cast<int>(gores);

  Result res;
  res.solid = true;
  res.cutGeo.push_back(pc.cutGeo());
  // The figure keeps the gore shown; the others hand their outlines over (their boxes stay for the table).
  res.cutPieces.reserve(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i)
    res.cutPieces.push_back(cutPiece("ring-" + num(k.rings[i].m),
                                     "Band " + num(k.rings[i].m) + " single gore",
                                     i == p ? pieces[i].cutGeo() : std::move(pieces[i]).cutGeo(), g));
  // The small-end collar is read from the piece, not from the typed allowances, because a ring
  // that ends at the pole gets none whatever was typed.
  const HotRows legend{{"Large-end allowance", fmtIn(in, al.ab)},
                       {"Small-end allowance", fmtIn(in, pc.al.as)},
                       {"Circumferential seam lap (each side)", fmtIn(in, al.lap)},
                       {"Material width per gore", fmtIn(in, pc.box.w)},
                       {"Material height per gore", fmtIn(in, pc.box.h)}};
  res.figName = band + " single-gore material (incl. allowance, lap)";
  res.key = {
      {"Dome cap large R", "", fmtIn(in, k.Rs), true, {}},
      {"Half arc length", "Pole to tank rim", fmtIn(in, k.arc), false, {}},
      {"Arc length per segment",
       "(Half arc length − pole cap radius) ÷ number of segments",
       fmtIn(in, k.ds),
       true,
       {}},
      {"Degrees per division", "", fmt(k.dphiDeg, 3), false, DEG},
      {"Dome cap large circumference", "", fmtIn(in, k.bigC), false, {}},
      {band + " large-end chord", "", fmtIn(in, rg.chordB), true, {}},
      {band + " small-end chord", "", fmtIn(in, rg.chordS), true, {}},
  };
  // Tells the reader why the typed small-end collar does not appear on this gore; other rings have
  // no such row.
  if (rg.pole)
    res.key.push_back({band + " actual small-end allowance",
                       "Converges to pole, no small-end edge",
                       fmtIn(in, 0),
                       true,
                       {}});
  // Appended separately so that the material row stays last, with or without the pole row before
  // it.
  res.key.push_back(
      {band + " single-gore material", "Width × height (incl. allowance, lap)", box(in, pc.box), true, {}});
  Table nodes;
  nodes.title = "Nodes";
  nodes.head = {"Node", "Polar angle", "Radius of each division", "Circumference of each division",
                "Arc length per gore"};
  nodes.open = true;
  // A ring lies between two nodes, so two rows are marked: the first ring has the nodes at index 0
  // and 1, the fifth those at 4 and 5.
  nodes.hl = {static_cast<int>(p), static_cast<int>(p) + 1};
  for (const auto& nd : k.nodes)
    nodes.rows.push_back(cellsOf(static_cast<double>(nd.m), fmt(nd.deg, 3) + "°", fmtIn(in, nd.rad),
                                 fmtIn(in, nd.circ), fmtIn(in, nd.arcOne)));
  Table segs;
  segs.title = "Unfolding by segment";
  segs.head = {"Seg.",
               "R per segment (small end)",
               "R per segment (large end)",
               "Large-end gore width",
               "Small-end gore width",
               "Large-end chord",
               "Small-end chord",
               "Material per gore (incl. allowance)"};
  segs.hl = {static_cast<int>(p)};
  // Rings and pieces share one index, since the layout loop added a piece for each ring in order.
  // The boxes are still valid here although most outlines have been moved away.
  for (size_t i = 0; i < k.rings.size(); ++i) {
    const CapRing& r = k.rings[i];
    segs.rows.push_back(cellsOf(static_cast<double>(r.m), fmtIn(in, r.rin), fmtIn(in, r.rout),
                                fmtIn(in, r.bw), fmtIn(in, r.sw), fmtIn(in, r.chordB), fmtIn(in, r.chordS),
                                box(in, pieces[i].box)));
  }
  res.tables.push_back(std::move(nodes));
  res.tables.push_back(std::move(segs));
  res.tip =
      "<b>Total</b>: " + num(rings) + " rings × " + num(gores) + " gores = " + num(rings * gores) +
      " pieces.<br>Subtract the pole cap radius first, then divide the meridian arc equally. Each ring "
      "unfolds as a cone frustum: draw it with its radii and close it with the chords.<br>Collars at both "
      "ends, the lap (" +
      fmtIn(in, al.lap) +
      ") on both seams. A ring ending at the pole has no small-end edge, so its small-end collar is 0.";
  // As in the other two run functions, the move stands at the end because the rows and the gore
  // table read the same piece.
  res.figData = CapFigure{rg, g, std::move(pieces[p]), legend};
  return res;
}

// ---- descriptors ----

ComponentType coneType(PageInfo page, int position, RunFn run, std::string_view kind,
                       std::vector<ReferenceCase> cases, ModeFields fields) {
  // Gathers what the three descriptors have in common. The run functions ignore their mode
  // argument, as these pages list no modes.
  ComponentType t;
  t.page = std::move(page);
  t.position = position;
  t.run = std::move(run);
  // The kind comes from the KIND constant of the figure struct that the run function stores in
  // figData, so the registered name and the data stay in step.
  t.figureKinds = {std::string(kind)};
  t.referenceCases = std::move(cases);
  // A single field list is passed, under the mode "". That is the mode calcOutput and fieldsOf use
  // for a type without modes.
  return withModeFields(std::move(t), {std::move(fields)});
}

// Constructed during static initialization, after the field constants above in the same file, so
// the copies in its list are complete. The list's order decides which field problem is reported
// first. The second reference case has an angle of (600 − 200) / 100 = 4 radians, about 229°, and
// covers a fan wider than a half turn.
const RegisterComponentType R3_TYPE{coneType(
    {"r3",
     "red",
     "Concentric Cone Reducer",
     "Radial Sector · Chord Layout · Brake Folds",
     "cone",
     true,
     true,
     {}},
    6, r3Run, ConeFigure::KIND,
    {{"three sheets in inches",
      "",
      Unit::In,
      {{R3_CB.id, "48"}, {R3_CS.id, "30 1/2"}, {R3_L.id, "12"}, {R3_C.id, "4"}, {R3_SHEETS.id, "3"}}},
     {"a fan past a half turn in mm",
      "",
      Unit::Mm,
      {{R3_CB.id, "600"}, {R3_CS.id, "200"}, {R3_L.id, "100"}, {R3_C.id, "50"}}},
     {"no laps", "", Unit::Mm, {{R3_LAP.id, "0"}}}},
    {"",
     {R3_CB, R3_CS, R3_L, R3_P, R3_C, R3_SHEETS, R3_AB, R3_AS, R3_LAP},
     {group("End Circumferences & Slant Length", {&R3_CB, &R3_CS, &R3_L}),
      group("Brake Folds & Section Split", {&R3_P, &R3_C, &R3_SHEETS}),
      group("Collar & Seam Lap Allowances", {&R3_AB, &R3_AS, &R3_LAP})}})};

// The custom lengths of the first case add up to 300 + 300 + 400 = 1000, the total slant given for
// R5_L, and use both a comma and a space as separators. Changing that slant would make the case
// fail the sum check.
const RegisterComponentType R5_TYPE{coneType(
    {"r5",
     "red",
     "Multi-Course Segmented Cone (Up to 10 Courses)",
     "Stack Transition / Vessel Cone Bottom",
     "bands",
     true,
     true,
     {}},
    7, r5Run, BandsFigure::KIND,
    {{"custom courses, last inspected", "", Unit::Mm, {{R5_CSL.id, "300, 300 400"}, {R5_PICK.id, "3"}}},
     {"one panel per course in cm", "", Unit::Cm, {{R5_N.id, "1"}, {R5_K.id, "3"}}},
     {"inches", "", Unit::In, {{R5_CB.id, "64 7/8"}, {R5_CS.id, "25 1/2"}, {R5_L.id, "40"}, {R5_K.id, "4"}}}},
    {"",
     {R5_CB, R5_CS, R5_L, R5_N, R5_K, R5_CSL, R5_PICK, R5_AB, R5_AS, R5_LAP},
     {group("Large & Small End Circumferences", {&R5_CB, &R5_CS}),
      group("Slant Height & Courses", {&R5_L, &R5_N, &R5_K}),
      group("Course Lengths & Active Course", {&R5_CSL, &R5_PICK}),
      group("Collar & Seam Lap Allowances", {&R5_AB, &R5_AS, &R5_LAP})}})};

// The first case inspects ring 5 with no pole cap, which exercises the ring without a small-end
// edge and its extra row. The second uses three gores, the fewest r7Run accepts; its base of 72
// around has a radius of about 11.5, well above the rise of 3.
const RegisterComponentType R7_TYPE{coneType(
    {"r7", "red", "Spherical Tank Dome Cap", "Multi-Ring & Multi-Gore Dome", "cap", true, true, {}}, 8, r7Run,
    CapFigure::KIND,
    {{"no pole cap, ring at the pole inspected", "", Unit::Mm, {{R7_CAP.id, "0"}, {R7_PICK.id, "5"}}},
     {"three gores in inches",
      "",
      Unit::In,
      {{R7_C.id, "72"},
       {R7_H.id, "3"},
       {R7_CAP.id, "2"},
       {R7_G.id, "3"},
       {R7_AB.id, "1/4"},
       {R7_AS.id, "1/4"},
       {R7_LAP.id, "1/8"}}}},
    {"",
     {R7_H, R7_C, R7_CAP, R7_G, R7_S, R7_PICK, R7_AB, R7_AS, R7_LAP},
     {group("Dome Crown, Circumference & Cap", {&R7_H, &R7_C, &R7_CAP}),
      group("Gores, Rings & Active Ring", {&R7_G, &R7_S, &R7_PICK}),
      group("Collar & Seam Lap Allowances", {&R7_AB, &R7_AS, &R7_LAP})}})};

} // namespace
} // namespace pf
