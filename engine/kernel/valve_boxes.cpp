/*
 * Computes the flat cut outlines for valve and flange boxes and lays them out as drawing
 * primitives. valveBoxParts and flangeBoxParts derive the net dimensions and pass them to the
 * shape builders: bandPlate for the strip, halfPlate or flangeSector for the plate. Curved
 * outlines go through Outline, which keeps points and arc runs in step. plateShape then reduces
 * either plate to a common form, and boxPlatesFlatGeometry places it below the band. Shapes are
 * built with y up and flipped during placement. Dimensions that make cuts meet or cross throw a
 * UserError.
 */
#include "kernel/valve_boxes.hpp"

#include "base/error.hpp"
#include "kernel/geometry_helpers.hpp"

#include <algorithm>
#include <cmath>

namespace pf {
namespace {

// Carries the MarkNotch code for every rejection in bandPlate, including the corner notch one, so
// callers can tell these from other user errors.
[[noreturn]] void markFailure(const char* sentence) {
  throw UserError(sentence, ErrorCode::MarkNotch);
}

bool near(P2 a, P2 b) {
  return v2::len(v2::sub(a, b)) <= KERNEL_EPS;
}

// An outline built point by point that drops a point repeating the one before and keeps its arc runs on
// the points actually kept, so a run's indices never drift when a notch step has zero length.
class Outline {
public:
  // Compares with the previous point alone; a repeat of the first point is left for close().
  void add(P2 p) {
    if (pts_.empty() || !near(p, pts_.back())) pts_.push_back(p);
  }
  int last() const { return static_cast<int>(pts_.size()) - 1; }
  // The circle of radius r about c from angle a0 to a1 in `steps` equal steps, as one arc run.
  void arc(P2 c, double r, double a0, double a1, int steps) {
    // Holds the index before the run, or -1 for an empty outline. steps must be at least 1, which
    // the callers ensure by raising N to 2 or more.
    const int before = last();
    for (int k = 0; k <= steps; ++k) {
      const double t = a0 + (a1 - a0) * k / steps;
      add({c.x + r * std::cos(t), c.y + r * std::sin(t)});
    }
    // The run starts where its first point was kept, or at the point it repeated.
    const int i0 = before >= 0 && near(pts_[static_cast<size_t>(before)],
                                       {c.x + r * std::cos(a0), c.y + r * std::sin(a0)})
                       ? before
                       : before + 1;
    // A run that collapsed to a single kept point is left out, as happens with a zero radius.
    if (last() > i0 && r > 0) arcs_.push_back({c, r, a0, a1, i0, last()});
  }
  // Moves the points out of the builder, hence the rvalue qualifier; call close() beforehand.
  std::vector<P2> points() && { return std::move(pts_); }
  const std::vector<P2>& pts() const { return pts_; }
  std::vector<ArcSpan> arcs() const { return arcs_; }
  // A closed outline never repeats its first point; a run cannot end on a dropped point.
  void close() {
    if (pts_.size() > 1 && near(pts_.back(), pts_.front())) {
      // The dropped point had index n, so a run ending there would point past the outline. That is
      // why arcs() has to be read after close().
      pts_.pop_back();
      const int n = static_cast<int>(pts_.size());
      std::erase_if(arcs_, [n](const ArcSpan& a) { return a.i1 >= n; });
    }
  }

private:
  std::vector<P2> pts_;
  std::vector<ArcSpan> arcs_;
};

// (x, y) -> (-x, y) in reverse order, with the arc runs re-indexed and their angles mirrored.
void mirrorInto(const std::vector<P2>& pts, const std::vector<ArcSpan>& arcs, std::vector<P2>& out,
                std::vector<ArcSpan>& outArcs) {
  const int n = static_cast<int>(pts.size());
  out.clear();
  for (int i = n - 1; i >= 0; --i)
    out.push_back({-pts[static_cast<size_t>(i)].x, pts[static_cast<size_t>(i)].y});
  outArcs.clear();
  // Index i becomes n - 1 - i and angle t becomes PI - t, so each run swaps its ends. With 10
  // points, a run 2..5 from 0 to PI/2 becomes 4..7 from PI/2 to PI.
  for (const ArcSpan& a : arcs)
    outArcs.push_back({{-a.c.x, a.c.y}, a.r, PI - a.a1, PI - a.a0, n - 1 - a.i1, n - 1 - a.i0});
}

} // namespace

// ---- band plate ----

BandPlate bandPlate(const BandPlateInput& in) {
  BandPlate p;
  p.X = in.Ln + 2 * in.lap;
  p.Y = in.Wb + 2 * in.sk;
  p.lap = in.lap;
  p.sk = in.sk;
  p.B = in.B;
  p.notched = in.lap > 0 && in.B > 0;
  p.g = in.lap * BEVEL_SLOPE;
  // Depth and angle are checked even when no marks are cut, so callers with depth 0 must still
  // pass an angle between 0° and 90°.
  if (!std::isfinite(in.md) || in.md < 0 || !std::isfinite(in.ma) || !(in.ma > 0) || !(in.ma < 90))
    markFailure("Invalid mark notch depth or angle");
  if (in.md > 0) {
    // Half the notch's width at the edge: depth 4 with a 60° angle gives 2.31.
    p.hw = in.md * std::tan(in.ma * RAD / 2);
    // Marks sit opposite each other on both long edges, so two depths must leave material between
    // them.
    if (2 * in.md >= p.Y) markFailure("Mark notch depth must be less than half the strip width");
    for (double m : in.marks) {
      // Marks are measured from the net start, which lies one lap in from the strip's end.
      const double x = in.lap + m;
      if (!std::isfinite(x) || x - p.hw <= in.lap || x + p.hw >= p.X - in.lap)
        markFailure("Mark notch extends beyond the net plate edge; reduce the depth or angle");
      p.markX.push_back(x);
    }
    // The overlap test compares neighbours, and the outline walks the marks in edge order; both
    // rely on this sort.
    std::sort(p.markX.begin(), p.markX.end());
    for (size_t i = 1; i < p.markX.size(); ++i)
      if (p.markX[i] - p.markX[i - 1] <= 2 * p.hw)
        markFailure("Mark notches overlap each other; reduce the depth or angle");
  }
  // What remains of each end edge is Y - 2(B + g). With Y = 100, B = 30 and g = 20 nothing is
  // left.
  if (p.notched && p.B + p.g >= p.Y / 2)
    markFailure("Corner notch plus bevel exceeds half the strip width; the notches at both ends would meet");

  const double X = p.X, Y = p.Y, lap = p.lap, B = p.B, g = p.g;
  std::vector<P2> o;
  o.push_back(p.notched ? P2{lap, 0} : P2{0, 0});
  for (double x : p.markX)
    for (P2 q : vMark({0, 0}, {X, 0}, x, {0, 1}, in.md, in.ma))
      o.push_back(q);
  if (p.notched) {
    for (P2 q :
         {P2{X - lap, 0}, P2{X - lap, B}, P2{X, B + g}, P2{X, Y - B - g}, P2{X - lap, Y - B}, P2{X - lap, Y}})
      o.push_back(q);
  } else {
    o.push_back({X, 0});
    o.push_back({X, Y});
  }
  // The far edge is walked from X back to 0, so marks come in reverse and their distance from the
  // edge's start is X - x.
  for (auto it = p.markX.rbegin(); it != p.markX.rend(); ++it)
    for (P2 q : vMark({X, Y}, {0, Y}, X - *it, {0, -1}, in.md, in.ma))
      o.push_back(q);
  if (p.notched) {
    for (P2 q : {P2{lap, Y}, P2{lap, Y - B}, P2{0, Y - B - g}, P2{0, B + g}, P2{lap, B}})
      o.push_back(q);
  } else {
    o.push_back({0, Y});
  }
  p.outline = cutPolyline(o, true);
  return p;
}

// ---- half cap plate ----

HalfPlate halfPlate(const HalfPlateInput& in) {
  HalfPlate hp;
  const double R0 = in.w0, Ra = in.w0 + in.a, a = in.a, lap = in.lap, yc = in.yc;
  const int N = std::max(2, in.N);
  hp.Ra = Ra;
  hp.groove = in.groove;
  // Solves u² + (R0 + u)² = Ra², the point where a 45° line from the end of the net arc meets the
  // enlarged circle. R0 = 7 and a = 6 give Ra = 13 and u = (-7 + 17) / 2 = 5, the point (5, 12).
  // With a = 0, u is 0.
  hp.u = (-R0 + std::sqrt(std::max(0.0, 2 * Ra * Ra - R0 * R0))) / 2;
  const double u = hp.u;
  const P2 up{u, yc + (R0 + u)}, down{u, yc - (R0 + u)};
  const P2 netTop{0, yc + R0}, netBottom{0, yc - R0};
  const P2 c{0, yc};
  Outline o;
  // A given top makes a plate with a straight upper edge and straight side above the arc; without
  // it the plate is a half disc.
  if (in.top) {
    const double top = *in.top, groove = in.groove;
    if (!std::isfinite(groove) || groove < 0) throw UserError("Invalid butt-joint groove bevel length");
    // The seam edge at x = -lap runs from top - groove down to yc - R0 + groove, and must keep a
    // positive length.
    if (2 * groove >= top - yc + R0)
      throw UserError(
          "Butt-joint groove bevel is too long; the top and bottom grooves would meet at the seam edge");
    o.add({-lap, top - groove});
    o.add({0, top});
    o.add({0, top + a});
    if (a > 0) {
      // One straight cut through the net corner trims the hemmed corner.
      o.add({in.w0 - a, top + a});
      o.add({in.w0 + a, top - a});
    } else {
      o.add({in.w0, top});
    }
    // This is also the first point of the lower arc; Outline drops the repeat and starts the run
    // here.
    o.add({in.w0 + a, yc});
  } else {
    // The lap continues the net circle past the centre line. max levels the curve at yc if the lap
    // exceeds R0.
    for (int k = 6; k >= 1; --k) {
      const double x = -lap * k / 6;
      o.add({x, yc + std::sqrt(std::max(0.0, R0 * R0 - x * x))});
    }
    o.add(netTop);
    o.add(a > 0 ? up : netTop);
    const P2 from = a > 0 ? up : netTop;
    o.arc(c, Ra, std::atan2(from.y - yc, from.x), 0, N / 2);
  }
  // Without an allowance the arc ends on the net circle itself, and the repeated netBottom added
  // afterwards is dropped.
  const P2 to = a > 0 ? down : netBottom;
  const double a1 = std::atan2(to.y - yc, to.x);
  o.arc(c, Ra, 0, a1, N);
  if (in.top) {
    o.add({0, yc - (R0 + u)});
    o.add(netBottom);
    o.add({-lap, yc - R0 + in.groove});
  } else {
    o.add(netBottom);
    for (int k = 1; k <= 6; ++k) {
      const double x = -lap * k / 6;
      o.add({x, yc - std::sqrt(std::max(0.0, R0 * R0 - x * x))});
    }
  }
  o.close();
  hp.arcs = o.arcs();
  hp.outline = std::move(o).points();
  hp.bot = bboxOf(hp.outline).y0;
  mirrorInto(hp.outline, hp.arcs, hp.mirrored, hp.mirroredArcs);
  return hp;
}

// ---- ring segment ----

FlangeSector flangeSector(const FlangeSectorInput& in) {
  FlangeSector s;
  const int n = std::max(2, in.n), N = std::max(2, in.N);
  const double half = PI / n;
  const double lap = in.seam, fold = in.fold, bevel = in.bevel;
  s.angle = 2 * half;
  s.rO = in.ro + in.outer;
  // If the inner allowance uses up the whole hole, the piece becomes a disc sector that runs to
  // the centre.
  const double hole = std::max(0.0, in.ri - in.inner);
  s.disc = !(hole > 0);
  s.rI = s.disc ? 0 : hole;
  s.seam = lap;
  s.fold = fold;
  s.bevel = bevel;
  if (!std::isfinite(fold) || fold < 0) throw UserError("Invalid straight-cut flange length");
  if (!std::isfinite(bevel) || bevel < 0) throw UserError("Invalid bevel length");
  const bool oN = lap > 0 && in.outer > 0;
  const bool iN = lap > 0 && in.inner > 0 && !s.disc;
  s.outerNotched = oN;
  s.innerNotched = iN;
  const double rO = s.rO, rI = s.rI;
  // Where a line parallel to the split line, one lap inside it, meets the circle. rO = 13 and lap
  // = 5 give 12; a fold of 2 and a bevel of 1 then put landOut at 9.
  const double yOut = std::sqrt(std::max(0.0, rO * rO - lap * lap));
  const double yIn = std::sqrt(std::max(0.0, rI * rI - lap * lap));
  s.landOut = oN ? yOut - fold - bevel : rO;
  s.landIn = s.disc ? 0 : iN ? yIn + fold + bevel : rI;
  const double thO = oN ? std::asin(std::min(1.0, lap / rO)) : 0;
  const double thI = iN ? std::asin(std::min(1.0, lap / rI)) : 0;
  // The setbacks at both ends of an arc must leave some arc between them. A lap larger than the
  // radius is caught too: asin is clamped to 90°, and half is at most 90°.
  if ((oN && thO >= half) || (iN && thI >= half))
    throw UserError("Lap is too large: the arc end setback exceeds the half-span angle of this piece; reduce "
                    "the lap or the number of segments");
  // At distance yOut - fold along the split line, the bisector lies tan(half) times that distance
  // away. A larger lap would make the two ends cross.
  if (oN && std::tan(half) * (yOut - fold) + 1e-9 < lap)
    throw UserError("Ring plate width is insufficient: the lap pushes the outer straight-cut flange past the "
                    "bisector of this piece; reduce the lap or the number of segments");
  if (iN && std::tan(half) * (yIn + fold) + 1e-9 < lap)
    throw UserError("Ring plate width is insufficient: the lap pushes the inner straight-cut flange past the "
                    "bisector of this piece; reduce the lap or the number of segments");
  if ((oN || iN) && s.landOut <= s.landIn)
    throw UserError("Ring radial plate width is too small for the straight-cut flange and bevel; the grooves "
                    "at both ends would meet at the split seam");

  // A point of the split line at angle s·half, radius rho, moved d towards the segment's middle.
  const auto at = [half](double side, double rho, double d) {
    const double t = side * half;
    return P2{rho * std::cos(t) + side * d * std::sin(t), rho * std::sin(t) - side * d * std::cos(t)};
  };
  Outline o;
  o.arc({0, 0}, rO, -(half - thO), half - thO, N);
  if (oN) {
    // The outer arc already ends at (yOut, lap) relative to the split line, so this step is the
    // straight fold and the next the bevel. With fold 0 the point repeats and is dropped.
    o.add(at(1, yOut - fold, lap));
    o.add(at(1, s.landOut, 0));
  }
  if (s.disc) {
    o.add({0, 0});
  } else {
    if (iN) {
      o.add(at(1, s.landIn, 0));
      o.add(at(1, yIn + fold, lap));
    }
    // Runs opposite to the outer arc so that the outline stays one continuous loop.
    o.arc({0, 0}, rI, half - thI, -(half - thI), N);
    if (iN) {
      o.add(at(-1, yIn + fold, lap));
      o.add(at(-1, s.landIn, 0));
    }
  }
  if (oN) {
    o.add(at(-1, s.landOut, 0));
    o.add(at(-1, yOut - fold, lap));
  }
  o.close();
  s.arcs = o.arcs();
  s.outline = std::move(o).points();
  for (int k = 0; k <= N; ++k) {
    const double t = -half + 2 * half * k / N;
    s.netOuter.push_back({in.ro * std::cos(t), in.ro * std::sin(t)});
    // The negated angle walks the inner net arc backwards, so it follows on from the end of the
    // outer one.
    if (!s.disc) s.netInner.push_back({in.ri * std::cos(-t), in.ri * std::sin(-t)});
  }
  for (double side : {-1.0, 1.0})
    s.seamLines.push_back({at(side, s.landIn, 0), at(side, s.landOut, 0)});
  s.chord = bboxOf(s.outline).h;
  return s;
}

// ---- valve box ----

ValveSq calcValveSq(const ValveSqInput& in) {
  ValveSq m;
  m.D = in.C / PI;
  const double r = m.D / 2;
  // With D = 100, H = 50, ts = 30 and tb = 20: capH = 170, capR = 80, yc = 10, corner = 90 and top
  // = 100. The arc's lowest point is yc - capR = -70, so top to bottom is again 170.
  m.capH = m.D + in.H + in.tb;
  m.capHa = m.capH + 2 * in.a;
  m.capR = r + in.ts;
  m.capRa = m.capR + in.a;
  m.quarter = m.capR * PI / 2;
  m.yc = in.ts - in.tb;
  // Measured from the cap height, the corner keeps the cap's arc tangent point on the band's arc even when
  // bottom and side insulation differ.
  m.corner = m.capH - m.capR;
  m.top = m.yc + m.corner;
  // Half the top (capR), the straight side (corner) and the quarter arc add up to capH + quarter.
  m.band = m.capH + m.quarter;
  return m;
}

ValveBoxParts valveBoxParts(const ValveBoxInput& in) {
  ValveBoxParts p;
  p.w0 = in.m.capR;
  // Equals capH, the distance along the band at which the quarter arc begins; w0 is where the top
  // turns into the side. Both are passed as mark positions.
  p.arc2 = in.m.band - in.m.quarter;
  p.band = bandPlate({in.m.band, in.L, in.lap, in.sk, in.B, {p.w0, p.arc2}, in.md, in.ma});
  p.plate = halfPlate({p.w0, in.m.top, in.m.yc, in.a, in.lap, 40, in.groove});
  // The net contour without allowances: along the top, down the side, then the quarter arc to the
  // centre line.
  p.plateNet = {{0, in.m.top}, {p.w0, in.m.top}, {p.w0, in.m.yc}};
  for (int k = 1; k <= 16; ++k) {
    const double t = -PI / 2 * k / 16;
    p.plateNet.push_back({p.w0 * std::cos(t), in.m.yc + p.w0 * std::sin(t)});
  }
  return p;
}

// ---- flange box ----

FlangeModel calcFlange(double C, double t, double a) {
  FlangeModel m;
  m.r = C / (2 * PI) + t;
  m.ra = m.r + a;
  m.half = PI * m.r;
  return m;
}

FlangeBoxParts flangeBoxParts(const FlangeBoxInput& in) {
  FlangeBoxParts p;
  p.m = calcFlange(in.C, in.t, in.a);
  p.ri = in.Ci / (2 * PI);
  p.sector = flangeSector({p.m.r, p.ri, in.a, in.ai, in.n, 24, in.lap, in.fold, in.bevel});
  // The band's net length is the sector's net outer arc: radius 100 in 4 pieces gives 157.08.
  // Depth 0 means no marks, and the angle 10 just has to pass bandPlate's range check.
  p.band = bandPlate({2 * PI * p.m.r / in.n, in.L, in.lap, in.sk, in.B, {}, 0, 10});
  return p;
}

// ---- layout ----

PlateShape plateShape(const HalfPlate& p) {
  return {p.outline, p.arcs, p.mirrored, p.mirroredArcs, {}};
}

PlateShape plateShape(const FlangeSector& s) {
  return {s.outline, s.arcs, {}, {}, s.seamLines};
}

PlatesPlacement platesPlacement(const BandPlate& band, const PlateShape& plate) {
  PlatesPlacement pl;
  const BBox b = bboxOf(plate.outline);
  pl.gap = std::max(0.45 * band.Y, 6.0);
  pl.plateW = b.w;
  pl.plateH = b.h;
  pl.dx = -b.x0;
  // Placement maps y to y0 - y, so the plate's highest point lands exactly at gap, while the band
  // occupies -Y to 0. With Y = 100 and y1 = 80, gap is 45 and y0 is 125.
  pl.y0 = pl.gap + b.y1;
  if (!plate.mirrored.empty()) {
    const double sp = 1.15 * std::max(band.X, b.w + band.Y);
    // Puts the mirrored plate's left edge 0.16 sp to the right of the first plate. It has the same
    // height range, so both share y0.
    pl.mirrorDx = b.w + 0.16 * sp - bboxOf(plate.mirrored).x0;
  }
  return pl;
}

namespace {

DrawPrim placed(const std::vector<P2>& pts, const std::vector<ArcSpan>& arcs, double dx, double y0) {
  DrawPrim g{LayerKey::Cut, true, {}, {}, {}};
  for (P2 p : pts)
    g.points.push_back({p.x + dx, y0 - p.y});
  // The y flip turns every angle the other way.
  for (ArcSpan a : arcs) {
    a.c = {a.c.x + dx, y0 - a.c.y};
    // The angles are negated but not swapped, because the points keep their order and i0 must
    // still match a0.
    a.a0 = -a.a0;
    a.a1 = -a.a1;
    g.arcs.push_back(a);
  }
  return g;
}

DrawPrim bendLine(P2 a, P2 b) {
  return DrawPrim{LayerKey::Bend, false, {a, b}, {}, {}};
}

} // namespace

std::vector<DrawPrim> boxPlatesFlatGeometry(const BandPlate& band, const PlateShape& plate,
                                            const PlatesLayoutOptions& options) {
  std::vector<DrawPrim> out;
  out.push_back(placed(band.outline, {}, 0, 0));
  const PlatesPlacement pl = platesPlacement(band, plate);
  out.push_back(placed(plate.outline, plate.arcs, pl.dx, pl.y0));
  if (!plate.mirrored.empty()) out.push_back(placed(plate.mirrored, plate.mirroredArcs, pl.mirrorDx, pl.y0));
  // Cut outlines come first, so leaving out the bends does not change their order.
  if (!options.bends) return out;
  // The socket folds run between the net ends where the corners are notched away.
  const double x0 = band.notched ? band.lap : 0, x1 = band.notched ? band.X - band.lap : band.X;
  // Band coordinates are negated to match its flipped outline. Without a socket allowance the fold
  // would lie on the cut edge, so it is skipped.
  for (double y : {band.sk, band.Y - band.sk})
    if (band.sk > 0) out.push_back(bendLine({x0, -y}, {x1, -y}));
  // Positions count from the net start, like the marks, hence the added lap.
  for (double at : options.bendAt)
    out.push_back(bendLine({band.lap + at, 0}, {band.lap + at, -band.Y}));
  // Repeats the shift and flip used by placed(), so the seam folds stay on the plate outline;
  // change both together.
  for (const auto& s : plate.seamLines)
    out.push_back(bendLine({s[0].x + pl.dx, pl.y0 - s[0].y}, {s[1].x + pl.dx, pl.y0 - s[1].y}));
  return out;
}

} // namespace pf
