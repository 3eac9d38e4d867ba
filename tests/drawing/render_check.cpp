/*
 * Writes a drawing as a print-coloured SVG, has an external rsvg-convert process rasterise it,
 * then reads the PNG back through cairo to count inked pixels. The SVG and the converter's error
 * output land beside the PNG under the same name. Each failure returns early with ok still false
 * and the reason in error.
 */
#include "render_check.hpp"

#include "documents/svg_raster.hpp"

#include <cairo.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace pf::test {

namespace {
struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
} // namespace

std::string withPrintColours(const std::string& svg) {
  auto vb = documents::svgViewBox(svg);
  return documents::svgExport(svg, vb ? vb->w : 100, vb ? vb->h : 100);
}

PngStats renderPng(const std::string& svg, const std::filesystem::path& png, int widthPx) {
  PngStats st;
  auto src = png;
  src.replace_extension(".svg");
  {
    // The inner block closes the stream, so the whole SVG is on disk before the converter opens
    // it.
    std::ofstream f(src, std::ios::binary);
    f << withPrintColours(svg);
  }
  std::filesystem::remove(png);
  std::string cmd = "rsvg-convert -w " + std::to_string(widthPx) + " -f png -o '" + png.string() + "' '" +
                    src.string() + "' 2>'" + png.string() + ".err'";
  if (std::system(cmd.c_str()) != 0) {
    std::ifstream e(png.string() + ".err");
    st.error.assign(std::istreambuf_iterator<char>(e), {});
    return st;
  }
  std::unique_ptr<cairo_surface_t, SurfaceFree> s(cairo_image_surface_create_from_png(png.c_str()));
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) {
    st.error = "cairo could not read the PNG";
    return st;
  }
  cairo_surface_flush(s.get());
  st.width = cairo_image_surface_get_width(s.get());
  st.height = cairo_image_surface_get_height(s.get());
  int stride = cairo_image_surface_get_stride(s.get());
  const unsigned char* data = cairo_image_surface_get_data(s.get());
  for (int y = 0; y < st.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    for (int x = 0; x < st.width; ++x) {
      uint32_t px = row[x]; // premultiplied ARGB
      // Alpha of 16 or less counts as transparent: opaque 0xFFFF0000 is ink, opaque 0xFFFFFFFF and
      // clear 0x00000000 are not.
      if ((px >> 24) > 16 && (px & 0xFFFFFF) != 0xFFFFFF) ++st.inked;
    }
  }
  st.ok = true;
  return st;
}

} // namespace pf::test
