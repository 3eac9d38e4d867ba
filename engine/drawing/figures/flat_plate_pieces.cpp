/*
 * Draws three plain sheet figures: a circle, a merged plate outline and a triangle with its sides
 * and angles. They are flat at any tau, since the view supplies nothing but the frame. A plate
 * outline of fewer than three points and an unsolved triangle give a drawing with just the frame
 * id. Plate and triangle points pass through flippedY first, because page y grows downwards, while
 * the labels take their values from the figure itself.
 */
#include "drawing/figures/flat_plate_pieces.hpp"

#include "base/number_format.hpp"
#include "drawing/dwg.hpp"
#include "drawing/style.hpp"
#include "kernel/geometry_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace pf::drawing {
namespace {

std::string degrees(double a) {
  return fmt(a, 2) + "°";
}

} // namespace

Drawing positiveCircle(const CircleFigure& fig, const NumText& f, const FigureView& v) {
  // The span is wider than the diameter to leave room for the axis overhang and the texts: R = 600
  // gives sp = 1560 and tk = 26.
  const double R = fig.R, sp = 2.6 * R, tk = sp / 60;
  const Styles st = STY(sp);
  Dwg d(v.frame);
  d.circle(0, 0, R, st.net);
  d.line(-1.16 * R, 0, 1.16 * R, 0, st.axis);
  d.line(0, -1.16 * R, 0, 1.16 * R, st.axis);
  // The hot region needs segments, so the rim is approximated by 48 chords of 7.5° each. The loop
  // includes i = 48 to come back to the start and close the ring; the visible circle is the exact
  // one drawn above.
  std::vector<P2> rim;
  for (int i = 0; i <= 48; ++i)
    rim.push_back({R * std::cos(2 * PI * i / 48), R * std::sin(2 * PI * i / 48)});
  d.hot(segsOf(rim), "Circle", {{"Diameter", f(fig.D)}, {"Circumference", f(fig.C)}, {"Radius", f(R)}});
  const double yDim = R + 3.2 * tk;
  d.dim(-R, yDim, R, yDim, "Diameter " + f(fig.D), {.side = -1.3, .callout = 1});
  d.txt(0, 0, "φ" + f(fig.D), {.colour = "accent-ink", .size = 0.9, .weight = 700});
  d.txt(0, -(R + 4.6 * tk), "Circumference " + f(fig.C) + " · Radius " + f(R),
        {.colour = "ink-2", .size = 0.7});
  return d.out(0.05);
}

Drawing variablePlateFigure(const VariablePlateFigure& fig, const NumText& f, const FigureView& v) {
  const VariablePlate& p = fig.plate;
  if (p.outline.size() < 3) return Drawing{.id = v.frame.id};
  const double sp = 1.15 * std::max(p.W, p.H), tk = sp / 60;
  const Styles st = STY(sp);
  Dwg d(v.frame);
  // After the flip the plate extends upwards to -p.H, which is why the dimensions below measure
  // from 0 to -p.H.
  const std::vector<P2> outline = flippedY(p.outline);
  d.poly(outline, st.net, true);
  d.hot(segsOf(outline, true), "Merged variable plate outline",
        {{"Total width", f(p.W)}, {"Total length", f(p.H)}, {"Effective plates", std::to_string(p.parts)}});
  // Drawn right to left over the top and bottom to top on the right, so the texts stand outside.
  const double yTop = -p.H - 2.4 * tk, xRight = p.W + 2.4 * tk;
  d.dim(p.W, yTop, 0, yTop, "Total width " + f(p.W), {.side = 1.3, .callout = 1});
  d.dim(xRight, -p.H, xRight, 0, "Total length " + f(p.H), {.side = -1.3, .rotate = true, .callout = 2});
  return d.out(0.05);
}

