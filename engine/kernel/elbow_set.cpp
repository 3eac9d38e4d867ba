/*
 * Stacks the pages of a gore set along one strip and turns the result into cut outlines, separate
 * pieces and bend lines. elbowSet works with y up: it samples the station heights in seam order,
 * spaces the centre lines by the tightest element line of each joint, then fixes the absolute
 * edges. The geometry functions only read that finished set, shift it to a base level and negate
 * it for y down. Whether all joints coincide decides between one rectangle with dividing cuts and
 * separate outlines for the pages.
 */
#include "kernel/elbow_set.hpp"

#include "base/error.hpp"
#include "kernel/elbow_profile.hpp"
#include "kernel/geometry_helpers.hpp"
#include "kernel/stations.hpp"

#include <algorithm>
#include <cmath>

namespace pf {
namespace {

std::string defaultName(int i, int P) {
  if (i == 0) return "End 1";
  if (i == P - 1) return "End 2";
  return "Center " + std::to_string(i);
}

// The list must not be empty, because the iterator is dereferenced unchecked. The edges built by
// elbowSet hold n + 1 values.
double maxOf(const std::vector<double>& v) {
  return *std::max_element(v.begin(), v.end());
}

double minOf(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

} // namespace

ElbowSet elbowSet(const ElbowSetInput& in) {
  if (!std::isfinite(in.gap) || in.gap < 0)
    throw UserError("Nesting gap between gores in the set must be a non-negative number");
  if (in.P < 1 || in.n < 4 || in.n % 4 != 0)
    throw UserError("A gore set needs at least one gore and a division count that is a multiple of 4.");
  const int n = in.n;
  const std::vector<int> seq = elbowSeq(n, in.seamPos);
  // The values met from the start edge of a page shifted by `shift` (0 to n/2) divisions round the turn.
  const auto at = [&](const std::vector<double>& values, int shift) {
    std::vector<double> out;
    out.reserve(static_cast<size_t>(n) + 1);
    // The index into seq wraps once, so the last value repeats the first and closes the turn: with
    // n = 12 and shift 6, j runs from 6 to 18 and reads seq[6..11], then seq[0..6].
    for (int k = 0, j = shift; k <= n; ++k, ++j)
      out.push_back(values.at(static_cast<size_t>(seq[static_cast<size_t>(j >= n ? j - n : j)])));
    return out;
  };
  ElbowSet s;
  s.seamPos = in.seamPos;
  s.pageGap = in.gap;
  s.xs.reserve(static_cast<size_t>(n) + 1);
  for (int k = 0; k <= n; ++k)
    s.xs.push_back(k * in.pitch);
  s.W = n * in.pitch;
  // Serves as the bottom of the first page and the top of the last; a set of one page gets it on
  // both sides.
  const std::vector<double> straight(static_cast<size_t>(n) + 1, in.edge);
  s.pages.reserve(static_cast<size_t>(std::max(0, in.P)));
  for (int i = 0; i < in.P; ++i) {
    ElbowSetPage p;
    p.i = i;
    // Side seams alternate: adjacent pages are offset by half a turn.
    p.ph = in.seamPos != "outer" && in.seamPos != "inner" ? (i % 2) * n / 2 : 0;
    p.seamPos = in.seamPos;
    p.name = in.names ? in.names(i, in.P) : defaultName(i, in.P);
    // Assigned branch by branch: a conditional of the kept edge and a new one would copy either.
    if (i == in.P - 1)
      p.T = straight;
    else
      p.T = at(in.top, p.ph);
    if (i == 0)
      p.B = straight;
    else
      p.B = at(in.bot, p.ph);
    s.pages.push_back(std::move(p));
  }
  s.joints.reserve(s.pages.size());
  for (size_t i = 0; i + 1 < s.pages.size(); ++i) {
    // The heights facing each other across the joint are added per element line, and the largest
    // sum sets the distance between centre lines. Sums of 10 and 12 with a gap of 3 put the
    // centres 15 apart, which leaves 3 at the tighter line and 5 at the other.
    double hi = -INFINITY, lo = INFINITY;
    for (size_t k = 0; k <= static_cast<size_t>(n); ++k) {
      const double sum = s.pages[i].T[k] + s.pages[i + 1].B[k];
      hi = std::max(hi, sum);
      lo = std::min(lo, sum);
    }
    ElbowJoint j;
    j.gap = in.gap;
    // A spread within rounding means the edges coincide along the whole strip, so one cut can
    // serve both pages. One unshared joint clears allShared for the set; with a single page it
    // stays true.
    j.shared = in.gap == 0 && hi - lo <= 1e-9 * std::max(1.0, hi);
    s.allShared = s.allShared && j.shared;
    s.joints.push_back(j);
    s.pages[i + 1].c = s.pages[i].c + hi + in.gap;
  }
  // The absolute edges have to wait until the joint loop has placed the centre lines, counted from
  // 0 at the first page.
  for (auto& p : s.pages) {
    p.top.reserve(static_cast<size_t>(n) + 1);
    p.bot.reserve(static_cast<size_t>(n) + 1);
    for (size_t k = 0; k <= static_cast<size_t>(n); ++k) {
      p.top.push_back(p.c + p.T[k]);
      p.bot.push_back(p.c - p.B[k]);
    }
  }
  s.y0 = minOf(s.pages.front().bot);
  s.y1 = maxOf(s.pages.back().top);
  s.len = s.y1 - s.y0;
  s.measurements.reserve(s.pages.size());
  for (const auto& p : s.pages) {
    double hMax = -INFINITY, hMin = INFINITY;
    for (size_t k = 0; k < p.top.size(); ++k) {
      hMax = std::max(hMax, p.top[k] - p.bot[k]);
      hMin = std::min(hMin, p.top[k] - p.bot[k]);
    }
    s.measurements.push_back({p.name, p.seamPos, p.ph != 0, hMax, hMin, minOf(p.bot) - s.y0});
  }
  return s;
}

namespace {

// The drawing y of strip heights measured from y0, into a buffer kept between pages.
const std::vector<double>& drawn(std::vector<double>& out, const std::vector<double>& v, double y0) {
  // The returned reference is the buffer itself, so the next call with the same buffer overwrites
  // it. Callers that need a top and a bottom edge at once pass two buffers.
  out.clear();
  out.reserve(v.size());
  for (double d : v)
    out.push_back(-(d - y0));
  return out;
}

DrawPrim cutPrim(std::vector<P2> pts, bool closed) {
  return DrawPrim{LayerKey::Cut, closed, cutPolyline(pts, closed), {}, {}};
}

} // namespace

std::vector<DrawPrim> elbowSetFlatGeometry(const ElbowSet& set, int, double lap) {
  std::vector<DrawPrim> out;
  const double left = -lap, right = set.W + lap;
  if (set.allShared) {
    // The first page's bottom and the last page's top are straight, so the outer cut is a plain
    // rectangle. Each joint then adds one open line, taken from the lower page's top edge: 4 pages
    // give 3 lines.
    out.push_back(cutPrim({{left, 0}, {right, 0}, {right, -set.len}, {left, -set.len}}, true));
    std::vector<double> buffer;
    for (size_t i = 0; i + 1 < set.pages.size(); ++i) {
      const std::vector<double>& y = drawn(buffer, set.pages[i].top, set.y0);
      std::vector<P2> pts{{left, lapWrapValue(y, set.xs, left)}};
      for (size_t k = 0; k < y.size(); ++k)
        pts.push_back({set.xs[k], y[k]});
      pts.push_back({right, lapWrapValue(y, set.xs, right)});
      out.push_back(cutPrim(std::move(pts), false));
    }
    return out;
  }
  std::vector<double> topY, botY;
  for (const auto& p : set.pages)
    appendStripCuts(out, set.xs, drawn(topY, p.top, set.y0), drawn(botY, p.bot, set.y0), lap, false);
  return out;
}

std::vector<CutPiece> elbowSetCutPieces(const ElbowSet& set, int, double lap) {
  std::vector<CutPiece> out;
  out.reserve(set.pages.size());
  std::vector<double> topY, botY;
  for (const auto& p : set.pages) {
    // Measuring from the page's own lowest point removes its position on the strip from the piece.
    const double base = minOf(p.bot);
    CutPiece& piece = out.emplace_back(CutPiece{"page-" + std::to_string(p.i + 1), p.name, {}, 1});
    appendStripCuts(piece.geo, set.xs, drawn(topY, p.top, base), drawn(botY, p.bot, base), lap, false);
  }
  return out;
}

std::vector<DrawPrim> elbowSetBendGeometry(const ElbowSet& set, double lap) {
  std::vector<DrawPrim> out;
  // Written as a negated test so that a NaN lap also gives no bend lines.
  if (!(lap > 0)) return out;
  for (size_t k : {size_t{0}, set.xs.size() - 1})
    for (const auto& p : set.pages)
      out.push_back(DrawPrim{LayerKey::Bend,
                             false,
                             {{set.xs[k], -(p.bot[k] - set.y0)}, {set.xs[k], -(p.top[k] - set.y0)}},
                             {},
                             {}});
  return out;
}

} // namespace pf
