/*
 * Turns a WorkOrderInput into finished page canvases and then into a PDF. Layout::run draws from
 * top to bottom, and its drawing methods share y_, a cursor in millimetres that each block reads
 * and then moves below itself. A block that doesn't fit goes through ensure, which opens a new
 * page and resets the cursor, so the order of calls in run is the printed order. Footers come
 * last, because "Page 1/3" needs the final page count. The free functions at the end hold the
 * sizing arithmetic and the entry points.
 */
#include "documents/work_order.hpp"

#include "base/error.hpp"
#include "documents/page_canvas.hpp"
#include "documents/page_image.hpp"
#include "documents/pdf_writer.hpp"
#include "documents/svg_raster.hpp"
#include "documents/work_order_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

namespace pf::documents {
namespace {

using namespace wo;

const Rgb INK = rgbOf("#0B2E66"), INK2 = rgbOf("#4A5F7A"), INK3 = rgbOf("#8CA0B3"), ACCENT = rgbOf("#0066FF"),
          RULE = rgbOf("#D3E0EE"), FILL = rgbOf("#F3F8FD"), GOOD = rgbOf("#12805C"), WHITE = rgbOf("#FFFFFF");

constexpr double FRAME_W = 0.3;

std::string isoDate(const WorkOrderDate& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

// Keeps the function rather than one finished SVG, because the right stroke width is known only
// once the printed width has been chosen.
struct Drawing {
  DrawingSvg svg;
  ViewBox box;
};

Drawing drawingOf(const DrawingSvg& svg) {
  // An empty function means there is no geometry at all; run calls this for the auxiliary view
  // only when one is set, so its absence is no error.
  if (!svg) throw UserError("Invalid flat pattern geometry for work order");
  // There is a drawing, but not one that can be read: that is a rendering failure, not missing geometry.
  auto box = svgViewBox(svg(0.2));
  if (!box) throw UserError("Failed to rasterize drawing");
  return {svg, *box};
}

class Layout {
public:
  explicit Layout(const WorkOrderInput& in) : in_(in) {}

  // Drawings are resolved before the first canvas exists, so missing geometry fails early. The
  // callouts are sorted once and the same vector serves the height estimate, the callout table and
  // the key rows' "Ref" marks, which keeps their order and matches alike.
  std::vector<SurfacePtr> run(std::vector<std::vector<PlacedText>>* texts) {
    Drawing flat = drawingOf(in_.geometry);
    std::optional<Drawing> aux;
    if (in_.auxGeometry) aux = drawingOf(in_.auxGeometry);
    auto dims = sortedCallouts(in_.dims);

    newPage(false);
    fittingLine();
    inputsBox();
    flatPatternBox(flat, dims);
    if (!dims.empty()) section(calloutSectionTitle(), calloutRows(dims, in_.key, in_.unit, in_.formatNumber));
    if (!in_.key.empty()) {
      std::vector<RowText> rows;
      for (size_t i = 0; i < in_.key.size(); ++i)
        rows.push_back(keyRowText(i, in_.key[i], dims, in_.unit, in_.formatNumber));
      section(keySectionTitle(), rows);
    }
    if (!in_.list.empty()) {
      std::vector<RowText> rows;
      for (size_t i = 0; i < in_.list.size(); ++i)
        rows.push_back(listRowText(i, in_.list[i], in_.unit));
      section(listSectionTitle(in_.list.size()), rows);
    }
    if (aux) auxView(*aux);

    std::vector<SurfacePtr> out;
    // Second pass over the finished pages: the footer and the texts are taken while the canvas
    // still owns its surface, and release comes last.
    for (size_t i = 0; i < pages_.size(); ++i) {
      footer(*pages_[i], i + 1, pages_.size());
      if (texts) texts->push_back(pages_[i]->texts());
      out.push_back(pages_[i]->release());
    }
    return out;
  }

private:
  PageCanvas& page() { return *pages_.back(); }

  // Every page gets the letterhead and starts at CONTENT_TOP. A continued page adds 3.4 mm for the
  // notice and, inside a table, repeats the section's bar: 32.4 + 3.4 + 5.6 puts the first row at
  // 41.4. It calls bar directly, which never calls ensure, so a page break can't trigger another
  // one.
  void newPage(bool continued) {
    pages_.push_back(std::make_unique<PageCanvas>(PAGE_W, PAGE_H, PX_PER_MM));
    PageCanvas& p = page();
    p.text(MARGIN, 18.4, "Plyforge OS", 6.2, 800, INK);
    p.text(MARGIN, 22.8, "Pipe Insulation & HVAC Fabrication \u00b7 Shop Work Order", 2.5, 400, INK3);
    p.text(RIGHT, 17.6, "WORK ORDER", 5.2, 800, ACCENT, Align::right);
    p.text(RIGHT, 21.8, "Order " + in_.no, 2.9, 400, INK2, Align::right);
    p.text(RIGHT, 25.4, "Date " + isoDate(in_.date), 2.9, 400, INK2, Align::right);
    p.line(MARGIN, 27.4, RIGHT, 27.4, INK, 0.5);
    y_ = CONTENT_TOP;
    if (!continued) return;
    p.text(RIGHT, y_ + 1.6, "(Continued \u00b7 See Page 1 for Flat Pattern \u00b7 Order " + in_.no + ")", 2.5,
           400, INK3, Align::right);
    y_ += 3.4;
    if (runningBar_) bar(*runningBar_);
  }

  // Starts a new page when a block of height h would run into the footer reserve.
  void ensure(double h) {
    // With the cursor at 247, a 4.9 mm row would end at 251.9, past 251.4, and so moves to a new
    // page. Call this before taking page() or reading y_ for drawing, as both may change here.
    if (y_ + h > CONTENT_END) newPage(true);
  }

  void fittingLine() {
    std::string title = "Fitting: " + in_.name;
    if (!in_.modeName.empty()) title += " | " + in_.modeName;
    std::string unit = "Unit: " + in_.unit;
    // The unit is measured first, so that the title can be limited to the width left beside it,
    // less a 4 mm gap.
    double unitW = page().measure(unit, 3, 400);
    page().text(MARGIN, y_, title, 3.4, 700, INK, Align::left, CONTENT_W - unitW - 4);
    page().text(RIGHT, y_, unit, 3, 400, INK2, Align::right);
    y_ += 4.6;
    page().text(MARGIN, y_, makeLine(in_.make), 3, 700, INK2, Align::left, CONTENT_W);
    if (!in_.note.empty()) {
      page().text(MARGIN, y_ + 4.6, "Line / Location: " + in_.note, 3, 700, GOOD, Align::left, CONTENT_W);
      y_ += 8.2;
    } else {
      y_ += 3;
    }
  }

  // The height follows from the wrapped text, one 4.6 mm step per line plus one: two lines give
  // 13.8 mm. The wrap width of 173.9 mm, starting at 27, ends 3 mm inside the right margin.
  void inputsBox() {
    PageCanvas& p = page();
    auto lines = wrapCharacters(inputsLine(in_.parameters), PAGE_W - 24 - 18,
                                [&](const std::string& s) { return p.measure(s, 2.9, 600); });
    double h = (static_cast<double>(lines.size()) + 1) * 4.6;
    ensure(h);
    // Fetched again because ensure may have opened a new page; p would still refer to the previous
    // one.
    PageCanvas& q = page();
    q.fillRect(MARGIN, y_, CONTENT_W, h, FILL);
    q.strokeRect(MARGIN, y_, CONTENT_W, h, RULE, FRAME_W);
    q.text(14.4, y_ + 4.6, "Inputs", 2.7, 700, ACCENT);
    for (size_t i = 0; i < lines.size(); ++i)
      q.text(27, y_ + 4.6 * (i + 1), lines[i], 2.9, 600, INK2);
    y_ += h + 5;
  }

  // Estimates the room for all three tables, counting a title bar only for those with rows: 4
  // callouts and 6 key rows without a cut list need 10 * 4.9 + 2 * 5.6 = 60.2 mm. Bars repeated
  // after a page break aren't included.
  double tableHeight(const std::vector<WorkOrderCallout>& dims) const {
    size_t rows = dims.size() + in_.key.size() + in_.list.size();
    int sections = !dims.empty() + !in_.key.empty() + !in_.list.empty();
    return static_cast<double>(rows) * ROW_H + sections * BAR_H;
  }

  // Draws the drawing centred horizontally in the box at boxY, printed w x h, with lines 0.22 mm wide.
  void placeDrawing(const Drawing& d, double w, double h, double top) {
    PixelSize px = drawingPixels(w, h);
    // The stroke is given in viewBox units, so the printed width is converted back: a box 1000
    // units wide printed at 100 mm needs 0.22 * 1000 / 100 = 2.2 units.
    SurfacePtr img = rasterizeSvg(d.svg(LINE_MM * d.box.w / w), px.w, px.h);
    page().image(img.get(), MARGIN + (CONTENT_W - w) / 2, top, w, h);
  }

  void flatPatternBox(const Drawing& d, const std::vector<WorkOrderCallout>& dims) {
    double ar = d.box.w / d.box.h;
    // The size is settled from the room on the present page, before ensure. The height limit never
    // drops below 58 mm, so the box may still not fit; it then moves to the next page at this same
    // size.
    PrintSize s = flatPatternSize(ar, maxDrawingHeight(y_, tableHeight(dims)));
    // The 7.4 mm are 6.4 for the caption band and 1 that the centring below splits into 0.5 above
    // and 0.5 under the drawing.
    double boxH = s.h + 7.4;
    ensure(boxH);
    page().strokeRect(MARGIN, y_, CONTENT_W, boxH, RULE, FRAME_W);
    page().text(
        14.4, y_ + 4.2,
        "Flat Pattern (Scaled to Fit Page \u2014 Do Not Scale from Print \u00b7 [#] Matches Table Below)",
        2.5, 400, INK3);
    // Centred vertically in what lies below the caption band.
    placeDrawing(d, s.w, s.h, y_ + 6.4 + (boxH - 6.4 - s.h) / 2);
    y_ += boxH + 6;
  }

  void bar(const std::string& title) {
    page().fillRect(MARGIN, y_, CONTENT_W, BAR_H, ACCENT);
    page().text(14, y_ + 4, title, 2.9, 700, WHITE, Align::left, CONTENT_W - 4);
    y_ += BAR_H;
  }

  void section(const std::string& title, const std::vector<RowText>& rows) {
    // Cleared before the first ensure: if the title itself moves to a new page, newPage must not
    // print a bar that the next call prints again. It is set only once the bar is drawn, so that
    // later breaks repeat it.
    runningBar_.reset();
    ensure(8.6);
    bar(title);
    runningBar_ = title;
    for (size_t i = 0; i < rows.size(); ++i) {
      ensure(ROW_H);
      PageCanvas& p = page();
      if (i % 2 == 0) p.fillRect(MARGIN, y_, CONTENT_W, ROW_H, FILL);
      const double textY = y_ + 3.6;
      // The value is measured first because it decides the room for the left text: a value 30 mm
      // wide leaves 203.9 - 2 - 14 - 30 - 3 = 154.9 mm, and the limit never falls under 20 mm.
      double rightW = rows[i].right.empty() ? 0 : p.measure(rows[i].right, 3, 700);
      p.text(RIGHT - 2, textY, rows[i].right, 3, 700, INK, Align::right);
      // A long left text is shortened rather than printed over the value.
      p.text(14, textY, rows[i].left, 3, 600, INK, Align::left, std::max(20.0, RIGHT - 2 - 14 - rightW - 3));
      p.line(MARGIN, y_ + ROW_H, RIGHT, y_ + ROW_H, RULE, 0.25);
      y_ += ROW_H;
    }
    runningBar_.reset();
  }

  void auxView(const Drawing& d) {
    // With 133 mm left, the gap, the heading and the caption band still leave 109.6 mm for the
    // drawing; with less, the view gets its own page.
    if (CONTENT_END - y_ >= 133) {
      y_ += 8;
    } else {
      newPage(true);
    }
    page().text(MARGIN, y_ + 5, in_.name + " \u00b7 " + in_.auxName, 3.4, 700, INK, Align::left, CONTENT_W);
    y_ += 8;
    // The smaller of the two scales fits both width and height, so the box ends at CONTENT_END at
    // the latest and needs no call to ensure.
    double scale = std::min(DRAWING_MAX_W / d.box.w, (CONTENT_END - y_ - 7.4) / d.box.h);
    double w = d.box.w * scale, h = d.box.h * scale;
    double boxH = h + 7.4;
    page().strokeRect(MARGIN, y_, CONTENT_W, boxH, RULE, FRAME_W);
    page().text(14.4, y_ + 4.2, "Auxiliary View (Scaled to Fit \u2014 Do Not Scale from Print)", 2.5, 400,
                INK3);
    placeDrawing(d, w, h, y_ + 6.4 + (boxH - 6.4 - h) / 2);
    y_ += boxH + 6;
  }

  void footer(PageCanvas& p, size_t index, size_t count) {
    // At 261.4 mm, with its rule at 257.4, the footer lies inside the reserve below CONTENT_END,
    // where the blocks that ensure has placed don't reach.
    const double fy = PAGE_H - MARGIN - 6;
    p.line(MARGIN, fy - 4, RIGHT, fy - 4, RULE, 0.3);
    p.text(MARGIN, fy, "Fabricator: ____________    Checked By: ____________    Date: ____________", 2.7, 400,
           INK2);
    p.text(RIGHT, fy,
           "Plyforge OS \u00b7 " + in_.makerWebsite + "  Page " + std::to_string(index) + "/" +
               std::to_string(count),
           2.5, 400, INK3, Align::right);
  }

  // Only a reference: the input has to outlive the Layout.
  const WorkOrderInput& in_;
  // Held by pointer so that a PageCanvas& stays valid when the vector grows.
  std::vector<std::unique_ptr<PageCanvas>> pages_;
  double y_ = CONTENT_TOP;
  // Title of the table being printed, repeated by newPage; empty outside section.
  std::optional<std::string> runningBar_;
};

} // namespace

// Starts from the width that fills maxHeight, caps it at 185.9 mm, then lets the height limit
// decide. With maxHeight 58, a ratio of 4 gives 185.9 x 46.5 and a ratio of 0.5 ends at 29 x 58.
// The ratio must be positive, which svgViewBox ensures for the caller here.
PrintSize flatPatternSize(double ar, double maxHeight) {
  double w = std::min(DRAWING_MAX_W, std::max(40.0, maxHeight * ar));
  double h = w / ar;
  if (h > maxHeight) {
    h = maxHeight;
    w = h * ar;
  }
  return {w, h};
}

double maxDrawingHeight(double y, double tableHeight) {
  // The 19.4 mm cover the box's 7.4, the 6 after it and 6 to spare. From y = 50 that leaves 182;
  // tables of 100 mm give a drawing 82 high, tables of 150 mm give the minimum of 58.
  double available = CONTENT_END - y - 19.4;
  return std::min(110.0, std::max(58.0, available - tableHeight));
}

PixelSize drawingPixels(double wMm, double hMm) {
  double pw = wMm * DRAWING_PX_PER_MM, ph = hMm * DRAWING_PX_PER_MM;
  // Taken before scaling, so both sides shrink by one factor: 500 x 100 mm is 3000 x 600 px and
  // becomes 2600 x 520. The final minimum of 1 px keeps a very thin drawing from getting an empty
  // image.
  double longer = std::max(pw, ph);
  if (longer > DRAWING_MAX_PX) {
    pw *= DRAWING_MAX_PX / longer;
    ph *= DRAWING_MAX_PX / longer;
  }
  return {std::max(1, static_cast<int>(std::lround(pw))), std::max(1, static_cast<int>(std::lround(ph)))};
}

std::vector<SurfacePtr> renderWorkOrder(const WorkOrderInput& input,
                                        std::vector<std::vector<PlacedText>>* texts) {
  // Cleared up front so that a reused vector holds this order's pages only; it stays empty when a
  // drawing fails.
  if (texts) texts->clear();
  return Layout(input).run(texts);
}

std::string workOrderPdf(std::vector<SurfacePtr>&& pages, const std::string& title,
                         const WorkOrderDate& date) {
  std::vector<PdfPageImage> images;
  images.reserve(pages.size());
  // Each canvas is freed inside the loop, so the full-size surfaces don't all stay in memory while
  // the images pile up. The caller's vector is empty afterwards.
  for (auto& page : pages) {
    images.push_back(pageImage(page.get(), PAGE_W_PT, PAGE_H_PT));
    page.reset();
  }
  pages.clear();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d", date.year, date.month, date.day, date.hour,
                date.minute);
  PdfMeta meta;
  meta.title = title;
  meta.date = stamp;
  return pdf(images, meta);
}

std::string workOrderTitle(const std::string& name, const std::string& no) {
  return name + " cut work order " + no;
}

} // namespace pf::documents
