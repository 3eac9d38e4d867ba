#pragma once
// Line styles of the blueprints. Colours are theme tokens, written as CSS custom properties
// (`var(--fig)`), so the page's theme applies and a print renderer can substitute fixed colours.
#include "kernel/draw_prim.hpp"

#include <optional>
#include <string>

namespace pf::drawing {

struct Style {
  std::string fill = "none";   // a token name ("fill", "grid"), a literal colour, or "none"
  std::string stroke = "none"; // likewise
  double width = 0;
  std::string dash; // stroke-dasharray numbers, already formatted; empty = solid
  double opacity = 1;
  double fillOpacity = 1;
  // The layer the element is exported on; none for a line that is drawn but never exported.
  std::optional<LayerKey> exportLayer = LayerKey::Cut;

  // The SVG presentation attributes, with a leading blank. `noStroke` writes stroke="none".
  void appendAttrs(std::string& s, bool noStroke = false) const;
};

struct Styles {
  Style net, thin, bend, axis, seam;
};

// The figure's styles for span sp: line widths scale with w = sp/280.
Styles STY(double sp);
// Net outline before allowances: a reference line that is drawn but never exported.
Style REF(double sp);

// "var(--name)" for a token name; "none", "#…", "rgb…" and "url(…)" are written as they are.
std::string paint(const std::string& token);

} // namespace pf::drawing
