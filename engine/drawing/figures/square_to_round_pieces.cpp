/*
 * Draws a square-to-round transition as flat pieces, as the same pieces formed in 3D, and as a top
 * view with numbered true lines. The view's tau chooses between flat and formed. The top view
 * takes its lines from squareRoundPlan, while the flat pieces get the name of each division line
 * from sqLineName, so the numbering rules of those two must stay in step. Plan and piece
 * coordinates have y up; the flat drawings negate it because their y grows downward.
 */
#include "drawing/figures/square_to_round_pieces.hpp"

#include "base/number_format.hpp"
#include "drawing/dwg.hpp"
#include "drawing/solid.hpp"
#include "drawing/style.hpp"
#include "kernel/geometry_helpers.hpp"

#include <algorithm>
#include <cmath>

namespace pf::drawing {

// ---- plan lines and names ----

std::vector<SqPlanLine> squareRoundPlan(const SqPlan& plan) {
  // Both branches place the round end's centre at the origin and measure phi from the +y axis
  // towards +x: phi = 0 is (0, r) and phi = 90 is (r, 0). The order in which lines are added is
  // the order sq2rDrawing numbers them.
  std::vector<SqPlanLine> out;
  if (!plan.eccentric) {
    const Sq2rModel& m = plan.con;
    const P2 corner{plan.L / 2, plan.W / 2};
    const auto add = [&](const std::vector<Sq2rLine>& lines, const std::vector<std::string>& names) {
      // A line beyond the end of the name list is still added, with an empty name.
      for (size_t i = 0; i < lines.size(); ++i)
        out.push_back({i < names.size() ? names[i] : "",
                       lines[i].len,
                       lines[i].phi,
                       corner,
                       {m.r * sind(lines[i].phi), m.r * cosd(lines[i].phi)}});
    };
    add(m.longLines, plan.longNames);
    add(m.wideLines, plan.wideNames);
    return out;
  }
  const Sq2rOffModel& m = plan.off;
  // A `side` of -1 mirrors the round point to negative x for the near corner, while phi itself
  // stays between 0 and 90.
  const auto add = [&](const std::string& name, int i, double phi, double len, double cornerX, double side) {
    out.push_back({name + std::to_string(i + 1),
                   len,
                   phi,
                   {cornerX, plan.W / 2},
                   {side * m.r * sind(phi), m.r * cosd(phi)}});
  };
  // Length lines count up from 0° to 40° and width lines down from 90° to 50°, so the number in a
  // name counts away from the axis. For i = 2 the width line is at 70° and is named "Long end
  // width 3". The four loops give top-view numbers 1-5, 6-10, 11-15 and 16-20.
  for (int i = 0; i < 5; ++i)
    add("Long end length ", i, 10.0 * i, m.farLong[static_cast<size_t>(i)], m.b, 1);
  for (int i = 0; i < 5; ++i)
    add("Long end width ", i, 90.0 - 10 * i, m.farWide[static_cast<size_t>(i)], m.b, 1);
  for (int i = 0; i < 5; ++i)
    add("Short end length ", i, 10.0 * i, m.nearLong[static_cast<size_t>(i)], -m.a, -1);
  for (int i = 0; i < 5; ++i)
    add("Short end width ", i, 90.0 - 10 * i, m.nearWide[static_cast<size_t>(i)], -m.a, -1);
  return out;
}

// Finds the name from the angle alone, without searching the plan's lines. With q = 2 and phi =
// 160 the folded angle is 20; in an eccentric plan that gives lround(20 / 10) + 1 = 3, so "Long
// end length 3", the name squareRoundPlan gives its line at 20°.
std::string sqLineName(const SqPlan& plan, int q, double phi) {
  // Folded into the first quadrant, where the lines are named.
  const double s = q == 1 ? phi : q == 2 ? 180 - phi : q == 3 ? phi - 180 : std::fmod(360 - phi, 360.0);
  // The small tolerance keeps an angle of 45° on the width side even when rounding leaves it a
  // hair below.
  const bool longSide = s < 45 - 1e-9;
  if (plan.eccentric) {
    const std::string end = q == 3 || q == 4 ? "Short end" : "Long end";
    const long k = std::lround(longSide ? s / 10 : (90 - s) / 10) + 1;
    return end + (longSide ? " length " : " width ") + std::to_string(k);
  }
  // Width names count back from 90°. With n = 16 the step is 22.5, so a folded angle of 67.5 picks
  // wideNames[1].
  const double step = 360.0 / plan.n;
  const auto& names = longSide ? plan.longNames : plan.wideNames;
  // Must come before the clamp, whose upper bound would be -1 for an empty list.
  if (names.empty()) return "";
  const long k = std::lround(longSide ? s / step : (90 - s) / step);
  return names[static_cast<size_t>(std::clamp(k, 0L, static_cast<long>(names.size()) - 1))];
}

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// The modulo joins the last point to the first when `closed` is set. An empty list never enters
// the loop, so there is no division by zero.
std::vector<std::array<double, 4>> segsOf(const std::vector<P2>& pts, bool closed) {
  std::vector<std::array<double, 4>> s;
  for (size_t i = 0; i + 1 < pts.size() + (closed ? 1 : 0); ++i) {
    const P2 a = pts[i], b = pts[(i + 1) % pts.size()];
    s.push_back({a.x, a.y, b.x, b.y});
  }
  return s;
}

// A run of square-end edges along one side of the rectangle.
struct Run {
  // True for the sides at y = +-W/2.
  bool longSide = false;
  std::vector<P2> pts; // flat piece points
  // Sum of the flat edge lengths, without allowances.
  double len = 0;
};

// Splits the piece's square-end chain wherever it turns onto another side. The side is judged from
// the formed 3D vertices, since the flat ones no longer show it, while points and lengths come
// from the flat piece.
std::vector<Run> runsOf(const SqPieceSet& set, const SqPiece& pc) {
  const auto& in = set.in;
  // Grows with the rectangle but never drops below 1e-6: a 2000 long side gives 0.002.
  const double tol = 1e-6 * std::max({1.0, in.x1 - in.x0, in.W});
  // Which side an edge lies on: 1, 2 the long sides (y = +-W/2), 3, 4 the short sides (x = x0, x1).
  const auto sideOf = [&](const P3& a, const P3& b) {
    if (std::fabs(a.y - in.W / 2) < tol && std::fabs(b.y - in.W / 2) < tol) return 1;
    if (std::fabs(a.y + in.W / 2) < tol && std::fabs(b.y + in.W / 2) < tol) return 2;
    if (std::fabs(a.x - in.x0) < tol && std::fabs(b.x - in.x0) < tol) return 3;
    if (std::fabs(a.x - in.x1) < tol && std::fabs(b.x - in.x1) < tol) return 4;
    return 0;
  };
  std::vector<Run> runs;
  // -1 matches no side, so the first edge on a side opens a run before runs.back() is used. An
  // edge on no side sets it again, which keeps two stretches of one side apart when such an edge
  // lies between them.
  int last = -1;
  for (size_t i = 0; i + 1 < pc.sq.size(); ++i) {
    const int a = pc.sq[i], b = pc.sq[i + 1];
    const int side = sideOf(set.V[static_cast<size_t>(a)].p, set.V[static_cast<size_t>(b)].p);
    const P2 fa = pc.flat(a), fb = pc.flat(b);
    if (side == 0) {
      last = -1;
      continue;
    }
    // A new run starts with the edge's first point and the next line adds its second, so a run has
    // at least two points.
    if (side != last) runs.push_back({side <= 2, {fa}, 0});
    runs.back().pts.push_back(fb);
    runs.back().len += v2::len(v2::sub(fb, fa));
    last = side;
  }
  return runs;
}

// Each piece is placed by its layout offset and drawn in turn; its bounding box is kept so that
// the overall dimensions and the note can be set around the finished layout.
Drawing flatPieces(const SqPiecesFigure& f, const LenText& lt, const DrawingFrame& frame) {
  const SqPieceSet& set = f.set;
  const SqFlatLayout& lay = f.flat;
  const int count = static_cast<int>(set.pieces.size());
  const double sp =
      std::max(lay.cols * (lay.mw + lay.g), lay.rows * (lay.mh + 1.8 * lay.g)) + (count == 0 ? 1 : 0);
  const double tk = sp / 60;
  const Styles st = STY(sp);
  const Style ref = REF(sp);
  Dwg d(frame);
  const auto nameOf = [count](int i) {
    return count == 1 ? std::string("Whole piece") : "Band " + std::to_string(i + 1) + " pcs";
  };

  std::vector<BBox> boxes;
  for (int i = 0; i < count; ++i) {
    const SqPiece& pc = set.pieces[static_cast<size_t>(i)];
    const P2 off = lay.off[static_cast<size_t>(i)];
    // The offset is added before y is flipped, so it is in the layout's own y-up coordinates.
    const auto D = [off](P2 p) { return P2{p.x + off.x, -(p.y + off.y)}; };
    // Laid out as the result's cut outline is.
    std::vector<P2> outline;
    outline.reserve(pc.outline.size());
    for (const auto& o : pc.outline)
      outline.push_back(D(o.p));
    d.poly(outline, st.net, true);
    const BBox box = bboxOf(outline);
    boxes.push_back(box);
    const std::vector<Run> runs = runsOf(set, pc);
    Rows rows{{"Piece width", lt(pc.box.w)},
              {"Piece height", lt(pc.box.h)},
              {"Square-end allowance", lt(f.aSq)},
              {"Round-end allowance", lt(f.aRd)},
              {"Girth seam lap", lt(f.lap)}};
    if (!runs.empty()) {
      std::string s;
      for (const Run& r : runs)
        s += (s.empty() ? "" : " + ") + lt(r.len);
      rows.push_back({"Square-end edge net length (per run)", s});
    }
    d.hot(segsOf(outline, true), nameOf(i) + " · Cut outline", std::move(rows));

    // The seams, for reference only: each piece is lapped over its neighbour there.
    const std::string seam = "Seam (lap on each side: " + lt(f.lap) + ")";
    // The first and last vertices of the square and round chains bound the piece, so joining first
    // to first and last to last gives its two seams.
    for (const auto& [s, c] : {std::pair{pc.sq.front(), pc.ci.front()}, {pc.sq.back(), pc.ci.back()}}) {
      const P2 a = D(pc.flat(s)), b = D(pc.flat(c));
      d.line(a.x, a.y, b.x, b.y, ref);
      d.hot({{a.x, a.y, b.x, b.y}}, seam, {});
    }

    // Net and division lines are drawn only for marking out by hand; the notch diagram leaves them
    // out.
    if (!f.notch) {
      std::vector<P2> sqLine, rdLine;
      for (int v : pc.sq)
        sqLine.push_back(D(pc.flat(v)));
      for (int v : pc.ci)
        rdLine.push_back(D(pc.flat(v)));
      // A side plate of 8 pieces meets the round end in one point, a corner sector the square end.
      if (sqLine.size() > 1) d.poly(sqLine, st.bend);
      if (rdLine.size() > 1) d.poly(rdLine, st.bend);
      for (const SqLine& l : pc.lines) {
        const P2 a = D(l.a), b = D(l.b);
        d.line(a.x, a.y, b.x, b.y, st.bend);
        d.hot({{a.x, a.y, b.x, b.y}}, sqLineName(f.plan, l.q, l.phi), {{"True length", lt(l.len)}});
      }
    }

    // Notches of other pieces and those flagged as overlapping are skipped. The hot spot has no
    // segments, only the notch point.
    for (const SqCornerNotch& n : set.cornerNotch) {
      if (n.piece != i || n.overlap) continue;
      const P2 p = D(n.at);
      d.hot({}, "Square-corner notch (length and width at 90°)",
            {{"Notch angle (deg)", pf::fmt(n.deg, 1)}, {"Depth = square-end allowance", lt(f.aSq)}}, {p});
    }

    d.txt((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2, nameOf(i),
          {.colour = "accent-ink", .size = 0.72, .weight = 700});

    // The net edge the fabricator measures: the long-side runs, or all runs of a piece without one.
    const bool anyLong = std::any_of(runs.begin(), runs.end(), [](const Run& r) { return r.longSide; });
    // The average of the piece's net vertices, in drawing coordinates, tells the inner side of
    // each run.
    P2 cen{0, 0};
    for (int v : pc.ids)
      cen = v2::add(cen, v2::mul(D(pc.flat(v)), 1.0 / static_cast<double>(pc.ids.size())));
    for (const Run& r : runs) {
      if (anyLong && !r.longSide) continue;
      const P2 a = D(r.pts.front()), b = D(r.pts.back());
      // `u` is the run turned by 90°, and `in` is 1 when the average point lies on that side. For
      // a = (0, 0), b = (10, 0) and an average at (5, 4), u = (0, 10) and the dot product is 40,
      // so 1; at (5, -4) it is -1. A run stored the other way round flips both `u` and `in`.
      const P2 u{-(b.y - a.y), b.x - a.x};
      const double in = v2::dot(u, v2::sub(cen, v2::mul(v2::add(a, b), 0.5))) >= 0 ? 1 : -1;
      // The label is the sum of the run's edges, not the straight distance between the two end
      // points.
      d.dim(a.x, a.y, b.x, b.y, "Net length " + lt(r.len),
            {.side = 1.1 * in, .offset = 0.9 * in, .rotate = true, .size = 0.8});
    }
  }

  // Only the first piece carries the overall plate dimensions.
  if (!boxes.empty()) {
    const BBox& b = boxes.front();
    const SqPiece& first = set.pieces.front();
    d.dim(b.x0, b.y0 - 2.4 * tk, b.x1, b.y0 - 2.4 * tk, "Plate width " + lt(first.box.w),
          {.side = -1.3, .callout = 1});
    d.dim(b.x0 - 2.4 * tk, b.y1, b.x0 - 2.4 * tk, b.y0, "Plate height " + lt(first.box.h),
          {.side = -1.3, .rotate = true, .callout = 2});
    // y grows downward, so the largest y1 is the lowest edge of the layout and the note clears the
    // pieces of every row.
    double bottom = -1e300;
    for (const BBox& o : boxes)
      bottom = std::max(bottom, o.y1);
    const std::string note =
        f.notch
            ? "Notch diagram: cut " + lt(f.md) + " long, " + pf::fmt(f.ma, 0) + "° notch, plasma-cut directly"
            : std::string(
                  "Line diagram: mark division lines and square-end / round-end net lines, cut by hand");
    d.txt(b.x0, bottom + 3 * tk, note + "  Total: " + std::to_string(count) + " pcs",
          {.colour = "ink-2", .size = 0.6, .anchor = "start"});
  }
  return d.out(0.05);
}

// Each point moves on a straight line from its laid-out place to its place on the transition as
// tau goes from 0 to 1. In between, the pieces are therefore a blend and not a true bending.
Drawing formedPieces(const SqPiecesFigure& f, const FigureView& v) {
  const SqPieceSet& set = f.set;
  const double tau = std::clamp(v.tau, 0.0, 1.0);
  SolidOpt so;
  so.yaw = v.yaw;
  so.el = v.el;
  for (size_t i = 0; i < set.pieces.size(); ++i) {
    const SqPiece& pc = set.pieces[i];
    const P2 off = f.flat.off[i];
    // Quad and outline points need not be net vertices, so they are mapped through the triangle
    // they belong to. The layout offset is added to the flat position only.
    const auto at = [&](int tri, P2 p) {
      const P3 flat{p.x + off.x, p.y + off.y, 0};
      return lerp3(flat, sqMap3(set, pc, tri, p), tau);
    };
    for (size_t t = 0; t < pc.tl.size(); ++t) {
      std::vector<P3> poly;
      for (int vtx : pc.tl[t]) {
        // Triangle corners are net vertices, so their formed position is read straight from set.V.
        const P2 p = pc.flat(vtx);
        poly.push_back(lerp3({p.x + off.x, p.y + off.y, 0}, set.V[static_cast<size_t>(vtx)].p, tau));
      }
      so.polys.push_back({std::move(poly), 1});
    }
    for (const SqQuad& q : pc.quads) {
      std::vector<P3> poly;
      for (const P2& p : q.p)
        poly.push_back(at(q.tri, p));
      so.polys.push_back({std::move(poly), q.type == 'j' ? 0.95 : 0.8});
    }
    SolidEdge edge;
    edge.closed = true;
    for (const auto& o : pc.outline)
      edge.p.push_back(at(o.tri, o.p));
    so.edges.push_back(std::move(edge));
  }
  // The grid is empty because all the geometry is passed as polygons and edges.
  return solid(Grid{}, so, v.frame);
}

} // namespace

// Without pieces the result carries only the frame's id. The check comes first because both
// drawings depend on the set's pieces.
Drawing sqPiecesDrawing(const SqPiecesFigure& f, const LenText& lt, const FigureView& view) {
  if (f.set.pieces.empty()) return Drawing{.id = view.frame.id};
  return view.tau > 0.001 ? formedPieces(f, view) : flatPieces(f, lt, view.frame);
}

Drawing sq2rDrawing(const Sq2rFigure& f, const LenText& lt, const DrawingFrame& frame) {
  const double sp = std::max(f.x1 - f.x0, f.W);
  const double tk = sp / 60;
  const Styles st = STY(sp);
  Dwg d(frame);
  const auto D = [](P2 p) { return P2{p.x, -p.y}; };
  d.poly({D({f.x0, f.W / 2}), D({f.x1, f.W / 2}), D({f.x1, -f.W / 2}), D({f.x0, -f.W / 2})}, st.net, true);
  std::vector<P2> circle;
  // 72 steps of 5° make a full turn; the start point is not repeated, as the polygon is closed
  // when drawn.
  for (int k = 0; k < 72; ++k)
    circle.push_back(D({f.cx + f.r * sind(5.0 * k), f.r * cosd(5.0 * k)}));
  d.poly(circle, Style{"panel", "fig", sp / 140, "", 1, 1, std::nullopt}, true);
  // The axes run past whichever reaches further, rectangle or circle, by 8 % of the larger
  // rectangle side.
  const double ext = 0.08 * sp;
  d.line(std::min(f.x0, f.cx - f.r) - ext, 0, std::max(f.x1, f.cx + f.r) + ext, 0, st.axis);
  d.line(f.cx, -std::max(f.W / 2, f.r) - ext, f.cx, std::max(f.W / 2, f.r) + ext, st.axis);

  const std::vector<SqPlanLine> lines = squareRoundPlan(f.plan);
  for (size_t i = 0; i < lines.size(); ++i) {
    const SqPlanLine& l = lines[i];
    const P2 a = D(l.corner), b = D(l.round);
    d.line(a.x, a.y, b.x, b.y, st.seam);
    // The number sits 62 % of the way from the round point to the corner.
    const P2 at = v2::add(b, v2::mul(v2::sub(a, b), 0.62));
    d.hot({{a.x, a.y, b.x, b.y}}, l.name,
          {{"True length", lt(l.len)}, {"Plan projection", lt(v2::len(v2::sub(l.corner, l.round)))}}, {at});
    d.txt(at.x, at.y, std::to_string(i + 1), {.colour = "mark", .size = 0.5});
    // Negating y mirrors the line into the other half of the view. The mirrored copy is thin and
    // has neither number nor hot spot, so each true line is listed once.
    const P2 ma{a.x, -a.y}, mb{b.x, -b.y};
    d.line(ma.x, ma.y, mb.x, mb.y, st.thin);
  }

  // Above the rectangle, as y is negative there. With W = 600 and sp = 1200, tk is 20 and yTop is
  // -300 - 48 = -348.
  const double yTop = -f.W / 2 - 2.4 * tk;
  d.dim(f.x1, yTop, f.x0, yTop, "Length " + lt(f.x1 - f.x0), {.side = 1.3, .callout = 1});
  const double xR = f.x1 + 2.4 * tk;
  d.dim(xR, -f.W / 2, xR, f.W / 2, "Width " + lt(f.W), {.side = -1.3, .rotate = true, .callout = 2});
  const double rOut = f.r + 1.2 * tk;
  d.txt(f.cx + rOut * sind(35), -rOut * cosd(35), "Circumference " + lt(2 * PI * f.r),
        {.colour = "accent", .size = 0.62, .anchor = "start"});
  return d.out(0.06);
}

} // namespace pf::drawing
