/*
 * Formats nesting results for output: one set of functions builds JSON values, the other writes
 * text to a stream or returns a sentence. They only read the layout, result or overlap list passed
 * in and keep no state, so they can be called in any order. Text output rounds its numbers through
 * a shared helper, while the JSON carries the values unrounded.
 */
#include "nest_report.hpp"

#include "nesting/project_file.hpp"

#include <charconv>

namespace pf::cli {
namespace {

// std::to_chars ignores the locale, so the decimal sign is a point everywhere. A ratio of 0.7796,
// passed as 77.96 with one decimal, gives "78.0".
std::string fixed(double v, int decimals) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

Json boundsJson(const geo::Bounds& b) {
  return Json{{"minX", b.minX}, {"minY", b.minY}, {"maxX", b.maxX}, {"maxY", b.maxY}};
}

} // namespace

std::string nestNotice(const nest::NestResult& r) {
  std::string s =
      "Nested " + std::to_string(r.placed) + " pcs, utilization " + fixed(r.utilization.ratio * 100, 1) + "%";
  if (!r.unplaced.empty())
    s += "; could not fit " + std::to_string(r.unplaced.size()) + " pcs; left in the unplaced tray below";
  return s;
}

Json utilizationJson(const nest::Utilization& u) {
  return Json{
      {"area", u.area}, {"sheet", u.sheet}, {"ratio", u.ratio}, {"parts", u.parts}, {"onSheet", u.onSheet}};
}

// Joins two views of the same part by index: id, label, source and transform come from parts()[i],
// the box from placed()[i]. This relies on both sequences having the same order, and on each
// placed part having bounds.
Json placementsJson(const nest::NestingLayout& l) {
  Json out = Json::array();
  const auto placed = l.placed();
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const nest::PartRecord& p = l.parts()[i];
    Json j = Json::object();
    j["id"] = p.id;
    // A missing label or source is written as null, so the key is present in each entry.
    j["label"] = p.label ? Json(*p.label) : Json();
    j["source"] = p.source ? nest::toJson(*p.source) : Json();
    j["angle"] = p.transform.angle;
    j["mirrorX"] = p.transform.mirrorX;
    j["mirrorY"] = p.transform.mirrorY;
    j["dx"] = p.transform.dx;
    j["dy"] = p.transform.dy;
    j["bounds"] = boundsJson(*placed[i].bounds);
    out.push_back(j);
  }
  return out;
}

Json trayJson(const nest::NestingLayout& l) {
  Json out = Json::array();
  for (const auto& p : l.tray())
    out.push_back(Json{{"id", p.id}, {"label", p.label ? Json(*p.label) : Json()}});
  return out;
}

Json overlapsJson(const std::vector<nest::Overlap>& overlaps) {
  Json out = Json::array();
  for (const auto& o : overlaps) {
    Json j{{"partA", o.partA}, {"partB", o.partB}, {"area", o.area}};
    // Only an overlap with a kind gets "kind" and "length"; readers can tell an open-line
    // intrusion from an area overlap by whether "kind" is there.
    if (o.kind) {
      j["kind"] = *o.kind;
      j["length"] = o.length;
    }
    out.push_back(j);
  }
  return out;
}

std::vector<std::string> outsideParts(const nest::NestingLayout& l) {
  std::vector<std::string> out;
  const double w = l.stock().width, h = l.stock().height;
  for (const auto& p : l.placed()) {
    const auto& b = *p.bounds;
    // The tolerance absorbs rounding at the edges: on a sheet 1000 wide, a maxX of 1000.0005
    // passes and 1000.002 is reported. One side beyond it is enough.
    if (b.minX < -0.001 || b.minY < -0.001 || b.maxX > w + 0.001 || b.maxY > h + 0.001) out.push_back(p.id);
  }
  return out;
}

void printPlacements(std::ostream& out, const nest::NestingLayout& l) {
  const auto placed = l.placed();
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const nest::PartRecord& p = l.parts()[i];
    const auto& b = *placed[i].bounds;
    // Rounded for reading: an angle of 44.6 prints as 45 and box corners keep one decimal. The
    // same index pairing as in placementsJson applies here.
    out << p.id << "  " << (p.label ? *p.label : "") << "  angle " << fixed(p.transform.angle, 0)
        << (p.transform.mirrorX ? " mirrored x" : "") << (p.transform.mirrorY ? " mirrored y" : "")
        << "  box " << fixed(b.minX, 1) << ", " << fixed(b.minY, 1) << " to " << fixed(b.maxX, 1) << ", "
        << fixed(b.maxY, 1) << "\n";
  }
  if (!l.tray().empty()) {
    out << "Tray:";
    for (const auto& p : l.tray())
      out << " " << p.id;
    out << "\n";
  }
}

void printOverlaps(std::ostream& out, const std::vector<nest::Overlap>& overlaps) {
  if (overlaps.empty()) {
    out << "No closed-solid overlap or cross-group open-line intrusion found.\n";
    return;
  }
  out << "Cut interference: ";
  for (std::size_t i = 0; i < overlaps.size(); ++i) {
    const auto& o = overlaps[i];
    // The kind decides the measure shown: a length in mm for an open line, otherwise an area in
    // mm². The separator is empty for the first entry only.
    out << (i ? ", " : "") << o.partA << " / " << o.partB << " (approx. "
        << (o.kind ? fixed(o.length, 2) + " mm open line" : fixed(o.area, 2) + " mm² overlap") << ")";
  }
  out << ".\n";
}

} // namespace pf::cli
