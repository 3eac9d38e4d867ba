// The gore elbows against their worked examples: the half-gore heights and derived arcs of the 90° and the
// custom-angle elbow, the gore set on one strip (shared cut lines, separate pages with an anti-bulge split,
// heel seams), the periodic lap and the strip outline of a profile.
#include "base/error.hpp"
#include "kernel/elbow_profile.hpp"
#include "kernel/elbow_set.hpp"
#include "kernel/elbow_sheet.hpp"
#include "kernel/geometry_helpers.hpp"
#include "kernel/gore_elbows.hpp"
#include "kernel/stations.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iomanip>

namespace pf {
namespace {

// Builds elbow models with calcElbow90 and calcElbowAny, compares their heights with worked
// numbers, and lays them out as gore sets through sheetOf. The heights helper pulls one value per
// station from a model, running from throat to heel, and sheetOf hands three such lists to
// elbowSheetPattern. Later tests call applySeamAllowance, lapWrapValue and profileFlatGeometry
// directly, the last on small records made by strip. Each test builds its own input, so they can
// run in any order.
std::vector<double> heights(const ElbowModel& m, double ElbowStation::*v = &ElbowStation::h) {
  std::vector<double> out;
  for (const auto& s : m.st)
    out.push_back(s.*v);
  return out;
}

// The size check must come first because the loop indexes both lists by the length of got. Its
// failure returns from this helper only, and the calling test goes on.
void expectNear(const std::vector<double>& got, const std::vector<double>& want, double tol) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], want[i], tol) << "station " << i + 1;
}

Elbow90Input e1Defaults() {
  Elbow90Input in;
  in.P = 7;
  in.C = 120;
  in.d = 21.9;
  in.a = 0.4;
  in.n = 12;
  in.arc = 65;
  in.edge = 5;
  return in;
}

// The input holds a pointer to the model, so m has to stay alive through the elbowSheetPattern
// call. The top heights come from lower and the bottom heights from upper; swapping them would
// matter only for a model with an anti-bulge split, where the two differ.
ElbowSheet sheetOf(const ElbowModel& m, int P, double lap, double edge, double gap, bool whole) {
  ElbowSheetInput si;
  si.model = &m;
  si.P = P;
  si.seam = lap;
  si.edge = edge;
  si.gap = gap;
  si.whole = whole;
  si.half = heights(m);
  si.top = heights(m, &ElbowStation::lower);
  si.bot = heights(m, &ElbowStation::upper);
  return elbowSheetPattern(si);
}

TEST(CalcElbow90, DefaultsGiveTheWorkedExample) {
  const ElbowModel m = calcElbow90(e1Defaults());
  // R is the heel arc's radius less half the diameter, 65 / (π/2) − 21.9 / 2. Seven pages make 12
  // half gores, so th is 90° / 12.
  EXPECT_NEAR(m.R, 30.430, 5e-4);
  EXPECT_NEAR(m.th / RAD, 7.5, 1e-12);
  EXPECT_NEAR(m.rho, 19.099, 5e-4);
  // Each height is the arc at that station plus the bite: (30.430 − 19.099) × 0.1309 + 0.4 = 1.883
  // at the throat, and (30.430 + 19.099) × 0.1309 + 0.4 = 6.883 at the heel.
  expectNear(heights(m), {1.883, 2.218, 3.133, 4.383, 5.633, 6.548, 6.883}, 5e-4);
  EXPECT_NEAR(m.arcInsOut, 77.800, 5e-4);
  EXPECT_NEAR(m.arcInsIn, 17.800, 5e-4);
  EXPECT_NEAR(m.chordIn, 16.025, 5e-4);
  EXPECT_EQ(m.seq, seqSide(12));
}

