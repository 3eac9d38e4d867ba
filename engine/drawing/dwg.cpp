/*
 * Collects shapes, texts and dimensions as they are drawn and turns them into a Drawing at the
 * end. Shapes grow the bounds b_, become SVG elements and, when their style names an export layer,
 * primitives in true units; the visible edges of contours and circles also go to strokes_ as
 * obstacles for labels. Texts wait in texts_, because their size and place depend on the final
 * span. out places them and then writes annotations, view box and SVG. recScale has to be set
 * before the shapes it applies to, as primitives are converted when recorded.
 */
#include "drawing/dwg.hpp"

#include "drawing/svg_text.hpp"
#include "drawing/text_box.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pf::drawing {

namespace {
constexpr double DEG = std::numbers::pi / 180.0;
// The room every text keeps free around its box, in its font sizes.
constexpr double LABEL_CLEARANCE = 0.12;
// An angle this close to level is level. Angles worked out from computed points carry 1e-14° to 1e-12° of
// noise; turning the longest text of a drawing (some 1e5 units) by 1e-9° moves its end by under 2e-6, far
// below the thousandth the SVG is written to, and no label is ever meant to lean by so little.
constexpr double LEVEL_TOLERANCE_DEG = 1e-9;

// Leaves the tag open: out adds the style attributes and the closing "/>". Points that are not
// finite are skipped, so the first finite one gets the M, and a path without one gets no Z.
void appendPath(std::string& s, const std::vector<P2>& pts, bool closed) {
  s += "<path d=\"";
  bool first = true;
  for (const auto& p : pts) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    s += first ? 'M' : 'L';
    first = false;
    appendNum(s, p.x);
    s += ' ';
    appendNum(s, p.y);
  }
  if (closed && !first) s += 'Z';
  s += '"';
}

template <class T> void attr(std::string& s, const char* name, const T& v) {
  s += ' ';
  s += name;
  s += "=\"";
  if constexpr (std::is_arithmetic_v<T>)
    appendNum(s, static_cast<double>(v));
  else
    s += v;
  s += '"';
}
} // namespace

Dwg::Dwg(DrawingFrame frame) : frame_(std::move(frame)) {}

void Dwg::grow(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  b_[0] = std::min(b_[0], x);
  b_[1] = std::min(b_[1], y);
  b_[2] = std::max(b_[2], x);
  b_[3] = std::max(b_[3], y);
}

double Dwg::span() const {
  // Bounds that nothing has grown yet have their minimum above their maximum. A span of 1 keeps
  // the sizes derived from it above zero.
  if (b_[0] > b_[2]) return 1;
  return std::max(b_[2] - b_[0], b_[3] - b_[1]);
}

// Converts drawing units back to true units by dividing by the scale: with sx_ = 2, x = 10 is
// recorded as 5. Arcs are copied by value so that shifting their centres leaves the caller's list
// alone.
void Dwg::record(const std::vector<P2>& pts, bool closed, std::optional<LayerKey> layer,
                 const std::vector<ArcSpan>* arcs) {
  if (!layer || pts.size() < 2) return;
  DrawPrim pr;
  pr.layer = *layer;
  pr.closed = closed;
  pr.points.reserve(pts.size());
  for (const auto& p : pts)
    pr.points.push_back({p.x / sx_, p.y / sy_});
  if (arcs)
    for (auto a : *arcs) {
      a.c = {a.c.x / sx_, a.c.y / sy_};
      pr.arcs.push_back(a);
    }
  prims_.push_back(std::move(pr));
}

void Dwg::poly(const std::vector<P2>& pts, const Style& st, bool closed) {
  contour(pts, {}, st, closed);
}

void Dwg::line(double x1, double y1, double x2, double y2, const Style& st) {
  contour({{x1, y1}, {x2, y2}}, {}, st, false);
}

void Dwg::contour(const std::vector<P2>& pts, const std::vector<ArcSpan>& arcs, const Style& st,
                  bool closed) {
  for (const auto& p : pts)
    grow(p.x, p.y);
  Elem e;
  appendPath(e.geom, pts, closed);
  e.st = st;
  e.layer = st.exportLayer;
  record(pts, closed, e.layer, arcs.empty() ? nullptr : &arcs);
  stroke(pts, closed, st);
  elems_.push_back(std::move(e));
}

