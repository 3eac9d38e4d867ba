/*
 * Simulates cutting a list of paths and checks the timing, the judgement and the report against
 * values worked out by hand. buildRun validates the options and produces a timeline of rapid and
 * cut legs with totals. legAt then looks up a position by time in that run, and runReportLines and
 * formatSeconds turn it into text. Lengths are in mm, feeds in mm/min and times in seconds, so
 * each expected time multiplies by 60.
 */
#include "base/error.hpp"
#include "machine/trial_run.hpp"
#include "machine_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace pf;
using namespace pf::test;

namespace {

// Fills in only the paths and the reference box; feeds, pierce time and start corner keep their
// defaults unless a test sets them.
TrialOptions options(std::vector<geo::Path> paths, ReferenceBox box) {
  TrialOptions o;
  o.paths = std::move(paths);
  o.stock = box;
  return o;
}

} // namespace

TEST(TrialRun, TimesTheHandComputedJob) {
  // Two 100 x 50 rectangles and a hole between them, cut from the origin and back there.
  TrialOptions o = options({rectPath(0, 0, 100, 50), circlePath(350, 25, 10), rectPath(300, 0, 100, 50)},
                           ReferenceBox::sized(400, 50));
  o.feed = 1500;
  o.rapidFeed = 6000;
  o.pierceSeconds = 0.5;
  o.returnToOrigin = true;
  const TrialRun run = buildRun(o);
  // Each rectangle has a perimeter of 300, and the hole of radius 10 adds 2 * pi * 10.
  const double cut = 300 + 20 * 3.141592653589793 + 300;
  // (0,0) to the hole's start (360,25), on to (300,0), and home from there.
  const double travel = std::hypot(360.0, 25.0) + std::hypot(60.0, 25.0) + 300;
  EXPECT_NEAR(run.cutLength, cut, 1e-9);
  EXPECT_NEAR(run.travelLength, travel, 1e-9);
  // The pierce is charged once per path, so three paths at 0.5 s add 1.5 s. The way home costs
  // rapid time but no pierce.
  EXPECT_NEAR(run.total, cut / 1500 * 60 + travel / 6000 * 60 + 3 * 0.5, 1e-9);
  EXPECT_NEAR(run.pierceTime, 1.5, 1e-12);
  EXPECT_EQ(run.count, 3u);
  // Three cuts, two rapids between them and the way home.
  ASSERT_EQ(run.legs.size(), 3u + 3u);
  EXPECT_TRUE(run.legs.back().returning);
  // The way home leads to no further cut, so its next path index is empty.
  EXPECT_FALSE(run.legs.back().nextPathIndex);
  EXPECT_EQ(run.legs[0].cut, true); // the first cut starts at the origin: no rapid leg
}

TEST(TrialRun, JudgesTheOrderAndReportsIt) {
  // One rectangle at the origin: no rapid, 15 s of cutting, 15.5 s with the pierce, "16 s".
  TrialOptions one = options({rectPath(0, 0, 100, 50)}, ReferenceBox::sized(100, 50));
  one.pierceSeconds = 0.5;
  const TrialRun r = buildRun(one);
  // The default feed of 1200 mm/min is 20 mm/s, so 300 mm take 15 s.
  EXPECT_DOUBLE_EQ(r.cutTime, 15);
  EXPECT_DOUBLE_EQ(r.total, 15.5);
  EXPECT_EQ(formatSeconds(r.total), "16 s");
  EXPECT_EQ(r.level, "good");
  const auto lines = runReportLines(r, "plasma-generic");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "16 s · 1 cuts · Cutting 300.0 mm · Rapid travel 0.0 mm");
  EXPECT_EQ(lines[1],
            "Start: machine (0,0) is the Bottom left corner of the part group. Cut 1 starts at sheet (0.0, "
            "0.0) mm (machine (0.0, 0.0)), the first cut is near the origin.");
  EXPECT_EQ(lines[2],
            "Rapid travel is 0% of total travel (No rapid travel); each cut is continuous and the order "
            "runs smoothly.");
  // Each part is rounded by itself, so the 0.5 s pierce shows as 1 s. Here the parts happen to add
  // up to the rounded total of 16 s.
  EXPECT_EQ(lines[3], "Cut 15 s + rapid 0 s + pierce 1 s");

  // A 1,500 x 3,000 frame: moves beyond ~839 mm are long; one makes it "ok", three "warn".
  const ReferenceBox big = ReferenceBox::sized(1500, 3000);
  std::vector<geo::Path> far = {rectPath(0, 0, 10, 10)};
  // Each square starts 910 above the previous one and a closed cut ends where it started, so every
  // rapid is 910 long and just over the threshold of about 838.5.
  for (int i = 1; i <= 3; ++i)
    far.push_back(rectPath(0, 910.0 * i, 10, 10));
  TrialOptions few = options({far[0], far[1]}, big);
  const TrialRun oneLong = buildRun(few);
  EXPECT_NEAR(oneLong.longThreshold, std::hypot(1500.0, 3000.0) / 4, 1e-9);
  EXPECT_EQ(oneLong.longTravels.size(), 1u);
  EXPECT_EQ(oneLong.level, "warn"); // 900 mm of travel against 80 mm of cut is too much travel anyway
  const TrialRun threeLong = buildRun(options(far, big));
  EXPECT_EQ(threeLong.longTravels.size(), 3u);
  EXPECT_EQ(threeLong.verdict, "Too much rapid travel");

  geo::Path broken = rectPath(0, 0, 100, 50);
  // Moves the start of the third side 0.01 away from the end of the second, which opens a gap
  // inside the path.
  broken.segments[2].start.x += 0.01;
  const TrialRun b = buildRun(options({broken}, ReferenceBox::sized(100, 50)));
  // Breaks are listed by cut number counted from 1, and a break outranks the other verdicts that
  // this run could get.
  EXPECT_EQ(b.breaks, std::vector<std::size_t>{1});
  EXPECT_EQ(b.verdict, "Path has breaks");
  EXPECT_EQ(runReportLines(b, "plasma-qtplasmac")[2], "Has 1 cuts with discontinuous paths; The run is not "
                                                      "smooth. Optimize the nesting or adjust the cut order "
                                                      "first.");
  EXPECT_EQ(
      runReportLines(b, "plasma-qtplasmac")[4],
      "Cutting speed for this post-processor is set at the machine; the dry run estimates time using the "
      "general speed entered above. Always do an air run before cutting.");
}