TEST(CalcElbow90, TheThroatChordGivesNearlyTheSameElbow) {
  Elbow90Input in = e1Defaults();
  // Clearing the arc leaves the chord as the only measure of the bend. A 90° chord of 27.55 means
  // a throat radius of 27.55 / √2 = 19.481, and adding the diameter of 21.9 gives a heel arc just
  // over 65.
  in.arc.reset();
  in.chord = 27.55;
  const ElbowModel m = calcElbow90(in);
  EXPECT_NEAR(m.arcOut, 65.0005, 5e-4);
  expectNear(heights(m), heights(calcElbow90(e1Defaults())), 5e-4);
}

TEST(CalcElbow90, CenterOnlyGoresNestStaggered) {
  Elbow90Input in = e1Defaults();
  in.hearts = 4;
  const ElbowModel m = calcElbow90(in);
  const double out = m.st.back().h, inner = m.st.front().h;
  // The first gore takes its full heel width of 2 × 6.883. Each of the other three adds only a
  // heel plus a throat, 8.767, because its heel lies against its neighbour's throat, about 40.07
  // in all.
  EXPECT_NEAR(m.heartsW, 2 * out + 3 * (out + inner), 1e-12);
}

TEST(ElbowSet, SideSeamsShareEveryCutLineOfTheDefaults) {
  const ElbowModel m = calcElbow90(e1Defaults());
  const ElbowSheet sh = sheetOf(m, 7, 1, 5, 0, true);
  ASSERT_EQ(sh.set.pages.size(), 7u);
  for (size_t i = 0; i + 1 < sh.set.pages.size(); ++i) {
    const auto& a = sh.set.pages[i];
    const auto& b = sh.set.pages[i + 1];
    // Facing stations lie half a girth apart, so their cosine terms cancel and the sum is 2 ×
    // (30.430 × 0.1309 + 0.4) on every line. This constant sum is what lets two pages share one
    // cut.
    for (size_t k = 0; k <= 12; ++k)
      EXPECT_NEAR(a.T[k] + b.B[k], 8.767, 5e-4) << "joint " << i << " line " << k;
    EXPECT_TRUE(sh.set.joints[i].shared);
    // Every second page is shifted by 6 of the 12 divisions, which puts its heel opposite the
    // throat of the page before.
    EXPECT_EQ(a.ph, static_cast<int>(i % 2) * 6);
  }
  EXPECT_TRUE(sh.set.allShared);
  // One rectangle and the six shared cut lines.
  ASSERT_EQ(sh.outlines.size(), 7u);
  EXPECT_TRUE(sh.outlines[0].closed);
  EXPECT_EQ(std::count_if(sh.outlines.begin(), sh.outlines.end(), [](auto& g) { return !g.closed; }), 6);
  // Six joints of 8.767 and an edge of 5 at both ends make about 62.6. The tolerance is wider
  // because the rounding of 8.767 counts six times.
  EXPECT_NEAR(sh.set.len, 6 * 8.767 + 2 * 5, 3e-3);
  EXPECT_DOUBLE_EQ(sh.cutWidth, 122);
  // The machine geometry adds the two net end lines of every page.
  EXPECT_EQ(sh.machine.size(), sh.outlines.size() + 14);
}

TEST(ElbowSet, AntiBulgeSplitsTheSetIntoSeparatePages) {
  Elbow90Input in = e1Defaults();
  in.f = 0.6;
  const ElbowModel m = calcElbow90(in);
  for (const auto& s : m.st)
    EXPECT_LE(s.lower, s.upper);
  // The heel is where the split must show. Once lower and upper differ, the facing edges of two
  // pages are no longer one line.
  EXPECT_NE(m.st.back().lower, m.st.back().upper);
  const ElbowSheet sh = sheetOf(m, 7, 1, 5, 0, true);
  EXPECT_FALSE(sh.set.allShared);
  EXPECT_TRUE(std::none_of(sh.set.joints.begin(), sh.set.joints.end(), [](auto& j) { return j.shared; }));
  ASSERT_EQ(sh.outlines.size(), 7u);
  // The count of seven is the same as for the shared set, which has a rectangle and six open
  // lines, so only the closed flag tells the two layouts apart.
  for (const auto& g : sh.outlines)
    EXPECT_TRUE(g.closed);
}