void Dwg::stroke(const std::vector<P2>& pts, bool closed, const Style& st) {
  if (st.stroke == "none" || !(st.width > 0) || pts.size() < 2) return;
  // Texts may stand on fills and on lines that only guide the eye, never on what is cut or on dimensions.
  const bool hard = st.exportLayer == LayerKey::Cut || st.exportLayer == LayerKey::Mark;
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    strokes_.push_back({pts[i], pts[i + 1], hard});
  // Two points have no separate closing edge; adding one would repeat the same segment.
  if (closed && pts.size() > 2) strokes_.push_back({pts.back(), pts.front(), hard});
}

// The centre is in drawing units but the radius in true units, so unequal scales give an ellipse:
// r = 10 with sx_ = 2 and sy_ = 1 draws radii of 20 and 10. The primitive keeps the true circle.
void Dwg::circle(double cx, double cy, double r, const Style& st) {
  double rx = r * sx_, ry = r * sy_;
  grow(cx - rx, cy - ry);
  grow(cx + rx, cy + ry);
  Elem e;
  e.geom = "<ellipse";
  attr(e.geom, "cx", cx);
  attr(e.geom, "cy", cy);
  attr(e.geom, "rx", rx);
  attr(e.geom, "ry", ry);
  e.st = st;
  e.layer = st.exportLayer;
  // For label placement the curve is a ring of 24 chords, one every 15 degrees.
  std::vector<P2> ring;
  for (int i = 0; i < 24; ++i)
    ring.push_back({cx + rx * std::cos(i * 15 * DEG), cy + ry * std::sin(i * 15 * DEG)});
  stroke(ring, true, st);
  if (e.layer) {
    DrawPrim pr;
    pr.layer = *e.layer;
    pr.closed = true;
    double ccx = cx / sx_, ccy = cy / sy_;
    pr.circ = Circ{ccx, ccy, r};
    // The points stand for the circle wherever the cleaning of the cut layer tests against outlines.
    for (int i = 0; i <= 24; ++i)
      pr.points.push_back({ccx + r * std::cos(i * 15 * DEG), ccy + r * std::sin(i * 15 * DEG)});
    prims_.push_back(std::move(pr));
  }
  elems_.push_back(std::move(e));
}

// Unlike circle, r is in drawing units here, so the dot stays round when the scales differ.
void Dwg::dot(double x, double y, double r, const std::string& fill) {
  grow(x - r, y - r);
  grow(x + r, y + r);
  Elem e;
  e.geom = "<circle";
  attr(e.geom, "cx", x);
  attr(e.geom, "cy", y);
  attr(e.geom, "r", r);
  e.st = Style{fill, "none", 0, "", 1, 1, LayerKey::Center};
  e.layer = LayerKey::Center;
  // A compass point is set out from a cross, not from a filled disc.
  record({{x - r, y}, {x + r, y}}, false, LayerKey::Center);
  record({{x, y - r}, {x, y + r}}, false, LayerKey::Center);
  elems_.push_back(std::move(e));
}

void Dwg::txt(double x, double y, std::string s, TxtOpt o) {
  // The callout copies s before the push_back below moves it away.
  if (o.callout > 0) callouts_.push_back({o.callout, o.tableLabel.empty() ? s : o.tableLabel});
  const LabelKind kind = o.note ? LabelKind::Note : LabelKind::Point;
  if (std::abs(o.rot) < LEVEL_TOLERANCE_DEG) o.rot = 0;
  texts_.push_back({x, y, std::move(s), std::move(o), kind});
}

