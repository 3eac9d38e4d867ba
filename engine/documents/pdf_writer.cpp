/*
 * Builds a complete PDF file in memory from encoded page images. pdf() checks all pages, then
 * writes the objects in order through PdfOut, which notes the byte offset at which each one
 * starts. The cross-reference table at the end is made from those offsets, so every byte of the
 * file has to pass through PdfOut.
 */
#include "documents/pdf_writer.hpp"

#include "base/error.hpp"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace pf::documents {
namespace {

// Decodes UTF-8 into code points; a malformed sequence becomes U+FFFD so a damaged title never stops a file.
std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length, and 0 marks a byte that cannot start a character. C3 A9 has
    // length 2 and yields (3 << 6) | 0x29 = U+00E9.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = len > 0 && i + len <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 0x2) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Smallest code point allowed for each length, which rejects overlong forms such as C0 80.
    // Surrogates and values above 10FFFF are refused too.
    static constexpr char32_t MIN_OF_LEN[] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (cp < MIN_OF_LEN[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    out.push_back(ok ? cp : U'\uFFFD');
    // After an error only one byte is skipped, so a valid character right behind it is still
    // found. A text cut off after E2 82 gives two replacement characters.
    i += ok ? len : 1;
  }
  return out;
}

// A page dimension rounded to 2 decimals in its shortest text: 612.004 -> "612", 595.28 -> "595.28".
std::string pointsText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  // The decimal point stops this loop, so zeros of the whole number survive: "600.00" becomes
  // "600." and then "600".
  while (s.back() == '0')
    s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// Colour space and filter are written into the file as PDF names unchanged, so only the known ones
// pass.
void checkPage(const PdfPageImage& p) {
  bool csOk = p.cs == "DeviceGray" || p.cs == "DeviceRGB";
  bool filterOk = p.filter == "FlateDecode" || p.filter == "DCTDecode";
  if (p.w <= 0 || p.h <= 0 || p.data.empty() || !csOk || !filterOk) throw UserError("Invalid PDF page image");
}

double roundedSize(double v) {
  // Rounding comes before the test, so 0.004, which would be printed as 0, is refused as well.
  double r = std::round(v * 100) / 100;
  if (!std::isfinite(r) || r <= 0) throw UserError("Invalid PDF page size");
  return r;
}

class PdfOut {
public:
  void put(std::string_view s) { bytes_ += s; }
  void beginObject(int number) {
    if (static_cast<size_t>(number) >= offsets_.size()) offsets_.resize(number + 1, 0);
    // The offset is taken before the object's header is written, because the table must point at
    // the object number.
    offsets_[number] = bytes_.size();
    put(std::to_string(number) + " 0 obj\n");
  }
  void endObject() { put("endobj\n"); }
  void object(int number, std::string_view body) {
    beginObject(number);
    put(body);
    put("\n");
    endObject();
  }
  size_t size() const { return bytes_.size(); }
  size_t offsetOf(int number) const { return offsets_.at(number); }
  std::string take() { return std::move(bytes_); }

private:
  std::string bytes_;
  std::vector<size_t> offsets_;
};

} // namespace

// Hexadecimal form needs no escaping of brackets or backslashes in the title.
std::string pdfTextString(const std::string& utf8) {
  std::string out = "<FEFF";
  char buf[8];
  auto unit = [&](unsigned v) {
    std::snprintf(buf, sizeof buf, "%04X", v);
    out += buf;
  };
  for (char32_t cp : decodeUtf8(utf8)) {
    if (cp >= 0x10000) {
      // Code points above FFFF become a surrogate pair: U+1F600 leaves F600, which gives D83D and
      // DE00.
      unsigned v = static_cast<unsigned>(cp) - 0x10000;
      unit(0xD800 + (v >> 10));
      unit(0xDC00 + (v & 0x3FF));
    } else {
      unit(static_cast<unsigned>(cp));
    }
  }
  return out + ">";
}

std::string pdf(const std::vector<PdfPageImage>& pages, const PdfMeta& meta) {
  if (pages.empty()) throw UserError("PDF needs at least one drawing page");
  // Everything is checked before the first byte is written, so a bad page never yields half a file.
  std::vector<std::pair<std::string, std::string>> sizes;
  for (const auto& p : pages) {
    checkPage(p);
    sizes.emplace_back(pointsText(roundedSize(p.pw)), pointsText(roundedSize(p.ph)));
  }

  std::string digits;
  for (char c : meta.date)
    if (c >= '0' && c <= '9' && digits.size() < 14) digits += c;

  const int count = static_cast<int>(pages.size());
  // Objects 1 to 3 are the catalog, the page tree and the info. Each page then takes three numbers
  // for page, content and image, so two pages end at 9.
  const int last = 3 + 3 * count;
  PdfOut out;
  // The four bytes above 127 in the comment line mark the file as binary for tools that would
  // otherwise treat it as text.
  out.put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  out.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (int i = 0; i < count; ++i)
    kids += (i ? " " : "") + std::to_string(4 + 3 * i) + " 0 R";
  out.object(2, "<< /Type /Pages /Count " + std::to_string(count) + " /Kids [" + kids + "] >>");
  out.object(3, "<< /Type /Info /Title " + pdfTextString(meta.title) +
                    " /Producer (CorVane Plyforge App) /CreationDate (D:" + digits + ") >>");

  for (int i = 0; i < count; ++i) {
    const auto& p = pages[i];
    const auto& [w, h] = sizes[i];
    int pageObj = 4 + 3 * i, contentObj = 5 + 3 * i, imageObj = 6 + 3 * i;
    out.object(pageObj, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + w + " " + h +
                            "] /Resources << /XObject << /Im0 " + std::to_string(imageObj) +
                            " 0 R >> >> /Contents " + std::to_string(contentObj) + " 0 R >>");
    // A PDF image fills a square of side 1, so the matrix stretches it to the page size. The
    // closing line feed counts towards the stream's length.
    std::string content = "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q\n";
    out.beginObject(contentObj);
    out.put("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream\n");
    out.endObject();
    out.beginObject(imageObj);
    out.put("<< /Type /XObject /Subtype /Image /Width " + std::to_string(p.w) + " /Height " +
            std::to_string(p.h) + " /ColorSpace /" + p.cs + " /BitsPerComponent 8 /Filter /" + p.filter +
            " /Length " + std::to_string(p.data.size()) + " >>\nstream\n");
    out.put(p.data);
    // The line feed before endstream is not part of the data and is left out of its length.
    out.put("\nendstream\n");
    out.endObject();
  }

  size_t xref = out.size();
  // Entry 0 is the required head of the free list, so the table holds one entry more than there
  // are objects.
  out.put("xref\n0 " + std::to_string(last + 1) + "\n0000000000 65535 f \n");
  char entry[32];
  for (int n = 1; n <= last; ++n) {
    // Each entry must be exactly 20 bytes, including the blank before the line feed, since readers
    // find entries by position. Object 1 follows a 15-byte header and gets 0000000015.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", out.offsetOf(n));
    out.put(entry);
  }
  out.put("trailer\n<< /Size " + std::to_string(last + 1) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
          std::to_string(xref) + "\n%%EOF\n");
  return out.take();
}

} // namespace pf::documents
