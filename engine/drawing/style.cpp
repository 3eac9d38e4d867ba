/*
 * Turns a Style into SVG attributes and builds the styles whose widths and dashes scale with a
 * figure's span. Colours go through paint, which separates literals from theme tokens; widths,
 * dashes and opacities go through appendNum, so they carry at most three decimals.
 */
#include "drawing/style.hpp"

#include "drawing/svg_text.hpp"

namespace pf::drawing {

std::string paint(const std::string& token) {
  if (token == "none" || token.empty() || token[0] == '#' || token.rfind("rgb", 0) == 0 ||
      token.rfind("url(", 0) == 0 || token == "white")
    return token.empty() ? "none" : token;
  return "var(--" + token + ")";
}

void Style::appendAttrs(std::string& s, bool noStroke) const {
  s += " fill=\"";
  s += paint(fill);
  s += '"';
  // SVG defaults fill-opacity to 1, so it is written only when it changes a visible fill.
  if (fill != "none" && fillOpacity != 1) {
    s += " fill-opacity=\"";
    appendNum(s, fillOpacity);
    s += '"';
  }
  s += " stroke=\"";
  s += noStroke ? std::string("none") : paint(stroke);
  s += '"';
  if (!noStroke && stroke != "none") {
    s += " stroke-width=\"";
    appendNum(s, width);
    s += '"';
    if (!dash.empty()) {
      s += " stroke-dasharray=\"";
      s += dash;
      s += '"';
    }
  }
  if (opacity != 1) {
    s += " opacity=\"";
    appendNum(s, opacity);
    s += '"';
  }
}

namespace {
std::string dashes(std::initializer_list<double> v) {
  std::string s;
  for (double d : v) {
    if (!s.empty()) s += ' ';
    appendNum(s, d);
  }
  return s;
}
} // namespace

// A span of 560 gives w = 2, so the bend dash pattern becomes "10 6" and its width 2.3.
Styles STY(double sp) {
  double w = sp / 280.0;
  Styles st;
  st.net = Style{"fill", "fig", 2.35 * w, "", 1, 1, LayerKey::Cut};
  st.thin = Style{"none", "fig", 0.9 * w, "", 0.38, 1, LayerKey::Roll};
  st.bend = Style{"none", "fig", 1.15 * w, dashes({5 * w, 3 * w}), 0.72, 1, LayerKey::Bend};
  st.axis = Style{"none", "ink-3", 0.95 * w, dashes({9 * w, 4 * w, 2 * w, 4 * w}), 1, 1, LayerKey::Center};
  st.seam = Style{"none", "mark", 2.6 * w, "", 1, 1, LayerKey::Cut};
  return st;
}

Style REF(double sp) {
  // The empty export layer overrides the Cut default of Style, which keeps this line out of the
  // export.
  return Style{"none", "ink-3", sp / 520.0, dashes({sp / 90.0, sp / 160.0}), 1, 1, std::nullopt};
}

} // namespace pf::drawing
