#include "drawing/label_placement.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <numeric>

namespace pf::drawing {

namespace {

// A text that moved further than this many of its heights from its place gets a leader back to it.
constexpr double LEADER_AFTER = 0.9;
// After the first place that crosses only soft lines, this many more are tried for one that crosses none.
constexpr int SOFT_PATIENCE = 24;

P2 unitOr(P2 v, P2 fallback) {
  const double l = std::hypot(v.x, v.y);
  return l > 0 && std::isfinite(l) ? P2{v.x / l, v.y / l} : fallback;
}

double reachAlong(const TextBox& b, P2 n) {
  return b.hw * std::abs(b.cs * n.x + b.sn * n.y) + b.hh * std::abs(-b.sn * n.x + b.cs * n.y);
}

P2 at(P2 p, P2 d, double k) {
  return {p.x + d.x * k, p.y + d.y * k};
}

// The fixed segments bucketed on a coarse grid (built once, read for every candidate); segments added
// during placement (leaders) are few and kept in a plain list.
class SegIndex {
public:
  SegIndex(const std::vector<PlaceSeg>& segs, double cell) : segs_(segs), stamp_(segs.size(), 0) {
    x0_ = y0_ = INFINITY;
    double x1 = -INFINITY, y1 = -INFINITY;
    for (const auto& s : segs) {
      if (!finite(s)) continue;
      x0_ = std::min({x0_, s.a.x, s.b.x});
      y0_ = std::min({y0_, s.a.y, s.b.y});
      x1 = std::max({x1, s.a.x, s.b.x});
      y1 = std::max({y1, s.a.y, s.b.y});
    }
    if (!(x0_ <= x1)) return;
    cell_ = std::max({cell, (x1 - x0_) / 256, (y1 - y0_) / 256, 1e-9});
    nx_ = static_cast<int>((x1 - x0_) / cell_) + 1;
    ny_ = static_cast<int>((y1 - y0_) / cell_) + 1;
    start_.assign(static_cast<size_t>(nx_ * ny_) + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<size_t> fill;
      if (pass == 1) {
        std::partial_sum(start_.begin(), start_.end(), start_.begin());
        items_.resize(start_.back());
        fill.assign(start_.begin(), start_.end() - 1);
      }
      for (size_t i = 0; i < segs.size(); ++i) {
        if (!finite(segs[i])) continue;
        const auto& s = segs[i];
        forCells(std::min(s.a.x, s.b.x), std::min(s.a.y, s.b.y), std::max(s.a.x, s.b.x),
                 std::max(s.a.y, s.b.y), [&](size_t k) {
                   if (pass == 0)
                     ++start_[k + 1];
                   else
                     items_[fill[k]++] = i;
                 });
      }
    }
  }

  void add(PlaceSeg s) { extra_.push_back(s); }

  // 2: crosses a hard segment, 1: only soft ones, 0: none; the segments of label `self` do not count.
  int hits(const TextBox& b, size_t self) {
    int worst = 0;
    for (const auto& s : extra_)
      if (s.owner != self && crosses(b, s.a, s.b)) worst = std::max(worst, s.hard ? 2 : 1);
    if (nx_ == 0 || worst == 2) return worst;
    const double rx = b.hw * std::abs(b.cs) + b.hh * std::abs(b.sn);
    const double ry = b.hw * std::abs(b.sn) + b.hh * std::abs(b.cs);
    ++query_;
    forCells(b.c.x - rx, b.c.y - ry, b.c.x + rx, b.c.y + ry, [&](size_t k) {
      if (worst == 2) return;
      for (size_t j = start_[k]; j < start_[k + 1]; ++j) {
        const size_t i = items_[j];
        if (stamp_[i] == query_) continue;
        stamp_[i] = query_;
        const auto& s = segs_[i];
        if (s.owner == self) continue;
        if (s.hard ? worst < 2 : worst < 1)
          if (crosses(b, s.a, s.b)) worst = std::max(worst, s.hard ? 2 : 1);
      }
    });
    return worst;
  }

private:
  static bool finite(const PlaceSeg& s) {
    return std::isfinite(s.a.x) && std::isfinite(s.a.y) && std::isfinite(s.b.x) && std::isfinite(s.b.y);
  }

