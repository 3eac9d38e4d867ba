// The valve and flange box entry's results: the reference rows of both modes, the pieces with their counts
// in either fabrication mode, the cap plate's height as cut, the flange's notched ends, and every refusal
// word for word (the lap checked against the radius that is cut).
#include "base/number_format.hpp"
#include "catalog/compute.hpp"
#include "catalog/valve_box_figure.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pf {
namespace {

// Calculates the v1 fitting from the given overrides. Fields left out of vals take the fitting's
// defaults, which is why an empty map is a complete input. fab must be a name that fabModeNamed
// knows, because its result is dereferenced straight away.
Result run(const Values& vals, int unit = UNIT_IN, const char* fab = "MANUAL") {
  CalcInput in{vals, unitAt(unit), *fabModeNamed(fab)};
  return calcOutput("v1", in);
}

// Switches a set of overrides to the flange mode; without this key the entry computes the box. The
// map is taken by value, so the caller's own stays as it was, and v1_mode is written last, so it
// replaces one already in the map.
Values fl(Values v = {}) {
  v["v1_mode"] = "fl";
  return v;
}

// Returns the first row with exactly this name, or null when there is none, so the same lookup
// also proves that a row is absent. The pointer leads into r.key and holds only while that Result
// lives; a temporary Result lasts to the end of the expression that uses it.
const KeyRow* row(const Result& r, const std::string& name) {
  for (const auto& k : r.key)
    if (k.name == name) return &k;
  return nullptr;
}

// The row's unit is not part of the comparison, so a test that cares about it checks it
// separately, as the flange test does for the angle.
struct Want {
  std::string name, desc, value;
  bool hl;
};

// Looks rows up by name, so neither their order nor extra rows are checked; a test that needs a
// row to be missing calls row itself. The assertion on k leaves this helper before a null pointer
// is used, but the calling test carries on.
void expectKeys(const Result& r, const std::vector<Want>& want) {
  for (const auto& w : want) {
    const KeyRow* k = row(r, w.name);
    ASSERT_TRUE(k) << w.name;
    EXPECT_EQ(k->desc, w.desc) << w.name;
    EXPECT_EQ(k->value, w.value) << w.name;
    EXPECT_EQ(k->hl, w.hl) << w.name;
  }
}

TEST(ValveBoxEntry, BoxDefaults) {
  const Result r = run({});
  // The streamed err fields are read only when the assertion fails, so a successful result never
  // dereferences err.
  ASSERT_TRUE(r.ok()) << r.err->title << ": " << r.err->message;
  EXPECT_TRUE(r.solid);
  // The rows build on each other. Cap height is 35.915 + 20.915, shown as 56.831 because the sum
  // is rounded last; the quarter circle is π/2 times the net radius, 32.854; and the socket length
  // is 56.831 + 32.854 = 89.685. The band adds 5 to that length.
  expectKeys(r, {{"Cap height without allowance", "", "56.831", false},
                 {"Cap height with allowance", "Height of the cut cap plate (hem included)", "58.22", true},
                 {"Cap radius without allowance", "", "20.915", false},
                 {"Cap radius with allowance", "", "21.615", true},
                 {"Corner to circle height", "Square corner to circle center line", "35.915", true},
                 {"Quarter circle length", "", "32.854", true},
                 {"Total socket length", "Half-ring band (net)", "89.685", true},
                 {"Socket band", "Length × width (including lap and socket)", "94.685 × 55.00", true},
                 {"Bend notch",
                  "Measure from this end (the cap plate split seam end) = cap radius without allowance",
                  "20.915", true},
                 {"Arc start notch", "Measure from the other end = quarter circle length", "32.854", true}});
  EXPECT_FALSE(row(r, "Difference from measured"));
  // Three distinct pieces at two each make six parts per component: the mirrored plate is a piece
  // of its own and does not raise the plain plate's count.
  ASSERT_EQ(r.cutPieces.size(), 3u);
  const std::vector<std::tuple<std::string, std::string, int>> pieces{
      {"band", "Socket band, half ring", 2},
      {"plate", "Cap plate, half", 2},
      {"plate-mirror", "Mirrored cap plate, half", 2}};
  for (size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(r.cutPieces[i].id, std::get<0>(pieces[i]));
    EXPECT_EQ(r.cutPieces[i].label, std::get<1>(pieces[i]));
    EXPECT_EQ(r.cutPieces[i].perComponent, std::get<2>(pieces[i]));
  }
  EXPECT_EQ(r.cutGeo.size(), 3u);
  EXPECT_EQ(r.figName, "Socket band + cap plate");
  EXPECT_EQ(r.figData.kind(), "valve1");
  const auto* f = r.figData.as<ValveBoxFigure>();
  ASSERT_TRUE(f);
  // The plate's height row is the height of the plate as cut.
  EXPECT_EQ(f->sheet.plateRows[0],
            (std::pair<std::string, std::string>{"Cap plate height (incl. allowance)", "58.22"}));
  EXPECT_EQ(f->sheet.bandRows[4].second, "Net line straight cut 4.10 + bevel cut 1.20");
  EXPECT_EQ(f->sheet.plateRows[4].second, "2.50 × 0.472 · same top and bottom");
  ASSERT_EQ(f->sheet.bends.size(), 2u);
  EXPECT_TRUE(f->sheet.bends[1].roll);
  // By hand no marks are cut: the band is the rectangle less its four corner notches.
  EXPECT_TRUE(f->sheet.band.markX.empty());
  EXPECT_NE(r.tip.find("Manual:"), std::string::npos);
}

TEST(ValveBoxEntry, CncCutsTheMarksAndMeasuredLengthShowsItsDifference) {
  const Result r = run({{"v1_meas", " 90.5 "}}, UNIT_IN, "AUTO");
  ASSERT_TRUE(r.ok());
  const auto* f = r.figData.as<ValveBoxFigure>();
  ASSERT_TRUE(f);
  ASSERT_EQ(f->sheet.band.markX.size(), 2u);
  // Equal point counts tie the band that is cut, the first piece, to the marked outline shown in
  // the figure.
  EXPECT_EQ(r.cutGeo[0].points.size(), f->sheet.band.outline.size());
  EXPECT_NE(r.tip.find("CNC:"), std::string::npos);
  // The spaces around the typed number are ignored: 90.5 − 89.685 = 0.815.
  expectKeys(r, {{"Difference from measured", "Measured − calculated", "0.815", false}});
  // Text that is not a plain number shows no difference.
  EXPECT_FALSE(row(run({{"v1_meas", "90 1/2"}}), "Difference from measured"));
}

TEST(ValveBoxEntry, FlangeDefaults) {
  const Result r = run(fl());
  ASSERT_TRUE(r.ok()) << r.err->title << ": " << r.err->message;
  EXPECT_EQ(r.partDivisionCount, std::optional<int>(4));
  // Both allowances of 0.7 widen the strip: the outer circle grows from 15.915 to 16.615 and the
  // hole shrinks from 12.732 to 12.032, which leaves 16.615 − 12.032 = 4.583 of stock width.
  expectKeys(r, {{"OD insulated radius", "", "15.915", true},
                 {"Outer circle cut radius", "Outer radius + flange allowance", "16.615", true},
                 {"Hole radius", "Hole circumference ÷ 2π", "12.732", true},
                 {"Inner hole cut radius", "Hole radius − inner flange allowance", "12.032", true},
                 {"Angle per part", "360° ÷ 4", "90.0", false},
                 {"Ring split lap", "Each split seam, both sides", "0.984", true},
                 {"Radial stock width", "Outer cut radius − hole cut radius, i.e. cutting strip width",
                  "4.583", true},
                 {"Socket band", "Length × width (including lap and socket)", "26.969 × 55.00", true}});
  // The angle row carries its own unit, since the length unit of the calculation does not apply to
  // it.
  EXPECT_EQ(row(r, "Angle per part")->unit, std::optional<std::string>(DEG));
  ASSERT_EQ(r.cutPieces.size(), 2u);
  EXPECT_EQ(r.cutPieces[0].label, "Socket band, single piece");
  EXPECT_EQ(r.cutPieces[0].perComponent, 4);
  EXPECT_EQ(r.cutPieces[1].label, "Ring face, single piece");
  // Each of the two ends needs its own ring of four parts, so the count is 4 × 2 = 8, while one
  // band piece spans both ends.
  EXPECT_EQ(r.cutPieces[1].perComponent, 8);
  EXPECT_EQ(r.cutPieces[1].geo[0].arcs.size(), 2u); // the ring's faces are cut as true arcs
  EXPECT_EQ(r.figName, "Socket band + ring end plate single part");
  const auto* f = r.figData.as<FlangeBoxFigure>();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->sheet.plateCount, "Ring end plate 8 pcs (each end 4 parts)");
  EXPECT_EQ(f->sheet.plateRows[4].second, "0.984 × 0.445 · Double-sided (outer / inner ring side)");
  EXPECT_NE(r.tip.find("both ends of every split are notched"), std::string::npos);
}

