/*
 * Checks the PDF writer at two levels: byte for byte against the expected object text, and through
 * qpdf and pdfinfo as independent readers. The byte tests build grey pages, call pdf() and search
 * the returned string; where object positions matter, readXref first turns the cross-reference
 * table into offsets. Other cases cover text encoding, the rounding of page sizes, the digits of
 * the date and the messages for refused input. The tests share no state, and just the last one
 * writes a file.
 */
#include "base/error.hpp"
#include "doc_test_support.hpp"
#include "documents/pdf_writer.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <regex>

using namespace pf::documents;
using pf::test::greyPage;

namespace {

// Reads the cross-reference table back and checks that every entry points at its own object header.
struct Xref {
  size_t start = 0;
  // Counts the free entry 0 as well, so offsets holds size - 1 values and object n is at offsets[n
  // - 1].
  int size = 0;
  std::vector<size_t> offsets;
};

// Works backwards as a PDF reader does: the last startxref gives the table's position, the table's
// head gives the entry count, and the entries follow at a fixed width. It checks the table's
// layout; comparing the offsets with the object headers is left to the caller.
Xref readXref(const std::string& file) {
  Xref x;
  size_t sx = file.rfind("startxref\n");
  EXPECT_NE(sx, std::string::npos);
  x.start = std::stoul(file.substr(sx + 10));
  EXPECT_EQ(file.compare(x.start, 5, "xref\n"), 0);
  size_t line = file.find('\n', x.start + 5);
  std::string head = file.substr(x.start + 5, line - x.start - 5);
  EXPECT_EQ(head.substr(0, 2), "0 ");
  x.size = std::stoi(head.substr(2));
  size_t pos = line + 1;
  EXPECT_EQ(file.substr(pos, 20), "0000000000 65535 f \n");
  pos += 20;
  // An entry is 20 bytes: ten offset digits, a space, five generation digits, a space, the letter
  // n, a space and a newline. Stepping by 20 therefore ends exactly at the trailer, which the
  // check after the loop confirms.
  for (int n = 1; n < x.size; ++n, pos += 20) {
    std::string entry = file.substr(pos, 20);
    EXPECT_TRUE(std::regex_match(entry, std::regex("[0-9]{10} 00000 n \n"))) << entry;
    x.offsets.push_back(std::stoul(entry.substr(0, 10)));
  }
  EXPECT_EQ(file.compare(pos, 8, "trailer\n"), 0);
  return x;
}

} // namespace