  template <class Fn> void forCells(double xa, double ya, double xb, double yb, Fn&& fn) const {
    auto clampI = [](double v, int n) { return std::clamp(static_cast<int>(std::floor(v)), 0, n - 1); };
    if (xb < x0_ || yb < y0_ || xa > x0_ + nx_ * cell_ || ya > y0_ + ny_ * cell_) return;
    const int i0 = clampI((xa - x0_) / cell_, nx_), i1 = clampI((xb - x0_) / cell_, nx_);
    const int j0 = clampI((ya - y0_) / cell_, ny_), j1 = clampI((yb - y0_) / cell_, ny_);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i)
        fn(static_cast<size_t>(j * nx_ + i));
  }

  const std::vector<PlaceSeg>& segs_;
  std::vector<PlaceSeg> extra_;
  std::vector<size_t> start_, items_;
  std::vector<unsigned> stamp_;
  unsigned query_ = 0;
  double x0_ = 0, y0_ = 0, cell_ = 1;
  int nx_ = 0, ny_ = 0;
};

// Tries the candidates of one text in their order of preference and keeps the best: the first that touches
// nothing, or failing that the first that crosses only soft lines.
class Search {
public:
  Search(const LabelSpec& spec, size_t self, SegIndex& index, const std::vector<TextBox>& placed)
      : spec_(spec), self_(self), index_(index), placed_(placed) {}

  // True once the search can stop.
  bool tryAt(P2 c, std::optional<Leader> leader = std::nullopt) {
    if (best_ && ++sinceSoft_ > SOFT_PATIENCE) return true;
    TextBox b = spec_.box;
    b.c = c;
    for (const auto& p : placed_)
      if (overlaps(b, p)) return false;
    // A leader may start under a text that covers the very point it labels; it must not run through others.
    if (leader)
      for (const auto& p : placed_)
        if (!crosses(p, leader->from, leader->from) && crosses(p, leader->from, leader->to)) return false;
    int h = index_.hits(b, self_);
    if (h == 2) return false;
    // A leader across a line is taken only where no other is to be had close by.
    if (leader && h == 0 && runsIntoALine(*leader)) h = 1;
    if (h == 0) {
      best_ = LabelPlace{c, leader, true};
      clear_ = true;
      return true;
    }
    if (!best_) best_ = LabelPlace{c, leader, true};
    return false;
  }

  // True when the leader, from just past its start, crosses or runs along a hard line.
  bool runsIntoALine(const Leader& l) {
    const P2 d{l.to.x - l.from.x, l.to.y - l.from.y};
    const double len = std::hypot(d.x, d.y);
    if (!(len > 0)) return false;
    const double skip = 1e-3 * len;
    TextBox thin;
    thin.cs = d.x / len;
    thin.sn = d.y / len;
    thin.hw = (len - skip) / 2;
    thin.hh = 1e-6 * len;
    thin.c = {l.from.x + thin.cs * (skip + thin.hw), l.from.y + thin.sn * (skip + thin.hw)};
    return index_.hits(thin, self_) == 2;
  }

