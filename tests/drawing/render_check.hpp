#pragma once
// Rendering drawing SVG to PNG with rsvg-convert, as a print path would: theme tokens are first replaced
// by the fixed print colours.
#include <filesystem>
#include <string>

namespace pf::test {

// The SVG with every var(--token) replaced by its print colour or font (the print path's own substitution).
std::string withPrintColours(const std::string& svg);

struct PngStats {
  bool ok = false; // rsvg-convert succeeded and the PNG was read back
  int width = 0, height = 0;
  long inked = 0; // pixels that are neither transparent nor white
  std::string error;
};

// Renders `svg` at `widthPx` wide into `png` and counts its inked pixels.
PngStats renderPng(const std::string& svg, const std::filesystem::path& png, int widthPx = 600);

} // namespace pf::test
