#pragma once
// The drawing recorder. One set of calls gives the screen SVG, the hot spots, and the layered primitives,
// callouts and text annotations that exports and work orders are made from, all in one `Drawing` value.
// Coordinates are display units, y down.
#include "catalog/figure_hook.hpp"
#include "drawing/drawing_frame.hpp"
#include "drawing/style.hpp"
#include "kernel/draw_prim.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pf::drawing {

struct TxtOpt {
  std::string c = "ink-2"; // colour token
  double s2 = 1;           // size factor
  int w = 600;             // font weight
  std::string a = "middle";
  double dy = 0;  // offset in base font sizes
  double rot = 0; // degrees
  int n = 0;      // callout number, 0 = none
  std::string tableLabel{};
};

struct DimOpt {
  double side = 1;
  double off = 0;
  bool rot = false;
  int n = 0;
  double s2 = 0.95;
  std::optional<std::string> print{};
};

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

class Dwg {
public:
  explicit Dwg(DrawingFrame frame = {});

  const std::string& id() const { return frame_.id; }

  // An empty `layer` takes the style's layer. "none" draws without recording.
  void poly(const std::vector<P2>& pts, const Style& st, bool closed = false, std::string_view layer = {});
  void line(double x1, double y1, double x2, double y2, const Style& st, std::string_view layer = {});
  void contour(const std::vector<P2>& pts, const std::vector<ArcSpan>& arcs, const Style& st, bool closed,
               std::string_view layer = {});
  void circle(double cx, double cy, double r, const Style& st, std::string_view layer = {});
  void dot(double x, double y, double r, const std::string& fill = "fig");
  void txt(double x, double y, std::string s, TxtOpt o = {});
  void dim(double x1, double y1, double x2, double y2, const std::string& label, DimOpt o = {});
  void hot(std::vector<std::array<double, 4>> segs, std::string title,
           std::vector<std::pair<std::string, std::string>> rows, std::vector<P2> pts = {});
  void recScale(double sx, double sy);
  // The note of a figure drawn stretched ("Height scaled up 4x shown"), handed on with the drawing.
  void scaledNote(std::string note) { scaledNote_ = std::move(note); }
  // Pre-built SVG markup (3D facets), drawn in order and never recorded.
  void raw(std::string svg);

  double span() const;
  const std::array<double, 4>& bounds() const { return b_; }
  const std::vector<HotSpot>& hots() const { return hots_; }

  // The finished drawing. Its SVG is empty when nothing was drawn (and no box is fixed); `grid` false
  // leaves out the background grid whatever the frame says.
  Drawing out(double pad = 0.05, bool grid = true, std::optional<Box> box = std::nullopt);

private:
  struct Elem {
    std::string geom; // the element up to its style attributes, e.g. `<path d="…"`
    Style st;
    std::string layer;
    bool raw = false;
  };
  struct Text {
    double x, y;
    std::string s;
    TxtOpt o;
  };

  void grow(double x, double y);
  void record(const std::vector<P2>& pts, bool closed, const std::string& layer,
              const std::vector<ArcSpan>* arcs = nullptr);
  std::string layerOf(const Style& st, std::string_view layer) const;

  DrawingFrame frame_;
  std::vector<Elem> elems_;
  std::vector<Text> texts_;
  std::vector<HotSpot> hots_;
  std::vector<DrawPrim> prims_;
  std::vector<Callout> callouts_;
  std::string scaledNote_;
  std::array<double, 4> b_{1e12, 1e12, -1e12, -1e12};
  double sx_ = 1, sy_ = 1;
};

} // namespace pf::drawing
