/*
 * Draws a sheet as an SVG document at 1:1 in millimetres. sheetSvg filters entities and texts by
 * profile, grows a Box around both to size the page, then writes one group per layer and a last
 * group for the texts. The outer group flips the y axis, since sheet coordinates point up and SVG
 * points down. Layer names and texts pass through validUtf8 and then xmlEscape on their way into
 * the markup.
 */
#include "geometry/svg_writer.hpp"

#include "base/error.hpp"
#include "geometry/dxf_profile.hpp"
#include "geometry/dxf_writer.hpp"
#include "geometry/primitives.hpp"
#include "geometry/utf8_text.hpp"

#include <algorithm>
#include <cmath>

namespace pf::geo {
namespace {

constexpr double MARGIN = 1; // mm around the drawing

struct Box {
  // The flag makes the first point set the box; otherwise the origin would always be part of it.
  bool empty = true;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  void add(double x, double y) {
    if (empty) {
      minX = maxX = x;
      minY = maxY = y;
      empty = false;
      return;
    }
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
};

// The estimated extent of a text: wide characters (beyond Latin-1) count one text height, the others 0.65.
void addTextExtent(Box& box, const Annotation& a) {
  double units = 0;
  for (char32_t cp : utf8CodePoints(singleLineText(a.text)))
    units += cp > 0xFF ? 1 : 0.65;
  const double width = a.height * units;
  // The run of the text relative to its anchor point: "AB" at height 10 is 13 wide, so "middle"
  // spans -6.5 to 6.5 and "end" spans -13 to 0.
  const double start = a.anchor == "end" ? -width : a.anchor == "middle" ? -width / 2 : 0;
  const double c = std::cos(rad(a.angle));
  const double s = std::sin(rad(a.angle));
  // All four corners are rotated, since any of them can be outermost at a slanted angle. A full
  // height is allowed above and below the point.
  for (double dx : {start, start + width}) {
    for (double dy : {-a.height, a.height})
      box.add(a.x + dx * c - dy * s, a.y + dx * s + dy * c);
  }
}

// XML character data and attribute values: the five entities, and no control character that XML forbids.
std::string xmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    switch (ch) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&#39;";
      break;
    default:
      // The cast matters: where char is signed, bytes of multi-byte UTF-8 characters are negative
      // and would be taken for control characters. Line breaks become spaces as well.
      if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t') {
        out += ' ';
      } else {
        out += ch;
      }
    }
  }
  return out;
}

// Valid UTF-8 only: a stray byte would make the whole document unreadable.
std::string validUtf8(std::string_view text) {
  std::string out;
  for (char32_t cp : utf8CodePoints(text))
    appendUtf8(out, cp);
  return out;
}

} // namespace

std::string sheetSvg(const SheetGeometry& sheet, const std::string& profile, const SvgOptions& options) {
  const double sw = options.strokeWidth;
  if (!std::isfinite(sw) || !(sw > 0)) throw UserError("Drawing line width must be a positive number");
  const DXFProfile p(profile);
  const std::vector<Entity> entities = p.filter(sheet.entities());
  const std::vector<Annotation> texts = p.includeText() ? sheet.annotations() : std::vector<Annotation>{};

  const Bounds b = bounds(entities);
  Box box;
  // The corners are added even when the profile keeps no entities; bounds() then returns its
  // default box.
  box.add(b.minX, b.minY);
  box.add(b.maxX, b.maxY);
  for (const auto& a : texts) {
    // The check comes before the extent, so a non-finite position or height never reaches the page
    // size.
    checkDrawingText(a);
    addTextExtent(box, a);
  }
  const double width = box.maxX - box.minX + 2 * MARGIN;
  const double height = box.maxY - box.minY + 2 * MARGIN;

  // Layers in order of first appearance, which makes the output follow the entity order.
  std::vector<std::string> order;
  for (const auto& e : entities) {
    if (std::find(order.begin(), order.end(), e.layer) == order.end()) order.push_back(e.layer);
  }

  std::string out;
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + svgCoord(width) + "mm\" height=\"" +
         svgCoord(height) + "mm\" viewBox=\"" + svgCoord(box.minX - MARGIN) + " " +
         svgCoord(box.minY - MARGIN) + " " + svgCoord(width) + " " + svgCoord(height) + "\">\n";
  out += "<title>SheetGeometry mm 1:1</title>\n";
  // The flip sends y to minY + maxY - y, which maps the box onto itself, so the viewBox needs no
  // change. With a box from 0 to 50, y = 10 is drawn at 40.
  out += "<g transform=\"translate(0 " + svgCoord(box.minY + box.maxY) +
         ") scale(1 -1)\" fill=\"none\" stroke=\"#000\" stroke-width=\"" + svgCoord(sw) + "\">\n";
  for (const auto& layer : order) {
    out += "<g data-layer=\"" + xmlEscape(validUtf8(layer)) + "\"";
    // Other layers, such as BEND, are dashed in proportion to the line width: 0.2 gives dashes of
    // 2 and gaps of 1.
    if (layer != "CUT" && layer != "MARK" && layer != "TEXT")
      out += " stroke-dasharray=\"" + svgCoord(10 * sw) + " " + svgCoord(5 * sw) + "\"";
    out += ">\n";
    for (const auto& e : entities) {
      if (e.layer == layer) out += "<path d=\"" + svgPathData(e) + "\"/>\n";
    }
    out += "</g>\n";
  }
  if (!texts.empty()) {
    out += "<g data-layer=\"TEXT\">\n";
    // Each text carries its own scale(1 -1) to undo the outer flip, which would otherwise mirror
    // the letters. The white stroke is painted before the fill and forms a halo that keeps the
    // text legible over lines.
    for (const auto& a : texts) {
      // Any unknown anchor falls back to "start", matching the extent computed in addTextExtent.
      const std::string anchor = a.anchor == "middle" || a.anchor == "end" ? a.anchor : "start";
      // The text's middle stands on its point; many readers (librsvg, so the work order too) ignore
      // dominant-baseline, a fixed shift of 0.35 em does the same in all of them.
      out += "<text transform=\"translate(" + svgCoord(a.x) + " " + svgCoord(a.y) + ") rotate(" +
             svgCoord(a.angle) + ") scale(1 -1)\" font-family=\"sans-serif\" font-size=\"" +
             svgCoord(a.height) + "\" text-anchor=\"" + anchor +
             "\" dy=\"0.35em\" fill=\"#000\" stroke=\"#fff\"" + " stroke-width=\"" +
             svgCoord(0.15 * a.height) + "\" stroke-linejoin=\"round\" paint-order=\"stroke\">" +
             xmlEscape(validUtf8(singleLineText(a.text))) + "</text>\n";
    }
    out += "</g>\n";
  }
  out += "</g>\n</svg>\n";
  return out;
}

} // namespace pf::geo
