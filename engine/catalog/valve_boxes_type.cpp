// The valve and flange box family: v1 in its two modes, the square-top round-bottom valve box (two half-ring
// socket bands, four half cap plates) and the circular flange box (n band pieces, 2n ring or disc
// segments): fields, input steps, checks in order, and the result rows, pieces and figure records.
#include "base/error.hpp"
#include "base/js_number.hpp"
#include "base/number_format.hpp"
#include "catalog/component_registry.hpp"
#include "catalog/compute.hpp"
#include "catalog/field_builders.hpp"
#include "catalog/valve_box_figure.hpp"
#include "kernel/geometry_helpers.hpp"
#include "kernel/valve_boxes.hpp"

#include <cmath>
#include <string>

namespace pf {
namespace {

// The shop's fixed edge allowances, given in millimetres and taken in the display unit.
constexpr double GROOVE_MM = 12, FOLD_MM = 7, BEVEL_MM = 11.3, LAP_MM = 25;

std::string num(long long v) {
  return std::to_string(v);
}

// The mode changes two things in the box: boxRun passes a V mark depth of 0 for a manual band, and
// boxTip words the marking step differently.
bool cnc(const CalcInput& in) {
  return in.fab == FabMode::Auto;
}

// Starts as a length field with a null default, then becomes plain text with checking off. An
// empty or unreadable entry therefore never stops the calculation, and the code using the field
// has to read and parse the raw text itself.
Field freeLength(std::string id, std::string label, std::string hint) {
  Field f = lengthField(std::move(id), std::move(label), std::move(hint), nullptr);
  f.type = "txt";
  f.checked = false;
  return f;
}

// The default stays a millimetre figure whatever the display unit, and the flag marks it for
// conversion. A default of 25 stands for about 0.984 in when the unit is inches, where an ordinary
// field would offer the bare number as it is.
Field mmLength(std::string id, std::string label, std::string hint, double mm) {
  Field f = lengthField(std::move(id), std::move(label), std::move(hint), mm);
  f.defaultInMm = true;
  return f;
}

// ---- fields ----

const Field V1_C = circumferenceField("v1_C", "Pipe Circumference", "Required", 100);
const Field V1_TB = lengthField("v1_tb", "Bottom Insulation Add-On", "", 5);
// Zero is accepted here, unlike the circumference and the box length, which must be positive.
const Field V1_H = lengthField("v1_H", "Pipe to Box Top Height", "Required", 20);
const Field V1_TS = lengthField("v1_ts", "Side Insulation Add-On", "", 5);
const Field V1_A = lengthField("v1_a", "End Cap Hem Allowance", "Perimeter fold", 0.7);
const Field V1_LB = lengthField("v1_Lb", "Box Axial Length", "Along pipe axis", 50);
const Field V1_LAP = lengthField("v1_lap", "Seam Lap Allowance", "Added to wrapper & split seam", 2.5);
// Added on both sides, so it counts twice in the band width: 50 + 2 × 2.5 = 55 with the defaults.
const Field V1_SK = lengthField("v1_sk", "Crimp / Snap Flange", "Added to both wrapper sides", 2.5);
const Field V1_B = lengthField("v1_B", "Corner Relief Cut Length", "At wrapper corners", 4.1);
const Field V1_MD = lengthField("v1_md", "Bend V-Notch Depth", "Marks bend line", 0.9);
// Must lie strictly between 0 and 90°. boxRun checks this in manual mode too, although no V mark
// is cut there.
const Field V1_MA = angleField("v1_ma", "Bend V-Notch Angle", "Degrees", 10);
// Only adds a comparison row to the results; no piece dimension depends on it.
const Field V1_MEAS =
    freeLength("v1_meas", "Measured socket strip length", "Optional: enter to show the difference");

const Field V1_CF = circumferenceField("v1_Cf", "Flange circumference", "Outer circle", 100);
const Field V1_T = lengthField("v1_t", "Insulation thickness", "", 0);
// flangeRun needs at least 2 and passes 120 to tooMany as the upper limit. The count sets the band
// pieces directly and the end plate segments twice over, since there are two ends.
const Field V1_FN = countField("v1_fn", "Uniform divisions", "Ring = socket strip plate", 4);
// Zero is a real choice and not a missing value: it switches the end plate from ring segments to a
// full disc and makes flangeRun ignore the inner hem.
const Field V1_CI = circumferenceField("v1_Ci", "Inner hole circumference", "0 = full disc, no hole", 80);
const Field V1_FA = lengthField("v1_fa", "Outer circle hem allowance", "0 = no notches on outer ring", 0.7);
const Field V1_FIA = lengthField("v1_fia", "Inner circle hem allowance", "0 = no notches on inner ring", 0.7);
const Field V1_FL = lengthField("v1_fL", "Length", "Along pipe", 50);
// The one field of this family whose default is held in millimetres, so the same physical lap is
// offered in every display unit.
const Field V1_FLAP = mmLength("v1_flap", "Lap", "Added at each end of ring split / band", LAP_MM);
const Field V1_FSK = lengthField("v1_fsk", "Socket", "Added to each side of band width", 2.5);
const Field V1_FB = lengthField("v1_fB", "Corner notch length", "Band corners: lap × this length", 4.1);

// Shared form of the result rows that hold one length. The value is formatted by fmtIn and the
// last member stays empty; rows for angles and plain text are built by hand with DEG or NU there.
KeyRow len(const CalcInput& in, std::string name, std::string desc, double v, bool hl = false) {
  return {std::move(name), std::move(desc), fmtIn(in, v), hl, std::nullopt};
}

// Both modes call this before any geometry is built. Each band end has a notch at both edges, so
// one notch may use less than half the width: with a width of 55, the straight cut plus the bevel
// must stay under 27.5. Exactly half is refused, and so is a NaN, because the comparison is then
// false.
std::optional<Result> cornerNotchTooLong(const CalcInput& in, double B, double lap, double width) {
  if (B + lap * BEVEL_SLOPE < width / 2) return std::nullopt;
  return E("Corner notch too long",
           "Corner notch length " + fmtIn(in, B) + " plus bevel cut " + fmtIn(in, lap * BEVEL_SLOPE) +
               " exceeds half the band width, so the notches at both ends would meet.");
}

// Keeps the order of the layout. The callers pick pieces by index (0 the band, 1 the plate, 2 the
// mirrored plate), so reordering or adding cut outlines in the layout would attach the wrong shape
// to a piece name.
std::vector<DrawPrim> cutsOf(const std::vector<DrawPrim>& layout) {
  std::vector<DrawPrim> out;
  for (const auto& g : layout)
    if (g.layer == LayerKey::Cut) out.push_back(g);
  return out;
}

// ---- box ----

std::string boxTip(const CalcInput& in, const ValveBoxParts& p, double tb, double ts, double md, double ma) {
  // The positions quoted in the text come from the finished parts rather than from the inputs, so
  // the instructions agree with the drawn band and plate.
  const BandPlate& b = p.band;
  std::string tip =
      "<b>Inputs:</b> pipe circumference and pipe-to-top height are required; do not mix up the bottom and "
      "the side insulation.<br><b>Socket band:</b> the lap (" +
      fmtIn(in, b.lap) + ") is added at both ends and the socket (" + fmtIn(in, b.sk) +
      ") on both sides; at each corner cut straight " + fmtIn(in, b.B) +
      " along the net line, then the bevel " + fmtIn(in, b.lap) + " × " + fmtIn(in, b.g) +
      " to the lap's outer edge, and discard the scrap.";
  // Both branches give the same two positions. The second is measured from the far end: full band
  // length less both laps gives the net length, and subtracting arc2, which counts from the net
  // start, leaves the quarter circle.
  if (cnc(in))
    tip += "<br><b>CNC:</b> V marks (depth " + fmtIn(in, md) + ", angle " + fmt(ma, 0) + "°) are cut at " +
           fmtIn(in, p.w0) + " from this end (box-top corner bend) and a quarter circle (" +
           fmtIn(in, p.band.X - 2 * p.band.lap - p.arc2) + ") from the other end (start of the lower arc).";
  else
    tip += "<br><b>Manual:</b> draw the bend line " + fmtIn(in, p.w0) +
           " from this end and the arc start line a quarter circle (" +
           fmtIn(in, p.band.X - 2 * p.band.lap - p.arc2) + ") from the other end by hand.";
  // The square step is the plate radius with allowance less the net one, so it follows the hem and
  // shrinks to 0 when the hem is 0. The insulation difference is shown without sign, because
  // either side may be the thicker one.
  tip +=
      "<br>The arc start is measured by arc length from the other end, so unequal insulation (difference " +
      fmtIn(in, std::fabs(tb - ts)) +
      ") does not shift it.<br><b>Cap plate:</b> its height minus its radius is the circle-to-corner "
      "height; both seam ends are notched alike (square step " +
      fmtIn(in, p.plate.Ra - p.w0) + " × " + fmtIn(in, p.plate.Ra - p.w0) + ", bevel " + fmtIn(in, b.lap) +
      " × " + fmtIn(in, p.plate.groove) +
      "), there is no straight hem at the split, the top corner is trimmed in one cut through the net "
      "corner, and the other half is its mirror.";
  return tip;
}

// Checks run from plain signs to fitted geometry, and each later check relies on the earlier ones.
// The first failure is returned alone, so moving a check changes which message the user sees.
Result boxRun(const CalcInput& in) {
  const double C = val(in, V1_C), tb = val(in, V1_TB), H = val(in, V1_H), ts = val(in, V1_TS);
  const double a = val(in, V1_A), L = val(in, V1_LB), lap = val(in, V1_LAP), sk = val(in, V1_SK);
  const double B = val(in, V1_B), md = val(in, V1_MD), ma = val(in, V1_MA);
  // Written as a negated list of what must hold, so a NaN fails its comparison and is refused
  // along with negative values.
  if (!(C > 0 && H >= 0 && tb >= 0 && ts >= 0 && a >= 0))
    return E("Dimensions don't match",
             "Pipe circumference must be positive; insulation thickness and allowance cannot be negative.");
  if (!(L > 0 && lap >= 0 && sk >= 0 && B >= 0 && md >= 0 && ma > 0 && ma < 90))
    return E(
        "Invalid band dimensions",
        "Box length must be positive; lap, socket, corner notch length and notch depth cannot be negative; "
        "notch angle must be between 0 and 90°.");
  // The width tested is the full cut width with the socket on both sides, the same width the
  // corner notches are cut into.
  if (auto bad = cornerNotchTooLong(in, B, lap, L + 2 * sk)) return *bad;
  // Called only once the circumference is known to be positive and the insulation non-negative;
  // the remaining checks compare the measures it returns.
  const ValveSq m = calcValveSq({C, tb, H, ts, a});
  // Equality passes: the circle centre may lie level with the box top, but not above it. The limit
  // quoted in the message is worked out from the current cap height, so it changes when the
  // pipe-to-top height does.
  if (m.top < m.yc)
    return E("Side insulation too thick",
             "The current side insulation puts the lower circle tangent point above the box top, so the box "
             "body cannot be formed. Reduce side insulation to " +
                 fmtIn(in, m.capH - m.D / 2) + " or less, or increase the pipe-to-top height.");
  // Two separate limits. With an allowance of 0.7 the net half-width must be at least 1.4, and the
  // height from circle centre to corner at least 0.7. Meeting either limit exactly is allowed.
  if (2 * a > m.capR || a > m.top - m.yc)
    return E("Cap allowance too large",
             "A single diagonal cut at the top corner requires the net half-width to be at least twice the "
             "allowance, and the circle-to-corner height cannot be less than the allowance.");
  // Dividing by the millimetre scale brings the constant into the display unit: 12 mm becomes 1.2
  // in centimetres and about 0.472 in inches.
  const double groove = GROOVE_MM / mmScaleOf(in);
  // The seam edge carries one bevel at the top and one at the bottom. Equality is refused, since
  // the two would then meet and leave no straight edge between them.
  if (2 * groove >= m.top + m.capR - m.yc)
    return E("Bevel too long",
             "Seam edge height is not enough for the upper and lower mating bevels (each needs " +
                 fmtIn(in, groove) + "). Adjust the dimensions.");

  // V marks are cut only on the plasma table; by hand the bend and arc start lines are drawn instead, so
  // a mark that would not fit never refuses a manual band.
  const ValveBoxParts p = valveBoxParts({m, a, L, lap, sk, B, cnc(in) ? md : 0, ma, groove});
  const PlateShape plate = plateShape(p.plate);
  // Measured on the finished outline, so the cut height and width shown in the rows and on the
  // sheet are those of the real piece and not a sum of net size and allowances.
  const BBox pb = bboxOf(p.plate.outline);
  const double cutH = pb.h;

  Result res;
  res.solid = true;
  // The nesting layout is built first and the cut outlines are filtered out of it, so both show
  // the same shapes.
  res.nestingGeo = boxPlatesFlatGeometry(p.band, plate, {true, {p.w0}});
  res.cutGeo = cutsOf(res.nestingGeo);
  // A mirrored outline exists only when the half plate cannot serve for both sides. The total
  // stays at four halves: either 4 of one shape, or 2 of each hand.
  const bool mirrored = !p.plate.mirrored.empty();
  res.cutPieces.push_back({"band", "Socket band, half ring", {res.cutGeo[0]}, 2});
  res.cutPieces.push_back({"plate", "Cap plate, half", {res.cutGeo[1]}, mirrored ? 2 : 4});
  // The third cut outline is read only under this condition; indexing it without a mirrored plate
  // would run past the end of the list.
  if (mirrored) res.cutPieces.push_back({"plate-mirror", "Mirrored cap plate, half", {res.cutGeo[2]}, 2});

  const BandPlate& b = p.band;
  res.key = {
      len(in, "Cap height without allowance", "", m.capH),
      // The plate as cut: its bottom hem ends on the 45° line, less than a full allowance deep.
      len(in, "Cap height with allowance", "Height of the cut cap plate (hem included)", cutH, true),
      len(in, "Cap radius without allowance", "", m.capR),
      len(in, "Cap radius with allowance", "", m.capRa, true),
      len(in, "Corner to circle height", "Square corner to circle center line", m.corner, true),
      len(in, "Quarter circle length", "", m.quarter, true),
      len(in, "Total socket length", "Half-ring band (net)", m.band, true),
      {"Socket band", "Length × width (including lap and socket)", fmtIn(in, b.X) + " × " + fmtIn(in, b.Y),
       true, std::nullopt},
      len(in, "Bend notch",
          "Measure from this end (the cap plate split seam end) = cap radius without allowance", p.w0, true),
      len(in, "Arc start notch", "Measure from the other end = quarter circle length", m.quarter, true)};
  // The field is unchecked text, so it is trimmed and parsed here. A blank is turned into NaN
  // explicitly so that it cannot be taken for a measured length of zero.
  const std::string measured = jsTrim(raw(in, V1_MEAS));
  const double meas = measured.empty() ? std::nan("") : jsToNumber(measured);
  // Text that gives no finite number adds no row and raises no error. A positive difference means
  // the measured strip is longer than the calculated net band, which excludes the laps.
  if (std::isfinite(meas))
    res.key.push_back(len(in, "Difference from measured", "Measured − calculated", meas - m.band));
  res.tip = boxTip(in, p, tb, ts, md, ma);

  BoxPlatesSheet s;
  s.band = b;
  s.plate = plate;
  s.lap = lap;
  s.sk = sk;
  s.B = B;
  // Both positions count from the net band start, that is after the first lap. The flag separates
  // a sharp fold from the line where rolling begins.
  s.bends = {{p.w0, "Bend: box top corner", false}, {p.arc2, "Arc start: lower circle tangent point", true}};
  s.plateNets = {p.plateNet};
  s.bandName = "Socket band (half ring)";
  s.bandRows = {
      {"Band length", fmtIn(in, b.X) + " · Total socket length + lap at both ends"},
      {"Band width", fmtIn(in, b.Y) + " · Box length + socket on both sides"},
      {"Bend position", fmtIn(in, p.w0) + " · Measure from this end: cap radius without allowance"},
      {"Arc start position", fmtIn(in, m.quarter) + " · Measure from the other end: quarter circle length"},
      {"Corner notch", "Net line straight cut " + fmtIn(in, B) + " + bevel cut " + fmtIn(in, b.g)}};
  s.plateName = "Cap plate (half)";
  s.plateRows = {{"Cap plate height (incl. allowance)", fmtIn(in, cutH)},
                 {"Half width (incl. allowance)", fmtIn(in, p.w0 + a)},
                 {"Cap allowance", fmtIn(in, a)},
                 {"Split seam lap", fmtIn(in, lap)},
                 {"Mating bevel (width × length)",
                  fmtIn(in, lap) + " × " + fmtIn(in, groove) + " · same top and bottom"}};
  s.plateHName = "Cap plate height";
  s.plateH = cutH;
  s.plateW = pb.w;
  s.bandCount = "2 socket bands (left and right half rings)";
  s.plateCount = "4 half cap plates (2 per end, symmetric left and right)";
  res.figName = "Socket band + cap plate";
  // Positional list in BoxModel's member order. The square top height is set, the inner radius is
  // 0 because the cap has no hole, and the final 0 for the parts means two half rings. The sheet
  // is moved, so it must not be used after this.
  res.figData = ValveBoxFigure{std::move(s), {p.w0, m.top, m.yc, L, a, 0, lap, sk, 0}};
  return res;
}

// ---- flange box ----

std::string flangeTip(const CalcInput& in, const FlangeBoxParts& p, int n) {
  // Reads the notch flags of the finished segment, not the inputs, so the text follows what was
  // cut. A ring without notches can have a zero hem, a zero lap or, on the inside, no hole.
  const FlangeSector& s = p.sector;
  std::string tip;
  if (s.outerNotched && s.innerNotched)
    tip = "<b>Notches:</b> both ends of every split are notched, on the outer and on the inner ring.";
  else if (s.outerNotched)
    tip = s.disc ? "<b>Notches:</b> only the outer ends are notched (a full disc has no inner ring)."
                 : "<b>Notches:</b> only the outer ends are notched, because the inner hem is 0.";
  else if (s.innerNotched)
    tip = "<b>Notches:</b> only the inner ends are notched, because the outer hem is 0.";
  else
    tip = "<b>Notches:</b> none; the splits butt square because the hems or the lap are 0.";
  // The cutting order is explained only when some end is notched; with square splits these lengths
  // would describe cuts that do not exist.
  if (s.outerNotched || s.innerNotched)
    tip += "<br>At a notched end the arc end is set back by the lap (" + fmtIn(in, s.seam) +
           "), cut straight " + fmtIn(in, s.fold) + " parallel to the split, then the bevel " +
           fmtIn(in, s.seam) + " × " + fmtIn(in, s.bevel) +
           " onto the split line; the outer bevel is welded outside, the inner bevel inside, the two faces "
           "meet mid-seam and the corner scrap falls away.";
  // Added after the notch text and independent of it, because a full disc can still have notched
  // outer ends.
  if (s.disc)
    tip += "<br><b>Full disc:</b> the hole circumference is 0, so the end plate is a round plug cut to the "
           "centre, with no hole cut and no inner ring notching.";
  tip += "<br><b>Socket band:</b> the lap (" + fmtIn(in, p.band.lap) + ") at both ends, the socket (" +
         fmtIn(in, p.band.sk) + ") on both sides, corner notches " + fmtIn(in, p.band.B) + " + " +
         fmtIn(in, p.band.g) + ".<br>Ring and band are divided into " + num(n) +
         " parts; the net band length is the insulated circumference ÷ " + num(n) + " (" +
         fmtIn(in, p.band.X - 2 * p.band.lap) + ").<br><b>Cut:</b> " + num(n) + " bands and " + num(2 * n) +
         " segments.";
  return tip;
}

// Limits are checked on radii computed here, before flangeBoxParts runs. Those radii must follow
// the same hem and hole rules as the parts, or an accepted input could give a segment that does
// not close.
Result flangeRun(const CalcInput& in) {
  const double C = val(in, V1_CF), t = val(in, V1_T), Ci = val(in, V1_CI);
  const double a = val(in, V1_FA), ai0 = val(in, V1_FIA), L = val(in, V1_FL), lap = val(in, V1_FLAP);
  const double sk = val(in, V1_FSK), B = val(in, V1_FB);
  const long long nn = cnt(in, V1_FN);
  if (!(C > 0 && Ci >= 0 && t >= 0 && a >= 0 && ai0 >= 0 && nn >= 2))
    return E(
        "Dimensions don't match",
        "Flange circumference must be positive (enter 0 for inner hole circumference = full round plug, no "
        "hole), pieces must be at least 2, and insulation thickness and allowances cannot be negative.");
  // Comes before the narrowing to int, so a huge typed count is turned away while it is still a
  // long long.
  if (auto big = tooMany(static_cast<double>(nn), 120, "Number of parts")) return *big;
  const int n = static_cast<int>(nn);
  if (!(L > 0 && lap >= 0 && sk >= 0 && B >= 0))
    return E("Invalid band dimensions",
             "Length must be positive; lap, socket and corner notch length cannot be negative.");
  if (auto bad = cornerNotchTooLong(in, B, lap, L + 2 * sk)) return *bad;
  // Like the box groove, these shop allowances are converted once and used in display units from
  // here on: 7 mm is about 0.276 in and 11.3 mm about 0.445 in.
  const double fold = FOLD_MM / mmScaleOf(in), bevel = BEVEL_MM / mmScaleOf(in);
  const double outerR = C / (2 * PI) + t, innerR = Ci / (2 * PI);
  // A zero circumference gives a radius of exactly 0, which marks the full disc.
  const bool hole = innerR > 0;
  const double ai = hole ? ai0 : 0; // without a hole there is no inner hem
  if (innerR >= outerR)
    return E("Inner hole too large", "Inner hole radius " + fmtIn(in, innerR) +
                                         " must be less than flange outer radius " + fmtIn(in, outerR) + ".");
  // Keeps the inner cut radius above zero, which the division by rI further down depends on.
  if (hole && ai >= innerR)
    return E("Inner circle edge allowance too large",
             "Inner circle edge allowance must be less than inner hole radius " + fmtIn(in, innerR) + ".");
  // The segment is cut at the radii with the hems, so the lap is checked against those.
  const double rO = outerR + a, rI = hole ? innerR - ai : 0;
  // A ring is notched only when it has both a hem and a lap. The inner one also needs a hole.
  const bool oN = lap > 0 && a > 0, iN = lap > 0 && hole && ai > 0;
  // Half the angle of one part, in radians: 45° for four parts, and at most 90° because at least
  // two are required.
  const double half = PI / n;
  const std::string halfDeg = fmt(180.0 / n, 1);
  // The lap is a perpendicular offset from the split, so it moves the arc end round by asin(lap /
  // radius). The ratio is capped at 1 to keep asin defined; a lap longer than the radius then
  // gives 90° and is refused for every allowed count. Default inches: 0.984 / 16.615 gives about
  // 3.4°, well under 45°.
  if (oN && std::asin(std::min(1.0, lap / rO)) >= half)
    return E("Lap too large", "Lap " + fmtIn(in, lap) +
                                  " sets the outer arc end back beyond the half-span angle of this piece (" +
                                  halfDeg + "°). Reduce the lap or the number of pieces.");
  // Same test on the smaller inner radius, where an equal lap turns through a larger angle, so
  // this one can fail after the outer test has passed.
  if (iN && std::asin(std::min(1.0, lap / rI)) >= half)
    return E("Lap too large", "Lap " + fmtIn(in, lap) +
                                  " sets the arc end back beyond the half-span angle of this piece (" +
                                  halfDeg + "°). Reduce the lap or the number of pieces.");
  // Distance along the split at which a line offset by the lap meets the cut circle. The floor of
  // 0 matters for a ring that is not notched: its lap was not tested, so the difference may be
  // negative and the root would be NaN.
  const double yO = std::sqrt(std::max(0.0, rO * rO - lap * lap));
  const double yI = std::sqrt(std::max(0.0, rI * rI - lap * lap));
  for (const auto& [notched, edge, ring] :
       {std::tuple{oN, yO - fold, "outer ring"}, std::tuple{iN, yI + fold, "inner ring"}})
    if (notched && std::tan(half) * edge + 1e-9 < lap)
      return E("Ring stock width insufficient",
               "Lap " + fmtIn(in, lap) + " makes the " + ring +
                   " straight-cut edge fold go past the bisector of this piece (" + halfDeg +
                   "° half-span angle). Reduce the lap or the number of pieces.");
  // Outer and inner ends of the straight seam left between the bevels; a ring without notches
  // gives its full radius. In default inches the outer end is 16.586 − 0.276 − 0.445 = 15.866 and
  // the inner 11.992 + 0.276 + 0.445 = 12.713, leaving about 3.15.
  const double landOut = oN ? yO - fold - bevel : rO;
  const double landIn = !hole ? 0 : iN ? yI + fold + bevel : rI;
  if ((oN || iN) && landOut <= landIn)
    return E(
        "Ring stock width insufficient",
        "Radial stock width must fit the straight-cut edge fold at the notched end " + fmtIn(in, fold) +
            " + bevel cut " + fmtIn(in, bevel) +
            ", and leave a mating land in the middle of the split; otherwise the bevels will run together "
            "across the split.");

  const FlangeBoxParts p = flangeBoxParts({C, Ci, t, a, ai, n, L, lap, sk, B, fold, bevel});
  // These references point into p, which must stay alive until the figure record has been filled.
  const FlangeSector& s = p.sector;
  const BandPlate& b = p.band;
  const PlateShape plate = plateShape(s);
  const bool notched = s.outerNotched || s.innerNotched;

  Result res;
  res.solid = true;
  res.partDivisionCount = n;
  res.nestingGeo = boxPlatesFlatGeometry(b, plate, {true, {}});
  res.cutGeo = cutsOf(res.nestingGeo);
  // One band per part but two end faces per part, one for each end of the box: 6 parts give 6
  // bands and 12 segments.
  res.cutPieces.push_back({"band", "Socket band, single piece", {res.cutGeo[0]}, n});
  res.cutPieces.push_back({"flange",
                           s.disc ? "Round plug face, single piece" : "Ring face, single piece",
                           {res.cutGeo[1]},
                           2 * n});

  res.key.push_back(len(in, "OD insulated radius", "", p.m.r, true));
  res.key.push_back(len(in, "Outer circle cut radius", "Outer radius + flange allowance", s.rO, true));
  // A disc has no hole radius to report, so a text row takes the place of the two hole rows.
  if (!s.disc) {
    res.key.push_back(len(in, "Hole radius", "Hole circumference ÷ 2π", p.ri, true));
    res.key.push_back(len(in, "Inner hole cut radius", "Hole radius − inner flange allowance", s.rI, true));
  } else {
    res.key.push_back({"End plate type",
                       "Hole circumference 0: full round cap, no hole cut or inner-ring notching", "", true,
                       NU});
  }
  res.key.push_back({"Angle per part", "360° ÷ " + num(n), fmt(360.0 / n, 1), false, DEG});
  if (notched) res.key.push_back(len(in, "Ring split lap", "Each split seam, both sides", lap, true));
  res.key.push_back(len(in, "Radial stock width",
                        s.disc ? "Outer cut radius to center, i.e. cutting strip width"
                               : "Outer cut radius − hole cut radius, i.e. cutting strip width",
                        s.rO - s.rI, true));
  res.key.push_back(len(in, "Outer arc chord length", "Total lateral span including equal laps on both sides",
                        s.chord, true));
  res.key.push_back({"Socket band", "Length × width (including lap and socket)",
                     fmtIn(in, b.X) + " × " + fmtIn(in, b.Y), true, std::nullopt});
  res.tip = flangeTip(in, p, n);

  BoxPlatesSheet sh;
  sh.band = b;
  sh.plate = plate;
  sh.lap = lap;
  sh.sk = sk;
  sh.B = B;
  // The inner net outline is added only for a ring, so a disc's sheet carries a single reference
  // line.
  sh.plateNets = {s.netOuter};
  if (!s.disc) sh.plateNets.push_back(s.netInner);
  sh.bandName = "Socket band (single piece)";
  sh.bandRows = {{"Band length", fmtIn(in, b.X) + " · Circumference ÷ " + num(n) + " + lap at both ends"},
                 {"Band width", fmtIn(in, b.Y) + " · Length + socket on both sides"},
                 {"Corner notch", fmtIn(in, lap) + " × " + fmtIn(in, B)}};
  sh.plateName = s.disc ? "Round plug face (single piece)" : "Ring face (single piece)";
  sh.plateRows = {{"Outer circle cut radius", fmtIn(in, s.rO)}};
  if (!s.disc)
    sh.plateRows.push_back({"Inner hole cut radius", fmtIn(in, s.rI)});
  else
    sh.plateRows.push_back({"End face", "Full round plug · no hole · no inner ring notch"});
  sh.plateRows.push_back({"Ring segment angle", fmt(360.0 / n, 1) + "°"});
  if (notched) {
    sh.plateRows.push_back({"Ring split lap", fmtIn(in, lap) + " · both sides"});
    const std::string sides = s.outerNotched && s.innerNotched ? "Double-sided (outer / inner ring side)"
                              : s.outerNotched ? "Outer ring one side (inner ring square edge)"
                                               : "Inner ring one side (outer ring square edge)";
    sh.plateRows.push_back(
        {"Split bevel (lap × bevel cut)", fmtIn(in, lap) + " × " + fmtIn(in, bevel) + " · " + sides});
  }
  sh.plateRows.push_back({"Radial stock width", fmtIn(in, s.rO - s.rI)});
  // The stock width runs from the outer to the inner cut radius; for a disc it is the whole outer
  // cut radius.
  sh.sector = BoxSector{s.chord, s.rO - s.rI};
  sh.bandCount = "Socket band " + num(n) + " pcs (uniform split around full circle)";
  sh.plateCount =
      (s.disc ? "Round cap plate " : "Ring end plate ") + num(2 * n) + " pcs (each end " + num(n) + " parts)";
  res.figName =
      std::string("Socket band + ") + (s.disc ? "round cap plate" : "ring end plate") + " single part";
  // Positional like the box record. The empty top height marks a round box, the parts count is the
  // real one instead of 0, and only the outer hem is handed over as the cap allowance.
  res.figData = FlangeBoxFigure{std::move(sh), {p.m.r, std::nullopt, 0, L, a, p.ri, lap, sk, n}};
  return res;
}

// Every mode other than "fl" runs the box calculation, so a new mode needs its own branch here as
// well as its own field list.
Result v1Run(const std::string& mode, const CalcInput& in) {
  return mode == "fl" ? flangeRun(in) : boxRun(in);
}

// ---- descriptor ----

ComponentType v1Type() {
  ComponentType t;
  t.page = {"v1",
            "valve",
            "Square-Top Round-Bottom Valve & Flange Box",
            "Valve Cladding Box / Circular Flange Box",
            "valve",
            true,
            false,
            {{"box", "Square-Top Valve Box", ""}, {"fl", "Circular Flange Box", ""}}};
  t.position = 18;
  t.run = v1Run;
  t.figureKinds = {std::string(ValveBoxFigure::KIND), std::string(FlangeBoxFigure::KIND)};
  // In millimetres the 25 mm lap is longer than the default flange's outer radius.
  t.refusedDefaults = {{"fl", Unit::Mm, "Lap too large"}};
  // The cases reach different branches: unequal insulation with a measured strip, zero hem and
  // lap, a six-part ring, a disc from a zero hole circumference, and a zero outer hem that leaves
  // only the inner ring notched. They also cover all three units.
  t.referenceCases = {
      {"valve box with unequal insulation, in mm",
       "box",
       Unit::Mm,
       {{V1_C.id, "900"},
        {V1_TB.id, "50"},
        {V1_H.id, "250"},
        {V1_TS.id, "80"},
        {V1_A.id, "7"},
        {V1_LB.id, "400"},
        {V1_LAP.id, "25"},
        {V1_SK.id, "25"},
        {V1_B.id, "40"},
        {V1_MD.id, "5"},
        {V1_MEAS.id, "1210"}}},
      {"valve box without hem or lap", "box", Unit::In, {{V1_A.id, "0"}, {V1_LAP.id, "0"}}},
      {"flange ring in 6 parts, in mm",
       "fl",
       Unit::Mm,
       {{V1_CF.id, "1600"},
        {V1_T.id, "50"},
        {V1_FN.id, "6"},
        {V1_CI.id, "700"},
        {V1_FA.id, "7"},
        {V1_FIA.id, "7"},
        {V1_FL.id, "300"},
        {V1_FSK.id, "25"},
        {V1_FB.id, "40"}}},
      {"flange plug disc", "fl", Unit::Cm, {{V1_CF.id, "150"}, {V1_CI.id, "0"}, {V1_FL.id, "30"}}},
      {"flange with the inner ring notched only", "fl", Unit::In, {{V1_FA.id, "0"}}}};
  // The keys "box" and "fl" must match the page's mode ids and the test in v1Run. The groups refer
  // to the file-level fields by address, so those have to remain objects with static lifetime.
  return withModeFields(std::move(t),
                        {{"box",
                          {V1_C, V1_TB, V1_H, V1_TS, V1_A, V1_LB, V1_LAP, V1_SK, V1_B, V1_MD, V1_MA, V1_MEAS},
                          {group("Pipe Circumference & Insulation Thickness", {&V1_C, &V1_TB, &V1_TS}),
                           group("Box Height, Length & Measured Strip", {&V1_H, &V1_LB, &V1_MEAS}),
                           group("End Cap Hem, Lap & Crimp Neck", {&V1_A, &V1_LAP, &V1_SK}),
                           group("Corner Relief & V-Notch Marks", {&V1_B, &V1_MD, &V1_MA})}},
                         {"fl",
                          {V1_CF, V1_T, V1_FN, V1_CI, V1_FA, V1_FIA, V1_FL, V1_FLAP, V1_FSK, V1_FB},
                          {group("Flange Outer & Inner Bore Circumference", {&V1_CF, &V1_CI, &V1_T}),
                           group("Sector Count & Hem Allowances", {&V1_FN, &V1_FA, &V1_FIA}),
                           group("Axial Length & Seam Lap", {&V1_FL, &V1_FLAP}),
                           group("Crimp Neck & Corner Relief", {&V1_FSK, &V1_FB})}}});
}

// Must stay below the field constants: objects in one source file are initialised in order of
// definition, and v1Type reads the fields' ids and addresses while this one is being built.
const RegisterComponentType V1_TYPE{v1Type()};

} // namespace
} // namespace pf