TEST(ElbowSet, HeelAndThroatSeamsShiftNoPage) {
  struct Case {
    const char* seamPos;
    std::vector<int> seq;
  } cases[] = {{"outer", seqOuter(12)}, {"inner", seqEnd(12)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seamPos);
    Elbow90Input in = e1Defaults();
    in.seamPos = c.seamPos;
    const ElbowModel m = calcElbow90(in);
    EXPECT_EQ(m.seq, c.seq);
    const ElbowSheet sh = sheetOf(m, 7, 1, 5, 0, true);
    // A half-girth shift would carry a heel seam to the throat and a throat seam to the heel, so
    // no page may alternate and each reports the seam position asked for.
    for (const auto& mm : sh.set.measurements) {
      EXPECT_FALSE(mm.alternateSeam);
      EXPECT_EQ(mm.seamPos, c.seamPos);
    }
  }
}

TEST(ElbowSet, AGapSeparatesThePagesAndIsRefusedWhenNegative) {
  const ElbowModel m = calcElbow90(e1Defaults());
  const ElbowSheet shared = sheetOf(m, 7, 1, 5, 0, true);
  const ElbowSheet gapped = sheetOf(m, 7, 1, 5, 0.5, true);
  EXPECT_FALSE(gapped.set.allShared);
  // Seven pages have six joints, so a gap of 0.5 lengthens the set by 3.
  EXPECT_NEAR(gapped.set.len, shared.set.len + 6 * 0.5, 1e-9);
  EXPECT_EQ(gapped.outlines.size(), 7u);
  // NaN is tried as well because a plain test for less than zero would let it through.
  for (double gap : {-1.0, static_cast<double>(NAN)}) {
    ElbowSetInput s{heights(m), heights(m), 12, 7, m.pitch, 5, gap, "side", {}};
    EXPECT_THROW(elbowSet(s), UserError);
  }
}

TEST(ElbowSet, SeparatePagesAreNamedCutPiecesInTheirOwnCoordinates) {
  const ElbowModel m = calcElbow90(e1Defaults());
  const ElbowSheet sh = sheetOf(m, 7, 1, 5, 0, false);
  ASSERT_EQ(sh.pages.size(), 7u);
  const std::vector<std::string> names{"End 1",    "Center 1", "Center 2", "Center 3",
                                       "Center 4", "Center 5", "End 2"};
  for (size_t i = 0; i < sh.pages.size(); ++i) {
    EXPECT_EQ(sh.pages[i].id, "page-" + std::to_string(i + 1));
    EXPECT_EQ(sh.pages[i].label, names[i]);
    ASSERT_EQ(sh.pages[i].geo.size(), 1u);
    // Here y grows downwards, so a page's lowest point is its largest y.
    double maxY = -1e9;
    for (P2 p : sh.pages[i].geo[0].points)
      maxY = std::max(maxY, p.y);
    EXPECT_NEAR(maxY, 0, 1e-9) << "each page stands on its own lowest point";
  }
  EXPECT_TRUE(sh.outlines.empty()) << "the half-gore view has no strip outlines";
}

TEST(CalcElbowAny, DefaultsGiveTheWorkedExample) {
  const ElbowModel m = calcElbowAny({5, 120, 15.9, 45, 34, 0.4, 0.05, 0, 12, "side"});
  // The bend is the difference of the arcs over the diameter, (45 − 34) / 15.9 = 0.6918 rad or
  // 39.64°. R is their sum over twice the bend, 79 / 1.3836, and th is the bend over 8 half gores.
  EXPECT_NEAR(m.R, 57.095, 5e-4);
  EXPECT_NEAR(m.th, 0.08648, 5e-6);
  EXPECT_NEAR(m.bendDeg, 39.64, 5e-3);
  // The reduction of 0.05 acts fully at the throat, 3.286 + 0.4 − 0.05 = 3.636, and not at all at
  // the heel, 6.589 + 0.4 = 6.989.
  expectNear(heights(m), {3.636, 3.861, 4.474, 5.313, 6.151, 6.765, 6.989}, 1e-3);
  EXPECT_NEAR(m.insOut, (m.R + m.rho) * m.th, 1e-12);
}

