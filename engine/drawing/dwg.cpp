#include "drawing/dwg.hpp"

#include "drawing/svg_text.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pf::drawing {

namespace {
constexpr double DEG = std::numbers::pi / 180.0;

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
  if (b_[0] > b_[2]) return 1;
  return std::max(b_[2] - b_[0], b_[3] - b_[1]);
}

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
  elems_.push_back(std::move(e));
}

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
  if (o.callout > 0) callouts_.push_back({o.callout, o.tableLabel.empty() ? s : o.tableLabel});
  texts_.push_back({x, y, std::move(s), std::move(o)});
}

void Dwg::dim(double x1, double y1, double x2, double y2, const std::string& label, DimOpt o) {
  double sp = span();
  double tk = sp / 60.0;
  double dx = x2 - x1, dy = y2 - y1;
  double L = std::hypot(dx, dy);
  if (L == 0 || !std::isfinite(L)) L = 1;
  double ux = -dy / L, uy = dx / L;
  if (o.offset != 0) {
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
  t.tableLabel = label;
  txt(tx, ty, o.print ? *o.print : label, t);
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
  sx_ = (std::isfinite(sx) && sx > 0) ? sx : 1;
  sy_ = (std::isfinite(sy) && sy > 0) ? sy : 1;
}

void Dwg::raw(std::string svg) {
  Elem e;
  e.geom = std::move(svg);
  e.layer = std::nullopt;
  e.raw = true;
  elems_.push_back(std::move(e));
}

Drawing Dwg::out(double pad, bool grid, std::optional<Box> box) {
  Drawing d;
  d.id = frame_.id;
  const CutOverlay* ov = frame_.overlay;
  bool overlay = ov && !ov->paths.empty() && ov->scale > 0;
  if (overlay) {
    grow(ov->x0 * sx_ / ov->scale, -ov->y0 * sy_ / ov->scale);
    grow(ov->x1 * sx_ / ov->scale, -ov->y1 * sy_ / ov->scale);
  }
  if (!box && b_[0] > b_[2]) return d;
  const double fs = span() / 27.0;

  d.annotations.reserve(texts_.size());
  for (const auto& t : texts_) {
    double a = t.o.rot * DEG;
    FigureText an;
    an.at = {t.x / sx_, (t.y + t.o.dy * fs) / sy_};
    an.height = fs * t.o.size / std::max(sx_, sy_);
    an.text = t.o.callout > 0 ? "[" + std::to_string(t.o.callout) + "] " + t.s : t.s;
    an.anchor = t.o.anchor;
    an.angle = std::atan2(std::sin(a) / sy_, std::cos(a) / sx_) / DEG;
    d.annotations.push_back(std::move(an));
  }

  // Each text's full width, callout disc included; used both for the bounds and for placing the disc.
  std::vector<double> widths(texts_.size());
  for (size_t i = 0; i < texts_.size(); ++i) {
    const auto& t = texts_[i];
    double F = fs * t.o.size;
    widths[i] = F * textEm(t.s) + (t.o.callout > 0 ? 1.75 * F : 0);
    if (box) continue;
    double y = t.y + t.o.dy * fs;
    if (t.o.rot != 0) {
      double h = std::max(widths[i] / 2, F);
      grow(t.x - h, y - h);
      grow(t.x + h, y + h);
    } else {
      double left = t.o.anchor == "start" ? t.x : t.o.anchor == "end" ? t.x - widths[i] : t.x - widths[i] / 2;
      grow(left, y - 0.75 * F);
      grow(left + widths[i], y + 0.75 * F);
    }
  }

  double vx, vy, vw, vh, sp;
  if (box) {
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
    bool legacy = overlay && e.layer == LayerKey::Cut;
    e.st.appendAttrs(s, legacy);
    if (legacy) s += " data-legacy-cut=\"1\"";
    s += "/>";
  }

  if (overlay) {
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
  d.hots = hots_;
  d.prims = prims_;
  d.callouts = callouts_;
  d.scaledNote = scaledNote_;
  return d;
}

} // namespace pf::drawing
