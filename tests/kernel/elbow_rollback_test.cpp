// Rolling the elbow pages back into 3D, measured without the kernel's formulas: a half gore's element
// lines are the arcs of the torus it covers, its length is the jacket's girth, the pages of a set turn
// through the whole bend, and a page's area is the surface it covers plus its allowances. The corner and
// cold-insulation pages roll into a round pipe or a racetrack tube whose girth they match, their cut edges
// are plane sections through the throat, and adjacent pages meet on the same curve.
#include "kernel/corner_elbows.hpp"
#include "kernel/elbow_sheet.hpp"
#include "kernel/geometry_helpers.hpp"
#include "kernel/gore_elbows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace pf {
namespace {

double dist(P3 a, P3 b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The jacket over the bend: bend centre at the origin, bend axis z, tube angle phi from the throat.
P3 torus(double R, double rho, double phi, double psi) {
  const double rp = R - rho * std::cos(phi);
  return {rp * std::cos(psi), rp * std::sin(psi), rho * std::sin(phi)};
}

// Length of the torus generator at phi from psi = 0 to psi = th, as a fine polyline.
double generator(double R, double rho, double phi, double th) {
  double s = 0;
  const int N = 4000;
  for (int i = 0; i < N; ++i)
    s += dist(torus(R, rho, phi, th * i / N), torus(R, rho, phi, th * (i + 1) / N));
  return s;
}

// Area of the torus patch 0..th by a fine mesh of triangles.
double patchArea(double R, double rho, double th) {
  const int NP = 1440, NS = 180;
  double a = 0;
  for (int i = 0; i < NP; ++i)
    for (int j = 0; j < NS; ++j) {
      const double p0 = 2 * PI * i / NP, p1 = 2 * PI * (i + 1) / NP, s0 = th * j / NS, s1 = th * (j + 1) / NS;
      const P3 A = torus(R, rho, p0, s0), B = torus(R, rho, p1, s0), C = torus(R, rho, p1, s1),
               D = torus(R, rho, p0, s1);
      const auto tri = [](P3 u, P3 v, P3 w) {
        const P3 e{v.x - u.x, v.y - u.y, v.z - u.z}, f{w.x - u.x, w.y - u.y, w.z - u.z};
        const P3 c{e.y * f.z - e.z * f.y, e.z * f.x - e.x * f.z, e.x * f.y - e.y * f.x};
        return std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z) / 2;
      };
      a += tri(A, B, C) + tri(A, C, D);
    }
  return a;
}

double circlePerimeter(double r) {
  double s = 0;
  const int N = 200000;
  for (int i = 0; i < N; ++i)
    s += 2 * r * std::sin(PI / N);
  return s;
}

// The vertical extent of a closed polygon at x (largest minus smallest crossing).
double spanAt(const std::vector<P2>& poly, double x) {
  double lo = INFINITY, hi = -INFINITY;
  for (size_t i = 0; i < poly.size(); ++i) {
    const P2 a = poly[i], b = poly[(i + 1) % poly.size()];
    if ((a.x - x) * (b.x - x) > 0) continue;
    if (a.x == b.x) {
      lo = std::min({lo, a.y, b.y});
      hi = std::max({hi, a.y, b.y});
      continue;
    }
    const double y = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
    lo = std::min(lo, y);
    hi = std::max(hi, y);
  }
  return hi - lo;
}

struct GoreCase {
  const char* name;
  ElbowModel m;
  int P;
  double bendRad; // the whole bend, from the steel elbow
  double R;       // its centre-line radius, from the steel elbow
  double bite, k;
  double C; // the jacket's circumference
};

std::vector<GoreCase> goreCases() {
  std::vector<GoreCase> out;
  for (int P : {2, 7, 13}) {
    Elbow90Input in;
    in.P = P;
    in.C = 120;
    in.d = 21.9;
    in.a = 0.4;
    in.arc = 65;
    // A 90° steel elbow with heel arc 65 has its centre line at 65 / (π/2) − d/2.
    out.push_back({"90° elbow", calcElbow90(in), P, PI / 2, 65 / (PI / 2) - 21.9 / 2, 0.4, 0, 120});
  }
  // The steel elbow's heel and throat arcs fix its bend and radius: (o − i) / d and (o + i) / (2 bend).
  const double d = 15.9, o = 45, i = 34, bend = (o - i) / d;
  out.push_back({"custom angle", calcElbowAny({5, 120, d, o, i, 0.4, 0.05, 0, 12, "side"}), 5, bend,
                 (o + i) / (2 * bend), 0.4, 0.05, 120});
  const double d24 = 200 / PI, b24 = (50.0 - 25) / d24;
  out.push_back({"custom angle, 24 divisions", calcElbowAny({2, 300, d24, 50, 25, 0.35, 0, 0, 24, "inner"}),
                 2, b24, (50.0 + 25) / (2 * b24), 0.35, 0, 300});
  return out;
}

TEST(GoreRollBack, ElementLinesAreTheArcsOfTheTorusTheyCover) {
  for (const auto& c : goreCases()) {
    SCOPED_TRACE(std::string(c.name) + " P " + std::to_string(c.P));
    const double th = c.bendRad / (2 * (c.P - 1));
    const double rho = c.C / (2 * PI);
    for (size_t j = 0; j < c.m.st.size(); ++j) {
      const double phi = 2 * PI * static_cast<double>(j) / c.m.n;
      // The inner-arc reduction shortens the throat fully and the heel not at all.
      const double reduction = c.k * (1 + std::cos(phi)) / 2;
      EXPECT_NEAR(c.m.st[j].h - c.bite + reduction, generator(c.R, rho, phi, th), 1e-6)
          << "station " << j + 1;
    }
  }
}

TEST(GoreRollBack, TheStripIsTheGirthAndThePagesTurnThroughTheWholeBend) {
  for (const auto& c : goreCases()) {
    SCOPED_TRACE(std::string(c.name) + " P " + std::to_string(c.P));
    const double rho = c.C / (2 * PI);
    std::vector<double> h;
    for (const auto& s : c.m.st)
      h.push_back(s.h);
    ElbowSheetInput si{&c.m, c.P, 1, 0, 0, false, h, h, h, {}};
    const ElbowSheet sh = elbowSheetPattern(si);
    EXPECT_NEAR(sh.profile.pos.back(), circlePerimeter(rho), 1e-6);
    EXPECT_NEAR(sh.cutWidth, circlePerimeter(rho) + 2, 1e-6);
    // Each page's heel height less its throat height is its turn times the jacket diameter, once the
    // inner-arc reduction of each of its half gores is taken back.
    double turn = 0;
    for (size_t i = 0; i < sh.pages.size(); ++i) {
      const auto& piece = sh.pages[i];
      const double halves = i == 0 || i + 1 == sh.pages.size() ? 1 : 2;
      ASSERT_EQ(piece.geo.size(), 1u);
      const auto& page = c.m;
      double throat = 0, heel = 0;
      for (size_t k = 0; k < page.seq.size(); ++k) {
        const double x = static_cast<double>(k) * page.pitch;
        const int j = page.seq[k];
        if (j == 0) throat = spanAt(piece.geo[0].points, x);
      }
      for (size_t k = 0; k < page.seq.size(); ++k) {
        const double x = static_cast<double>(k) * page.pitch;
        if (page.seq[k] == page.n / 2) heel = spanAt(piece.geo[0].points, x);
      }
      // A shifted page meets its heel where the sequence has its throat, so take the difference's size.
      turn += (std::fabs(heel - throat) - halves * c.k) / (2 * rho);
    }
    EXPECT_NEAR(turn, c.bendRad, 1e-9);
  }
}

TEST(GoreRollBack, AHalfGoreCoversItsTorusPatchPlusTheBite) {
  for (const auto& c : goreCases()) {
    SCOPED_TRACE(std::string(c.name) + " P " + std::to_string(c.P));
    const double th = c.bendRad / (2 * (c.P - 1));
    const double C = c.C, rho = C / (2 * PI);
    std::vector<double> h;
    for (const auto& s : c.m.st)
      h.push_back(s.h);
    ElbowSheetInput si{&c.m, c.P, 0, 0, 0, false, h, h, h, {}};
    const StripOutline flat = profileFlatGeometry(elbowSheetPattern(si).profile);
    ASSERT_EQ(flat.cuts.size(), 1u);
    const double allowances = c.bite * C - c.k * C / 2;
    EXPECT_NEAR(std::fabs(polyArea(flat.cuts[0])), patchArea(c.R, rho, th) + allowances,
                2e-5 * patchArea(c.R, rho, th));
  }
}

// ---- corner and cold-insulation pages ----

// The racetrack section: a half circle of radius r about the throat centre (r, 0), straights of ext at
// y = ±r, a half circle about (r + ext, 0). Walked by arc length from the middle of the y = +r straight
// towards the throat; returns the distance across from the throat.
double acrossAt(double r, double ext, double s) {
  const double e = ext / 2, a = PI * r, L = 2 * a + 2 * ext;
  s = std::fmod(s, L);
  if (s <= e) return r + e - s;
  if (s <= e + a) return r - r * std::sin((s - e) / r);
  if (s <= e + a + ext) return s - e - a + r;
  if (s <= e + 2 * a + ext) return r + ext + r * std::sin((s - e - a - ext) / r);
  return r + ext - (s - e - 2 * a - ext);
}

double racetrackPerimeter(double r, double ext) {
  // Sampled in the plane: the two half circles and the two straights.
  double s = 2 * ext;
  const int N = 20000;
  for (int i = 0; i < N; ++i)
    s += 2 * 2 * r * std::sin(PI / 2 / N);
  return s;
}

// The largest distance of (x, h) points from the line through the first and the last.
double offPlane(const std::vector<double>& x, const std::vector<double>& h) {
  size_t a = 0, b = 0;
  for (size_t k = 0; k < x.size(); ++k) {
    if (x[k] < x[a]) a = k;
    if (x[k] > x[b]) b = k;
  }
  const double slope = (h[b] - h[a]) / (x[b] - x[a]);
  double worst = 0;
  for (size_t k = 0; k < x.size(); ++k)
    worst = std::max(worst, std::fabs(h[a] + slope * (x[k] - x[a]) - h[k]));
  return worst;
}

struct PageCase {
  const char* name;
  VariantPage page;
  double r;
};

std::vector<PageCase> pageCases() {
  const DoorModel door = calcDoor({196, 202, 22, 3, 0.7, 0});
  const Cold12Model c12 = calcCold12({72, 77, 25.41, 0.1, 23, 0.01, 2, 0.5});
  const Cold16Model c16 = calcCold16({92, 11.7, 0.1, 2, 0.6, 96, 27, 3, 0.001, 3.5, 4.7});
  return {{"corner end", elbowVariantPattern(door, VariantMode::Edge, 0), door.r},
          {"corner link", elbowVariantPattern(door, VariantMode::Link, 0), door.r},
          {"corner center", elbowVariantPattern(door, VariantMode::Center, 0), door.r},
          {"cold 12 end", elbowVariantPattern(c12, VariantMode::Edge, 0), c12.De / 2},
          {"cold 12 center", elbowVariantPattern(c12, VariantMode::Center, 0), c12.De / 2},
          {"cold 16 end", elbowVariantPattern(c16, VariantMode::Edge, 0), c16.D / 2},
          {"cold 16 link", elbowVariantPattern(c16, VariantMode::Link, 0), c16.D / 2},
          {"cold 16 center", elbowVariantPattern(c16, VariantMode::Center, 0), c16.D / 2}};
}

TEST(VariantRollBack, PagesMatchTheGirthAndTheirEdgesArePlaneSections) {
  for (const auto& c : pageCases()) {
    SCOPED_TRACE(c.name);
    const ProfileRecord& p = c.page.profile;
    const double ext = c.page.stadium ? c.page.ext : 0;
    EXPECT_NEAR(p.pos.back(), racetrackPerimeter(c.r, ext), 1e-6);
    std::vector<double> x, top, bot;
    for (size_t k = 0; k < p.pos.size(); ++k) {
      x.push_back(c.page.stadium ? acrossAt(c.r, ext, p.pos[k])
                                 : c.r - c.r * std::sin(2 * PI * p.pos[k] / p.pos.back()));
      top.push_back(p.hi[static_cast<size_t>(p.idx[k])]);
      if (p.lo) bot.push_back((*p.lo)[static_cast<size_t>(p.idx[k])]);
    }
    EXPECT_LT(offPlane(x, top), 1e-9) << "the top edge rolls into one plane through the throat line";
    if (p.lo) {
      EXPECT_LT(offPlane(x, bot), 1e-9);
    }
  }
}

TEST(VariantRollBack, APageCoversTheTubeBetweenItsCutPlanes) {
  for (const auto& c : pageCases()) {
    SCOPED_TRACE(c.name);
    const ProfileRecord& p = c.page.profile;
    const double ext = c.page.stadium ? c.page.ext : 0;
    // The surface between the two cut planes, summed over fine steps of the section.
    const std::vector<double>& lo = p.lo ? *p.lo : std::vector<double>(p.hi.size(), 0.0);
    std::vector<double> x, top, bot;
    for (size_t k = 0; k < p.pos.size(); ++k) {
      x.push_back(c.page.stadium ? acrossAt(c.r, ext, p.pos[k])
                                 : c.r - c.r * std::sin(2 * PI * p.pos[k] / p.pos.back()));
      top.push_back(p.hi[static_cast<size_t>(p.idx[k])]);
      bot.push_back(lo[static_cast<size_t>(p.idx[k])]);
    }
    size_t a = 0, b = 0;
    for (size_t k = 0; k < x.size(); ++k) {
      if (x[k] < x[a]) a = k;
      if (x[k] > x[b]) b = k;
    }
    const auto height = [&](double xx) {
      const double t = (xx - x[a]) / (x[b] - x[a]);
      return top[a] + (top[b] - top[a]) * t + bot[a] + (bot[b] - bot[a]) * t;
    };
    const int N = 40000;
    const double L = p.pos.back();
    double area = 0;
    for (int i = 0; i < N; ++i) {
      const double s0 = L * i / N, s1 = L * (i + 1) / N;
      const auto across = [&](double s) {
        return c.page.stadium ? acrossAt(c.r, ext, s) : c.r - c.r * std::sin(2 * PI * s / L);
      };
      area += (s1 - s0) * (height(across(s0)) + height(across(s1))) / 2;
    }
    const auto cuts = profileFlatGeometry(p).cuts;
    double flat = 0;
    for (const auto& cut : cuts)
      flat += std::fabs(polyArea(cut));
    EXPECT_NEAR(flat, area, 1e-3 * area);
  }
}

TEST(VariantRollBack, AdjacentCentrePagesMeetOnTheSameCurve) {
  const DoorModel door = calcDoor({196, 202, 22, 3, 0.7, 0});
  const VariantPage link = elbowVariantPattern(door, VariantMode::Link, 0);
  const VariantPage center = elbowVariantPattern(door, VariantMode::Center, 0);
  EXPECT_EQ(*link.profile.lo, center.profile.hi)
      << "the linking gore's centre side is the centre gore's edge";
  EXPECT_EQ(link.profile.pos, center.profile.pos);
  const Cold16Model c16 = calcCold16({92, 11.7, 0.1, 2, 0.6, 96, 27, 3, 0.001, 3.5, 4.7});
  const VariantPage l16 = elbowVariantPattern(c16, VariantMode::Link, 0);
  const VariantPage m16 = elbowVariantPattern(c16, VariantMode::Center, 0);
  EXPECT_EQ(l16.profile.pos, m16.profile.pos) << "both pages go round the same racetrack";
}

} // namespace
} // namespace pf
