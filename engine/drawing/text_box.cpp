/*
 * Models text as rotated rectangles and tests them against each other and against line segments.
 * Each box stores the cosine and sine of its angle, so the tests either project onto the box axes
 * or move points into the box's own frame, where its sides are axis-parallel.
 */
#include "drawing/text_box.hpp"

#include "drawing/svg_text.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pf::drawing {

namespace {
constexpr double DEG = std::numbers::pi / 180.0;

// The box's half extent along the unit direction n.
double reach(const TextBox& b, P2 n) {
  return b.hw * std::abs(b.cs * n.x + b.sn * n.y) + b.hh * std::abs(-b.sn * n.x + b.cs * n.y);
}

// p in the box's own frame: along the text, then across it.
P2 local(const TextBox& b, P2 p) {
  const double dx = p.x - b.c.x, dy = p.y - b.c.y;
  return {dx * b.cs + dy * b.sn, -dx * b.sn + dy * b.cs};
}
} // namespace

TextBox textBoxOf(P2 at, double height, std::string_view text, double angleDeg, std::string_view anchor) {
  TextBox b;
  b.cs = std::cos(angleDeg * DEG);
  b.sn = std::sin(angleDeg * DEG);
  b.hw = textEm(text) * height / 2;
  b.hh = TEXT_HALF_HEIGHT * height;
  // The shift runs along the turned text: a "start" anchor puts the centre half a width further
  // on, and any unknown anchor counts as centred.
  const double shift = anchor == "start" ? b.hw : anchor == "end" ? -b.hw : 0;
  b.c = {at.x + shift * b.cs, at.y + shift * b.sn};
  return b;
}

TextBox textBoxOf(const FigureText& t) {
  return textBoxOf(t.at, t.height, t.text, t.angle, t.anchor);
}

TextBox grown(const TextBox& b, double d) {
  TextBox g = b;
  g.hw += d;
  g.hh += d;
  return g;
}

bool overlaps(const TextBox& a, const TextBox& b) {
  const P2 d{b.c.x - a.c.x, b.c.y - a.c.y};
  // Two rectangles are apart exactly when one of their four side directions separates them. Boxes
  // that just touch count as overlapping.
  for (const P2 n : {P2{a.cs, a.sn}, P2{-a.sn, a.cs}, P2{b.cs, b.sn}, P2{-b.sn, b.cs}})
    if (std::abs(d.x * n.x + d.y * n.y) > reach(a, n) + reach(b, n)) return false;
  return true;
}

bool crosses(const TextBox& box, P2 a, P2 b) {
  // Liang–Barsky clipping of the segment against the box in the box's own frame.
  const P2 p = local(box, a), q = local(box, b);
  const double dx = q.x - p.x, dy = q.y - p.y;
  double t0 = 0, t1 = 1;
  const double pk[4] = {-dx, dx, -dy, dy};
  const double qk[4] = {p.x + box.hw, box.hw - p.x, p.y + box.hh, box.hh - p.y};
  for (int k = 0; k < 4; ++k) {
    // The segment runs parallel to this side, so it either misses the box entirely or the side
    // sets no limit.
    if (pk[k] == 0) {
      if (qk[k] < 0) return false;
      continue;
    }
    const double r = qk[k] / pk[k];
    if (pk[k] < 0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1) return false;
  }
  return true;
}

P2 borderToward(const TextBox& box, P2 p) {
  const P2 l = local(box, p);
  const double sx = l.x != 0 ? box.hw / std::abs(l.x) : INFINITY;
  const double sy = l.y != 0 ? box.hh / std::abs(l.y) : INFINITY;
  // The cap of 1 returns a point inside the box unchanged. With half sizes 4 and 1, local point
  // (8, 1) scales by 0.5 to (4, 0.5).
  const double s = std::min({sx, sy, 1.0});
  const double u = l.x * s, v = l.y * s;
  return {box.c.x + u * box.cs - v * box.sn, box.c.y + u * box.sn + v * box.cs};
}

} // namespace pf::drawing
