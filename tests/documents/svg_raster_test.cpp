/*
 * Follows a drawing from SVG text to the image on a PDF page. Colour and font tokens are first
 * replaced by fixed values and the root gets a pixel size; then the view box is read, the text is
 * drawn into a cairo surface, and the surface is packed as a grey Flate image or a colour JPEG.
 * The JPEG test writes a PDF to a scratch folder and needs qpdf and pdfimages installed.
 */
#include "base/error.hpp"
#include "doc_test_support.hpp"
#include "documents/page_image.hpp"
#include "documents/svg_raster.hpp"

#include <cstring>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace pf::documents;

TEST(SvgExport, SubstitutesKnownTokensAndSetsThePixelSize) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {R"X(<svg viewBox="0 0 10 5" width="10mm" height="5mm"><path stroke="var(--fig)" fill="var(--fill)"/></svg>)X",
       R"X(<svg viewBox="0 0 10 5" width="600" height="300"><path stroke="#0066FF" fill="rgba(0,102,255,.10)"/></svg>)X"},
      // Unknown tokens stay; a fallback inside a known reference goes with it; stroke-width is not a size.
      {R"X(<svg class="dwg" viewBox="0 0 1 1" stroke-width="2"><text style="fill:var(--nope);font-family:var(--f-ui, serif)" stroke="var(--mark)"/></svg>)X",
       R"X(<svg class="dwg" viewBox="0 0 1 1" stroke-width="2" width="600" height="300"><text style="fill:var(--nope);font-family:Inter, Segoe UI, Roboto, Helvetica Neue, Arial, sans-serif" stroke="#0B2E66"/></svg>)X"},
      // The root's own attributes only; an XML declaration and a nested svg are left alone.
      {"<?xml version=\"1.0\"?>\n<svg\n  width='3' height = \"4\" viewBox=\"0 0 3 4\"><svg "
       "width=\"1\"/></svg>",
       "<?xml version=\"1.0\"?>\n<svg viewBox=\"0 0 3 4\" width=\"600\" height=\"300\"><svg "
       "width=\"1\"/></svg>"},
  };
  // The sizes are rounded to the nearest pixel: 599.6 becomes 600, where cutting off the decimals
  // would give 599, and 300.4 becomes 300.
  for (const auto& c : cases)
    EXPECT_EQ(svgExport(c.in, 599.6, 300.4), c.out);
  EXPECT_EQ(SVGC.at("good"), "#117655");
  // Pins the size of the token table, so adding or removing a token means changing this number
  // too.
  EXPECT_EQ(SVGC.size(), 22u);
}