TEST(PdfWriter, OneLetterPageIsSixObjectsInOrderWithExactOffsets) {
  std::string file = pdf({greyPage(1700, 2200, 255, 612, 792)}, {"Work order", "2026-12-30 04:27"});
  EXPECT_EQ(file.substr(0, 15), "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  Xref x = readXref(file);
  // Six objects plus the free entry 0. The check is fatal because the loop below indexes six
  // offsets.
  ASSERT_EQ(x.size, 7);
  for (int n = 1; n <= 6; ++n) {
    // The compared length is the digits of n plus the seven characters of " 0 obj" and its
    // newline, so object 1 compares eight bytes.
    EXPECT_EQ(file.compare(x.offsets[n - 1], std::to_string(n).size() + 7, std::to_string(n) + " 0 obj\n"), 0)
        << "object " << n;
    if (n > 1) {
      EXPECT_GT(x.offsets[n - 1], x.offsets[n - 2]);
    }
  }
  EXPECT_NE(file.find("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"), std::string::npos);
  EXPECT_NE(file.find("2 0 obj\n<< /Type /Pages /Count 1 /Kids [4 0 R] >>\nendobj\n"), std::string::npos);
  EXPECT_NE(file.find("4 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject "
                      "<< /Im0 6 0 R >> >> /Contents 5 0 R >>\nendobj\n"),
            std::string::npos);
  // The drawing operators take 30 bytes and their newline makes 31, so the length includes the
  // line break before endstream.
  EXPECT_NE(
      file.find("5 0 obj\n<< /Length 31 >>\nstream\nq 612 0 0 792 0 0 cm /Im0 Do Q\nendstream\nendobj\n"),
      std::string::npos);
  EXPECT_NE(file.find("6 0 obj\n<< /Type /XObject /Subtype /Image /Width 1700 /Height 2200 /ColorSpace "
                      "/DeviceGray /BitsPerComponent 8 /Filter /FlateDecode /Length "),
            std::string::npos);
  std::string tail =
      "trailer\n<< /Size 7 /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + std::to_string(x.start) + "\n%%EOF\n";
  EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
}

TEST(PdfWriter, PageTreeListsThreeObjectsPerPage) {
  struct Case {
    size_t pages;
    std::string kids;
    int size;
  };
  // Objects 1 to 3 are the catalog, page tree and info, then each page takes three: page,
  // contents, image. Three pages start at 4, 7 and 10 and end at object 12, which makes the table
  // size 4 + 3 * 3 = 13.
  for (const Case& c : {Case{1, "[4 0 R]", 7}, Case{3, "[4 0 R 7 0 R 10 0 R]", 13}}) {
    std::vector<PdfPageImage> pages(c.pages, greyPage(17, 22, 200, 612, 792));
    std::string file = pdf(pages);
    EXPECT_NE(file.find("/Count " + std::to_string(c.pages) + " /Kids " + c.kids), std::string::npos);
    Xref x = readXref(file);
    EXPECT_EQ(x.size, c.size);
    EXPECT_NE(file.find(std::to_string(c.size - 1) + " 0 obj\n"), std::string::npos);
    EXPECT_EQ(file.find(std::to_string(c.size) + " 0 obj\n"), std::string::npos);
  }
}

TEST(PdfWriter, TitleIsUtf16HexWithByteOrderMark) {
  struct Case {
    std::string title, hex;
  };
  // U+1F527 lies above FFFF: less 10000 it is F527, whose upper bits 3D give D83D and lower ten
  // bits 127 give DD27. The lone FF byte becomes FFFD and the text after it survives. That literal
  // is split because B is a hex digit and would otherwise join the escape.
  for (const Case& c : {Case{"AB", "<FEFF00410042>"}, Case{"", "<FEFF>"},
                        Case{"\xC3\x98 \xE7\xAE\xA1", "<FEFF00D800207BA1>"}, // Ø 管
                        Case{"\xF0\x9F\x94\xA7", "<FEFFD83DDD27>"},          // a surrogate pair
                        Case{"A\xFF"
                             "B",
                             "<FEFF0041FFFD0042>"}}) { // a broken byte
    EXPECT_EQ(pdfTextString(c.title), c.hex) << c.title;
    std::string file = pdf({greyPage(2, 2, 0, 612, 792)}, {c.title, ""});
    EXPECT_NE(file.find("/Title " + c.hex + " /Producer (CorVane Plyforge App)"), std::string::npos);
  }
}

TEST(PdfWriter, PageSizeAndCreationDate) {
  struct Case {
    double pw, ph;
    std::string date, media, creation;
  };
  PdfPageImage a4 = greyPage(2, 2, 0, 0, 0);
  a4.pw = PdfPageImage{}.pw;
  a4.ph = PdfPageImage{}.ph;
  // Sizes are rounded to two decimals and lose trailing zeros, so 612.004 prints as 612 and 0.005
  // as 0.01. The date keeps its digits in the order given, up to 14: the second case has 16, so
  // its final 2 and 3 are dropped.
  for (const Case& c :
       {Case{a4.pw, a4.ph, "2026-12-30 04:27", "[0 0 595.28 841.89]", "(D:202612300427)"},
        Case{612.004, 791.996, "30.12.2026, 4:27:59 pm and more 123", "[0 0 612 792]", "(D:30122026427591)"},
        Case{100.5, 0.005, "", "[0 0 100.5 0.01]", "(D:)"}}) {
    std::string file = pdf({greyPage(2, 2, 0, c.pw, c.ph)}, {"t", c.date});
    EXPECT_NE(file.find("/MediaBox " + c.media), std::string::npos) << c.media;
    EXPECT_NE(file.find("/CreationDate " + c.creation + " >>"), std::string::npos) << c.creation;
  }
  EXPECT_EQ(PdfPageImage{}.pw, 595.28);
  EXPECT_EQ(PdfPageImage{}.ph, 841.89);
}

TEST(PdfWriter, RefusesBadInputWithItsSentence) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  auto page = [] { return greyPage(4, 4, 0, 612, 792); };
  struct Case {
    std::string what;
    std::vector<PdfPageImage> pages;
    std::string message;
  };
  std::vector<Case> cases;
  cases.push_back({"no pages", {}, "PDF needs at least one drawing page"});
  // Puts a good page before the changed one, so a writer that validated just the first page would
  // fail these cases.
  auto bad = [&](std::string what, auto change, std::string message) {
    PdfPageImage p = page();
    change(p);
    cases.push_back({what, {page(), p}, message});
  };
  bad(
      "zero width", [](PdfPageImage& p) { p.w = 0; }, "Invalid PDF page image");
  bad(
      "negative height", [](PdfPageImage& p) { p.h = -3; }, "Invalid PDF page image");
  bad(
      "empty data", [](PdfPageImage& p) { p.data.clear(); }, "Invalid PDF page image");
  bad(
      "colour space", [](PdfPageImage& p) { p.cs = "DeviceCMYK"; }, "Invalid PDF page image");
  bad(
      "filter", [](PdfPageImage& p) { p.filter = "LZWDecode"; }, "Invalid PDF page image");
  // 0.004 is positive but rounds to 0.00, so the size has to be judged after rounding; 0.005 is
  // accepted in the test above.
  bad(
      "rounds to zero", [](PdfPageImage& p) { p.pw = 0.004; }, "Invalid PDF page size");
  bad(
      "negative", [](PdfPageImage& p) { p.ph = -612; }, "Invalid PDF page size");
  bad(
      "infinite", [&](PdfPageImage& p) { p.ph = inf; }, "Invalid PDF page size");
  bad(
      "not a number", [&](PdfPageImage& p) { p.pw = nan; }, "Invalid PDF page size");
  for (const auto& c : cases) {
    // An exception of another type is not caught here and fails the test, so both the type and the
    // exact sentence are pinned.
    try {
      pdf(c.pages);
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const pf::UserError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
  }
}

TEST(PdfWriter, RealReadersAcceptTheFile) {
  std::vector<PdfPageImage> pages = {greyPage(170, 220, 255, 612, 792), greyPage(170, 220, 128, 612, 792),
                                     greyPage(100, 100, 0, 595.28, 841.89)};
  auto path =
      pf::test::writeScratch("pdf_writer", "three.pdf",
                             pdf(pages, {"Tee \xC3\x98 cut work order CV-261230-001", "2026-12-30 04:27"}));
  auto check = pf::test::runCommand("qpdf --check '" + path.string() + "'");
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_NE(check.output.find("No syntax or stream encoding errors found"), std::string::npos)
      << check.output;
  auto info = pf::test::runCommand("pdfinfo '" + path.string() + "'");
  // Fatal, since the patterns below mean nothing without pdfinfo's report.
  ASSERT_EQ(info.status, 0) << info.output;
  auto has = [&](const std::string& pattern) {
    EXPECT_TRUE(std::regex_search(info.output, std::regex(pattern))) << pattern << "\n" << info.output;
  };
  has("Pages:\\s+3\n");
  // By default pdfinfo reports the first page's size, so the different third page does not show
  // here.
  has("Page size:\\s+612 x 792 pts \\(letter\\)");
  has("Title:\\s+Tee \xC3\x98 cut work order CV-261230-001\n");
  has("Producer:\\s+CorVane Plyforge App\n");
  has("PDF version:\\s+1.4");
}
