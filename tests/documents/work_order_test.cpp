/*
 * Renders work orders to page images and PDFs and checks them in two ways. renderWorkOrder can
 * report each text it placed with its position in millimetres, which covers wording, order and
 * spacing. The finished PDF goes through qpdf, pdfinfo and pdftoppm, and counting dark pixels in a
 * region shows whether something was really printed there. The tests share one sample order and
 * change only the parts they are about. They write scratch files and need those three tools
 * installed.
 */
#include "base/error.hpp"
#include "doc_test_support.hpp"
#include "documents/work_order.hpp"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

using namespace pf::documents;

namespace {

// A tee-like order: a 300 x 120 mm flat pattern with callouts, key rows and `listRows` cut-list rows.
WorkOrderInput teeOrder(size_t listRows) {
  WorkOrderInput in;
  in.name = "90\u00b0 Tee";
  in.unit = "in";
  in.no = "CV-261230-001";
  in.note = "Unit 3 Steam Header Jacketing";
  in.geometry = [](double sw) { return pf::test::rectangleSvg(300, 120, sw); };
  // The callouts are out of order on purpose: number 2 comes first, while the first key row
  // belongs to number 1. A row must find its callout by name; matching by position would print the
  // wrong reference.
  in.dims = {{2, "Cut width 47.124"}, {1, "Branch tee length 10.500"}, {3, "Tee angle 90.0\u00b0"}};
  // The empty text at the end of the third row means a value without a unit, unlike the missing
  // one, which takes the unit of the order.
  in.key = {{"Branch tee length", "", 10.5, true, std::nullopt},
            {"Cut width", "Circumference + laps", 47.124, true, std::nullopt},
            {"Division count", "", 16, false, std::string()}};
  for (size_t i = 0; i < listRows; ++i)
    in.list.push_back(
        {"Station " + std::to_string(i + 1), "", pf::test::fmt3(0.25 * static_cast<double>(i)), ""});
  in.parameters = {{"Header circumference", "47.124"}, {"Branch circumference", "31.416"}, {"Seam lap", "1"}};
  in.formatNumber = pf::test::fmt3;
  in.date = {2026, 12, 30, 4, 27};
  return in;
}

using PageTexts = std::vector<std::vector<PlacedText>>;

std::vector<std::string> textsOf(const std::vector<PlacedText>& page) {
  std::vector<std::string> out;
  for (const auto& t : page)
    out.push_back(t.text);
  return out;
}

bool hasText(const std::vector<PlacedText>& page, const std::string& s) {
  for (const auto& t : page)
    if (t.text == s) return true;
  return false;
}

// Returns the first match, or null. The pointer leads into the page's own list and is valid only
// until that list changes, for example by rendering into it again.
const PlacedText* findText(const std::vector<PlacedText>& page, const std::string& s) {
  for (const auto& t : page)
    if (t.text == s) return &t;
  return nullptr;
}

// Pixels clearly darker than paper inside the rectangle (mm) of a page rendered by pdftoppm.
size_t darkPixels(const std::filesystem::path& pdfPath, double x0, double y0, double x1, double y1,
                  int page = 1) {
  // With -singlefile no page number is added to the name, so each call for the same PDF overwrites
  // the last image. It is read at once, before another call can replace it.
  auto prefix = pdfPath.parent_path() / (pdfPath.stem().string() + "-page");
  const std::string p = std::to_string(page);
  auto r = pf::test::runCommand("pdftoppm -gray -r 72 -f " + p + " -l " + p + " -singlefile '" +
                                pdfPath.string() + "' '" + prefix.string() + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  const pf::test::GreyImage img = pf::test::readPgm(prefix.string() + ".pgm");
  EXPECT_EQ(img.magic, "P5");
  // At 72 dots per inch a pixel is one point, so a Letter page must come out as 612 x 792.
  EXPECT_EQ(img.w, 612);
  EXPECT_EQ(img.h, 792);
  const int w = img.w, h = img.h;
  const std::vector<unsigned char>& px = img.px;
  size_t dark = 0;
  // 25.4 mm are 72 pixels; fractions are cut off, so 14 mm (39.7) starts at pixel 39.
  auto toPx = [](double mm) { return static_cast<int>(mm / 25.4 * 72); };
  // The region is clipped to the image on the right and at the bottom. Greys of 200 and above
  // count as paper, which leaves out faint edges and light fills.
  for (int y = toPx(y0); y < toPx(y1) && y < h; ++y)
    for (int x = toPx(x0); x < toPx(x1) && x < w; ++x)
      if (px[static_cast<size_t>(y) * w + x] < 200) ++dark;
  return dark;
}

// A failed ASSERT in here leaves only this helper; the calling test goes on.
void expectValidLetterPdf(const std::filesystem::path& path, int pages) {
  auto check = pf::test::runCommand("qpdf --check '" + path.string() + "'");
  EXPECT_EQ(check.status, 0) << check.output;
  auto info = pf::test::runCommand("pdfinfo -f 1 -l " + std::to_string(pages) + " '" + path.string() + "'");
  ASSERT_EQ(info.status, 0) << info.output;
  // The line break at the end of the pattern matters: without it, 1 page would also match 12.
  EXPECT_TRUE(std::regex_search(info.output, std::regex("Pages:\\s+" + std::to_string(pages) + "\n")))
      << info.output;
  for (int p = 1; p <= pages; ++p)
    EXPECT_TRUE(std::regex_search(info.output,
                                  std::regex("Page\\s+" + std::to_string(p) + " size:\\s+612 x 792 pts")))
        << info.output;
}

} // namespace

TEST(WorkOrder, OnePageOrderIsAValidLetterPdfWithTheDrawingPrinted) {
  WorkOrderInput in = teeOrder(12);
  PageTexts texts;
  auto pages = renderWorkOrder(in, &texts);
  ASSERT_EQ(pages.size(), 1u);
  // 1700 x 2200 pixels are 8.5 x 11 inches at 200 dots per inch.
  EXPECT_EQ(cairo_image_surface_get_width(pages[0].get()), 1700);
  EXPECT_EQ(cairo_image_surface_get_height(pages[0].get()), 2200);
  const auto& t = texts[0];
  const std::string footer = "Plyforge OS \u00b7 " + makerWebsite() + "  Page 1/1";
  for (const std::string s :
       {"Plyforge OS", "WORK ORDER", "Order CV-261230-001", "Date 2026-12-30", "Fitting: 90\u00b0 Tee",
        "Unit: in", "Line / Location: Unit 3 Steam Header Jacketing", "Inputs",
        "Drawing Callouts (Matches [#] on Flat Pattern)", "\u2460  Branch tee length",
        "Key Fabrication Dimensions", "1. Branch tee length  Ref \u2460", "3. Division count", "16.000",
        "90.0\u00b0", "Cut List & Ordinates (12 items)", "12. Station 12", footer.c_str()})
    EXPECT_TRUE(hasText(t, s)) << s;
  EXPECT_FALSE(hasText(t, "16.000 in")); // a count carries no unit
  EXPECT_FALSE(hasText(t, "90.0\u00b0 in"));
  // The continuation note belongs to later pages, so an order that fits on one page must not show
  // it.
  EXPECT_FALSE(hasText(t, "(Continued \u00b7 See Page 1 for Flat Pattern \u00b7 Order CV-261230-001)"));
  // Nothing runs into the footer reserve.
  for (const auto& pt : t)
    if (pt.text.rfind("Fabricator", 0) != 0 && pt.text.rfind("Plyforge OS \u00b7", 0) != 0) {
      // Letter is 279.4 mm high, so this limit keeps the lowest 28 mm free. The signature and
      // footer lines skipped above are the ones that belong there.
      EXPECT_LE(pt.y, 251.4) << pt.text;
    }

  auto path = pf::test::writeScratch("work_order", "one-page.pdf",
                                     workOrderPdf(std::move(pages), workOrderTitle(in.name, in.no), in.date));
  // Making the PDF takes the page images over and leaves the vector empty. The placed texts are
  // separate and can still be used below.
  EXPECT_TRUE(pages.empty());
  expectValidLetterPdf(path, 1);
  auto info = pf::test::runCommand("pdfinfo '" + path.string() + "'");
  EXPECT_NE(info.output.find("90\u00b0 Tee cut work order CV-261230-001"), std::string::npos) << info.output;
  // The flat-pattern box starts below the inputs box; its drawing area holds the printed outline.
  const PlacedText* caption = nullptr;
  for (const auto& pt : t)
    if (pt.text.rfind("Flat Pattern (Scaled", 0) == 0) caption = &pt;
  ASSERT_NE(caption, nullptr);
  // Going up 4.2 mm from the caption's baseline reaches the top of the box, and 6.4 mm down from
  // there the drawing begins. The strip checked is 58 mm high, the least height limit that
  // maxDrawingHeight gives.
  double top = caption->y - 4.2 + 6.4;
  EXPECT_GT(darkPixels(path, 14, top, 202, top + 58), 200u);
  // The header rule and the blank space between header and content are where they belong.
  EXPECT_EQ(darkPixels(path, 60, 28.5, 150, 30.5), 0u);
}

TEST(WorkOrder, LongCutListContinuesWithNoteAndRepeatedBar) {
  WorkOrderInput in = teeOrder(40);
  // A website set on the order replaces the default in the footer, as the footer checks of both
  // pages show.
  in.makerWebsite = "shop.example";
  PageTexts texts;
  auto pages = renderWorkOrder(in, &texts);
  ASSERT_EQ(pages.size(), 2u);
  const std::string bar = "Cut List & Ordinates (40 items)";
  const std::string note = "(Continued \u00b7 See Page 1 for Flat Pattern \u00b7 Order CV-261230-001)";
  auto second = textsOf(texts[1]);
  // A text that isn't there gives the size of the list, not an error, so the presence of both is
  // asserted before their order is compared.
  auto at = [&](const std::string& s) { return std::find(second.begin(), second.end(), s) - second.begin(); };
  ASSERT_TRUE(hasText(texts[1], note));
  ASSERT_TRUE(hasText(texts[1], bar));
  EXPECT_LT(at(note), at(bar));
  EXPECT_NEAR(findText(texts[1], note)->y, 34.0, 1e-9);
  // The bar starts at 35.8 mm and its text sits 4 mm lower. The pixel check at the end looks at
  // 36.3 to 41 mm, inside that bar.
  EXPECT_NEAR(findText(texts[1], bar)->y, 35.8 + 4, 1e-9);
  EXPECT_TRUE(hasText(texts[0], bar));
  EXPECT_TRUE(hasText(texts[1], "40. Station 40"));
  EXPECT_TRUE(hasText(texts[0], "Plyforge OS \u00b7 shop.example  Page 1/2"));
  EXPECT_TRUE(hasText(texts[1], "Plyforge OS \u00b7 shop.example  Page 2/2"));
  EXPECT_TRUE(hasText(texts[1], "Order CV-261230-001"));
  // Every row is printed exactly once across the pages.
  for (size_t i = 1; i <= 40; ++i) {
    std::string row = std::to_string(i) + ". Station " + std::to_string(i);
    // The two answers must differ; equal ones mean the row is on both pages or on neither. Whole
    // texts are compared, so "1. Station 1" isn't mistaken for "1. Station 10".
    EXPECT_NE(hasText(texts[0], row), hasText(texts[1], row)) << row;
  }
  auto path = pf::test::writeScratch("work_order", "two-pages.pdf",
                                     workOrderPdf(std::move(pages), workOrderTitle(in.name, in.no), in.date));
  expectValidLetterPdf(path, 2);
  // The repeated bar is printed on page 2 right under the note, and the page below the rows stays empty.
  EXPECT_GT(darkPixels(path, 20, 36.3, 200, 41, 2), 1000u);
  EXPECT_EQ(darkPixels(path, 20, 200, 200, 250, 2), 0u);
}

TEST(WorkOrder, WithoutCalloutsThereIsNoCalloutSectionAndNoReference) {
  WorkOrderInput in = teeOrder(3);
  in.dims.clear();
  in.note.clear();
  // The mode name is added to the fitting line after a bar; the other tests leave it empty and get
  // the name alone.
  in.modeName = "Equal tee";
  PageTexts texts;
  renderWorkOrder(in, &texts);
  EXPECT_FALSE(hasText(texts[0], "Drawing Callouts (Matches [#] on Flat Pattern)"));
  EXPECT_TRUE(hasText(texts[0], "1. Branch tee length"));
  EXPECT_TRUE(hasText(texts[0], "Fitting: 90\u00b0 Tee | Equal tee"));
  for (const auto& t : texts[0])
    EXPECT_EQ(t.text.find("Ref "), std::string::npos) << t.text;
  // Without a note the inputs box sits 3 mm under the quantity line, 4.6 mm under the fitting line.
  EXPECT_NEAR(findText(texts[0], "Quantity: 1")->y, 32.4 + 4.6, 1e-9);
  // In numbers: the quantity line is at 37, the box starts at 40 and its title sits at 44.6 mm.
  EXPECT_NEAR(findText(texts[0], "Inputs")->y, 32.4 + 4.6 + 3 + 4.6, 1e-9);
}

TEST(WorkOrder, LongInputsWrapInsideTheBox) {
  WorkOrderInput in = teeOrder(2);
  in.parameters.clear();
  for (int i = 0; i < 30; ++i)
    in.parameters.push_back({"Field number " + std::to_string(i), "12.345"});
  PageTexts texts;
  renderWorkOrder(in, &texts);
  // The lines of the inputs box are recognised by their left edge at exactly 27 mm. If that inset
  // changes, this finds nothing and the ASSERT below stops the test.
  std::vector<const PlacedText*> lines;
  for (const auto& t : texts[0])
    if (t.x == 27) lines.push_back(&t);
  ASSERT_GT(lines.size(), 3u);
  // The lines are joined without filler, so the spaces and the dot at a line break must stay on
  // one of the two lines. A wrap that trims them fails the comparison at the end.
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    joined += lines[i]->text;
    EXPECT_NEAR(lines[i]->y, lines[0]->y + 4.6 * static_cast<double>(i), 1e-9);
  }
  std::string expected;
  for (int i = 0; i < 30; ++i)
    expected += (i ? "  \u00b7  " : "") + ("Field number " + std::to_string(i)) + " 12.345";
  EXPECT_EQ(joined, expected); // nothing lost or repeated at the breaks
}

