/*
 * Encodes a cairo image surface as the picture of one PDF page. pageImage() first tries 8-bit grey
 * samples packed with zlib, and uses an RGB JPEG when that fails or when JPEG is asked for. Both
 * ways read the pixels through pixelsOf() and pixelAt(), which fix the accepted surface formats
 * and the byte layout in one place.
 */
#include "documents/page_image.hpp"

#include "base/error.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <zlib.h>

namespace pf::documents {
namespace {

// A borrowed view of the surface's memory, valid only while the surface lives. The stride is the
// length of a row in bytes and may exceed 4 * w.
struct Pixels {
  const unsigned char* data;
  int w, h, stride;
};

Pixels pixelsOf(cairo_surface_t* surface) {
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
    throw UserError("Invalid PDF page image");
  auto fmt = cairo_image_surface_get_format(surface);
  if (fmt != CAIRO_FORMAT_RGB24 && fmt != CAIRO_FORMAT_ARGB32) throw UserError("Invalid PDF page image");
  // Drawing still pending has to reach memory before the bytes are read directly.
  cairo_surface_flush(surface);
  return {cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
          cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface)};
}

// Cairo keeps a pixel as one native-endian 32-bit word 0xAARRGGBB; a page is opaque, so no un-premultiplying.
inline std::uint32_t pixelAt(const Pixels& p, int x, int y) {
  std::uint32_t v;
  // Copying the four bytes avoids reading them through a pointer of another type.
  std::memcpy(&v, p.data + static_cast<size_t>(y) * p.stride + static_cast<size_t>(x) * 4, 4);
  return v;
}

// mgr must stay the first member: libjpeg hands back a pointer to it, and jpegFail() casts that to
// the whole struct.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// Replaces libjpeg's standard handler, which would end the process. It must not return, as libjpeg
// cannot go on after an error.
void jpegFail(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

} // namespace

std::vector<std::uint8_t> greySamples(cairo_surface_t* surface) {
  Pixels p = pixelsOf(surface);
  // One byte per pixel, row after row without padding, whatever the stride of the surface.
  std::vector<std::uint8_t> out(static_cast<size_t>(p.w) * p.h);
  size_t k = 0;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      std::uint32_t v = pixelAt(p, x, y);
      unsigned r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
      // Integer form of floor(0.299 R + 0.587 G + 0.114 B): exact for 8-bit inputs.
      out[k++] = static_cast<std::uint8_t>((299 * r + 587 * g + 114 * b) / 1000);
    }
  return out;
}

bool deflateBytes(const std::vector<std::uint8_t>& in, std::string& out) {
  // len goes in as the room available, here zlib's worst case, and comes back as the length used,
  // to which the string is then cut.
  uLongf len = compressBound(static_cast<uLong>(in.size()));
  out.assign(len, '\0');
  int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &len, in.data(), static_cast<uLong>(in.size()),
                     Z_DEFAULT_COMPRESSION);
  if (rc != Z_OK) {
    out.clear();
    return false;
  }
  out.resize(len);
  return true;
}

std::string jpegOf(cairo_surface_t* surface, int quality) {
  Pixels p = pixelsOf(surface);
  // Zeroed so that the failure branch can destroy it even when creating the compressor is what
  // failed.
  jpeg_compress_struct cinfo{};
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegFail;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Allocated before setjmp, so the exception thrown after a jump still releases it.
  std::vector<unsigned char> row(static_cast<size_t>(p.w) * 3);
  // libjpeg reports failures by longjmp; nothing with a destructor is created between setjmp and the calls.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    throw UserError("Invalid PDF page image");
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(p.w);
  cinfo.image_height = static_cast<JDIMENSION>(p.h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space, which is why that is set first.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  for (int y = 0; y < p.h; ++y) {
    for (int x = 0; x < p.w; ++x) {
      std::uint32_t v = pixelAt(p, x, y);
      row[3 * x] = static_cast<unsigned char>((v >> 16) & 0xFF);
      row[3 * x + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
      row[3 * x + 2] = static_cast<unsigned char>(v & 0xFF);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  // Finishing writes out the last bytes and sets buffer and size, so the copy has to wait for it.
  // The buffer comes from malloc and is freed here.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

PdfPageImage pageImage(cairo_surface_t* surface, double pw, double ph, PageEncoding encoding) {
  Pixels p = pixelsOf(surface);
  PdfPageImage img;
  img.w = p.w;
  img.h = p.h;
  img.pw = pw;
  img.ph = ph;
  // A failed deflate leaves img.data empty, and the JPEG below then fills it. The colour space and
  // filter names must match the branch that produced the data.
  if (encoding == PageEncoding::greyDeflate && deflateBytes(greySamples(surface), img.data)) {
    img.cs = "DeviceGray";
    img.filter = "FlateDecode";
    return img;
  }
  img.data = jpegOf(surface, 92);
  img.cs = "DeviceRGB";
  img.filter = "DCTDecode";
  return img;
}

} // namespace pf::documents
