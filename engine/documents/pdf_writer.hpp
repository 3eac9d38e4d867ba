#pragma once
// A minimal PDF 1.4 writer: every page is one raster image scaled over the whole page, so the document looks
// the same in every viewer and needs no embedded fonts. It knows nothing of what the pages show.
#include <string>
#include <vector>

namespace pf::documents {

inline constexpr double A4_WIDTH_PT = 595.28;
inline constexpr double A4_HEIGHT_PT = 841.89;

struct PdfPageImage {
  long w = 0, h = 0;  // image size in pixels
  std::string data;   // the encoded samples (deflated 8-bit samples, or a whole JPEG file)
  std::string cs;     // "DeviceGray" or "DeviceRGB"
  std::string filter; // "FlateDecode" or "DCTDecode"
  double pw = A4_WIDTH_PT, ph = A4_HEIGHT_PT; // page size in points
};

struct PdfMeta {
  std::string title = "Work order";
  std::string date; // any text; its first 14 digits become the creation date
};

// The whole file as bytes, or a pf::UserError ("PDF needs at least one drawing page", "Invalid PDF page
// image", "Invalid PDF page size"); nothing is produced partially.
std::string pdf(const std::vector<PdfPageImage>& pages, const PdfMeta& meta = {});

// The title as a UTF-16BE hexadecimal string with byte-order mark: "AB" -> "<FEFF00410042>".
std::string pdfTextString(const std::string& utf8);

} // namespace pf::documents