  bool done() const { return clear_ || (best_ && sinceSoft_ > SOFT_PATIENCE); }
  std::optional<LabelPlace> best() const { return best_; }

private:
  const LabelSpec& spec_;
  size_t self_;
  SegIndex& index_;
  const std::vector<TextBox>& placed_;
  std::optional<LabelPlace> best_;
  int sinceSoft_ = 0;
  bool clear_ = false;
};

// Rings around `p0` out to `reach`, the first tries straight above, below and to the sides.
template <class Try> bool spiral(P2 p0, double step, double reach, Try&& tryAt) {
  for (int k = 1; k * step <= reach; ++k) {
    const int m = std::min(8 + 4 * k, 48);
    for (int i = 0; i < m; ++i) {
      // Alternate round the ring from the top: 0, +1, -1, +2, -2 …
      const int j = (i + 1) / 2 * (i % 2 ? 1 : -1);
      const double a = -std::numbers::pi / 2 + 2 * std::numbers::pi * j / m;
      if (tryAt(P2{p0.x + k * step * std::cos(a), p0.y + k * step * std::sin(a)})) return true;
    }
  }
  return false;
}

std::optional<LabelPlace> placePoint(const LabelSpec& s, Search& q, double step, double reach) {
  const P2 p0 = s.box.c;
  const double far = LEADER_AFTER * 2 * s.box.hh;
  auto withLeader = [&](P2 c) {
    std::optional<Leader> l;
    TextBox b = s.box;
    b.c = c;
    // A text that still covers its point needs no leader to it.
    if (std::hypot(c.x - p0.x, c.y - p0.y) > far && !crosses(b, s.anchor, s.anchor))
      l = Leader{s.anchor, borderToward(b, s.anchor)};
    return q.tryAt(c, l);
  };
  if (withLeader(p0)) return q.best();
  const P2 d = unitOr(s.dir, P2{});
  if (d.x != 0 || d.y != 0) {
    for (int k = 1; k * step <= reach; ++k)
      if (withLeader(at(p0, d, k * step))) return q.best();
    if (q.done()) return q.best();
    // Fanned out on its side, nearest first, where the way straight out is taken.
    const double a0 = std::atan2(d.y, d.x);
    for (int k = 1; k * step <= reach; ++k) {
      const int m = std::min(2 + k, 12);
      for (int i = 0; i <= 2 * m; ++i) {
        const int j = (i + 1) / 2 * (i % 2 ? 1 : -1);
        const double a = a0 + 1.4 * j / m;
        if (withLeader(P2{p0.x + k * step * std::cos(a), p0.y + k * step * std::sin(a)})) return q.best();
      }
    }
  }
  if (q.done()) return q.best();
  spiral(p0, step, reach, withLeader);
  return q.best();
}

std::optional<LabelPlace> placeNote(const LabelSpec& s, Search& q, double step, double reach) {
  if (q.tryAt(s.box.c)) return q.best();
  spiral(s.box.c, step, reach, [&](P2 c) { return q.tryAt(c); });
  return q.best();
}

std::optional<LabelPlace> placeDimension(const LabelSpec& s, Search& q, double step, double reach) {
  const double L = std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
  const P2 e = unitOr(P2{s.b.x - s.a.x, s.b.y - s.a.y}, P2{1, 0});
  const P2 n{-e.y, e.x};
  // Above a horizontal line, left of a vertical one (y down).
  const bool nUp = std::abs(n.y) > 1e-9 ? n.y < 0 : n.x < 0;
  const P2 up = nUp ? n : P2{-n.x, -n.y}, down{-up.x, -up.y};
  const P2 out = s.side > 0 ? n : s.side < 0 ? P2{-n.x, -n.y} : up;
  const P2 back{-out.x, -out.y};
  // A hair off the line: a box that only touches its line counts as crossing it.
  const double rn = reachAlong(s.box, n) + 0.05 * step, re = reachAlong(s.box, e) + 0.05 * step;
  const P2 mid{(s.a.x + s.b.x) / 2, (s.a.y + s.b.y) / 2};
  const double slideMax = std::max(0.0, L / 2 - re);
  std::vector<double> slides{0};
  for (int k = 1; k * step < slideMax; ++k) {
    slides.push_back(k * step);
    slides.push_back(-k * step);
  }
  if (slideMax > 0) {
    slides.push_back(slideMax);
    slides.push_back(-slideMax);
  }

  // A text longer than its line overhangs the end ticks, so it also tries standing clear of them.
  for (const P2 side : {up, down}) {
    for (double t : slides)
      if (q.tryAt(at(at(mid, e, t), side, rn))) return q.best();
    if (s.tick > 0 && q.tryAt(at(mid, side, rn + s.tick))) return q.best();
  }
  if (q.done()) return q.best();

  // Past an end of the line, the line drawn on under the text, unless that runs into another line.
  for (int k = 0; k < 4; ++k)
    for (const P2 side : {out, back})
      for (const auto& [end, dir] : {std::pair{s.b, e}, std::pair{s.a, P2{-e.x, -e.y}}}) {
        const P2 along = at(end, dir, re + k * step);
        const Leader extension{end, at(along, dir, re)};
        if (q.runsIntoALine(extension)) continue;
        if (q.tryAt(at(along, side, rn), extension)) return q.best();
      }
  if (q.done()) return q.best();

  // The point of the line nearest c, where a leader back to the line starts.
  auto foot = [&](P2 c) {
    const double t = std::clamp((c.x - s.a.x) * e.x + (c.y - s.a.y) * e.y, 0.0, L);
    return at(s.a, e, t);
  };
  auto withLeader = [&](P2 c) {
    TextBox b = s.box;
    b.c = c;
    const P2 f = foot(c);
    return q.tryAt(c, Leader{f, borderToward(b, f)});
  };

  // A little further out on its side.
  for (int k = 1; k <= 6; ++k)
    for (double t : slides)
      if (withLeader(at(at(mid, e, t), out, rn + k * step))) return q.best();
  if (q.done()) return q.best();

  // The nearest clear place, on its side first.
  const double a0 = std::atan2(out.y, out.x);
  for (int k = 1; k * step <= reach; ++k) {
    const int m = std::min(2 + k, 16);
    for (int i = 0; i <= 2 * m; ++i) {
      const int j = (i + 1) / 2 * (i % 2 ? 1 : -1);
      const double a = a0 + 1.4 * j / m, r = rn + k * step;
      if (withLeader(P2{mid.x + r * std::cos(a), mid.y + r * std::sin(a)})) return q.best();
    }
  }
  if (q.done()) return q.best();
  spiral(mid, step, reach, withLeader);
  return q.best();
}

} // namespace