TEST(ValveBoxEntry, FlangeDiscAndOneSidedNotches) {
  // A hole circumference of 0 is valid input and means a closed disc. The stock then reaches to
  // the center, so its width is the whole cut radius of 16.615, and only the outer arc is left in
  // the geometry.
  const Result disc = run(fl({{"v1_Ci", "0"}}));
  ASSERT_TRUE(disc.ok());
  EXPECT_EQ(disc.cutPieces[1].label, "Round plug face, single piece");
  expectKeys(
      disc, {{"End plate type", "Hole circumference 0: full round cap, no hole cut or inner-ring notching",
              "", true},
             {"Radial stock width", "Outer cut radius to center, i.e. cutting strip width", "16.615", true}});
  EXPECT_FALSE(row(disc, "Hole radius"));
  EXPECT_EQ(disc.figName, "Socket band + round cap plate single part");
  EXPECT_EQ(disc.cutPieces[1].geo[0].arcs.size(), 1u);

  // An outer allowance of 0 leaves nothing to fold on that side, so the tip and the plate row must
  // both name the inner side as the only one notched.
  const Result inner = run(fl({{"v1_fa", "0"}}));
  ASSERT_TRUE(inner.ok());
  EXPECT_NE(inner.tip.find("only the inner ends are notched, because the outer hem is 0"), std::string::npos);
  EXPECT_EQ(inner.figData.as<FlangeBoxFigure>()->sheet.plateRows[4].second,
            "0.984 × 0.445 · Inner ring one side (outer ring square edge)");
  // A lap of 0 is accepted as a butt joint; its row disappears instead of showing a zero.
  const Result none = run(fl({{"v1_flap", "0"}}));
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(row(none, "Ring split lap"));
  EXPECT_NE(none.tip.find("butt square"), std::string::npos);
}

