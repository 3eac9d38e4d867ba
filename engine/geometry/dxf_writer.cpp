/*
 * Builds DXF text from placed parts. DxfText gathers group code and value pairs in one string;
 * lengths go through a finite check and the unit factor, and every number ends in dxfNumber.
 * layoutDxf writes a header with the unit, then the segments, either of the entities themselves or
 * of cuttingPaths, then the texts, and closes the section and the file. sheetDxf picks entities
 * and texts by a profile and hands them to layoutDxf.
 */
#include "geometry/dxf_writer.hpp"

#include "base/error.hpp"
#include "geometry/dxf_profile.hpp"
#include "geometry/dxf_unicode.hpp"
#include "geometry/primitives.hpp"
#include "geometry/utf8_text.hpp"

#include <charconv>
#include <cmath>

namespace pf::geo {
namespace {

constexpr double MM_PER_INCH = 25.4;

// Decimal rounding to 8 places through the decimal text itself (locale-independent), so that a value rounds
// as it would be written.
double roundTo8(double v) {
  // The largest double has 309 integer digits; with a sign, a point and 8 decimals that makes 319
  // characters, so the buffer holds any value.
  char fixed[400];
  const auto res = std::to_chars(fixed, fixed + sizeof fixed, v, std::chars_format::fixed, 8);
  double r = v;
  std::from_chars(fixed, res.ptr, r);
  return r;
}

class DxfText {
public:
  DxfText(double unitFactor, bool fullPrecision) : u_(unitFactor), full_(fullPrecision) {}

  void pair(int code, std::string_view value) {
    out_ += std::to_string(code);
    out_ += "\r\n";
    out_ += value;
    out_ += "\r\n";
  }
  void number(int code, double v) { pair(code, dxfNumber(v, full_)); }
  // The finite check comes before scaling. With the inch factor 50.8 mm is written as 2.
  void length(int code, double v) { number(code, checked(v) * u_); }
  void angle(int code, double degrees) {
    // Rounding can carry 359.999999999 up to 360; the file keeps angles in [0, 360).
    double a = full_ ? degrees : roundTo8(degrees);
    // One subtraction is enough because writeSegment passes angles from angleAbout, which are
    // below 360 before rounding.
    if (a >= 360) a -= 360;
    number(code, a);
  }

  void line(const std::string& layer, Point a, Point b) {
    pair(0, "LINE");
    pair(8, layer);
    length(10, a.x);
    length(20, a.y);
    pair(30, "0");
    length(11, b.x);
    length(21, b.y);
    pair(31, "0");
  }
  void arc(const std::string& layer, Point c, double r, double a0, double a1) {
    pair(0, "ARC");
    pair(8, layer);
    length(10, c.x);
    length(20, c.y);
    pair(30, "0");
    length(40, r);
    angle(50, a0);
    angle(51, a1);
  }
  void circle(const std::string& layer, Point c, double r) {
    pair(0, "CIRCLE");
    pair(8, layer);
    length(10, c.x);
    length(20, c.y);
    pair(30, "0");
    length(40, r);
  }

  // Moves the text out, so it is called once, after the last pair.
  std::string take() { return std::move(out_); }

private:
  static double checked(double v) {
    if (!std::isfinite(v)) throw UserError("Invalid DXF coordinate");
    return v;
  }

