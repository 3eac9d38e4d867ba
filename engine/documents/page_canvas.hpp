#pragma once
// A white raster page in millimetre coordinates (y down, text baselines at the given y), drawn with cairo and
// pango. One page is one image surface of the page size at the chosen resolution.
#include "documents/cairo_handles.hpp"

#include <string>
#include <vector>

namespace pf::documents {

struct Rgb {
  double r, g, b;
};
Rgb rgbOf(const char* hex); // "#RRGGBB"

enum class Align { left, right };

// A text as it was placed on the page, for checking layouts without reading pixels.
struct PlacedText {
  double x, y, size; // left end of the baseline, font size (mm)
  int weight;
  std::string text;
  bool shortened; // cut with an ellipsis to fit its width
};

class PageCanvas {
public:
  PageCanvas(double widthMm, double heightMm, double pxPerMm);

  double measure(const std::string& text, double sizeMm, int weight = 400);
  // Draws text with its baseline at y. A positive maxWidth shortens the text with an ellipsis to fit.
  void text(double x, double y, const std::string& s, double sizeMm, int weight, Rgb colour,
            Align align = Align::left, double maxWidth = 0);
  void fillRect(double x, double y, double w, double h, Rgb colour);
  void strokeRect(double x, double y, double w, double h, Rgb colour, double lineWidth);
  void line(double x1, double y1, double x2, double y2, Rgb colour, double lineWidth);
  // Paints an image surface scaled into the rectangle (x, y, w, h) in millimetres.
  void image(cairo_surface_t* img, double x, double y, double w, double h);

  cairo_surface_t* surface() const { return surface_.get(); }
  const std::vector<PlacedText>& texts() const { return texts_; }
  // Hands the finished page over; the canvas is unusable afterwards.
  SurfacePtr release();

private:
  void prepare(const std::string& s, double sizeMm, int weight, double maxWidth);

  SurfacePtr surface_;
  CairoPtr cr_;
  LayoutPtr layout_;
  FontDescriptionPtr font_;
  std::vector<PlacedText> texts_;
};

} // namespace pf::documents
