#pragma once
// One placement pass over a drawing's texts: every text gets a place where its box overlaps no other text
// and crosses no hard line (outlines, dimension lines), as near its preferred place as it can be. A text
// that labels a point moves along its leader, a dimension's text stays beside its line (sliding along it,
// past its ends, or further out with a leader), a note moves anywhere. Pure: boxes and segments in,
// places out.
#include "drawing/text_box.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace pf::drawing {

struct PlaceSeg {
  P2 a, b;
  bool hard = true;        // a text must not cross it; a soft line is only avoided where that costs nothing
  size_t owner = SIZE_MAX; // the label it belongs to, which it does not keep away
};

enum class LabelKind { Point, Dimension, Note };

struct LabelSpec {
  TextBox box; // at its preferred place, the clearance it keeps included
  LabelKind kind = LabelKind::Note;
  P2 anchor{};     // Point: the point it labels
  P2 dir{};        // Point: the direction it moves out in (zero: any)
  P2 a{}, b{};     // Dimension: its line
  double side = 0; // Dimension: the side its text moves out to when it must (sign along the line's normal)
  double tick = 0; // Dimension: how far its end ticks reach out from the line
  int rank = 0;    // lower ranks are placed first and keep their places
};

struct Leader {
  P2 from, to;
};

struct LabelPlace {
  P2 c;                           // the box's centre
  std::optional<Leader> leader{}; // drawn when the text stands away from what it labels
  bool clear = true;              // false: nowhere clear within reach; the text stays at its preferred place
};

// `step` is the distance candidates are tried apart; `reach` how far a text may move before it gives up.
std::vector<LabelPlace> placeLabels(const std::vector<LabelSpec>& labels, const std::vector<PlaceSeg>& segs,
                                    double step, double reach);

} // namespace pf::drawing