TEST(WorkOrder, AuxiliaryViewOnTheSamePageOrTheNext) {
  // A long thin flat pattern leaves room for the view on page 1; a big one with a cut list pushes it over.
  struct Case2 {
    double flatW, flatH;
    size_t listRows, pages;
  };
  // The drawing adds 1 mm on each side. At the full width of 185.9 mm, 602 x 42 is only about 13
  // mm high, while 302 x 122 takes up to 75 mm, with 12 list rows on top.
  for (const Case2& c : {Case2{600, 40, 0, 1}, Case2{300, 120, 12, 2}}) {
    WorkOrderInput in = teeOrder(c.listRows);
    in.geometry = [c](double sw) { return pf::test::rectangleSvg(c.flatW, c.flatH, sw); };
    in.dims.clear();
    in.key.resize(1);
    in.auxGeometry = [](double sw) { return pf::test::rectangleSvg(100, 100, sw); };
    PageTexts texts;
    auto pages = renderWorkOrder(in, &texts);
    ASSERT_EQ(pages.size(), c.pages) << c.listRows;
    // The view is looked for on the last page, which is page 1 in the first case and page 2 in the
    // second.
    EXPECT_TRUE(hasText(texts.back(), "90\u00b0 Tee \u00b7 Top view")) << c.listRows;
    EXPECT_TRUE(hasText(texts.back(), "Auxiliary View (Scaled to Fit \u2014 Do Not Scale from Print)"));
  }
}