TEST(CalcElbowAny, TheUniformTrimShortensEveryStationEqually) {
  const ElbowModel m = calcElbowAny({2, 1275, 1200 / PI, 231, 70, 0, 0, 20, 48, "side"});
  for (const auto& s : m.st)
    EXPECT_NEAR(s.h - s.cut, 20, 1e-9);
}

TEST(ApplySeamAllowance, KeepsTheHeightsAndRefusesBadValues) {
  const ElbowModel m = calcElbow90(e1Defaults());
  const ElbowModel lapped = applySeamAllowance(m, 1, 25.4);
  EXPECT_DOUBLE_EQ(lapped.seamAllowance, 25.4);
  // A tolerance of 0 demands identical heights: the lap may change the seam allowance, here 1 ×
  // 25.4, but no station.
  expectNear(heights(lapped), heights(m), 0);
  struct Case {
    double lap, scale;
    const char* message;
  } cases[] = {{-1, 1, "Girth seam lap must be a non-negative number"},
               {INFINITY, 1, "Girth seam lap must be a non-negative number"},
               {1, 0, "Invalid unit conversion factor"},
               {1, NAN, "Invalid unit conversion factor"}};
  for (const auto& c : cases) {
    try {
      applySeamAllowance(m, c.lap, c.scale);
      // Reached only if nothing was thrown, so a missing refusal fails the test instead of passing
      // unnoticed.
      ADD_FAILURE() << c.message;
    } catch (const UserError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(LapWrapValue, ContinuesTheOtherEndPeriodically) {
  // The first and last values are equal, as on a closed girth of length 4. Reading at −0.5 wraps
  // to 3.5, three quarters of the way from 30 to 10, which gives 15.
  const std::vector<double> xs{0, 1, 2, 4}, v{10, 20, 30, 10};
  struct Case {
    double x, want;
  } cases[] = {{0, 10}, {0.5, 15}, {3, 20}, {-0.5, 15}, {4.5, 15}, {-1, 20}, {8, 10}};
  for (const auto& c : cases)
    EXPECT_NEAR(lapWrapValue(v, xs, c.x), c.want, 1e-12) << c.x;
  EXPECT_EQ(lapWrapValue(v, {0, 0, 0, 0}, 1), 10) << "no length: the first value";
  EXPECT_EQ(lapWrapValue({5, 7}, {0, 0}, 0.5), 5);
}

// The lap is read one period either side of the strip; there, and beyond, the value is the one at the
// position std::fmod wraps to, bit for bit.
TEST(LapWrapValue, WrapsExactlyAsFmodDoes) {
  const std::vector<double> xs{0, 0.3, 1.7, 2.9, 3.1}, v{4, -2.5, 7.25, 1e-3, 4};
  const double L = xs.back();
  // A plain reference version of the wrap and the interpolation.
  const auto expected = [&](double x) {
    double u = std::fmod(x, L);
    if (u < 0) u += L;
    // A tiny negative remainder plus L can round to L itself, which has to count as the start of
    // the strip.
    if (u >= L) u = 0;
    size_t i = 0;
    // The strict comparison leaves a position exactly on a station in the segment to its left, and
    // the size limit keeps i + 1 within the list.
    while (i + 2 < xs.size() && xs[i + 1] < u)
      ++i;
    return v[i] + (v[i + 1] - v[i]) * ((u - xs[i]) / (xs[i + 1] - xs[i]));
  };
  std::vector<double> at{-0.0, 0.0, L, -L, 2 * L, -2 * L, 3 * L, 1e9, -1e9};
  // Steps of L / 233 cover just over three periods on either side.
  for (int k = -700; k <= 700; ++k)
    at.push_back(k * L / 233);
  // The loop runs over a copy because inserting into the vector being walked would invalidate its
  // iterators. The neighbouring doubles probe both sides of every wrap point.
  for (double x : std::vector<double>(at))
    at.insert(at.end(), {std::nextafter(x, -INFINITY), std::nextafter(x, INFINITY)});
  for (double x : at) {
    const double got = lapWrapValue(v, xs, x), want = expected(x);
    // Comparing bytes also tells −0.0 from 0.0, which an equality test would accept.
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
        << std::setprecision(17) << x << ": " << got << " vs " << want;
  }
}

// Stations stand 10 apart and each has its own index, so four heights make a strip 30 long. The
// loop reads the size of hi and therefore has to run before hi is moved.
ProfileRecord strip(std::vector<double> hi, std::optional<std::vector<double>> lo, double lap, double drop) {
  ProfileRecord p;
  for (size_t k = 0; k < hi.size(); ++k) {
    p.pos.push_back(static_cast<double>(k) * 10);
    p.idx.push_back(static_cast<int>(k));
  }
  p.hi = std::move(hi);
  p.lo = std::move(lo);
  p.endLap = lap;
  p.botDrop = drop;
  return p;
}

TEST(ProfileFlatGeometry, OutlinesLapsDropsAndPointContacts) {
  struct Case {
    const char* name;
    ProfileRecord p;
    size_t outlines, bends;
  } cases[] = {
      {"one outline with laps", strip({4, 5, 6, 4}, std::nullopt, 2, 0), 1, 2},
      {"no lap, no bend lines", strip({4, 5, 6, 4}, std::nullopt, 0, 0), 1, 0},
      {"a zero inner station splits the strip", strip({4, 0, 6, 0, 4}, std::nullopt, 2, 0), 3, 2},
      {"a drop keeps it whole", strip({4, 0, 6, 0, 4}, std::nullopt, 2, 3), 1, 2},
      {"heights both sides", strip({4, 5, 6, 4}, std::vector<double>{1, 2, 3, 1}, 2, 0), 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const StripOutline s = profileFlatGeometry(c.p);
    EXPECT_EQ(s.cuts.size(), c.outlines);
    EXPECT_EQ(s.bends.size(), c.bends);
    // The lap is added at both ends, so a length of 30 with a lap of 2 is 34 wide.
    EXPECT_DOUBLE_EQ(s.right - s.left, c.p.pos.back() + 2 * c.p.endLap);
    for (const auto& cut : s.cuts) {
      EXPECT_GE(cut.size(), 3u);
      EXPECT_GT(std::fabs(polyArea(cut)), 0);
    }
  }
  // The drop moves the straight edge outward and leaves the heights net.
  const StripOutline dropped = profileFlatGeometry(strip({4, 5, 6, 4}, std::nullopt, 0, 3));
  const BBox b = bboxOf(dropped.cuts[0]);
  EXPECT_DOUBLE_EQ(b.y1, 3);
  EXPECT_DOUBLE_EQ(b.y0, -6);
}

TEST(ProfileFlatGeometry, RefusesARecordThatIsNoStrip) {
  ProfileRecord outOfRange = strip({4, 5}, std::nullopt, 0, 0);
  // Two heights allow only the indices 0 and 1, so 2 would read past the end.
  outOfRange.idx = {0, 2};
  ProfileRecord notFinite = strip({4, NAN}, std::nullopt, 0, 0);
  ProfileRecord noLength = strip({4, 5}, std::nullopt, 0, 0);
  noLength.pos = {0, 0};
  for (const auto* p : {&outOfRange, &notFinite, &noLength})
    EXPECT_THROW(profileFlatGeometry(*p), UserError);
}

} // namespace
} // namespace pf
