/*
 * Compares complete machine programs, byte for byte, with expected text, and checks the number
 * formatting they depend on. Paths and ProgramSettings go into program, which either returns the
 * text or throws a UserError. The profile table covers units, start corners, arc centre modes,
 * laser power and custom commands. The refusal tables then change one thing at a time from
 * settings that work, so that each sentence can be traced to its cause.
 */
#include "base/error.hpp"
#include "machine/program.hpp"
#include "machine/program_number.hpp"
#include "machine_fixtures.hpp"

#include <gtest/gtest.h>

using namespace pf;
using pf::test::circlePath;
using pf::test::lineSeg;
using pf::test::rectPath;

namespace {

// Ends every line with CR LF, the last one too, so an expected program also demands a line break
// after its final command.
std::string joined(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines)
    s += std::string(l) + "\r\n";
  return s;
}

// Gives the sentence of the UserError, or an empty string when a program was written; the program
// text itself is discarded.
std::string refusal(const std::vector<geo::Path>& paths, const ProgramSettings& s) {
  try {
    program(paths, s);
  } catch (const UserError& e) {
    return e.what();
  }
  return "";
}

// Sets only the postprocessor and the reference box. Everything else keeps its default, including
// the speed that appears as F1200 in the expected programs. The default box has the size of the
// 100 x 50 outline used by most cases.
ProgramSettings settings(const char* post, ReferenceBox box = ReferenceBox::sized(100, 50)) {
  ProgramSettings s;
  s.postprocessor = post;
  s.stock = box;
  return s;
}

// A round hole of radius 10 cut before the 100 x 50 outline around it.
const std::vector<geo::Path> HOLE_AND_OUTLINE = {circlePath(50, 25, 10), rectPath(0, 0, 100, 50)};

} // namespace

