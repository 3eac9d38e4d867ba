#pragma once
// Drawing id → hot spots, for tap handling. Bounded: a long session keeps only about the last 120
// drawings, but never drops one the page still shows, so tapping a visible drawing always works.
#include "drawing/hot_spot.hpp"

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pf::drawing {

class HotRegistry {
public:
  static constexpr size_t LIMIT = 120;

  void put(const std::string& id, std::vector<HotSpot> spots);
  std::optional<std::vector<HotSpot>> get(const std::string& id) const;
  // The ids of the drawings now on the page; they are never evicted.
  void setShown(std::vector<std::string> ids);
  size_t size() const;
  void clear();
  // The spot of drawing `id` nearest to (x, y) within `radius` display units (segments and points count).
  std::optional<HotSpot> nearest(const std::string& id, double x, double y, double radius) const;

private:
  mutable std::mutex mu_;
  std::vector<std::pair<std::string, std::vector<HotSpot>>> entries_; // insertion order
  std::set<std::string> shown_;
};

HotRegistry& hotRegistry();

} // namespace pf::drawing
