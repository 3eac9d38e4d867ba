/*
 * Draws a box's band and end plates either as a dimensioned flat sheet or as a solid moving
 * between flat and folded. The sheet takes its positions from platesPlacement, turns y-up points
 * into the recorder's y-down space, and sets the plate dimensions from the bounds of the placed
 * outline. For the solid, boxSolid picks mirrored halves or ring parts. Both builders give a point
 * a flat and a formed place, blend them by tau, and collect the pieces in one SolidOpt that
 * levelSolid turns and renders.
 */
#include "drawing/figures/box_plates.hpp"

#include "drawing/dwg.hpp"
#include "drawing/figures/sector_draw.hpp"
#include "drawing/solid.hpp"
#include "drawing/style.hpp"
#include "kernel/geometry_helpers.hpp"

#include <algorithm>
#include <cmath>

namespace pf::drawing {

// ---- flat sheet ----

Drawing boxPlates(const BoxPlatesSheet& s, const LenText& lt, const DrawingFrame& frame) {
  const BandPlate& b = s.band;
  const PlatesPlacement pl = platesPlacement(b, s.plate);
  // The extent is worked out before anything is drawn, because styles and ticks need a size first.
  // With X = 1000 and plateW + Y = 1200, sp is 1.15 · 1200 = 1380 and a tick is 23.
  const double sp = 1.15 * std::max(b.X, pl.plateW + b.Y);
  const double tk = sp / 60;
  const Styles st = STY(sp);
  const Style ref = REF(sp);
  const bool ring = s.sector.has_value();
  Dwg d(frame);
  const auto band = [](P2 p) { return P2{p.x, -p.y}; };
  const auto plate = [&pl](P2 p, double dx) { return P2{p.x + dx, pl.y0 - p.y}; };

  // The band, its net ends, socket folds and the lines across it.
  std::vector<P2> bandPts;
  for (P2 p : b.outline)
    bandPts.push_back(band(p));
  d.poly(bandPts, st.net, true);
  d.hot(segsOf(bandPts, true), s.bandName, s.bandRows);
  for (double x : {b.lap, b.X - b.lap})
    d.line(x, 0, x, -b.Y, ref);
  // A notched band has its corners cut away, so the fold lines stop at the net ends: with lap 30
  // and X 1000 they run from 30 to 970.
  const double fx0 = b.notched ? b.lap : 0, fx1 = b.notched ? b.X - b.lap : b.X;
  if (b.sk > 0)
    for (double y : {b.sk, b.Y - b.sk})
      d.line(fx0, -y, fx1, -y, st.bend);
  for (const BoxBend& bend : s.bends) {
    const double x = b.lap + bend.at;
    d.line(x, 0, x, -b.Y, bend.roll ? st.thin : st.bend);
    d.hot({{x, 0, x, -b.Y}}, bend.name,
          {{"Distance to band plate net end", lt(bend.at)}, {"Distance to sheet edge", lt(x)}});
    d.txt(x + 0.7 * tk, -b.Y / 2, bend.name, {.colour = "ink-3", .size = 0.52, .rot = -90});
  }

  // The end plate (and its mirror), its seams or fold line and the net outline for reference.
  std::vector<P2> platePts;
  for (P2 p : s.plate.outline)
    platePts.push_back(plate(p, pl.dx));
  std::vector<ArcSpan> arcs;
  // Flipping y reverses the turning sense, so both angles change sign as the centre moves: 30° to
  // 60° becomes -30° to -60°. Otherwise the arcs would not lie on the flipped points.
  for (ArcSpan a : s.plate.arcs) {
    a.c = plate(a.c, pl.dx);
    a.a0 = -a.a0;
    a.a1 = -a.a1;
    arcs.push_back(a);
  }
  d.contour(platePts, arcs, st.net, true);
  for (const auto& seam : s.plate.seamLines) {
    const P2 p = plate(seam[0], pl.dx), q = plate(seam[1], pl.dx);
    d.line(p.x, p.y, q.x, q.y, st.bend);
  }
  d.hot(segsOf(platePts, true), s.plateName, s.plateRows);
  for (const auto& net : s.plateNets) {
    std::vector<P2> pts;
    for (P2 p : net)
      pts.push_back(plate(p, pl.dx));
    d.poly(pts, ref, false);
  }
  const BBox pb = bboxOf(platePts);
  if (!ring) d.line(pl.dx, pb.y0, pl.dx, pb.y1, ref);
  if (!s.plate.mirrored.empty()) {
    std::vector<P2> mPts;
    for (P2 p : s.plate.mirrored)
      mPts.push_back(plate(p, pl.mirrorDx));
    std::vector<ArcSpan> mArcs;
    for (ArcSpan a : s.plate.mirroredArcs) {
      a.c = plate(a.c, pl.mirrorDx);
      a.a0 = -a.a0;
      a.a1 = -a.a1;
      mArcs.push_back(a);
    }
    d.contour(mPts, mArcs, st.net, true);
    // plateNets holds the left plate's nets, so x is negated here, while plate.mirrored and its
    // arcs are taken as already mirrored and only placed.
    for (const auto& net : s.plateNets) {
      std::vector<P2> pts;
      for (P2 p : net)
        pts.push_back(plate({-p.x, p.y}, pl.mirrorDx));
      d.poly(pts, ref, false);
    }
    d.line(pl.mirrorDx, pb.y0, pl.mirrorDx, pb.y1, ref);
    d.hot(segsOf(mPts, true), "Mirrored end plate (one per end)", s.plateRows);
    const BBox mb = bboxOf(mPts);
    d.txt((mb.x0 + mb.x1) / 2, mb.y0 - 1.4 * tk, "Right end plate · mirror of left",
          {.colour = "accent-ink", .size = 0.62});
  }

  // Dimensions, numbered for the work order.
  d.dim(0, 2.4 * tk, b.X, 2.4 * tk, "Band plate length " + lt(b.X), {.side = 1.3, .callout = 1});
  const double wx = b.X + (ring ? 4.4 : 2.4) * tk;
  d.dim(wx, 0, wx, -b.Y, "Band plate width " + lt(b.Y), {.side = 1.3, .rotate = true, .callout = 2});
  // Callout numbers are fixed per feature: without a lap, 3 is simply missing, and both branches
  // below give 6 and 7 to the plate, so the numbering never shifts.
  if (b.lap > 0)
    d.dim(0, -b.Y - 2.4 * tk, b.lap, -b.Y - 2.4 * tk, "Lap " + lt(b.lap), {.side = -1.3, .callout = 3});
  if (b.sk > 0) {
    if (ring)
      d.dim(-4.4 * tk, 0, -4.4 * tk, -b.sk, "Tab " + lt(b.sk), {.side = -9, .callout = 4, .size = 0.8});
    else
      d.dim(-2.4 * tk, 0, -2.4 * tk, -b.sk, "Tab " + lt(b.sk), {.side = -1.3, .rotate = true, .callout = 4});
  }
  if (b.notched) {
    const double nx = b.X + (ring ? 13 : 6.6) * tk;
    d.dim(nx, 0, nx, -b.B, "Corner notch " + lt(b.B), {.side = 1.3, .rotate = true, .callout = 5});
  }
  if (ring) {
    const double cx = pb.x1 + 2.4 * tk;
    d.dim(cx, pb.y0, cx, pb.y1, "Outer arc chord " + lt(s.sector->chord),
          {.side = -1.3, .rotate = true, .callout = 6, .print = lt(s.sector->chord)});
    const double y = pb.y1 + 2.4 * tk, yAxis = pl.y0;
    // The outer arc's apex lies on the axis; the hole's edge (or the centre) the radial width inside it.
    const double rI = pb.x1 - s.sector->radialW;
    d.line(rI, yAxis, rI, y, ref);
    d.line(pb.x1, yAxis, pb.x1, y, ref);
    d.dim(rI, y, pb.x1, y, "Radial strip width " + lt(s.sector->radialW),
          {.side = 1.3, .callout = 7, .print = lt(s.sector->radialW)});
  } else {
    // Right of the right end plate, where there is one, so the height clears both halves.
    const double right = s.plate.mirrored.empty() ? pb.x1 : pl.mirrorDx + bboxOf(s.plate.mirrored).x1;
    const double hx = right + 2.4 * tk;
    // A stated plateH or plateW is printed in preference to the drawn size; the dimension line
    // spans the drawn outline either way.
    d.dim(hx, pb.y0, hx, pb.y1, s.plateHName + " " + lt(s.plateH.value_or(pb.h)),
          {.side = -1.3, .rotate = true, .callout = 6, .size = 0.8});
    d.dim(pb.x0, pb.y1 + 2.4 * tk, pb.x1, pb.y1 + 2.4 * tk, s.plateWName + " " + lt(s.plateW.value_or(pb.w)),
          {.side = 1.3, .callout = 7});
  }

  const TxtOpt count{.colour = "accent-ink", .size = 0.66, .weight = 700, .note = true};
  d.txt(b.X / 2, -b.Y - (ring ? 8 : 7) * tk, s.bandCount, count);
  d.txt((pb.x0 + pb.x1) / 2, pb.y1 + (ring ? 9 : 7.5) * tk, s.plateCount, count);
  return d.out(0.06);
}

// ---- 3D ----

namespace {

constexpr double K_LAP = 0.74, K_END = 0.92, K_CAP_LAP = 0.66, K_FLANGE = 0.7;

void quad(SolidOpt& so, P3 a, P3 b, P3 c, P3 e, double k) {
  so.polys.push_back({{a, b, c, e}, k});
}

// The pieces are built in the section's plane (x across, y up) with z along the pipe; the view stands its
// z axis up, so the pipe is turned to lie level.
Drawing levelSolid(SolidOpt so, const DrawingFrame& frame) {
  // Swapping y and z lays the pipe level. Just polys, faces and lines are turned, so a builder
  // that starts to fill `edges` needs that list turned here too.
  const auto level = [](std::vector<P3>& pts) {
    for (P3& p : pts)
      p = {p.x, p.z, p.y};
  };
  for (auto& p : so.polys)
    level(p.p);
  for (auto& f : so.faces)
    level(f);
  for (auto& l : so.lines)
    level(l);
  return solid(Grid{}, so, frame);
}

// A band as a sheet of quads between flat(s, z) and formed(s, z), at tau: columns at the stations, rows at
// the zone borders, the lap columns shaded apart.
struct BandMesh {
  std::vector<double> s;     // stations along the band, laps included
  std::vector<double> z;     // zone borders across it
  double net0 = 0, net1 = 0; // the net band ends
};

// net0 and net1 must be among the stations, as a column straddling a net end would be shaded as
// net band. At least two z borders are needed, since the second from either end is read for the
// fold lines.
template <class Flat, class Formed>
void bandInto(SolidOpt& so, const BandMesh& m, double tau, const Flat& flat, const Formed& formed) {
  const auto at = [&](double s, double z) { return lerp3(flat(s, z), formed(s, z), tau); };
  for (size_t i = 0; i + 1 < m.s.size(); ++i) {
    const double s0 = m.s[i], s1 = m.s[i + 1];
    const bool lap = s1 <= m.net0 + 1e-12 || s0 >= m.net1 - 1e-12;
    for (size_t j = 0; j + 1 < m.z.size(); ++j)
      quad(so, at(s0, m.z[j]), at(s1, m.z[j]), at(s1, m.z[j + 1]), at(s0, m.z[j + 1]), lap ? K_LAP : 1);
  }
  for (double z : {m.z.front(), m.z.back(), m.z[1], m.z[m.z.size() - 2]}) {
    std::vector<P3> edge;
    for (double s : m.s)
      edge.push_back(at(s, z));
    so.lines.push_back(std::move(edge));
  }
  for (double s : {m.s.front(), m.s.back(), m.net0, m.net1}) {
    std::vector<P3> edge;
    for (double z : m.z)
      edge.push_back(at(s, z));
    so.lines.push_back(std::move(edge));
  }
}

// The half section of the valve box by arc length from the top centre (x ≥ 0, y up); beyond the ends the
// top runs on across the centre and the circle on past the bottom, where the laps lie.
P2 valveSection(const BoxModel& m, double s) {
  // Needs m.top to be set. The path is half the flat top, the wall down to yc, then a quarter
  // circle. For R = 100, yc = 0 and top = 100, s = 150 gives (100, 50), and the bottom (0, -100)
  // comes at s = 200 + 157.1 = 357.1.
  const double R = m.R, top = *m.top, wall = top - m.yc;
  if (s <= R) return {s, top};
  if (s <= R + wall) return {R, top - (s - R)};
  const double t = -(s - R - wall) / R;
  return {R * std::cos(t), m.yc + R * std::sin(t)};
}

// Arc length runs clockwise from the top: s = 0 gives (0, R), πR/2 gives (R, 0) and πR gives (0,
// -R). The circle is centred on the origin, without regard to yc.
P2 roundSection(const BoxModel& m, double s) {
  const double t = PI / 2 - s / m.R;
  return {m.R * std::cos(t), m.R * std::sin(t)};
}

Drawing halfRings(const BoxModel& m, const FigureView& v) {
  const double tau = std::clamp(v.tau, 0.0, 1.0);
  SolidOpt so;
  so.yaw = v.yaw;
  so.el = v.el;
  const bool square = m.top.has_value();
  // Has to match the length at which the chosen section function reaches the bottom centre, since
  // the stations and the end lap are counted from it.
  const double half = square ? m.R + (*m.top - m.yc) + PI * m.R / 2 : PI * m.R;
  const auto section = [&](double s) { return square ? valveSection(m, s) : roundSection(m, s); };
  const double gap = std::max(0.25 * m.R, 1.0);
  const double lap = m.lap, yFlat = (square ? *m.top : m.R) + gap;

  BandMesh mesh;
  mesh.net0 = 0;
  mesh.net1 = half;
  if (lap > 0) mesh.s.push_back(-lap);
  if (square) {
    mesh.s.push_back(0);
    mesh.s.push_back(m.R);
    const double w0 = m.R + (*m.top - m.yc);
    for (int k = 0; k <= 16; ++k)
      mesh.s.push_back(w0 + (half - w0) * k / 16);
  } else {
    for (int k = 0; k <= 24; ++k)
      mesh.s.push_back(half * k / 24);
  }
  if (lap > 0) mesh.s.push_back(half + lap);
  mesh.z = {-m.L / 2 - m.sk, -m.L / 2, m.L / 2, m.L / 2 + m.sk};

  for (double side : {-1.0, 1.0}) {
    const auto formed = [&](double s, double z) {
      // The laps run on straight along the end tangents.
      P2 p;
      if (s < 0) {
        p = section(0);
        p.x += s;
      } else if (s > half) {
        // The tangent is the direction to the end from a point a millionth of the half length
        // before it, which serves both section shapes. At the bottom it points across the split,
        // so the lap reaches under the other half.
        const P2 e = section(half), f = section(half - 1e-6 * half);
        const P2 t = v2::unit(v2::sub(e, f));
        p = v2::add(e, v2::mul(t, s - half));
      } else {
        p = section(s);
      }
      return P3{side * p.x, p.y, z};
    };
    const auto flat = [&](double s, double z) { return P3{side * (gap / 2 + lap + s), yFlat, z}; };
    bandInto(so, mesh, tau, flat, formed);

    // The end plates: the half cap face (or the ring face), its lap tab over the split and the hem.
    for (double end : {-1.0, 1.0}) {
      const double zEnd = end * m.L / 2;
      // Flat, the plate lies in the band's plane with its top edge nearest: there yFlat - p.y
      // equals gap, so the plate starts 2 · gap beyond the band's edge. Formed, it stands upright
      // at the end of length L.
      const auto endAt = [&](P2 p) {
        const P3 f{side * (gap / 2 + p.x), yFlat, end * (m.L / 2 + m.sk + gap + (yFlat - p.y))};
        return lerp3(f, {side * p.x, p.y, zEnd}, tau);
      };
      std::vector<P3> face;
      if (square || m.innerR <= 0) {
        face.push_back(endAt({0, section(0).y}));
        for (size_t i = 1; i + (lap > 0 ? 1 : 0) < mesh.s.size(); ++i)
          if (mesh.s[i] >= 0 && mesh.s[i] <= half) face.push_back(endAt(section(mesh.s[i])));
        if (face.size() > 2) so.polys.push_back({std::move(face), K_END});
      } else {
        for (int k = 0; k + 1 <= 24; ++k) {
          const double s0 = half * k / 24, s1 = half * (k + 1) / 24;
          const P2 o0 = section(s0), o1 = section(s1);
          // Only the round section gets here, and it is centred on the origin, so scaling a rim
          // point by innerR / R gives the matching point on the hole: 0.4 for radii 40 and 100.
          const double q = m.innerR / m.R;
          quad(so, endAt(o0), endAt(o1), endAt(v2::mul(o1, q)), endAt(v2::mul(o0, q)), K_END);
        }
      }
      if (lap > 0 && square) {
        // The tab follows the cap's cut edge on the far side of the split.
        std::vector<P3> tab;
        const P2 t0 = section(0), b0 = section(half);
        for (int k = 0; k <= 6; ++k) {
          const double y = t0.y + (b0.y - t0.y) * k / 6;
          tab.push_back(endAt({0, y}));
        }
        for (int k = 6; k >= 0; --k) {
          const double y = t0.y + (b0.y - t0.y) * k / 6;
          tab.push_back(endAt({-lap, y}));
        }
        so.polys.push_back({std::move(tab), K_CAP_LAP});
      }
      if (m.a > 0) {
        for (size_t i = 0; i + 1 < mesh.s.size(); ++i) {
          // Clamping shrinks the lap columns to nothing, so -30..0 becomes 0..0 and the next line
          // drops them; the hem follows the net section only.
          const double s0 = std::clamp(mesh.s[i], 0.0, half), s1 = std::clamp(mesh.s[i + 1], 0.0, half);
          if (s1 - s0 <= 0) continue;
          const P2 p0 = section(s0), p1 = section(s1);
          const auto hem = [&](P2 p, double dz) {
            const P3 f{side * (gap / 2 + p.x), yFlat, end * (m.L / 2 + m.sk + gap + (yFlat - p.y)) + dz};
            // Formed, the hem turns back over the band and stands 1% farther out from (0, yc), so
            // the two surfaces do not coincide.
            return lerp3(f, {side * p.x * 1.01, p.y + (p.y - m.yc) * 0.01, zEnd - end * dz}, tau);
          };
          quad(so, hem(p0, 0), hem(p1, 0), hem(p1, m.a), hem(p0, m.a), K_FLANGE);
        }
      }
    }
  }
  return levelSolid(std::move(so), v.frame);
}

// Lays the parts in a row at tau 0 and closes them into a ring at tau 1. Part i starts at angle i
// · span, so four parts start at 0°, 90°, 180° and 270°. Unlike in halfRings, the formed laps
// follow the circle.
Drawing flangeParts(const BoxModel& m, const FigureView& v) {
  const double tau = std::clamp(v.tau, 0.0, 1.0);
  SolidOpt so;
  so.yaw = v.yaw;
  so.el = v.el;
  const int count = std::max(1, m.parts);
  const double span = 2 * PI / count, arc = m.R * span;
  // About 64 steps share the full circle, with at least 8 for a part: 2 parts take 32 each, 4 take
  // 16, and 12 would come to 6 but take 8.
  const int steps = std::max(8, static_cast<int>(std::ceil(64.0 / count)));
  const double gap = std::max(0.25 * m.R, 1.0), lap = m.lap;
  const double pitch = arc + 2 * lap + gap, x0 = -count * pitch / 2;
  const double yFlat = m.R + gap;
  for (int i = 0; i < count; ++i) {
    const double th0 = i * span;
    BandMesh mesh;
    mesh.net0 = 0;
    mesh.net1 = arc;
    if (lap > 0) mesh.s.push_back(-lap);
    for (int k = 0; k <= steps; ++k)
      mesh.s.push_back(arc * k / steps);
    if (lap > 0) mesh.s.push_back(arc + lap);
    mesh.z = {-m.L / 2 - m.sk, -m.L / 2, m.L / 2, m.L / 2 + m.sk};
    const auto formed = [&](double s, double z) {
      const double t = th0 + s / m.R;
      return P3{m.R * std::cos(t), m.R * std::sin(t), z};
    };
    const auto flat = [&](double s, double z) { return P3{x0 + i * pitch + lap + s, yFlat, z}; };
    bandInto(so, mesh, tau, flat, formed);
    for (double end : {-1.0, 1.0}) {
      const auto ringAt = [&](double rho, double t) {
        // Flat, the ring part is unrolled at the outer radius: the angle becomes a length in line
        // with the band's own stations, and the depth R - rho becomes distance away from the band.
        const double lx = x0 + i * pitch + lap + (t - th0) * m.R;
        const P3 f{lx, yFlat, end * (m.L / 2 + m.sk + gap + (m.R - rho))};
        return lerp3(f, {rho * std::cos(t), rho * std::sin(t), end * m.L / 2}, tau);
      };
      std::vector<P3> outer, inner;
      for (int k = 0; k <= steps; ++k) {
        const double t0 = th0 + span * k / steps;
        outer.push_back(ringAt(m.R, t0));
        inner.push_back(ringAt(m.innerR, t0));
        if (k < steps) {
          const double t1 = th0 + span * (k + 1) / steps;
          quad(so, ringAt(m.R, t0), ringAt(m.R, t1), ringAt(m.innerR, t1), ringAt(m.innerR, t0), K_END);
        }
      }
      so.lines.push_back(std::move(outer));
      // With innerR 0 the formed inner edge shrinks to one point, so it gets no line. One radial
      // line at th0 is enough in the closed ring, because the next part's start marks this one's
      // end.
      if (m.innerR > 0) so.lines.push_back(std::move(inner));
      so.lines.push_back({ringAt(m.innerR, th0), ringAt(m.R, th0)});
    }
  }
  return levelSolid(std::move(so), v.frame);
}

} // namespace

Drawing boxSolid(const BoxModel& m, const FigureView& view) {
  if (m.parts > 0) return flangeParts(m, view);
  return halfRings(m, view);
}

} // namespace pf::drawing
