// The lifting-lug box entry's results: the rows of each mode, the three pieces and their table, the sock's
// marks only on the plasma table, the sock mode's subtitle with the factors as entered, and every refusal
// word for word.
#include "catalog/component_registry.hpp"
#include "catalog/compute.hpp"
#include "catalog/lug_box_figure.hpp"

#include <gtest/gtest.h>

#include <string>

namespace pf {
namespace {

// Computes the v4 entry from its defaults plus the given values. The mode is written last and
// replaces any v4_mode already in vals, which is this function's own copy. The fabrication name is
// dereferenced at once, so it must be one that fabModeNamed knows.
Result run(const std::string& mode, Values vals = {}, const char* fab = "MANUAL", int unit = UNIT_IN) {
  vals["v4_mode"] = mode;
  CalcInput in{vals, unitAt(unit), *fabModeNamed(fab)};
  return calcOutput("v4", in);
}

// Takes the first row of that name, or null when there is none. The pointer leads into r.key, so
// the result must outlive it.
const KeyRow* row(const Result& r, const std::string& name) {
  for (const auto& k : r.key)
    if (k.name == name) return &k;
  return nullptr;
}

struct Want {
  std::string name, desc, value;
};

// Rows are looked up by name, so neither their order nor extra rows matter. A missing row ends
// this helper before it is dereferenced, while the calling test goes on.
void expectKeys(const Result& r, const std::vector<Want>& want) {
  for (const auto& w : want) {
    const KeyRow* k = row(r, w.name);
    ASSERT_TRUE(k) << w.name;
    EXPECT_EQ(k->desc, w.desc) << w.name;
    EXPECT_EQ(k->value, w.value) << w.name;
  }
}

TEST(LugBoxEntry, EveryModeHasTheThreePiecesAndTheirTable) {
  for (const char* mode : {"belt", "sock", "cap"}) {
    SCOPED_TRACE(mode);
    const Result r = run(mode);
    ASSERT_TRUE(r.ok()) << r.err->title << ": " << r.err->message;
    // The pieces come in the same order whatever the mode and are read by position below, so a
    // wrong count must stop the test first.
    ASSERT_EQ(r.cutPieces.size(), 3u);
    EXPECT_EQ(r.cutPieces[0].label, "Box body belt");
    EXPECT_EQ(r.cutPieces[1].label, "Sock wrap plate");
    EXPECT_EQ(r.cutPieces[2].label, "End plate");
    EXPECT_EQ(r.cutPieces[2].perComponent, 2);
    ASSERT_EQ(r.list.size(), 3u);
    // The length along the pipe is 25: the belt adds 2 at each end for 29, the sock 2.5 for 30.
    // Across, the belt is 20 + 2 × 34.606 = 89.212, and the sock adds 2 at each end for 93.212.
    EXPECT_EQ(r.list[0].value, "89.212 × 29.00");
    EXPECT_EQ(r.list[1].value, "93.212 × 30.00");
    EXPECT_EQ(r.list[2].detail, "1 piece per end · total 2 pcs");
    EXPECT_EQ(r.list[2].value, "32.759 × 35.815");
    ASSERT_EQ(r.tables.size(), 1u);
    EXPECT_EQ(r.tables[0].title, "Three-piece dimensions");
    EXPECT_EQ(r.tables[0].head, (std::vector<std::string>{"Piece", "Description", "Size"}));
    EXPECT_EQ(r.solid, std::string(mode) == "belt");
    ASSERT_EQ(r.cutGeo.size(), 1u);
  }
}

// The box widens 5 per side over a height of 30, a slope of 0.1667, and the pipe radius is 200 ÷
// 2π = 31.831. A wall starts 10 from the centre line, 30 above the pipe's crown, and meets the
// round surface after a drop of about 34.135. Along the slope that is 34.135 × √(1 + 0.1667²) =
// 34.606, more than the height because the pipe falls away from its crown.
TEST(LugBoxEntry, BeltRows) {
  const Result r = run("belt");
  expectKeys(r, {{"Flat width", "Box top + two walls (wall to pipe surface)", "89.212"},
                 {"Flat length", "Length along pipe + add each end", "29.00"},
                 {"Box top width", "", "20.00"},
                 {"Box bottom width", "Box top width + extra width on each side", "30.00"},
                 {"Wall length", "Box top corner to pipe surface", "34.606"},
                 {"Wall slope", "Extra width ÷ height", "0.1667"},
                 {"Pipe surface radius", "Pipe circumference ÷ 2π", "31.831"}});
  EXPECT_EQ(r.figName, "Belt flat pattern");
  EXPECT_EQ(r.figData.kind(), "earBelt");
  EXPECT_EQ(r.nestingGeo.size(), 5u); // the outline, two corner lines and two end lines
}

// Hem 0.7 and allowance 0.3 make the 1.00 behind these rows: top edge 20 − 2 × 1 = 18, bottom arc
// 31.831 − 1 = 30.831. The face's bottom edge gives up the allowance alone: 31.831 − 0.3 = 31.531.
TEST(LugBoxEntry, CapRows) {
  const Result r = run("cap");
  expectKeys(
      r, {{"Qty", "1 per end", "2"},
          {"Piece width", "", "32.759"},
          {"Piece height", "", "35.815"},
          {"Top edge width", "Box top width − 2 × (hem + allowance)", "18.00"},
          {"Bottom arc radius", "Pipe surface − hem − allowance", "30.831"},
          {"Bottom arc angle", "", "59.9"},
          {"Pipe tuck depth", "Only the bottom edge tucks under the pipe jacket: hem + allowance", "1.00"},
          {"Face bottom edge arc radius", "Pipe surface − allowance", "31.531"}});
  EXPECT_EQ(r.figData.kind(), "earCap");
  ASSERT_EQ(r.nestingGeo.size(), 2u);
  EXPECT_EQ(r.cutGeo[0].arcs.size(), 1u); // the bottom arc is cut as a true arc
}

TEST(LugBoxEntry, SockMarksOnlyOnThePlasmaTable) {
  const Result manual = run("sock");
  const Result cnc = run("sock", {}, "AUTO");
  ASSERT_TRUE(manual.ok() && cnc.ok());
  const auto* m = manual.figData.as<EarSockFigure>();
  const auto* c = cnc.figData.as<EarSockFigure>();
  ASSERT_TRUE(m && c);
  EXPECT_TRUE(m->plate.markX.empty());
  EXPECT_TRUE(m->plate.notched); // the corner notches stay by hand
  EXPECT_EQ(c->plate.markX.size(), 2u);
  // Two mark positions add twelve points to the outline, six for each. The two inputs differ in
  // the fabrication mode alone.
  EXPECT_EQ(cnc.cutGeo[0].points.size(), manual.cutGeo[0].points.size() + 12);
  expectKeys(manual, {{"Flat length", "Box top + two walls (wall to pipe surface) + allowance at both ends",
                       "93.212"},
                      {"Flat width", "Length along pipe + tab strip factor added top and bottom", "30.00"},
                      {"Socket: add each end", "", "2.00"},
                      {"Sock belt factor", "Add top and bottom", "2.50"}});
}

TEST(LugBoxEntry, SockSubtitleNamesTheEnteredFactors) {
  const ComponentType* t = componentType("v4");
  ASSERT_TRUE(t && t->modeSubtitle);
  // The subtitle repeats the text as typed: 3 1/4 stays a fraction and does not become 3.25. The
  // mode is passed as an argument, so v4_mode need not be among the values.
  const Values vals{{"v4_k2", "3 1/4"}, {"v4_k4", "1.5"}};
  const CalcInput in{vals, Unit::In, FabMode::Manual};
  EXPECT_EQ(t->modeSubtitle(t->page.modes[1], in), "Add 3 1/4 top and bottom · add 1.5 at both ends");
  const Values none;
  // With nothing entered the defaults are named without trailing zeros, 2.5 and 2, where the key
  // rows show 2.50 and 2.00.
  EXPECT_EQ(t->modeSubtitle(t->page.modes[1], CalcInput{none, Unit::In, FabMode::Manual}),
            "Add 2.5 top and bottom · add 2 at both ends");
  EXPECT_EQ(t->modeSubtitle(t->page.modes[2], in), "1 piece per end · 2 pieces total");
}

// An impossible piece refuses the entry in another piece's mode too: the belt case with v4_B of 20
// is refused in the sock's words.
TEST(LugBoxEntry, Refusals) {
  struct Case {
    std::string mode;
    Values vals;
    const char* fab;
    std::string title, message;
  };
  // The cap's half width of 10 against 9.7 + 0.3 is refused at equality. A circumference of 30
  // gives a radius of 4.775, so a flange of 4 + 0.3 leaves an arc of only 0.475, while the half
  // width 4.5 still passes the flange check. In the last case the wall drops 0.5 + 31.831 −
  // √(31.831² − 1²) = 0.516, less than the 0.70 hem.
  const std::vector<Case> cases{
      {"belt",
       {{"v4_ma", "0"}},
       "MANUAL",
       "Invalid notch",
       "Corner notch length and notch depth cannot be negative; notch angle must be between 0 and 90°."},
      {"belt",
       {{"v4_H", "0"}},
       "MANUAL",
       "Dimensions don't match",
       "Pipe circumference, box top width, length along the pipe, and height must all be positive."},
      {"cap",
       {{"v4_k3", "-1"}},
       "MANUAL",
       "Dimensions don't match",
       "Widening and the four factors cannot be negative."},
      {"cap",
       {{"v4_k1", "9.7"}},
       "MANUAL",
       "Flange + compensation too large",
       "Box top width is only 20.00; half width 10.00 must fit 'flange + compensation' = 10.00; otherwise "
       "the cap "
       "piece top edge comes out negative."},
      {"belt",
       {{"v4_s", "60"}},
       "MANUAL",
       "Side walls miss the pipe surface",
       "Bottom widening per side 60.00 relative to height 30.00 is too large: at this slope the walls run "
       "down and "
       "pass outside the pipe without touching its surface. Reduce the widening or increase the height."},
      {"cap",
       {{"v4_C", "30"}, {"v4_Wt", "9"}, {"v4_k1", "4"}, {"v4_s", "0"}},
       "MANUAL",
       "Cap bottom arc doesn't fit",
       "The side walls reach the pipe surface, but the cap's bottom arc radius after flanging is too small "
       "to reach "
       "both side endpoints. Reduce the flange/compensation/widening, or increase the pipe circumference or "
       "box "
       "height."},
      {"sock",
       {{"v4_md", "15"}},
       "AUTO",
       "Sock cannot be cut",
       "Mark notch depth must be less than half the strip width"},
      {"sock",
       {{"v4_ma", "80"}, {"v4_Wt", "1.5"}, {"v4_k1", "0.1"}, {"v4_k3", "0.1"}},
       "AUTO",
       "Sock cannot be cut",
       "Mark notches overlap each other; reduce the depth or angle"},
      {"belt",
       {{"v4_B", "20"}},
       "MANUAL",
       "Sock cannot be cut",
       "Corner notch plus bevel exceeds half the strip width; the notches at both ends would meet"},
      {"cap",
       {{"v4_H", "0.5"}, {"v4_s", "0"}, {"v4_Wt", "2"}, {"v4_k1", "0.7"}, {"v4_k3", "0.2"}},
       "MANUAL",
       "Walls too short for the cap hem",
       "The side walls reach the pipe surface only 0.516 below the box top, which leaves no room to fold the "
       "cap's "
       "hem 0.70 up at both ends of the wall. Increase the box height or reduce the cap sock flange factor."},
  };
  // Three cases share the title "Sock cannot be cut", so only the message tells them apart. A case
  // that is not refused ends the whole test before its missing error is read.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const Result r = run(c.mode, c.vals, c.fab);
    ASSERT_TRUE(r.err);
    EXPECT_EQ(r.err->title, c.title);
    EXPECT_EQ(r.err->message, c.message);
  }
  // The same marks by hand are not cut, so they refuse nothing.
  EXPECT_TRUE(run("sock", {{"v4_md", "15"}}).ok());
}

} // namespace
} // namespace pf