TEST(SvgForFile, LeavesNoTokenForAStyleSheetToResolve) {
  struct Case {
    std::string in, out;
  };
  // Unlike svgExport, which leaves an unknown token standing, this form replaces it: by its
  // fallback if it has one, otherwise by currentColor. The fallback rgb(1, 2, 3) has commas and
  // brackets of its own, so the end of the reference can't be taken at the first closing bracket.
  const std::vector<Case> cases = {
      {R"X(<svg viewBox="0 0 1 1"><path fill="var(--ink)" stroke="var(--fig)"/></svg>)X",
       R"X(<svg viewBox="0 0 1 1" width="600" height="300"><path fill="#14202E" stroke="#0066FF"/></svg>)X"},
      {R"X(<svg viewBox="0 0 1 1"><path fill="var(--nope, rgb(1, 2, 3))" stroke="var(--nope2)"/></svg>)X",
       R"X(<svg viewBox="0 0 1 1" width="600" height="300"><path fill="rgb(1, 2, 3)" stroke="currentColor"/></svg>)X"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(svgForFile(c.in, 599.6, 300.4), c.out);
}

TEST(SvgExport, ReadsTheViewBox) {
  // Commas and spaces both separate the numbers, and a negative origin is allowed.
  auto vb = svgViewBox(R"X(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-1,-1 102 52"/>)X");
  ASSERT_TRUE(vb);
  EXPECT_EQ(vb->x, -1);
  EXPECT_EQ(vb->w, 102);
  EXPECT_EQ(vb->h, 52);
  // A missing box, a width of zero, words in place of numbers and a root that isn't svg each give
  // an empty result, not an exception.
  for (const char* bad :
       {"<svg/>", R"X(<svg viewBox="0 0 0 5"/>)X", R"X(<svg viewBox="0 0 a b"/>)X", "<path/>"})
    EXPECT_FALSE(svgViewBox(bad)) << bad;
}

TEST(SvgExport, RasterisesWithPrintColours) {
  std::string svg =
      R"X(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10" width="10mm" height="10mm">)X"
      R"X(<rect x="0" y="0" width="10" height="10" fill="var(--bad)"/></svg>)X";
  SurfacePtr img = rasterizeSvg(svg, 20, 20);
  ASSERT_EQ(cairo_image_surface_get_width(img.get()), 20);
  // Goes to row 10 by the stride, because cairo may pad its rows. The 40 bytes added below are 10
  // pixels of 4 bytes, so the sample is pixel (10, 10), well inside the filled square.
  const unsigned char* px =
      cairo_image_surface_get_data(img.get()) + 10 * cairo_image_surface_get_stride(img.get());
  std::uint32_t v;
  // Cairo stores a pixel as a 32-bit number in the machine's own byte order. Copying it whole
  // keeps the expected value the same on every machine.
  std::memcpy(&v, px + 40, 4);
  EXPECT_EQ(v, 0xFFC62828u); // opaque #C62828
  EXPECT_THROW(rasterizeSvg("<svg><rect", 10, 10), pf::UserError);
  EXPECT_THROW(rasterizeSvg(svg, 0, 10), pf::UserError);
}

TEST(PageImage, GreyIsTheFlooredWeightedSum) {
  SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 1));
  struct Case {
    std::uint32_t rgb;
    std::uint8_t grey;
  };
  // With the usual weights 0.299, 0.587 and 0.114, 0x0066FF gives 0.587 * 102 + 0.114 * 255 =
  // 88.94 and 0x0B2E66 gives 41.92. Rounding would make them 89 and 42, so these two rows show
  // that the sum is floored.
  const Case cases[] = {{0xFFFFFF, 255}, {0x000000, 0}, {0x0066FF, 88}, {0x0B2E66, 41}};
  // Cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards;
  // without them it may work with stale contents.
  cairo_surface_flush(s.get());
  auto* data = cairo_image_surface_get_data(s.get());
  for (int i = 0; i < 4; ++i)
    std::memcpy(data + 4 * i, &cases[i].rgb, 4);
  cairo_surface_mark_dirty(s.get());
  auto grey = greySamples(s.get());
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(grey[i], cases[i].grey) << std::hex << cases[i].rgb;

  PdfPageImage img = pageImage(s.get(), 612, 792);
  EXPECT_EQ(img.cs, "DeviceGray");
  EXPECT_EQ(img.filter, "FlateDecode");
  // One byte per pixel, with no padding at the end of a row: the four grey samples must come back
  // exactly.
  std::vector<std::uint8_t> back(4);
  uLongf len = 4;
  ASSERT_EQ(uncompress(back.data(), &len, reinterpret_cast<const Bytef*>(img.data.data()), img.data.size()),
            Z_OK);
  EXPECT_EQ(back, grey);
}

TEST(PageImage, JpegPagesOpenInRealReaders) {
  // 170 x 220 has the proportions of Letter, 612 x 792 points, at 20 pixels per inch.
  SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 170, 220));
  CairoPtr cr(cairo_create(s.get()));
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
  cairo_set_source_rgb(cr.get(), 0, 0.4, 1);
  cairo_rectangle(cr.get(), 20, 20, 130, 60);
  cairo_fill(cr.get());
  cr.reset();
  PdfPageImage img = pageImage(s.get(), 612, 792, PageEncoding::jpeg);
  EXPECT_EQ(img.cs, "DeviceRGB");
  EXPECT_EQ(img.filter, "DCTDecode");
  ASSERT_GT(img.data.size(), 4u);
  // A JPEG stream starts with the marker FF D8, followed by the FF of the next marker.
  EXPECT_EQ(img.data.substr(0, 3), "\xFF\xD8\xFF");
  auto path = pf::test::writeScratch("page_image", "jpeg.pdf", pdf({img}, {"JPEG page", "2026"}));
  auto check = pf::test::runCommand("qpdf --check '" + path.string() + "'");
  EXPECT_EQ(check.status, 0) << check.output;
  auto images = pf::test::runCommand("pdfimages -list '" + path.string() + "'");
  EXPECT_NE(images.output.find("jpeg"), std::string::npos) << images.output;
  // This match relies on the column spacing of pdfimages: width, height, then colour space.
  EXPECT_NE(images.output.find(" 170   220  rgb"), std::string::npos) << images.output;
}
