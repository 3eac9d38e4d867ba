/*
 * Draws one page into an in-memory cairo image, with positions and sizes given in millimetres. The
 * constructor paints the image white and puts the scale on the cairo context that the drawing
 * methods then share. Text goes through one Pango layout and one font description, which prepare()
 * reloads for each string, so every measurement replaces what the layout held before. release()
 * hands over the image and ends drawing.
 */
#include "documents/page_canvas.hpp"

#include "base/error.hpp"
#include "documents/svg_raster.hpp"

#include <cmath>
#include <cstdlib>

namespace pf::documents {

// Skips the first character and reads the rest as one hexadecimal number, whose three low bytes
// become fractions of 1: "#0066FF" gives r 0, g 102/255 = 0.4 and b 1.
Rgb rgbOf(const char* hex) {
  unsigned long v = std::strtoul(hex + 1, nullptr, 16);
  return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}

PageCanvas::PageCanvas(double widthMm, double heightMm, double pxPerMm) {
  // Pixels are whole, so each side is rounded to the nearest one: 210 mm at 8 pixels per mm gives
  // 1680.
  int w = static_cast<int>(std::lround(widthMm * pxPerMm));
  int h = static_cast<int>(std::lround(heightMm * pxPerMm));
  surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
  // Cairo reports a failed allocation through the surface's status, not through a null pointer.
  if (cairo_surface_status(surface_.get()) != CAIRO_STATUS_SUCCESS)
    throw UserError("There is not enough memory to lay out the work order page.");
  cr_.reset(cairo_create(surface_.get()));
  // A new image surface starts zeroed, which is black in RGB24.
  cairo_set_source_rgb(cr_.get(), 1, 1, 1);
  cairo_paint(cr_.get());
  // The layout below takes up the context's scale when it is created, so the scale has to be set
  // first.
  cairo_scale(cr_.get(), pxPerMm, pxPerMm);

  layout_.reset(pango_cairo_create_layout(cr_.get()));
  // Unhinted metrics keep text widths proportional to the size, so layout does not depend on the raster.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  PangoContext* context = pango_layout_get_context(layout_.get());
  pango_cairo_context_set_font_options(context, options);
  // User space is millimetres: glyph positions rounded to whole units would scatter the letters.
  pango_context_set_round_glyph_positions(context, FALSE);
  cairo_font_options_destroy(options);
  pango_layout_context_changed(layout_.get());
  font_.reset(pango_font_description_from_string(FONT_STACK));
}

namespace {

// One printed line: invalid UTF-8 is repaired and line breaks and other control characters become blanks, so
// a typed note can never spill over the lines below it.
std::string printable(const std::string& s) {
  std::unique_ptr<gchar, decltype(&g_free)> valid(g_utf8_make_valid(s.data(), static_cast<gssize>(s.size())),
                                                  &g_free);
  std::string out = valid ? valid.get() : "";
  // Byte-wise replacement cannot damage a longer character, because its UTF-8 bytes are all 0x80
  // or higher.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return out;
}

} // namespace

// Loads the shared layout with one line of text. The size is absolute, in Pango units of 1/1024 of
// a user unit, so 3.5 mm becomes 3584.
void PageCanvas::prepare(const std::string& raw, double sizeMm, int weight, double maxWidth) {
  std::string s = printable(raw);
  pango_font_description_set_absolute_size(font_.get(), sizeMm * PANGO_SCALE);
  pango_font_description_set_weight(font_.get(), static_cast<PangoWeight>(weight));
  pango_layout_set_font_description(layout_.get(), font_.get());
  // A width of -1 lifts the limit, and the ellipsis needs a limit to act on, so the two settings
  // change together.
  pango_layout_set_width(layout_.get(), maxWidth > 0 ? static_cast<int>(maxWidth * PANGO_SCALE) : -1);
  pango_layout_set_ellipsize(layout_.get(), maxWidth > 0 ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
  pango_layout_set_text(layout_.get(), s.data(), static_cast<int>(s.size()));
}

double PageCanvas::measure(const std::string& text, double sizeMm, int weight) {
  prepare(text, sizeMm, weight, 0);
  PangoRectangle logical;
  pango_layout_get_extents(layout_.get(), nullptr, &logical);
  return static_cast<double>(logical.width) / PANGO_SCALE;
}

void PageCanvas::text(double x, double y, const std::string& s, double sizeMm, int weight, Rgb colour,
                      Align align, double maxWidth) {
  if (s.empty()) return;
  // Measuring also leaves the layout loaded without a limit, so text that fits is drawn from it
  // directly.
  double width = measure(s, sizeMm, weight);
  bool shortened = maxWidth > 0 && width > maxWidth;
  if (shortened) {
    prepare(s, sizeMm, weight, maxWidth);
    PangoRectangle logical;
    pango_layout_get_extents(layout_.get(), nullptr, &logical);
    // The shortened line can be narrower than maxWidth, and right alignment needs its real width.
    width = static_cast<double>(logical.width) / PANGO_SCALE;
  }
  double baseline = static_cast<double>(pango_layout_get_baseline(layout_.get())) / PANGO_SCALE;
  cairo_t* cr = cr_.get();
  cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
  // Right-aligned text ends at x: with x 200 and a width of 30 it starts at 170.
  double left = align == Align::right ? x - width : x;
  // Pango draws from the layout's top left corner, so the start is raised by the baseline's depth
  // to put the baseline on y.
  cairo_move_to(cr, left, y - baseline);
  texts_.push_back({left, y, sizeMm, weight, s, shortened});
  pango_cairo_show_layout(cr, layout_.get());
}

void PageCanvas::fillRect(double x, double y, double w, double h, Rgb colour) {
  cairo_t* cr = cr_.get();
  cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

// The stroke is centred on the rectangle's edges, so half of lineWidth falls outside it.
void PageCanvas::strokeRect(double x, double y, double w, double h, Rgb colour, double lineWidth) {
  cairo_t* cr = cr_.get();
  cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
  cairo_set_line_width(cr, lineWidth);
  cairo_rectangle(cr, x, y, w, h);
  cairo_stroke(cr);
}

void PageCanvas::line(double x1, double y1, double x2, double y2, Rgb colour, double lineWidth) {
  cairo_t* cr = cr_.get();
  cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
  cairo_set_line_width(cr, lineWidth);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_stroke(cr);
}

void PageCanvas::image(cairo_surface_t* img, double x, double y, double w, double h) {
  int iw = cairo_image_surface_get_width(img), ih = cairo_image_surface_get_height(img);
  if (iw <= 0 || ih <= 0 || w <= 0 || h <= 0) return;
  cairo_t* cr = cr_.get();
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // One image pixel becomes one user unit here, so a picture 400 pixels wide in a 100 mm box gets
  // the factor 0.25. The save and restore around it keep this out of later drawing.
  cairo_scale(cr, w / iw, h / ih);
  cairo_set_source_surface(cr, img, 0, 0);
  // The filter belongs to the pattern that the line above has just made, so it is set anew for
  // each image.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
}

// The layout and the context are dropped before the surface leaves. The list of placed texts stays
// readable.
SurfacePtr PageCanvas::release() {
  layout_.reset();
  cr_.reset();
  cairo_surface_flush(surface_.get());
  return std::move(surface_);
}

} // namespace pf::documents
