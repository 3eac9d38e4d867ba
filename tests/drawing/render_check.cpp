#include "render_check.hpp"

#include <cairo.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <regex>

namespace pf::test {

namespace {
const std::map<std::string, std::string> PRINT = {{"accent", "#0066FF"},
                                                  {"accent-2", "#00B0FF"},
                                                  {"mark", "#0B2E66"},
                                                  {"ink", "#0B2E66"},
                                                  {"ink-2", "#4A5F7A"},
                                                  {"ink-3", "#8CA0B3"},
                                                  {"panel", "#FFFFFF"},
                                                  {"fill", "rgba(0,102,255,.10)"},
                                                  {"grid", "#DDE8F4"},
                                                  {"rule", "#D3E0EE"},
                                                  {"fig", "#0066FF"},
                                                  {"fig-2", "#008CCC"},
                                                  {"f-ui", "DejaVu Sans, sans-serif"}};

struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
} // namespace

std::string withPrintColours(const std::string& svg) {
  static const std::regex TOKEN(R"(var\(--([a-z0-9-]+)\))");
  std::string out;
  auto begin = std::sregex_iterator(svg.begin(), svg.end(), TOKEN);
  size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    out.append(svg, last, static_cast<size_t>(it->position()) - last);
    auto c = PRINT.find((*it)[1].str());
    out += c != PRINT.end() ? c->second : it->str();
    last = static_cast<size_t>(it->position() + it->length());
  }
  out.append(svg, last, std::string::npos);
  return out;
}

PngStats renderPng(const std::string& svg, const std::filesystem::path& png, int widthPx) {
  PngStats st;
  auto src = png;
  src.replace_extension(".svg");
  {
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
      if ((px >> 24) > 16 && (px & 0xFFFFFF) != 0xFFFFFF) ++st.inked;
    }
  }
  st.ok = true;
  return st;
}

} // namespace pf::test