// Draws a dimension line with its two end ticks and queues its label and hover entry. Sizes come
// from the span at the time of the call, so the figure should be drawn first.
void Dwg::dim(double x1, double y1, double x2, double y2, const std::string& label, DimOpt o) {
  double sp = span();
  double tk = sp / 60.0;
  double dx = x2 - x1, dy = y2 - y1;
  double L = std::hypot(dx, dy);
  // Avoids dividing by zero: two equal points get a zero normal and therefore no offset.
  if (L == 0 || !std::isfinite(L)) L = 1;
  // The unit normal, a quarter turn from the line's direction. For (0,0) to (100,0) it is (0,1);
  // with a span of 120, tk is 2 and an offset of 3 moves the line by 6 in y.
  double ux = -dy / L, uy = dx / L;
  if (o.offset != 0) {
    // The ends themselves move, so line, ticks, label and hover segment all follow the offset.
    x1 += o.offset * tk * ux;
    y1 += o.offset * tk * uy;
    x2 += o.offset * tk * ux;
    y2 += o.offset * tk * uy;
  }
  Style st{"none", "mark", sp / 170.0, "", 1, 1, LayerKey::Mark};
  line(x1, y1, x2, y2, st);
  line(x1 - ux * tk / 2, y1 - uy * tk / 2, x1 + ux * tk / 2, y1 + uy * tk / 2, st);
  line(x2 - ux * tk / 2, y2 - uy * tk / 2, x2 + ux * tk / 2, y2 + uy * tk / 2, st);
  double rot = 0;
  if (o.rotate) {
    // Folds the angle into the range above -90 up to 90, so the label is not upside down: a line
    // drawn right to left has 180 and becomes 0, and -90 becomes 90.
    rot = std::atan2(dy, dx) / DEG;
    if (rot > 90) rot -= 180;
    if (rot <= -90) rot += 180;
  }
  double tx = (x1 + x2) / 2 + o.side * tk * ux, ty = (y1 + y2) / 2 + o.side * tk * uy;
  TxtOpt t;
  t.colour = "mark";
  t.size = o.size;
  t.weight = 700;
  t.callout = o.callout;
  t.rot = rot;
  // The callout table gets the full label even when o.print puts another text in the drawing.
  t.tableLabel = label;
  txt(tx, ty, o.print ? *o.print : label, t);
  Text& placed = texts_.back();
  placed.kind = LabelKind::Dimension;
  placed.a = {x1, y1};
  placed.b = {x2, y2};
  placed.side = o.side;
  placed.tick = tk / 2;
  // The index of the entry that the hot call at the end will append. Nothing may add to hots_ in
  // between, or the label would move another entry's point.
  placed.hot = hots_.size();
  // Splits at the last blank: "Side height 120" gives the title "Side height" and the size "120".
  // Without a blank the whole label is the title and there is no size row.
  auto cut = label.rfind(' ');
  std::vector<std::pair<std::string, std::string>> rows;
  std::string title = label;
  if (cut != std::string::npos) {
    title = label.substr(0, cut);
    rows.push_back({"Size", label.substr(cut + 1)});
  }
  hot({{x1, y1, x2, y2}}, std::move(title), std::move(rows), {{tx, ty}});
}

void Dwg::hot(std::vector<std::array<double, 4>> segs, std::string title,
              std::vector<std::pair<std::string, std::string>> rows, std::vector<P2> pts) {
  hots_.push_back({std::move(segs), std::move(pts), std::move(title), std::move(rows)});
}

void Dwg::recScale(double sx, double sy) {
  // A scale that is not finite and positive becomes 1, so dividing by sx_ and sy_ is valid
  // throughout.
  sx_ = (std::isfinite(sx) && sx > 0) ? sx : 1;
  sy_ = (std::isfinite(sy) && sy > 0) ? sy : 1;
}

// The markup is written out unchanged and adds nothing to the bounds, the primitives or the label
// obstacles.
void Dwg::raw(std::string svg) {
  Elem e;
  e.geom = std::move(svg);
  e.layer = std::nullopt;
  e.raw = true;
  elems_.push_back(std::move(e));
}

