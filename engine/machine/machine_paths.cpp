/*
 * Turns a layout into the ordered cut paths a program is written from, or refuses the job with a
 * UserError. machinePaths runs the stages in a fixed order: checks on the uncompensated paths,
 * kerf compensation, fragment cleanup for common-edge jobs, a second overlap and sheet test, then
 * the choice of start points. The second test is needed because compensation moves the lines after
 * the first one passed. The stages share no state; each reads the job and hands its paths on by
 * value.
 */
#include "machine/machine_paths.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "base/error.hpp"
#include "geometry/primitives.hpp"
#include "geometry/sheet_geometry.hpp"
#include "machine/kerf_offset.hpp"

namespace pf {

namespace {

// The common-edge flag is passed separately because validation needs the paths with shared edges
// still present even when the job itself removes them.
geo::OrderedPathsConfig assembly(const MachineJob& job, bool commonEdge) {
  geo::OrderedPathsConfig c;
  c.commonEdge = commonEdge;
  c.startCorner = job.machine.startCorner;
  c.cutOrder = job.cutOrder;
  return c;
}

// A sheet of 0 x 0 counts as no sheet, so every bounds test is skipped for it.
bool positiveSheet(const MachineJob& job) {
  return job.sheet && job.sheet->width > 0 && job.sheet->height > 0;
}

// Touching the border is allowed: on a sheet 1000 mm wide, a maximum x of 1000.0005 passes and
// 1000.002 fails. Paths without CUT segments have no box and count as inside.
bool beyondSheet(const std::vector<geo::Path>& paths, const SheetSize& sheet) {
  const auto b = pathBounds(paths);
  return b && (b->minX < -SHEET_SLACK || b->minY < -SHEET_SLACK || b->maxX > sheet.width + SHEET_SLACK ||
               b->maxY > sheet.height + SHEET_SLACK);
}

// Several pieces drawn as loose lines with unclosed outlines would make the shared-edge removal cut the
// wrong stretches: refuse a part whose line ends meet more than two at one point.
void checkLooseLineParts(const geo::Layout& layout, const std::vector<geo::Path>& paths) {
  for (const auto& part : layout.placed()) {
    std::size_t cut = 0;
    bool allLines = true;
    for (const auto& e : part.entities) {
      if (e.layer != "CUT") continue;
      ++cut;
      allLines = allLines && e.type == geo::EntityType::Line;
    }
    // Fewer than three lines cannot enclose an area, and a part with a CUT entity other than a
    // line is not examined here.
    if (cut < 3 || !allLines) continue;
    // The closed flag is only known on the assembled paths, so the part is matched to them by id;
    // a part whose CUT paths are all closed needs no count.
    const bool allClosed = std::all_of(paths.begin(), paths.end(), [&](const geo::Path& p) {
      return p.partId != part.id || p.layer != "CUT" || p.closed;
    });
    if (allClosed) continue;
    // Line ends are counted on a grid of 1e-6 mm, so 10 and 10.0000001 share the key 10000000. In
    // a simple chain each joint is met twice; a third end at the same point means a branch or
    // touching pieces.
    std::map<std::pair<long long, long long>, int> ends;
    for (const auto& e : part.entities) {
      if (e.layer != "CUT") continue;
      for (const auto& p : e.points)
        if (++ends[{std::llround(p.x * 1e6), std::llround(p.y * 1e6)}] > 2)
          throw UserError(
              "LINE multi-part contours are not closed, so common-line cutting is unsafe; add the "
              "separating lines or import the parts separately");
    }
  }
}

std::string findingList(const std::vector<OverlapFinding>& findings) {
  std::string s;
  for (const auto& f : findings)
    s += (s.empty() ? "" : ", ") + f.partA + " / " + f.partB;
  return s;
}

} // namespace

std::optional<geo::Bounds> pathBounds(const std::vector<geo::Path>& paths) {
  std::optional<geo::Bounds> box;
  for (const auto& p : paths) {
    if (p.layer != "CUT" || p.segments.empty()) continue;
    const geo::Bounds b = geo::segmentBounds(p.segments);
    if (!box) {
      box = b;
      continue;
    }
    box->minX = std::min(box->minX, b.minX);
    box->minY = std::min(box->minY, b.minY);
    box->maxX = std::max(box->maxX, b.maxX);
    box->maxY = std::max(box->maxY, b.maxY);
  }
  // Only the limits were merged in the loop, so width and height still belong to the first path
  // and must be derived again.
  if (box) {
    box->width = box->maxX - box->minX;
    box->height = box->maxY - box->minY;
  }
  return box;
}

void validateCutLayout(const geo::Layout& layout, const MachineJob& job) {
  if (job.sheet) {
    const double w = job.sheet->width, h = job.sheet->height;
    // A sheet of 1000 x 0 is refused, while 0 x 0 passes as geometry without a sheet. NaN and
    // infinite sides are caught first, since comparisons with NaN would let them through.
    if (!std::isfinite(w) || !std::isfinite(h) || w < 0 || h < 0 || ((w == 0) != (h == 0)))
      throw UserError("Invalid sheet size; enter a valid width and height");
  }
  // Both overlap checks see each part's complete outline; whether shared edges are acceptable is
  // told to the report separately.
  const std::vector<geo::Path> plain = geo::orderedPaths(layout, assembly(job, false));
  if (job.commonEdge) checkLooseLineParts(layout, plain);
  if (job.overlapReport) {
    const auto findings = job.overlapReport(plain, job.commonEdge);
    if (!findings.empty()) {
      // One open finding among several is enough to select the open-line wording for the whole
      // list.
      const bool open = std::any_of(findings.begin(), findings.end(), [](const auto& f) { return f.open; });
      throw UserError((open ? "Open cut line crosses other parts: " : "Parts overlap: ") +
                      findingList(findings));
    }
  }
  if (positiveSheet(job)) {
    // With common edges the bounds are tested on the paths left after shared stretches are
    // removed; otherwise the paths built above are reused.
    const auto full = job.commonEdge ? geo::orderedPaths(layout, assembly(job, true)) : plain;
    if (beyondSheet(full, *job.sheet))
      throw UserError("Cut path is outside the sheet; move the parts or use a larger sheet");
  }
}

std::vector<geo::Path> compensatedPaths(const geo::Layout& layout, const MachineJob& job) {
  const double kerf = job.machine.kerf;
  if (!std::isfinite(kerf) || kerf < 0) throw UserError("Kerf must be a non-negative number in mm");
  // This is the only branch that may remove common edges, because a non-zero kerf together with
  // them is refused below.
  if (kerf == 0) return geo::orderedPaths(layout, assembly(job, job.commonEdge));
  if (kerf < MIN_KERF || kerf > MAX_KERF)
    throw UserError(
        "Non-zero kerf must be between 0.002 and 1000000mm (output coordinate precision 0.001mm)");
  if (job.commonEdge)
    throw UserError(
        "Non-zero kerf cannot be used with common-line cutting yet; turn off common-line cutting");
  const std::string& policy = job.machine.openPathPolicy;
  if (policy != "reject" && policy != "centerline") throw UserError("Invalid open-path compensation policy");
  return kerfOffsetPaths(geo::orderedPaths(layout, assembly(job, false)), kerf, policy == "centerline");
}

// Drops segments shorter than minLength and splits the path wherever that leaves a gap. Segments
// of 10, 0.001 and 5 mm in a row become two paths, because the 0.001 mm gap exceeds the 1e-6 mm
// joint tolerance. A path made only of short segments disappears.
std::vector<geo::Path> cleanCutPaths(std::vector<geo::Path> paths, double minLength) {
  std::vector<geo::Path> out;
  out.reserve(paths.size());
  for (auto& p : paths) {
    if (p.layer != "CUT") {
      out.push_back(std::move(p));
      continue;
    }
    std::vector<geo::Segment> run;
    // Each piece copies the source path's other members and takes over the collected run; clearing
    // the moved-from vector makes it usable for the next piece.
    const auto flush = [&] {
      if (run.empty()) return;
      geo::Path piece = p;
      piece.segments = std::move(run);
      run.clear();
      out.push_back(std::move(piece));
    };
    for (const auto& s : p.segments) {
      if (geo::segmentLength(s) < minLength) continue;
      if (!run.empty() && std::hypot(s.start.x - run.back().end.x, s.start.y - run.back().end.y) > 1e-6)
        flush();
      run.push_back(s);
    }
    flush();
  }
  // The pieces inherited the closed flag of the path they came from, so it is worked out again
  // from their own first and last points.
  for (auto& p : out) {
    if (p.layer != "CUT" || p.segments.empty()) continue;
    const geo::Point a = p.segments.front().start, b = p.segments.back().end;
    p.closed = std::hypot(a.x - b.x, a.y - b.y) <= 1e-6;
  }
  return out;
}

std::vector<geo::Path> machinePaths(const geo::Layout& layout, const MachineJob& job) {
  validateCutLayout(layout, job);
  std::vector<geo::Path> paths = compensatedPaths(layout, job);
  if (job.commonEdge) paths = cleanCutPaths(std::move(paths));
  const bool compensated = job.machine.kerf > 0;
  // Shared edges are not allowed in this second report, since compensated jobs cannot use
  // common-edge cutting.
  if (compensated && job.overlapReport && !job.overlapReport(paths, false).empty())
    throw UserError(
        "Parts overlap after kerf compensation; if the group has multiple pieces, cut the group apart "
        "first, then move the parts to leave spacing");
  if (positiveSheet(job) && beyondSheet(paths, *job.sheet))
    throw UserError("Compensated cut path is outside the sheet; move the parts or use a larger sheet");
  // Compensation and cleanup rebuild closed paths and with them their first points, so the start points are
  // chosen again; without a chosen corner the postprocessor's own origin corner decides, never the polygon
  // library's first vertex.
  if (job.machine.startCorner) return geo::orientPaths(std::move(paths), job.machine.startCorner);
  if (compensated || job.commonEdge)
    return geo::orientPaths(std::move(paths), defaultStartCorner(job.machine.postprocessor));
  return paths;
}

} // namespace pf