// The exact binary value decides: 2.0005 is slightly above the half, 1.0005 and 9.9995 slightly below.
TEST(ProgramNumber, RoundsHalvesAwayFromZeroOnTheExactValueAndNeverWritesMinusZero) {
  // 0.0625 is exact in binary and so a true half: it becomes 0.063, where rounding to even would
  // give 0.062. -0.0004 rounds to zero and must lose its sign, while -0.0005 keeps it as -0.001.
  // The large values and the case with no decimals show that the rule does not depend on size or
  // on a decimal point.
  const struct {
    double v;
    int decimals;
    const char* text;
  } cases[] = {
      {0, 3, "0.000"},
      {-0.0, 3, "0.000"},
      {-0.0004, 3, "0.000"},
      {-0.0005, 3, "-0.001"},
      {0.0005, 3, "0.001"},
      {0.0625, 3, "0.063"},
      {-0.0625, 3, "-0.063"},
      {2.0005, 3, "2.001"},
      {1.0005, 3, "1.000"},
      {0.1875, 3, "0.188"},
      {99.9995, 3, "99.999"},
      {9.9995, 3, "9.999"},
      {1.00005, 4, "1.0001"},
      {0.00004, 4, "0.0000"},
      {-0.00005, 4, "-0.0001"},
      {25.4 / 25.4, 4, "1.0000"},
      {1234567.125, 2, "1234567.13"},
      {-1234567.125, 2, "-1234567.13"},
      {0.5, 0, "1"},
      {-2.5, 0, "-3"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fixedNumber(c.v, c.decimals), c.text) << c.v;
}

TEST(ProgramNumber, TenthsRoundHalvesUpAndShortestTextRefusesExponents) {
  // Tenths round halves towards plus infinity, unlike fixedNumber: -0.05 becomes 0.0 here and not
  // -0.1, while -0.06 is past the half and does become -0.1. Zero is again written without a sign.
  const std::pair<double, const char*> tenths[] = {{0.05, "0.1"},   {-0.05, "0.0"},  {-0.04, "0.0"},
                                                   {-0.06, "-0.1"}, {12.45, "12.5"}, {-3.0, "-3.0"},
                                                   {1200, "1200.0"}};
  for (const auto& [v, text] : tenths)
    EXPECT_EQ(tenthsText(tenthsOf(v)), text) << v;
  // The quotient must print as a plain 50, since this text ends up in the F word of inch programs.
  EXPECT_EQ(plainShortest(1270 / 25.4), "50");
  EXPECT_EQ(plainShortest(0.5), "0.5");
  // Values whose shortest form needs an exponent give no text at all, so the caller has to refuse
  // them; the speed and power cases further down rely on this.
  EXPECT_EQ(plainShortest(1e21), std::nullopt);
  EXPECT_EQ(plainShortest(1e-7), std::nullopt);
}

TEST(Program, WritesEachProfileByteForByte) {
  ProgramSettings laser = settings("laser-generic");
  // The power is written as S800 in the program. The maximum does not appear there; it serves as
  // the limit the power is checked against.
  laser.power = 800;
  laser.powerMaximum = 1000;
  ProgramSettings qtInch = settings("plasma-qtplasmac");
  qtInch.programUnit = "in";
  ProgramSettings hyperTopRight = settings("plasma-hypertherm");
  hyperTopRight.startCorner = "top-right";
  // This profile has no usable default for the arc centre mode; leaving it unset is refused, as
  // the refusal table below shows.
  hyperTopRight.arcCenterMode = "absolute";
  ProgramSettings fanglingTopLeft = settings("plasma-fangling-f2100");
  fanglingTopLeft.startCorner = "top-left";
  ProgramSettings custom = settings("plasma-custom");
  // The commands are given in lower case to show that they are written in upper case. The off
  // command appears after the header as well as after each path, so the torch is off before the
  // first move.
  custom.customProfile = Json::parse(R"({"name":"Shop","header":["m52 p1","g4 p0.5"],"on":"m7","off":"m9",
                                         "end":"m30"})");
  // Coordinates are measured from the chosen corner of the stock box. A rectangle at (20, 30) in a
  // box at (20, 30) therefore starts at X0 Y0. From the top-right corner the hole's start (60, 25)
  // becomes (100 - 60, 50 - 25) = (40, 25), and its centre stays at (50, 25). From the top-left
  // corner only y is mirrored, so the start stays at (60, 25) and the relative centre is 50 - 60 =
  // -10.
  const struct {
    const char* name;
    ProgramSettings s;
    std::vector<geo::Path> paths;
    std::string text;
  } cases[] = {
      {"generic, the rectangle anywhere on the sheet",
       settings("plasma-generic", ReferenceBox::sized(100, 50, 20, 30)),
       {rectPath(20, 30, 100, 50)},
       joined({"G21", "G90", "G17", "M5", "(PATH 1)", "G0 X0.000 Y0.000", "M3", "G1 X100.000 Y0.000 F1200",
               "G1 X100.000 Y50.000 F1200", "G1 X0.000 Y50.000 F1200", "G1 X0.000 Y0.000 F1200", "M5",
               "M30"})},
      {"laser with power",
       laser,
       {rectPath(0, 0, 100, 50)},
       joined({"G21", "G90", "G17", "M5", "(PATH 1)", "G0 X0.000 Y0.000", "M3 S800",
               "G1 X100.000 Y0.000 F1200", "G1 X100.000 Y50.000 F1200", "G1 X0.000 Y50.000 F1200",
               "G1 X0.000 Y0.000 F1200", "M5", "M30"})},
      {"QtPlasmaC in inches: no F words, the controller's feed",
       qtInch,
       {rectPath(0, 0, 25.4, 50.8)},
       joined({"G20",
               "G40",
               "G49",
               "G64 P0.004",
               "G80",
               "G90",
               "G92.1",
               "G94",
               "G97",
               "G17",
               "M5 $0",
               "G91.1",
               "F#<_hal[plasmac.cut-feed-rate]>",
               "(PATH 1)",
               "G0 X0.0000 Y0.0000",
               "M3 $0 S1",
               "G1 X1.0000 Y0.0000",
               "G1 X1.0000 Y2.0000",
               "G1 X0.0000 Y2.0000",
               "G1 X0.0000 Y0.0000",
               "M5 $0",
               "M2"})},
      {"Hypertherm from the top-right corner with absolute centres: both axes mirrored keep G3",
       hyperTopRight, HOLE_AND_OUTLINE,
       joined({"G21",
               "G90",
               "G40",
               "G84",
               "M08",
               "(PATH 1)",
               "G0 X40.000 Y25.000",
               "M07",
               "G3 X60.000 Y25.000 I50.000 J25.000",
               "G3 X40.000 Y25.000 I50.000 J25.000",
               "M08",
               "(PATH 2)",
               "G0 X100.000 Y50.000",
               "M07",
               "G1 X0.000 Y50.000",
               "G1 X0.000 Y0.000",
               "G1 X100.000 Y0.000",
               "G1 X100.000 Y50.000",
               "M08",
               "M02"})},
      {"Fangling from the top-left corner: one axis mirrored turns G3 into G2", fanglingTopLeft,
       HOLE_AND_OUTLINE,
       joined({"G21",
               "G90",
               "G40",
               "G92 X0 Y0",
               "M08",
               "(PATH 1)",
               "G0 X60.000 Y25.000",
               "M07",
               "G2 X40.000 Y25.000 I-10.000 J0.000 F1200",
               "G2 X60.000 Y25.000 I10.000 J0.000 F1200",
               "M08",
               "(PATH 2)",
               "G0 X0.000 Y50.000",
               "M07",
               "G1 X100.000 Y50.000 F1200",
               "G1 X100.000 Y0.000 F1200",
               "G1 X0.000 Y0.000 F1200",
               "G1 X0.000 Y50.000 F1200",
               "M08",
               "M02"})},
      {"custom profile: its commands cleaned, after the writer's own modes",
       custom,
       {rectPath(0, 0, 100, 50)},
       joined({"G21", "G90", "G17", "M52 P1", "G4 P0.5", "M9", "(PATH 1)", "G0 X0.000 Y0.000", "M7",
               "G1 X100.000 Y0.000 F1200", "G1 X100.000 Y50.000 F1200", "G1 X0.000 Y50.000 F1200",
               "G1 X0.000 Y0.000 F1200", "M9", "M30"})},
  };
  for (const auto& c : cases)
    EXPECT_EQ(program(c.paths, c.s), c.text) << c.name;
}