  double u_;
  bool full_;
  std::string out_;
};

// Angle of p about c in degrees, in [0, 360).
double angleAbout(Point c, Point p) {
  double a = deg(std::atan2(p.y - c.y, p.x - c.x));
  // atan2 returns -180 to 180, so the lower half plane is lifted by a turn. A tiny negative such
  // as -1e-15 plus 360 rounds to exactly 360, which the next line brings back to 0.
  if (a < 0) a += 360;
  if (a >= 360) a -= 360;
  return a;
}

void writeSegment(DxfText& dxf, const std::string& layer, const Segment& s) {
  if (!s.center) {
    dxf.line(layer, s.start, s.end);
    return;
  }
  const Point c = *s.center;
  // The radius is measured at the start point only; the end contributes just its angle.
  const double r = std::hypot(s.start.x - c.x, s.start.y - c.y);
  const double aStart = angleAbout(c, s.start);
  const double aEnd = angleAbout(c, s.end);
  // DXF arcs run counterclockwise: a clockwise segment is the same arc written from its end to its start.
  if (s.clockwise) {
    // A clockwise arc from 90 to 0 degrees is written as 0 to 90, which covers the same quarter.
    dxf.arc(layer, c, r, aEnd, aStart);
  } else {
    dxf.arc(layer, c, r, aStart, aEnd);
  }
}

std::string layerName(const std::string& layer) {
  // A line break inside a value would end its line early and shift every following code and value
  // pair.
  if (layer.find_first_of("\r\n") != std::string::npos) throw UserError("Invalid layer name");
  return dxfAsciiText(layer);
}

void writeText(DxfText& dxf, const Annotation& a) {
  checkDrawingText(a);
  // Horizontal justification codes of group 72: 0 left, 1 centre, 2 right. Any anchor other than
  // "end" or "middle" counts as left.
  const char* align = a.anchor == "end" ? "2" : a.anchor == "middle" ? "1" : "0";
  dxf.pair(0, "TEXT");
  dxf.pair(8, "TEXT");
  dxf.length(10, a.x);
  dxf.length(20, a.y);
  dxf.pair(30, "0");
  dxf.length(40, a.height);
  dxf.pair(1, dxfAsciiText(singleLineText(a.text)));
  // The rotation goes out as a plain number, neither scaled by the unit nor folded into [0, 360)
  // like arc angles; -90 stays -90.
  dxf.number(50, a.angle);
  dxf.pair(72, align);
  // Vertical justification 2 puts the middle of the text on its point.
  dxf.pair(73, "2");
  // The alignment point repeats the anchor: CAD programs place an aligned text by this point.
  dxf.length(11, a.x);
  dxf.length(21, a.y);
  dxf.pair(31, "0");
}

} // namespace

void checkDrawingText(const Annotation& a) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.height) || !std::isfinite(a.angle) ||
      !(a.height > 0))
    throw UserError("Invalid drawing text coordinates or font size");
}

std::string dxfNumber(double v, bool fullPrecision) {
  if (!std::isfinite(v)) throw UserError("Invalid DXF coordinate");
  // Rounding precedes the zero test because it can itself produce a negative zero: -0.000000001
  // becomes -0.
  if (!fullPrecision) v = roundTo8(v);
  if (v == 0) v = 0; // no "-0"
  // Plain decimals (CAM programs read "10000000" but not always "1e+07"); only tiny magnitudes, which the
  // rounding leaves just with full precision, take the exponent form.
  char buf[400];
  const auto fmt = v != 0 && std::abs(v) < 1e-5 ? std::chars_format::general : std::chars_format::fixed;
  const auto res = std::to_chars(buf, buf + sizeof buf, v, fmt);
  return std::string(buf, res.ptr);
}

std::string layoutDxf(const Layout& layout, const DxfWriterOptions& config) {
  const bool inches = config.dxfUnit == "in";
  DxfText dxf(inches ? 1 / MM_PER_INCH : 1, config.fullPrecision);

  dxf.pair(0, "SECTION");
  dxf.pair(2, "HEADER");
  dxf.pair(9, "$ACADVER");
  dxf.pair(1, "AC1009");
  dxf.pair(9, "$INSUNITS");
  // The declared unit must agree with the factor given to DxfText, or a reader would see the
  // drawing 25.4 times too large or too small.
  dxf.pair(70, inches ? "1" : "4");
  dxf.pair(9, "$MEASUREMENT");
  dxf.pair(70, inches ? "0" : "1");
  dxf.pair(0, "ENDSEC");
  dxf.pair(0, "SECTION");
  dxf.pair(2, "ENTITIES");

  if (config.preserveSourceCircles) {
    for (const auto& part : layout.placed()) {
      for (const auto& e : part.entities) {
        const std::string layer = layerName(e.layer);
        // Circles are taken out before segments(), which would split each one into two half arcs.
        if (e.type == EntityType::Circle) {
          dxf.circle(layer, Point{e.x, e.y}, e.r);
          continue;
        }
        for (const auto& s : segments(e))
          writeSegment(dxf, layer, s);
      }
    }
  } else {
    for (const auto& path : cuttingPaths(layout, config.paths)) {
      const std::string layer = layerName(path.layer);
      for (const auto& s : path.segments)
        writeSegment(dxf, layer, s);
    }
  }

  for (const auto& a : config.annotations)
    writeText(dxf, a);

  dxf.pair(0, "ENDSEC");
  dxf.pair(0, "EOF");
  return dxf.take();
}

std::string sheetDxf(const SheetGeometry& sheet, const std::string& profile, DxfWriterOptions config) {
  const DXFProfile p(profile);
  // The config is a copy, so replacing its annotations leaves the caller's options untouched.
  config.annotations = p.includeText() ? sheet.annotations() : std::vector<Annotation>{};
  return layoutDxf(sheet.layout(profile), config);
}

} // namespace pf::geo