TEST(WorkOrder, FlatPatternPrintsWithLinesOf022Millimetre) {
  WorkOrderInput in = teeOrder(12);
  std::vector<double> widths;
  // Records the stroke width of each call, so the test can see what the renderer asked for. The
  // list is held by reference and must outlive the order.
  in.geometry = [&widths](double sw) {
    widths.push_back(sw);
    return pf::test::rectangleSvg(300, 120, sw);
  };
  renderWorkOrder(in);
  ASSERT_EQ(widths.size(), 2u); // once for the viewBox, once to print
  // A one-line inputs box puts the flat pattern at y = 32.4 + 4.6 (quantity line) + 8.2 + 9.2 + 5; the
  // tables need 18 rows and 3 bars.
  PrintSize s = flatPatternSize(302.0 / 122.0, maxDrawingHeight(59.4, 18 * 4.9 + 3 * 5.6));
  // The drawing starts at 59.4 mm and the tables take 18 * 4.9 + 3 * 5.6 = 105 mm, for 12 list
  // rows, 3 key rows and 3 callouts. That leaves 251.4 - 59.4 - 19.4 - 105 = 67.6 mm, so here the
  // height limits the drawing and not the width.
  EXPECT_NEAR(s.h, 67.6, 1e-9);
  // The stroke is given in units of the drawing, so it has to be scaled against the print. 302
  // units are printed about 167.3 mm wide, so a line of 0.22 mm needs a stroke of about 0.397.
  EXPECT_NEAR(widths[1], 0.22 * 302 / s.w, 1e-9);
}

