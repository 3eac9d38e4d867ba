#pragma once
// The drawings a page has been given: drawing id → hot spots, for tap handling. Bounded: a long session
// keeps only about the last 120 drawings, but never drops one the page still shows, so tapping a visible
// drawing always works. A plain value owned by whoever shows the drawings (the application object); it
// also hands out the ids, so two drawings on one page never share one.
#include "catalog/figure_hook.hpp"

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pf::drawing {

class ShownDrawings {
public:
  static constexpr size_t LIMIT = 120;

  // A fresh drawing id: "g1", "g2", …
  std::string nextId();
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
  unsigned long issued_ = 0;
};

} // namespace pf::drawing
