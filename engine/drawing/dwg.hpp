#pragma once
// The drawing recorder. One set of calls gives the screen SVG, the hot spots, and the layered primitives,
// callouts and text annotations that exports and work orders are made from, all in one `Drawing` value.
// Coordinates are display units, y down.
#include "catalog/figure_hook.hpp"
#include "drawing/drawing_frame.hpp"
#include "drawing/label_placement.hpp"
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
  std::string colour = "ink-2"; // colour token
  double size = 1;              // factor of the base font size (span / 27)
  int weight = 600;             // font weight
  std::string anchor = "middle";
  double dy = 0;            // offset in base font sizes
  double rot = 0;           // degrees
  int callout = 0;          // callout number (drawn in a disc), 0 = none
  std::string tableLabel{}; // the callout table's text, when it differs from the shown one
  bool note = false;        // a note about the figure, not a label of the point it is written at
};

struct DimOpt {
  double side = 1;     // where the text stands, in ticks (span / 60) along the line's normal
  double offset = 0;   // the whole dimension moved along the normal, in ticks
  bool rotate = false; // the text runs along the line
  int callout = 0;
  double size = 0.95;
  std::optional<std::string> print{}; // shown instead of the label (the table keeps the label)
};

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};

class Dwg {
public:
  explicit Dwg(DrawingFrame frame = {});

  const std::string& id() const { return frame_.id; }

  // Each element is recorded on its style's export layer; a style without one is drawn only.
  void poly(const std::vector<P2>& pts, const Style& st, bool closed = false);
  void line(double x1, double y1, double x2, double y2, const Style& st);
  void contour(const std::vector<P2>& pts, const std::vector<ArcSpan>& arcs, const Style& st, bool closed);
  void circle(double cx, double cy, double r, const Style& st);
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
    std::optional<LayerKey> layer;
    bool raw = false;
  };
  struct Text {
    double x, y;
    std::string s;
    TxtOpt o;
    LabelKind kind = LabelKind::Point;
    P2 a{}, b{};                 // a dimension's line
    double side = 0;             // and the side its text moves out to
    double tick = 0;             // and half the length of its end ticks
    std::optional<size_t> hot{}; // the hot spot whose point is this text
  };

  void grow(double x, double y);
  void stroke(const std::vector<P2>& pts, bool closed, const Style& st);
  // Moves every text to a clear place, with the leaders that tie moved texts to what they label.
  void placeTexts(double fs);
  void record(const std::vector<P2>& pts, bool closed, std::optional<LayerKey> layer,
              const std::vector<ArcSpan>* arcs = nullptr);

  DrawingFrame frame_;
  std::vector<Elem> elems_;
  std::vector<Text> texts_;
  std::vector<PlaceSeg> strokes_; // every drawn line, what texts keep off
  std::vector<HotSpot> hots_;
  std::vector<DrawPrim> prims_;
  std::vector<Callout> callouts_;
  std::string scaledNote_;
  std::array<double, 4> b_{1e12, 1e12, -1e12, -1e12};
  double sx_ = 1, sy_ = 1;
};

} // namespace pf::drawing