TEST(WorkOrder, DrawingSizeRules) {
  struct Case {
    double ar, maxH, w, h;
  };
  for (const Case& c : {Case{10, 110, 185.9, 18.59}, Case{0.1, 110, 11, 110}, Case{0.5, 58, 29, 58},
                        Case{2, 80, 160, 80}, Case{1.0 / 3, 100, 100.0 / 3, 100}}) {
    // The drawing takes the full 185.9 mm unless its height would then pass the limit. A ratio of
    // 10 gives 18.59 mm and fits; a ratio of 2 would give 92.95 mm, so it is held at 80 and
    // becomes 160 wide.
    PrintSize s = flatPatternSize(c.ar, c.maxH);
    EXPECT_NEAR(s.w, c.w, 1e-9) << c.ar;
    EXPECT_NEAR(s.h, c.h, 1e-9) << c.ar;
  }
  // The space left on the page is kept between 58 and 110 mm. Without tables 182 mm would be free,
  // which is cut to 110; with 300 mm of tables the result would be negative, and 58 is used. The
  // third check, 82 mm, lies between and is taken as it is.
  EXPECT_EQ(maxDrawingHeight(50, 0), 110);
  EXPECT_EQ(maxDrawingHeight(50, 300), 58);
  EXPECT_NEAR(maxDrawingHeight(50, 100), 251.4 - 50 - 19.4 - 100, 1e-9);
  // Six pixels per millimetre, rounded: 1115.4 becomes 1115 and 111.54 becomes 112. The second
  // drawing would be 3000 wide, so it is held at 2600 and its height shrinks with it from 1500 to
  // 1300.
  PixelSize a = drawingPixels(185.9, 18.59), b = drawingPixels(500, 250);
  EXPECT_EQ(a.w, 1115);
  EXPECT_EQ(a.h, 112);
  EXPECT_EQ(b.w, 2600);
  EXPECT_EQ(b.h, 1300);
}