TEST(Program, InchProgramsDivideLengthsAndSpeed) {
  ProgramSettings s = settings("plasma-generic");
  s.programUnit = "in";
  // 1270 mm/min divided by 25.4 is exactly 50, so F50 shows that the speed is converted along with
  // the lengths. Leaving it in millimetres would ask for a feed 25.4 times too high.
  s.speed = 1270;
  const std::string text = program({rectPath(0, 0, 25.4, 50)}, s);
  EXPECT_EQ(text.substr(0, 4), "G20\r");
  EXPECT_NE(text.find("G1 X1.0000 Y0.0000 F50\r\n"), std::string::npos) << text;
}

TEST(Program, RefusesWhatCannotBeCutSafelyWithItsSentence) {
  const geo::Path tiny = [] {
    geo::Path p;
    p.layer = "CUT";
    // Both ends round to X0.000, so the written move would have no length even though the segment
    // does.
    p.segments = {lineSeg({0, 0}, {0.0004, 0})};
    return p;
  }();
  const geo::Path gap = [] {
    geo::Path p;
    p.layer = "CUT";
    // The second segment starts 0.01 above the end of the first, ten times the output precision,
    // so the gap survives rounding.
    p.segments = {lineSeg({0, 0}, {10, 0}), lineSeg({10, 0.01}, {10, 10})};
    return p;
  }();
  const geo::Path badArc = [] {
    geo::Path p;
    p.layer = "CUT";
    // With its centre at (3, 0) the arc would start at radius 3 and end at radius 7, which no
    // circle can do.
    p.segments = {pf::test::arcSeg({0, 0}, {10, 0}, {3, 0}, false)};
    return p;
  }();
  const geo::Path bend = [] {
    // The geometry is a valid closed square; only its layer keeps it from being cut.
    geo::Path p = rectPath(0, 0, 10, 10);
    p.layer = "BEND";
    return p;
  }();
  // Applies one change to otherwise working settings and returns the copy. The change is a generic
  // lambda that must take the settings by reference, or its edits would be lost.
  auto with = [](const char* post, auto change) {
    ProgramSettings s = settings(post);
    change(s);
    return s;
  };
  const auto none = [](ProgramSettings&) {};
  const std::vector<geo::Path> rect = {rectPath(0, 0, 100, 50)};
  // The expected text is the whole sentence, so a case also fails when a different check refuses
  // first. Among the path cases, the two squares run their shared edge at x = 50 in opposite
  // directions and still count as cutting it twice, and two identical circles show the same for
  // arcs.
  const struct {
    ProgramSettings s;
    std::vector<geo::Path> paths;
    const char* sentence;
  } cases[] = {
      {with("plasma-nothing", none), rect, "Unknown machine postprocessor profile"},
      {with("laser-generic", [](auto& s) { s.machineType = "plasma"; }), rect,
       "Machine type does not match the postprocessor profile"},
      {with("plasma-generic", [](auto& s) { s.speed = 0; }), rect, "Speed must be greater than zero"},
      {with("plasma-generic", [](auto& s) { s.speed = 1e21; }), rect,
       "Cutting speed is outside the range the machine can output"},
      {with("plasma-generic",
            [](auto& s) {
              s.speed = 0.00001; // plain in mm/min, 3.9e-7 in inches per minute
              s.programUnit = "in";
            }),
       rect, "Cutting speed is outside the range the machine can output"},
      {with("plasma-generic", [](auto& s) { s.kerf = 1; }), rect,
       "Kerf compensation is not yet implemented for the current output"},
      {with("plasma-generic", [](auto& s) { s.startCorner = "middle"; }), rect, "Invalid cut start point"},
      {with("plasma-generic",
            [](auto& s) {
              // A box that is not a number is refused even with the default start corner.
              s.stock = ReferenceBox{NAN, 0};
            }),
       rect, "Cut start point requires a valid part group bounding box"},
      {with("plasma-generic",
            [](auto& s) {
              // Mirroring needs the width and height of the box, for instance height - y from the
              // top-left corner, so an empty box cannot be used with that corner.
              s.stock = ReferenceBox{0, 0};
              s.startCorner = "top-left";
            }),
       rect,
       "When the cut start point is not lower-left, a valid part group bounding box is required (machine "
       "coordinates are converted by corner)"},
      {with("plasma-generic", [](auto& s) { s.arcCenterMode = "center"; }), rect,
       "Arc center mode must be relative or absolute"},
      {with("plasma-fangling-f2100", [](auto& s) { s.arcCenterMode = "absolute"; }), rect,
       "I/J for Fangling F2100B must be relative to the arc center"},
      {with("plasma-hypertherm", none), rect,
       "Explicitly select the arc center mode to match Phoenix EIA I/J settings"},
      {with("laser-generic", [](auto& s) { s.powerMaximum = 1000; }), rect,
       "Laser output requires the controller maximum power and a valid S power value"},
      {with("laser-generic",
            [](auto& s) {
              // Zero is refused too: power must be above zero and no more than the maximum. The
              // next case goes over the limit by one.
              s.power = 0;
              s.powerMaximum = 1000;
            }),
       rect, "Laser output requires the controller maximum power and a valid S power value"},
      {with("laser-generic",
            [](auto& s) {
              s.power = 1001;
              s.powerMaximum = 1000;
            }),
       rect, "Laser output requires the controller maximum power and a valid S power value"},
      {with("laser-generic",
            [](auto& s) {
              // This power lies below its maximum and passes the comparison, but 1e21 has no plain
              // decimal text, so it is refused for its size.
              s.power = 1e21;
              s.powerMaximum = 1e22;
            }),
       rect, "Laser power is outside the range the machine can output"},
      {with("plasma-generic",
            [](auto& s) {
              // One foreign layer in the list is enough for a refusal, even though CUT is listed
              // too.
              s.cutLayers = std::vector<std::string>{"CUT", "BEND"};
            }),
       rect, "Machine program can only cut the CUT layer"},
      {with("plasma-generic", none),
       {tiny},
       "Cut segment is smaller than the machine coordinate precision of 0.001mm; cannot output safely"},
      {with("plasma-generic", none),
       {gap},
       "Cut path is discontinuous; crossing a gap with the arc on is not allowed"},
      {with("plasma-generic", none), {badArc}, "Arc start and end radii do not match; cannot output safely"},
      {with("plasma-generic", none),
       {rectPath(0, 0, 50, 50), rectPath(50, 0, 50, 50)},
       "Duplicate cut edges after rounding to machine coordinates; adjust part spacing or common-line "
       "settings"},
      {with("plasma-generic", none),
       {circlePath(50, 25, 10), circlePath(50, 25, 10)},
       "Duplicate cut edges after rounding to machine coordinates; adjust part spacing or common-line "
       "settings"},
      {with("plasma-generic", none), {bend}, "No cuttable layers selected"},
      {with("plasma-custom",
            [](auto& s) {
              // The on command contains a motion. Accepting it would move the head from inside a
              // custom command, outside the coordinates the writer controls.
              s.customProfile = Json::parse(R"({"name":"x","header":[],
         "on":"G1 X10","off":"M5","end":"M30"})");
            }),
       rect,
       "Custom commands only support M/T/S and G4 dwell; they cannot change coordinates or units or insert "
       "motion"},
  };
  // The postprocessor name is added to a failure message because many cases share the same paths.
  for (const auto& c : cases)
    EXPECT_EQ(refusal(c.paths, c.s), c.sentence) << c.s.postprocessor;
  // A full circle's two halves share their ends but not their direction: never a duplicate.
  EXPECT_EQ(refusal({circlePath(50, 25, 10)}, settings("plasma-generic")), "");
}

TEST(Program, ArcRadiusBelowThePrecisionIsRefusedInBothCentreModes) {
  geo::Path p;
  p.layer = "CUT";
  // The ends round to 0.000 and 0.001 and so remain distinct, but the radius of 0.0004 rounds to
  // zero. Both centre modes must refuse it, since neither relative nor absolute I/J can describe
  // such an arc.
  p.segments = {pf::test::arcSeg({0, 0}, {0.0008, 0}, {0.0004, 0}, false)};
  for (const char* mode : {"relative", "absolute"}) {
    ProgramSettings s = settings("plasma-generic");
    s.arcCenterMode = mode;
    EXPECT_EQ(refusal({p}, s),
              "Arc radius is smaller than the machine coordinate precision of 0.001mm; cannot output safely")
        << mode;
  }
}