// Two flange cases need working out. With a lap of 9 and no outer allowance, the outer end would
// allow 15.915 × sin 45° = 11.25, but the hole as cut allows only 12.032 × sin 45° = 8.51. With a
// hole circumference of 97 the strip is 16.615 − 15.338 = 1.277 wide, less than two notched ends,
// 2 × (0.276 + 0.445) = 1.442.
TEST(ValveBoxEntry, Refusals) {
  struct Case {
    Values vals;
    int unit;
    const char* fab;
    std::string title, message;
  };
  // Several box cases sit on or just past a limit. A notch angle of exactly 90 is refused. A 30.00
  // notch plus the 1.20 bevel makes 31.20, more than half of the 55.00 band, and a mark depth of
  // 27.5 equals that half and is refused as well. An allowance of 11 would need a half-width of
  // 22, but the cap has 20.915.
  const std::vector<Case> cases{
      {{{"v1_C", "0"}},
       UNIT_IN,
       "MANUAL",
       "Dimensions don't match",
       "Pipe circumference must be positive; insulation thickness and allowance cannot be negative."},
      {{{"v1_ma", "90"}},
       UNIT_IN,
       "MANUAL",
       "Invalid band dimensions",
       "Box length must be positive; lap, socket, corner notch length and notch depth cannot be negative; "
       "notch angle "
       "must be between 0 and 90°."},
      {{{"v1_B", "30"}},
       UNIT_IN,
       "MANUAL",
       "Corner notch too long",
       "Corner notch length 30.00 plus bevel cut 1.20 exceeds half the band width, so the notches at both "
       "ends would "
       "meet."},
      {{{"v1_ts", "41"}},
       UNIT_IN,
       "MANUAL",
       "Side insulation too thick",
       "The current side insulation puts the lower circle tangent point above the box top, so the box body "
       "cannot be "
       "formed. Reduce side insulation to 40.915 or less, or increase the pipe-to-top height."},
      {{{"v1_a", "11"}},
       UNIT_IN,
       "MANUAL",
       "Cap allowance too large",
       "A single diagonal cut at the top corner requires the net half-width to be at least twice the "
       "allowance, and "
       "the circle-to-corner height cannot be less than the allowance."},
      {{{"v1_C", "5"}, {"v1_H", "0"}, {"v1_tb", "0"}, {"v1_ts", "0"}, {"v1_a", "0"}, {"v1_Lb", "50"}},
       UNIT_CM,
       "MANUAL",
       "Bevel too long",
       "Seam edge height is not enough for the upper and lower mating bevels (each needs 1.20). Adjust the "
       "dimensions."},
      {{{"v1_md", "27.5"}},
       UNIT_IN,
       "AUTO",
       "Marked notch does not fit the current stock edge",
       "Mark notch depth must be less than half the strip width"},
      {fl({{"v1_fn", "1"}}), UNIT_IN, "MANUAL", "Dimensions don't match",
       "Flange circumference must be positive (enter 0 for inner hole circumference = full round plug, no "
       "hole), "
       "pieces must be at least 2, and insulation thickness and allowances cannot be negative."},
      {fl({{"v1_fn", "121"}}), UNIT_IN, "MANUAL", "Number of parts is too large",
       "Number of parts max 120, you entered 121. Probably a typo in the number of digits."},
      {fl({{"v1_fL", "0"}}), UNIT_IN, "MANUAL", "Invalid band dimensions",
       "Length must be positive; lap, socket and corner notch length cannot be negative."},
      {fl({{"v1_Ci", "120"}}), UNIT_IN, "MANUAL", "Inner hole too large",
       "Inner hole radius 19.099 must be less than flange outer radius 15.915."},
      {fl({{"v1_fia", "13"}}), UNIT_IN, "MANUAL", "Inner circle edge allowance too large",
       "Inner circle edge allowance must be less than inner hole radius 12.732."},
      {fl(), UNIT_MM, "MANUAL", "Lap too large",
       "Lap 25.0 sets the outer arc end back beyond the half-span angle of this piece (45.0°). Reduce the "
       "lap or "
       "the number of pieces."},
      {fl({{"v1_fa", "0"}, {"v1_flap", "9"}}), UNIT_IN, "MANUAL", "Lap too large",
       "Lap 9.00 sets the arc end back beyond the half-span angle of this piece (45.0°). Reduce the lap or "
       "the number "
       "of pieces."},
      {fl({{"v1_Ci", "97"}, {"v1_fia", "0.1"}}), UNIT_IN, "MANUAL", "Ring stock width insufficient",
       "Radial stock width must fit the straight-cut edge fold at the notched end 0.276 + bevel cut 0.445, "
       "and leave "
       "a mating land in the middle of the split; otherwise the bevels will run together across the split."},
  };
  for (const auto& c : cases) {
    const Result r = run(c.vals, c.unit, c.fab);
    // An input that is accepted ends the test here, because the next lines read through err.
    ASSERT_TRUE(r.err) << c.title;
    EXPECT_EQ(r.err->title, c.title);
    EXPECT_EQ(r.err->message, c.message);
  }
}