TEST(TrialRun, PlaysBackAndFormatsSeconds) {
  TrialOptions o = options({rectPath(100, 0, 100, 50)}, ReferenceBox::sized(200, 50));
  o.pierceSeconds = 1;
  // The timeline becomes: rapid from 0 to 1 s, pierce from 1 to 2 s, then 15 s of cutting until 17
  // s.
  o.rapidFeed = 6000; // 100 mm in 1 s
  const TrialRun run = buildRun(o);
  // The pierce belongs to the cut leg: at 1.5 s that leg is already current, but its progress is
  // still 0 and the head waits at the start point.
  const TrialPosition dwell = legAt(run, 1.5);
  EXPECT_TRUE(dwell.leg->cut);
  EXPECT_EQ(dwell.cutProgress, 0);
  EXPECT_EQ(dwell.at, (geo::Point{100, 0}));
  const TrialPosition halfway = legAt(run, 0.5);
  EXPECT_FALSE(halfway.leg->cut);
  EXPECT_NEAR(halfway.at.x, 50, 1e-9);
  // 150 mm cover the bottom side of 100 and 50 more up the right side, ending at (200, 50).
  const TrialPosition cutting = legAt(run, 2 + 7.5); // 150 of 300 mm at 20 mm/s
  EXPECT_NEAR(cutting.at.x, 200, 1e-9);
  EXPECT_NEAR(cutting.at.y, 50, 1e-9);
  // A time past the end holds the last position, which for a closed contour is its start point.
  EXPECT_EQ(legAt(run, 1e9).at, (geo::Point{100, 0}));

  // Seconds are rounded before they are split into units, so 59.5 becomes a full minute and not 60
  // s. They are padded to two digits after minutes alone, but not when hours are shown. Negative
  // times count as zero.
  const std::pair<double, const char*> times[] = {
      {3725, "1 h 2 min 5 s"}, {65, "1 min 05 s"}, {-3, "0 s"},
      {59.5, "1 min 00 s"},    {0.49, "0 s"},      {7200, "2 h 0 min 0 s"}};
  for (const auto& [s, text] : times)
    EXPECT_EQ(formatSeconds(s), text) << s;
}

TEST(TrialRun, RefusesBadSettings) {
  // Takes the options by value and reports the sentence of the refusal, or an empty string when
  // the run could be built.
  const auto refusal = [](TrialOptions o) -> std::string {
    try {
      buildRun(o);
    } catch (const UserError& e) {
      return e.what();
    }
    return "";
  };
  // Every case starts again from these valid options, so only the one setting changed after the
  // copy can cause the refusal.
  const TrialOptions ok = options({rectPath(0, 0, 10, 10)}, ReferenceBox::sized(10, 10));
  TrialOptions o = ok;
  o.paths.clear();
  EXPECT_EQ(refusal(o), "No cuttable paths");
  o = ok;
  o.feed = 0;
  EXPECT_EQ(refusal(o), "Speed must be greater than zero");
  o = ok;
  o.rapidFeed = -1;
  EXPECT_EQ(refusal(o), "Rapid speed must be greater than zero");
  o = ok;
  o.pierceSeconds = -0.1;
  EXPECT_EQ(refusal(o), "Pierce time per cut cannot be negative");
  o = ok;
  o.startCorner = "left";
  EXPECT_EQ(refusal(o), "Invalid cut start point");
  o = ok;
  o.stock = ReferenceBox{0, 0};
  EXPECT_EQ(refusal(o), "Simulation requires a valid bounding box for the part group");
  o = ok;
  // The first path stays valid, so the number 2 in the sentence shows that paths are counted from
  // 1.
  o.paths.push_back(geo::Path{});
  EXPECT_EQ(refusal(o), "Band 2 is empty");
}
