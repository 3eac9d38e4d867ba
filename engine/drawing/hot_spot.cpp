/*
 * Turns hot spots into a JSON array in the order given, one object per spot; a spot without
 * segments, points or rows still carries an empty array under that key.
 */
#include "drawing/hot_spot.hpp"

namespace pf::drawing {

Json hotJson(const std::vector<HotSpot>& spots) {
  Json a = Json::array();
  for (const auto& h : spots) {
    Json segs = Json::array();
    for (const auto& s : h.segs)
      segs.push_back({s[0], s[1], s[2], s[3]});
    Json pts = Json::array();
    for (const auto& p : h.pts)
      pts.push_back({p.x, p.y});
    Json rows = Json::array();
    for (const auto& [k, v] : h.rows)
      rows.push_back({k, v});
    a.push_back(
        {{"segs", std::move(segs)}, {"pts", std::move(pts)}, {"t", h.title}, {"rows", std::move(rows)}});
  }
  return a;
}

} // namespace pf::drawing
