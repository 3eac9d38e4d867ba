#include "kernel/sector_arcs.hpp"

#include "kernel/sector_outline.hpp"

#include <array>

namespace pf {
namespace {

// The directions at angles 0, pi/2, pi and 3 pi/2, exactly.
constexpr std::array<P2, 4> QUARTER_DIRS{{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};

double angleAt(P2 p) {
  return std::atan2(p.y, p.x);
}

} // namespace

size_t largeEndRunStart(const char* circle, size_t n) {
  if (n < 3 || circle[0] == 0 || circle[0] != circle[n - 1]) return 0;
  for (size_t i = 0; i < n; ++i)
    if (circle[i] == 1 && circle[(i + n - 1) % n] != 1) return i;
  return 0;
}

std::vector<ArcSpan> arcRuns(const std::vector<P2>& pts, const char* circle, double hi, double lo) {
  const size_t n = pts.size();
  std::vector<ArcSpan> arcs;
  if (n < 3) return arcs;
  for (size_t i = 0; i < n;) {
    const int c = circle[i];
    size_t j = i;
    while (c != 0 && j + 1 < n && circle[j + 1] == c)
      ++j;
    if (j > i) {
      // Every edge of a run turns the same way about the apex, short of a full turn.
      const double a0 = angleAt(pts[i]);
      double sweep = angleAt(pts[j]) - a0;
      const bool ccw = v2::cross(pts[i], pts[i + 1]) > 0;
      if (ccw && sweep <= 0) sweep += 2 * PI;
      if (!ccw && sweep >= 0) sweep -= 2 * PI;
      if (arcs.empty()) arcs.reserve(2);
      arcs.push_back({{0, 0}, c == 1 ? hi : lo, a0, a0 + sweep, static_cast<int>(i), static_cast<int>(j)});
    }
    i = j + 1;
  }
  return arcs;
}

ConstantOutline cleanConstantOutline(std::vector<P2>& pts, double hi, double lo) {
  if (pts.empty()) return {};
  const BBox box = cleanClosedOutline(pts);
  const size_t kept = pts.size();
  const CircleTest test(hi, lo);
  // Room behind the points for the head a turn moves there.
  std::vector<char> circle(2 * kept);
  for (size_t i = 0; i < kept; ++i)
    circle[i] = test.of(pts[i]);
  const size_t start = largeEndRunStart(circle.data(), kept);
  if (start > 0) {
    // The head goes behind the tail, then the tail moves up to the front.
    const auto head = static_cast<std::ptrdiff_t>(start);
    pts.resize(kept + start);
    std::copy(pts.begin(), pts.begin() + head, pts.begin() + static_cast<std::ptrdiff_t>(kept));
    pts.erase(pts.begin(), pts.begin() + head);
    std::copy(circle.begin(), circle.begin() + head, circle.begin() + static_cast<std::ptrdiff_t>(kept));
  }
  ConstantOutline out{arcRuns(pts, circle.data() + start, hi, lo), box};
  out.box = withArcExtents(out.box, out.arcs);
  return out;
}

BBox withArcExtents(BBox b, const std::vector<ArcSpan>& arcs) {
  for (const auto& a : arcs) {
    const double lo = std::min(a.a0, a.a1), hi = std::max(a.a0, a.a1);
    const double first = std::ceil(lo / (PI / 2));
    auto k = static_cast<long>(first);
    for (double q = first * (PI / 2); q <= hi; q += PI / 2, ++k) {
      const auto at = static_cast<size_t>((k % 4 + 4) % 4);
      widen(b, a.r * QUARTER_DIRS[at].x, a.r * QUARTER_DIRS[at].y);
    }
  }
  b.w = b.x1 - b.x0;
  b.h = b.y1 - b.y0;
  return b;
}

} // namespace pf
