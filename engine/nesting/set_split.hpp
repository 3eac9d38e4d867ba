#pragma once
// Whole elbow sets: one strip whose pages follow each other along y, cut into segments that fit the sheet
// width, and laid out in shelf rows when the sheet holds nothing else.
#include "geometry/types.hpp"

#include <optional>
#include <string>
#include <vector>

namespace pf::nest {

// A border line or a seam line of a set, its points by ascending x.
struct PageLine {
  std::vector<geo::Point> points;
  double low = 0, high = 0; // smallest and largest y
};

struct PageLines {
  std::vector<PageLine> lines; // in page order: bottom line, seam lines, top line; page k between k-1 and k
  geo::Bounds box;
  int direction = 1; // +1: pages follow upwards, -1: downwards
};

// The page lines of a strip's CUT geometry: one closed border and open seam lines across its full width.
// None when the geometry is not such a strip.
std::optional<PageLines> setPageLines(const std::vector<geo::Entity>& entities);

// The page range A–B of a label holding "Full set (end gore A to gore B", blanks anywhere between tokens.
struct PageRange {
  int first = 0, last = 0;
  std::size_t at = 0, length = 0; // where the phrase stands in the label
};
std::optional<PageRange> pageRange(const std::string& label);

// The extent of pages a…b (from 1) along the page direction.
double pagesWidth(const PageLines& lines, int a, int b);

} // namespace pf::nest