std::vector<LabelPlace> placeLabels(const std::vector<LabelSpec>& labels, const std::vector<PlaceSeg>& segs,
                                    double step, double reach) {
  std::vector<LabelPlace> out(labels.size());
  for (size_t i = 0; i < labels.size(); ++i)
    out[i] = LabelPlace{labels[i].box.c, std::nullopt, false};
  if (!(step > 0) || !std::isfinite(step) || !std::isfinite(reach)) return out;
  // No text may cover the point another text labels.
  std::vector<PlaceSeg> all = segs;
  for (size_t i = 0; i < labels.size(); ++i)
    if (labels[i].kind == LabelKind::Point) all.push_back({labels[i].anchor, labels[i].anchor, true, i});
  SegIndex index(all, 4 * step);
  std::vector<size_t> order(labels.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return labels[a].rank < labels[b].rank; });
  std::vector<TextBox> placed;
  placed.reserve(labels.size());
  for (size_t i : order) {
    const LabelSpec& s = labels[i];
    Search q(s, i, index, placed);
    std::optional<LabelPlace> p;
    switch (s.kind) {
    case LabelKind::Point:
      p = placePoint(s, q, step, reach);
      break;
    case LabelKind::Dimension:
      p = placeDimension(s, q, step, reach);
      break;
    case LabelKind::Note:
      p = placeNote(s, q, step, reach);
      break;
    }
    if (p) out[i] = *p;
    TextBox b = s.box;
    b.c = out[i].c;
    placed.push_back(b);
    if (out[i].leader) index.add({out[i].leader->from, out[i].leader->to, true});
  }
  return out;
}

} // namespace pf::drawing