// Describes every text as a box, has placeLabels choose the places and writes them back. specs, at
// and texts_ run in step by index, so none may be reordered. fs is the base font size in drawing
// units.
void Dwg::placeTexts(double fs) {
  if (texts_.empty() || !(fs > 0) || !std::isfinite(fs)) return;
  std::vector<LabelSpec> specs;
  specs.reserve(texts_.size());
  for (const auto& t : texts_) {
    const double F = fs * t.o.size;
    // The screen draws a callout's number in a disc, exports write it as "[n] " before the text: the box
    // holds whichever is wider, so the text is clear in both.
    double w = F * textEm(t.s);
    if (t.o.callout > 0)
      w = std::max(w + 1.75 * F, F * textEm("[" + std::to_string(t.o.callout) + "] " + t.s));
    const double a = t.o.rot * DEG;
    LabelSpec sp;
    sp.box.cs = std::cos(a);
    sp.box.sn = std::sin(a);
    sp.box.hw = w / 2 + LABEL_CLEARANCE * F;
    sp.box.hh = TEXT_HALF_HEIGHT * F + LABEL_CLEARANCE * F;
    // Finds the box's centre from the anchor, along the text's own direction: a start-anchored
    // text 40 wide has its centre 20 further on. The shift uses w without the clearance, which
    // lies evenly on both sides.
    const double shift = t.o.anchor == "start" ? w / 2 : t.o.anchor == "end" ? -w / 2 : 0;
    const double y = t.y + t.o.dy * fs;
    sp.box.c = {t.x + shift * sp.box.cs, y + shift * sp.box.sn};
    sp.kind = t.kind;
    sp.anchor = {t.x, t.y};
    // Just the sign of dy is passed on: which side of its point the text was meant for.
    sp.dir = {0, t.o.dy > 0 ? 1.0 : t.o.dy < 0 ? -1.0 : 0.0};
    sp.a = t.a;
    sp.b = t.b;
    sp.side = t.side;
    sp.tick = t.tick;
    // Labels tied to a point have the least room, so they are placed first; notes go where room is left.
    sp.rank = t.kind == LabelKind::Dimension ? 1 : t.kind == LabelKind::Note ? 3 : t.o.dy != 0 ? 0 : 2;
    specs.push_back(sp);
  }
  const std::vector<LabelPlace> at = placeLabels(specs, strokes_, 0.3 * fs, 1.5 * span());
  // Made before the loop because leader lines can grow the bounds; the leaders then share one
  // width.
  const Style leader{"none", "mark", span() / 280.0, "", 0.8, 1, LayerKey::Mark};
  const Style clearing{"panel", "none", 0, "", 1, 1, std::nullopt};
  for (size_t i = 0; i < texts_.size(); ++i) {
    Text& t = texts_[i];
    // The anchor stays: a start-anchored text still begins at its box's start, on screen and in exports.
    const TextBox& b = specs[i].box;
    // Takes the clearance off again to get half of w, undoing the shift that led from the anchor
    // to the box's centre.
    const double half = b.hw - LABEL_CLEARANCE * fs * t.o.size;
    const double shift = t.o.anchor == "start" ? -half : t.o.anchor == "end" ? half : 0;
    t.x = at[i].c.x + shift * b.cs;
    t.y = at[i].c.y + shift * b.sn;
    // The new y already contains the offset; leaving dy set would make out apply it a second time.
    t.o.dy = 0;
    // The hover point of a dimension moves along with its label.
    if (t.hot && *t.hot < hots_.size() && !hots_[*t.hot].pts.empty()) hots_[*t.hot].pts[0] = at[i].c;
    if (at[i].leader)
      line(at[i].leader->from.x, at[i].leader->from.y, at[i].leader->to.x, at[i].leader->to.y, leader);
    if (!at[i].clear) {
      // Nowhere clear within reach: the lines behind the text are blanked instead.
      const P2 c = at[i].c;
      std::vector<P2> r;
      for (const auto& [u, v] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        r.push_back({c.x + u * b.hw * b.cs - v * b.hh * b.sn, c.y + u * b.hw * b.sn + v * b.hh * b.cs});
      // Appended after the figure's shapes and written before the texts, the patch hides lines but
      // not lettering. It has no export layer and so stays out of the primitives.
      poly(r, clearing, true);
    }
  }
}

// Call it once, after everything is drawn: it moves the queued texts and adds leaders and patches
// to the shapes.
Drawing Dwg::out(double pad, bool grid, std::optional<Box> box) {
  Drawing d;
  d.id = frame_.id;
  const CutOverlay* ov = frame_.overlay;
  bool overlay = ov && !ov->paths.empty() && ov->scale > 0;
  if (overlay) {
    // From millimetres, y up, to drawing units, y down: with an overlay scale of 10 and sx_ = sy_
    // = 2, the point (50, 50) lands on (10, -10). Growing here, before fs is worked out, lets the
    // overlay count towards the text size.
    grow(ov->x0 * sx_ / ov->scale, -ov->y0 * sy_ / ov->scale);
    grow(ov->x1 * sx_ / ov->scale, -ov->y1 * sy_ / ov->scale);
  }
  // Queued texts have not grown the bounds. With no shape, overlay or box there is no size to work
  // from, and the result carries just the id.
  if (!box && b_[0] > b_[2]) return d;
  // Fixed before placement, so later growth does not change the lettering: a span of 270 gives a
  // base size of 10.
  const double fs = span() / 27.0;
  placeTexts(fs);

  d.annotations.reserve(texts_.size());
  for (const auto& t : texts_) {
    double a = t.o.rot * DEG;
    FigureText an;
    an.at = {t.x / sx_, (t.y + t.o.dy * fs) / sy_};
    // One height has to serve both axes, so the larger scale divides it: 12 with scales of 4 and 2
    // becomes 3.
    an.height = fs * t.o.size / std::max(sx_, sy_);
    an.text = t.o.callout > 0 ? "[" + std::to_string(t.o.callout) + "] " + t.s : t.s;
    an.anchor = t.o.anchor;
    // Unequal scales change a direction, so it is converted as a vector: 45 degrees with sx_ = 2
    // and sy_ = 1 becomes about 63.4 in true units.
    an.angle = std::atan2(std::sin(a) / sy_, std::cos(a) / sx_) / DEG;
    d.annotations.push_back(std::move(an));
  }

  // Each text's full width, callout disc included; used both for the bounds and for placing the disc.
  std::vector<double> widths(texts_.size());
  for (size_t i = 0; i < texts_.size(); ++i) {
    const auto& t = texts_[i];
    double F = fs * t.o.size;
    widths[i] = F * textEm(t.s) + (t.o.callout > 0 ? 1.75 * F : 0);
    // A given box fixes the view, so just the widths are needed.
    if (box) continue;
    double y = t.y + t.o.dy * fs;
    double left = t.o.anchor == "start" ? t.x : t.o.anchor == "end" ? t.x - widths[i] : t.x - widths[i] / 2;
    if (t.o.rot != 0) {
      // The level box turned about the text's anchor, as the SVG turns it, so the bounds follow the angle
      // continuously from level.
      const double a = t.o.rot * DEG, cs = std::cos(a), sn = std::sin(a);
      for (const double u : {left - t.x, left - t.x + widths[i]})
        for (const double v : {-0.75 * F, 0.75 * F})
          grow(t.x + u * cs - v * sn, y + u * sn + v * cs);
    } else {
      grow(left, y - 0.75 * F);
      grow(left + widths[i], y + 0.75 * F);
    }
  }

  double vx, vy, vw, vh, sp;
  if (box) {
    // A given box is used as it is and pad is ignored. Otherwise pad is a share of the longer
    // side: bounds of 100 by 40 with 0.1 gain 10 on each side and give a view of 120 by 60, while
    // sp stays 100.
    vx = box->x, vy = box->y, vw = box->w, vh = box->h;
    sp = std::max(vw, vh);
  } else {
    sp = span();
    double P = pad * sp;
    vx = b_[0] - P, vy = b_[1] - P, vw = b_[2] - b_[0] + 2 * P, vh = b_[3] - b_[1] + 2 * P;
  }

  std::string s;
  size_t need = 4096 + texts_.size() * 400;
  for (const auto& e : elems_)
    need += e.geom.size() + 160;
  s.reserve(need);
  s += "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"dwg\" data-hid=\"";
  s += frame_.id;
  s += "\" viewBox=\"";
  appendNum(s, vx);
  s += ' ';
  appendNum(s, vy);
  s += ' ';
  appendNum(s, vw);
  s += ' ';
  appendNum(s, vh);
  s += "\" stroke-linejoin=\"round\" stroke-linecap=\"round\">";

  // Both the caller and the frame can switch the grid off. The pattern's id starts with the
  // frame's id because ids are shared across a whole page, where several drawings may stand
  // together.
  if (grid && frame_.grid) {
    double pitch = sp / 13.0;
    s += "<defs><pattern id=\"";
    s += frame_.id;
    s += "-grid\" patternUnits=\"userSpaceOnUse\"";
    attr(s, "width", pitch);
    attr(s, "height", pitch);
    s += "><path d=\"M";
    appendNum(s, pitch);
    s += " 0L0 0L0 ";
    appendNum(s, pitch);
    s += "\" fill=\"none\" stroke=\"var(--grid)\"";
    attr(s, "stroke-width", sp / 750.0);
    s += " opacity=\"0.6\"/></pattern></defs><rect";
    attr(s, "x", vx);
    attr(s, "y", vy);
    attr(s, "width", vw);
    attr(s, "height", vh);
    s += " fill=\"url(#";
    s += frame_.id;
    s += "-grid)\"/>";
  }

  for (const auto& e : elems_) {
    if (e.raw) {
      s += e.geom;
      continue;
    }
    s += e.geom;
    // Under an overlay the figure's own cut elements are marked, which tells them from the exact
    // paths drawn over them.
    bool legacy = overlay && e.layer == LayerKey::Cut;
    e.st.appendAttrs(s, legacy);
    if (legacy) s += " data-legacy-cut=\"1\"";
    s += "/>";
  }

  if (overlay) {
    // The paths stay in millimetres and the group converts them, using the same factors as the
    // bounds above; the negative y factor turns them from y up to y down.
    s += "<g transform=\"scale(";
    appendExact(s, sx_ / ov->scale);
    s += ' ';
    appendExact(s, -sy_ / ov->scale);
    s += ")\" fill=\"none\" stroke=\"var(--fig)\"";
    // The group's scale would stretch the stroke; its width is taken back so the thicker direction
    // reads span/140 on screen.
    attr(s, "stroke-width", sp / 140.0 * ov->scale / std::max(sx_, sy_));
    s += '>';
    for (size_t i = 0; i < ov->paths.size(); ++i) {
      s += "<path data-core-cut=\"";
      s += std::to_string(i);
      s += "\" d=\"";
      appendEscaped(s, ov->paths[i]);
      s += "\"/>";
    }
    s += "</g>";
  }

  if (!texts_.empty()) {
    s += "<g font-family=\"var(--f-ui)\" "
         "style=\"font-variant-numeric:tabular-nums\">";
    for (size_t i = 0; i < texts_.size(); ++i) {
      const auto& t = texts_[i];
      double F = fs * t.o.size;
      double y = t.y + t.o.dy * fs;
      bool rotated = t.o.rot != 0;
      // The group turns about the text's anchor and takes the callout disc with it, so everything
      // inside is laid out as if level.
      if (rotated) {
        s += "<g transform=\"rotate(";
        appendNum(s, t.o.rot);
        s += ' ';
        appendNum(s, t.x);
        s += ' ';
        appendNum(s, y);
        s += ")\">";
      }
      double x = t.x;
      std::string anchor = t.o.anchor;
      if (t.o.callout > 0) {
        // Disc and text form one run starting at its left end, whatever the anchor. With F = 10
        // the disc's centre is at left + 6.2 and the text starts at left + 15.9, within the 17.5
        // that widths allows for the disc.
        double left = anchor == "start" ? x : anchor == "end" ? x - widths[i] : x - widths[i] / 2;
        double cx = left + 0.62 * F;
        s += "<circle";
        attr(s, "cx", cx);
        attr(s, "cy", y);
        attr(s, "r", 0.62 * F);
        s += " fill=\"var(--fig)\" stroke=\"var(--panel)\"";
        attr(s, "stroke-width", 0.16 * F);
        s += "/><text";
        attr(s, "x", cx);
        attr(s, "y", y);
        attr(s, "font-size", 0.86 * F);
        s += " font-weight=\"700\" fill=\"white\" text-anchor=\"middle\" dominant-baseline=\"central\">";
        s += std::to_string(t.o.callout);
        s += "</text>";
        x = cx + 0.62 * F + 0.35 * F;
        anchor = "start";
      }
      s += "<text";
      attr(s, "x", x);
      attr(s, "y", y);
      attr(s, "font-size", F);
      attr(s, "font-weight", std::to_string(t.o.weight));
      s += " fill=\"";
      s += paint(t.o.colour);
      s += "\" text-anchor=\"";
      appendEscaped(s, anchor);
      // dominant-baseline is not inherited everywhere, so each text carries it.
      s += "\" dominant-baseline=\"central\" stroke=\"var(--panel)\"";
      // The outline follows the base size rather than F, so texts of different sizes get the same
      // halo. paint-order puts it beneath the fill, which keeps the letters at full weight.
      attr(s, "stroke-width", fs * 0.36);
      s += " stroke-linejoin=\"round\" paint-order=\"stroke\">";
      appendEscaped(s, t.s);
      s += "</text>";
      if (rotated) s += "</g>";
    }
    s += "</g>";
  }
  s += "</svg>";

  d.svg = std::move(s);
  // Copied after placement, so hover points and leader primitives match what was drawn.
  d.hots = hots_;
  d.prims = prims_;
  d.callouts = callouts_;
  d.scaledNote = scaledNote_;
  return d;
}

} // namespace pf::drawing