TEST(WorkOrder, FailuresCarryTheirSentence) {
  struct Case {
    std::string what;
    DrawingSvg geometry, aux;
    std::string message;
  };
  auto good = [](double sw) { return pf::test::rectangleSvg(50, 20, sw); };
  // A missing flat pattern is an error, while a missing auxiliary view only means there is none.
  // The last two rows have a readable viewBox but broken XML, so they get past the size check and
  // fail when drawn. The last one needs a good flat pattern so that the failure comes from the
  // view.
  const std::vector<Case> cases = {
      {"no flat pattern", nullptr, nullptr, "Invalid flat pattern geometry for work order"},
      {"no viewBox", [](double) { return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"); },
       nullptr, "Failed to rasterize drawing"},
      {"not a drawing", [](double) { return std::string("no drawing at all"); }, nullptr,
       "Failed to rasterize drawing"},
      {"unreadable drawing",
       [](double) { return std::string("<svg viewBox=\"0 0 10 10\"><path d=\"M0 0\""); }, nullptr,
       "Failed to rasterize drawing"},
      {"unreadable auxiliary view", good, [](double) { return std::string("<svg viewBox=\"0 0 5 5\"><g"); },
       "Failed to rasterize drawing"},
  };
  for (const auto& c : cases) {
    WorkOrderInput in = teeOrder(2);
    in.geometry = c.geometry;
    in.auxGeometry = c.aux;
    try {
      renderWorkOrder(in);
      // Reached only if rendering didn't throw. An exception of another type isn't caught here and
      // fails the test as well.
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const pf::UserError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
  }
}

TEST(WorkOrder, TypedLineBreaksStayOnOneLine) {
  WorkOrderInput in = teeOrder(2);
  // Holds both kinds of line break and a byte that is not valid UTF-8; neither may stop the
  // rendering or spoil the PDF.
  in.note = "Bay 2\nRow 3\r\nUnit \xFF 7";
  auto pages = renderWorkOrder(in);
  auto path = pf::test::writeScratch("work_order", "note.pdf", workOrderPdf(std::move(pages), "t", in.date));
  expectValidLetterPdf(path, 1);
  // The note's baseline is at 41.6 mm (under the quantity line at 37) and the inputs box starts at 45.2 mm:
  // a second line would show between.
  EXPECT_GT(darkPixels(path, 12, 38.6, 100, 42.1), 20u);
  EXPECT_EQ(darkPixels(path, 12, 42.8, 100, 44.9), 0u);
}

// The shop reads how many to make, of which sheet, what each callout is, and the fractions the page shows.
TEST(WorkOrder, TheSheetSaysHowManyOfWhatAndWhatEachCalloutIs) {
  WorkOrderInput in = teeOrder(3);
  in.make = {4, "Aluminum", "0.020\" Aluminum / SS Jacketing (0.50 mm)"};
  // This callout shares its value 57.462 with the row added next, but not its name. It must still
  // be tied to that row, take over its name and keep "Max" in brackets.
  in.dims.push_back({4, "Max 57.462"});
  in.key.push_back(
      {"Stock height", "Tee length + max trim value", "57.462", true, std::nullopt, "57-7/16\""});
  PageTexts texts;
  auto pages = renderWorkOrder(in, &texts);
  const auto& t = texts[0];
  const PlacedText* make = findText(
      t, "Quantity: 4 \u00b7 Material: Aluminum \u00b7 Gauge: 0.020\" Aluminum / SS Jacketing (0.50 mm)");
  ASSERT_NE(make, nullptr);
  const PlacedText* fitting = findText(t, "Fitting: 90\u00b0 Tee");
  const PlacedText* note = findText(t, "Line / Location: Unit 3 Steam Header Jacketing");
  const PlacedText* inputs = findText(t, "Inputs");
  ASSERT_TRUE(fitting && note && inputs);
  EXPECT_LT(fitting->y, make->y);
  EXPECT_LT(make->y, note->y);
  EXPECT_LT(note->y, inputs->y);
  // The drawing's "Max" is the stock height; the row that refers to it carries the fraction.
  EXPECT_TRUE(hasText(t, "\u2463  Stock height (Max)"));
  EXPECT_TRUE(hasText(t, "4. Stock height (Tee length + max trim value)  Ref \u2463"));
  EXPECT_TRUE(hasText(t, "57.462 in (57-7/16\")"));
  EXPECT_TRUE(hasText(t, "\u2460  Branch tee length"))
      << "a callout already named like its row stays as it is";
  auto path = pf::test::writeScratch("work_order", "make-line.pdf",
                                     workOrderPdf(std::move(pages), workOrderTitle(in.name, in.no), in.date));
  expectValidLetterPdf(path, 1);

  WorkOrderInput plain = teeOrder(3);
  // The same list of texts is passed again and must be replaced, not added to, or its first page
  // would still be that of the order above. The reference and pointers taken from it before are
  // not used after this call.
  renderWorkOrder(plain, &texts);
  EXPECT_TRUE(hasText(texts[0], "Quantity: 1")) << "material and gauge appear only when they are known";
}