Drawing arbTriangle(const TriangleFigure& fig, const NumText& f, const FigureView& v) {
  const TriSolution& s = fig.tri;
  if (!s.ok) return Drawing{.id = v.frame.id};
  const auto corners = triangleVertices(s);
  const std::vector<P2> V = flippedY({corners.begin(), corners.end()});
  // The longest side serves as the span, so gaps and line widths follow the size of the triangle.
  const double sp = std::max({s.sides[0], s.sides[1], s.sides[2]}), tk = sp / 60;
  const Styles st = STY(sp);
  Dwg d(v.frame);
  d.poly(V, st.net, true);

  // Side k runs between the two corners other than corner k (A from F to G, B from G to E, C from E to F).
  for (int k = 0; k < 3; ++k) {
    const P2 a = V[static_cast<size_t>((k + 1) % 3)], b = V[static_cast<size_t>((k + 2) % 3)];
    const P2 opposite = V[static_cast<size_t>(k)];
    // awayS gives the sign of the side facing away from the opposite corner. It goes into both
    // side and offset, which keeps the dimension outside the triangle whichever way round the
    // corners run.
    const double out = awayS(a, b, opposite);
    const std::string letter(1, TRI_KEYS[static_cast<size_t>(k)]);
    const double len = s.sides[static_cast<size_t>(k)];
    d.dim(a.x, a.y, b.x, b.y, letter + " side " + f(len),
          {.side = 1.3 * out, .offset = 1.7 * out, .rotate = true, .callout = k + 1, .size = 0.72});
    d.hot({{a.x, a.y, b.x, b.y}}, letter + " side",
          {{"Length", f(len)},
           {"Opposite angle " + std::string(1, TRI_KEYS[static_cast<size_t>(k + 3)]),
            degrees(s.angles[static_cast<size_t>(k)])}});
  }

  const Style arcStyle{"none", "mark", sp / 280, "", 1, 1, LayerKey::Mark};
  for (int k = 0; k < 3; ++k) {
    const P2 c = V[static_cast<size_t>(k)];
    const P2 p = V[static_cast<size_t>((k + 1) % 3)], q = V[static_cast<size_t>((k + 2) % 3)];
    // The shorter of the two sides at the corner sets the radius, so the arc does not run past its
    // end. Sides of 300 and 500 give r = 72, and the label then sits 1.8 * 72 = 129.6 from the
    // corner.
    const double r = 0.24 * std::min(v2::len(v2::sub(p, c)), v2::len(v2::sub(q, c)));
    const double a0 = std::atan2(p.y - c.y, p.x - c.x);
    // The difference of two atan2 values can go the long way round, so it is brought back to at
    // most half a turn: from 170° to -170° is -340°, which becomes 20°. Without this the arc would
    // be drawn outside the triangle.
    double sweep = std::atan2(q.y - c.y, q.x - c.x) - a0;
    while (sweep > PI)
      sweep -= 2 * PI;
    while (sweep < -PI)
      sweep += 2 * PI;
    std::vector<P2> arc;
    // 16 equal steps need 17 points, so that the arc ends on both sides of the corner.
    for (int i = 0; i <= 16; ++i) {
      const double t = a0 + sweep * i / 16;
      arc.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
    }
    d.poly(arc, arcStyle);
    // Half the sweep gives the bisector of the angle, and the label sits on it beyond the arc.
    const double mid = a0 + sweep / 2;
    const P2 at{c.x + 1.8 * r * std::cos(mid), c.y + 1.8 * r * std::sin(mid)};
    const std::string letter(1, TRI_KEYS[static_cast<size_t>(k + 3)]);
    d.txt(at.x, at.y, letter + " angle " + degrees(s.angles[static_cast<size_t>(k)]),
          {.colour = "mark", .size = 0.68, .weight = 700});
    d.hot(segsOf(arc), letter + " angle", {{"Angle", degrees(s.angles[static_cast<size_t>(k)])}}, {at});
  }

  // The largest y is the lowest corner on the page; the explanatory note goes 5.2 * tk below it,
  // further out than the side dimensions, and is centred on the mean x of the corners.
  const double low = std::max({V[0].y, V[1].y, V[2].y});
  const double cx = (V[0].x + V[1].x + V[2].x) / 3;
  d.txt(cx, low + 5.2 * tk,
        "A / B / C are side lengths; E / F / G are the corresponding angles: E opposite A, F opposite B, G "
        "opposite C",
        {.colour = "ink-2", .size = 0.6, .note = true});
  return d.out(0.05);
}

} // namespace pf::drawing
