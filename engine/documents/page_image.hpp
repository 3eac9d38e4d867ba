#pragma once
// Turns a rendered page into the image the PDF writer embeds: 8-bit grey deflated with zlib, or, when
// deflating fails, an RGB JPEG of quality 0.92.
#include "documents/cairo_handles.hpp"
#include "documents/pdf_writer.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace pf::documents {

// grey = floor(0.299 R + 0.587 G + 0.114 B) for each pixel of an RGB24 or ARGB32 image surface.
std::vector<std::uint8_t> greySamples(cairo_surface_t* surface);

// zlib stream of the bytes; false when the compressor fails.
bool deflateBytes(const std::vector<std::uint8_t>& in, std::string& out);

// A baseline JPEG of the surface's RGB pixels (quality 0..100).
std::string jpegOf(cairo_surface_t* surface, int quality);

enum class PageEncoding { greyDeflate, jpeg };

// The page image of a surface, sized pw x ph points. greyDeflate falls back to JPEG when deflate fails.
PdfPageImage pageImage(cairo_surface_t* surface, double pw, double ph,
                       PageEncoding encoding = PageEncoding::greyDeflate);

} // namespace pf::documents