TEST(ValveBoxEntry, FlangeLapIsCheckedAtTheCutRadius) {
  // 120 parts: the half-span is 1.5°. A lap between the setbacks at the net radius and at the hemmed radius
  // fits the segment as it is cut; one beyond the hemmed radius's setback does not.
  const double pi = 3.141592653589793, r = 100 / (2 * pi), rO = r + 0.7, half = pi / 120;
  // With sin 1.5° = 0.02618 the net radius allows a lap of 0.4166 and the hemmed radius 0.4349.
  // The accepted lap is 0.4258, which a check at the net radius would refuse; the refused one is
  // 0.4354, only 0.1% past the limit.
  const double between = (r + rO) / 2 * std::sin(half), beyond = rO * std::sin(half) * 1.001;
  for (const auto& [lap, ok] : {std::pair{between, true}, std::pair{beyond, false}}) {
    SCOPED_TRACE(lap);
    // The hole is closed because an inner arc, having a smaller radius, would refuse the lap
    // first. The lap needs its decimals: rounded to two, the pair would become 0.43 and 0.44 and
    // no longer sit close to the limit.
    const Result res = run(fl({{"v1_fn", "120"}, {"v1_Ci", "0"}, {"v1_flap", fmt(lap, 6)}}));
    if (ok) {
      ASSERT_TRUE(res.ok()) << res.err->title << ": " << res.err->message;
      EXPECT_TRUE(res.figData.as<FlangeBoxFigure>()->sheet.plateRows.size() > 3);
    } else {
      ASSERT_TRUE(res.err);
      EXPECT_EQ(res.err->title, "Lap too large");
    }
  }
}

} // namespace
} // namespace pf
