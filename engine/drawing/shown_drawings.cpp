/*
 * Stores hot spots by drawing id in insertion order and finds the one closest to a tap. One mutex
 * guards the entries, the shown ids and the id counter; nearest works on the copy that get
 * returns, so measuring holds no lock.
 */
#include "drawing/shown_drawings.hpp"

#include <algorithm>
#include <cmath>

namespace pf::drawing {

std::string ShownDrawings::nextId() {
  std::lock_guard lock(mu_);
  return "g" + std::to_string(++issued_);
}

void ShownDrawings::put(const std::string& id, std::vector<HotSpot> spots) {
  std::lock_guard lock(mu_);
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == id; });
  if (it != entries_.end()) {
    // A known id keeps its place in the order, so putting it again does not make it younger.
    it->second = std::move(spots);
    return;
  }
  entries_.emplace_back(id, std::move(spots));
  if (entries_.size() <= LIMIT) return;
  // The oldest entry that is neither new nor on the page goes. When there is none, the list grows
  // past LIMIT.
  auto victim = std::find_if(entries_.begin(), entries_.end(),
                             [&](const auto& e) { return e.first != id && !shown_.count(e.first); });
  if (victim != entries_.end()) entries_.erase(victim);
}

std::optional<std::vector<HotSpot>> ShownDrawings::get(const std::string& id) const {
  std::lock_guard lock(mu_);
  for (const auto& e : entries_)
    if (e.first == id) return e.second;
  return std::nullopt;
}

void ShownDrawings::setShown(std::vector<std::string> ids) {
  std::lock_guard lock(mu_);
  shown_ = std::set<std::string>(ids.begin(), ids.end());
}

size_t ShownDrawings::size() const {
  std::lock_guard lock(mu_);
  return entries_.size();
}

void ShownDrawings::clear() {
  std::lock_guard lock(mu_);
  entries_.clear();
  shown_.clear();
}

namespace {
double segDist(const std::array<double, 4>& s, double x, double y) {
  double dx = s[2] - s[0], dy = s[3] - s[1];
  double l2 = dx * dx + dy * dy;
  // The clamp keeps the foot on the segment: from (0,0)-(10,0), a tap at (13,4) gives t = 1 and
  // distance 5. A zero-length segment counts as a point.
  double t = l2 > 0 ? std::clamp(((x - s[0]) * dx + (y - s[1]) * dy) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(s[0] + t * dx - x, s[1] + t * dy - y);
}
} // namespace

std::optional<HotSpot> ShownDrawings::nearest(const std::string& id, double x, double y,
                                              double radius) const {
  auto spots = get(id);
  if (!spots) return std::nullopt;
  const HotSpot* best = nullptr;
  double bestD = radius;
  for (const auto& h : *spots) {
    double d = INFINITY;
    for (const auto& s : h.segs)
      d = std::min(d, segDist(s, x, y));
    for (const auto& p : h.pts)
      d = std::min(d, std::hypot(p.x - x, p.y - y));
    // A spot exactly at `radius` still counts, and of equally near spots the later one wins.
    if (d <= bestD) {
      bestD = d;
      best = &h;
    }
  }
  if (!best) return std::nullopt;
  return *best;
}

} // namespace pf::drawing
