// The relative dialect of the common CAM standard: increments in tenths of a millimetre from the position
// already written, so rounding never accumulates; arcs become chords of at most 0.05 mm height.
#include <cmath>
#include <unordered_set>

#include "base/error.hpp"
#include "geometry/primitives.hpp"
#include "machine/program.hpp"
#include "machine/program_number.hpp"

namespace pf {

namespace {

struct Writer {
  CornerMap map;
  std::vector<std::string> lines;
  long long atX = 0, atY = 0; // written position, tenths

  void move(const char* code, geo::Point sheetTarget) {
    const geo::Point t = map(sheetTarget);
    if (!std::isfinite(t.x) || !std::isfinite(t.y)) throw UserError("Invalid cut coordinates");
    const double rawX = t.x - static_cast<double>(atX) / 10, rawY = t.y - static_cast<double>(atY) / 10;
    if (std::fabs(rawX) < 0.00005 && std::fabs(rawY) < 0.00005) return;
    const long long dx = tenthsOf(rawX), dy = tenthsOf(rawY);
    lines.push_back(std::string(code) + "X" + tenthsText(dx) + "Y" + tenthsText(dy));
    atX += dx;
    atY += dy;
  }
};

std::string tenthsPoint(geo::Point p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) throw UserError("Invalid cut coordinates");
  return std::to_string(tenthsOf(p.x)) + " " + std::to_string(tenthsOf(p.y));
}

} // namespace

std::string camStdProgram(const std::vector<geo::Path>& paths, const ProgramSettings& s) {
  if (s.programUnit == "in")
    throw UserError("The common standard TXT program is always written in millimeters (0.1 mm steps); choose "
                    "millimeters as the CNC program unit for this post-processor");
  if (!std::isfinite(s.speed) || s.speed <= 0) throw UserError(CUTTING_SPEED_RULE);
  // Tenths of the speed must fit the integer count the dialect's numbers are made from.
  if (s.speed >= 1e15) throw UserError("Cutting speed is outside the range the machine can output");
  Writer w{CornerMap(s.startCorner.value_or("top-left"), s.stock.value_or(ReferenceBox{})), {}};
  w.lines = {"(1)",
             "%",
             "P1",
             "(STD WADR)",
             "(ORIGIN=" + std::string(w.map.info().programLabel) + ")",
             "(METRIC)",
             "G71",
             "(RELATIVE)",
             "G91",
             "(PART 1)"};

  // Edges already cut, by their ends in tenths (the pair in sorted order); an arc adds its centre and its
  // direction as seen in that order, so the two halves of one circle differ but a circle drawn twice does
  // not.
  std::unordered_set<std::string> edges;
  const auto once = [&](const geo::Segment& seg) {
    std::string from = tenthsPoint(seg.start), to = tenthsPoint(seg.end);
    const bool swapped = to < from;
    if (swapped) std::swap(from, to);
    std::string key = from + "|" + to;
    if (seg.isArc()) {
      key += "|" + tenthsPoint(*seg.center) + ((seg.clockwise != swapped) ? "|cw" : "|ccw");
    } else {
      key += "|L";
    }
    if (!edges.insert(key).second)
      throw UserError("Duplicate cut edges after rounding to machine coordinates; adjust part spacing or "
                      "common-line settings");
  };

  bool feedWritten = false, any = false;
  for (const auto& path : paths) {
    if (path.layer != "CUT" || path.segments.empty()) continue;
    any = true;
    w.move("G00", path.segments.front().start);
    w.lines.push_back("M04");
    if (!feedWritten) {
      w.lines.push_back("F" + tenthsText(tenthsOf(s.speed)));
      feedWritten = true;
    }
    for (const auto& seg : path.segments) {
      once(seg);
      if (!seg.isArc()) {
        w.move("G01", seg.end);
        continue;
      }
      const geo::ArcInfo a = geo::arcInfo(seg);
      if (!(a.radius > 0) || !std::isfinite(a.radius)) throw UserError("Invalid arc radius; cannot output");
      const double step = 2 * std::acos(std::max(-1.0, 1 - 0.05 / a.radius));
      const double count = std::max(2.0, std::ceil(a.sweep / step));
      const int n = static_cast<int>(count);
      const geo::Point c = *seg.center;
      for (int k = 1; k <= n; ++k) {
        if (k == n) {
          w.move("G01", seg.end);
          break;
        }
        const double t = a.start + a.direction * a.sweep * k / n;
        w.move("G01", {c.x + a.radius * std::cos(t), c.y + a.radius * std::sin(t)});
      }
    }
    w.lines.push_back("M03");
  }
  if (!any) throw UserError("No cuttable layers selected");

  w.lines.push_back("(PARK)");
  const std::size_t before = w.lines.size();
  const long long backX = -w.atX, backY = -w.atY;
  if (backX != 0 || backY != 0) {
    w.lines.push_back("G00X" + tenthsText(backX) + "Y" + tenthsText(backY));
  }
  if (w.lines.size() == before) w.lines.push_back("G00X0.0Y0.0");
  w.lines.push_back("(END OF SHEET)");
  w.lines.push_back("(END OF PROGRAM)");
  w.lines.push_back("M30");

  std::string text;
  for (const auto& l : w.lines)
    text += l + "\r\n";
  return text;
}

} // namespace pf
