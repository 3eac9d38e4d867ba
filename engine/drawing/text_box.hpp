#pragma once
// The box a drawing's text takes on the page: its width from the same character metric that sizes the
// drawing (`textEm`), its height from the font size, turned with the text. Placement keeps these boxes
// apart and off the lines; tests read them back from finished drawings.
#include "catalog/figure_hook.hpp"

#include <string_view>

namespace pf::drawing {

// Half the height of a text's box in font sizes: the glyphs between descender and cap line with the halo
// that clears the lines behind them.
inline constexpr double TEXT_HALF_HEIGHT = 0.6;

// A box centred at `c`, `hw` half along the text's direction (cs, sn) and `hh` half across it.
struct TextBox {
  P2 c;
  double hw = 0, hh = 0;
  double cs = 1, sn = 0;
};

// The box of a text of height `height` written at `at` with `anchor`, turned `angleDeg` (y down frame).
TextBox textBoxOf(P2 at, double height, std::string_view text, double angleDeg, std::string_view anchor);
// The box of a drawing's text as an export writes it (callout number included in its text).
TextBox textBoxOf(const FigureText& t);
// A box grown by `d` on every side.
TextBox grown(const TextBox& b, double d);

bool overlaps(const TextBox& a, const TextBox& b);
// True when the segment a–b runs through the box (touching its border counts).
bool crosses(const TextBox& box, P2 a, P2 b);
// The point of the box's border on the way from its centre towards `p` (the centre itself when p is inside).
P2 borderToward(const TextBox& box, P2 p);

} // namespace pf::drawing
