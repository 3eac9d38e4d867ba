/*
 * Builds small layouts, hands them with a machine job to the path stage, and checks the cut paths
 * or the refusal that comes back. The kerf tests measure every resulting vertex against the
 * uncompensated contours, using distance helpers written here so that the geometry under test does
 * not judge itself. The refusal table and the overlap stubs compare complete sentences, where an
 * empty string stands for acceptance. Later tests cover common-line cutting, the removal of tiny
 * fragments, and the export step that turns the same kind of job into DXF or G-code text.
 */
#include "base/error.hpp"
#include "geometry/primitives.hpp"
#include "machine/machine_export.hpp"
#include "machine/machine_paths.hpp"
#include "machine_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace pf;
using namespace pf::test;

namespace {

// Takes the configuration as JSON text, so a test names just the settings it cares about and
// MachineConfig supplies or validates the rest. The initializer is positional: reordering the
// members of MachineJob would break it or silently change its meaning.
MachineJob job(const char* config, std::optional<SheetSize> sheet = std::nullopt) {
  MachineJob j{MachineConfig(Json::parse(config)), false, {}, sheet, {}};
  return j;
}

// Turns the outcome into a string that can be compared in a table: the message of a UserError, or
// an empty string when the paths were made. Other exception types are not caught here, so they
// fail the test instead of passing for a refusal.
std::string refusal(const geo::Layout& layout, const MachineJob& j) {
  try {
    machinePaths(layout, j);
  } catch (const UserError& e) {
    return e.what();
  }
  return "";
}

// For an arc this measures to the whole circle and ignores where the arc begins and ends. That is
// enough here because the round hole is two halves that cover the full circle. For a line the
// point is projected and t is clamped to 0..1, so a point beyond an end is measured to that end. A
// line must have a non-zero length, since t is divided by its squared length.
double distanceToSegment(geo::Point p, const geo::Segment& s) {
  if (s.isArc()) {
    const geo::ArcInfo a = geo::arcInfo(s);
    return std::fabs(std::hypot(p.x - s.center->x, p.y - s.center->y) - a.radius);
  }
  const double dx = s.end.x - s.start.x, dy = s.end.y - s.start.y;
  const double t =
      std::clamp(((p.x - s.start.x) * dx + (p.y - s.start.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(p.x - s.start.x - t * dx, p.y - s.start.y - t * dy);
}

// Starts from infinity so that the first segment wins whatever its distance; a contour without
// segments therefore stays infinitely far away.
double distanceToContour(geo::Point p, const geo::Path& contour) {
  double d = INFINITY;
  for (const auto& s : contour.segments)
    d = std::min(d, distanceToSegment(p, s));
  return d;
}

// A plate with a round hole, a square hole and a notch in its outline.
geo::PlacedPart plateWithHoles() {
  // The notch tip at (110, 80) is a reflex corner, so the grown outline has to move into the notch
  // there instead of around a convex corner. The outline encloses 20000 - 200 = 19800 square mm,
  // far more than both holes together.
  std::vector<geo::Entity> e = {line({0, 0}, {200, 0}),       line({200, 0}, {200, 100}),
                                line({200, 100}, {120, 100}), line({120, 100}, {110, 80}),
                                line({110, 80}, {100, 100}),  line({100, 100}, {0, 100}),
                                line({0, 100}, {0, 0})};
  e.push_back(circle({50, 50}, 25));
  for (auto& s : rectEntities(140, 20, 30, 30))
    e.push_back(s);
  return part("plate", std::move(e));
}

} // namespace

TEST(MachinePaths, KerfKeepsHalfTheKerfFromThePartAtEveryVertexHolesFirst) {
  const geo::PartsLayout layout({plateWithHoles()});
  const std::vector<geo::Path> original = geo::orderedPaths(layout);
  // 2 and 0.5 are ordinary widths; 0.002 is the smallest non-zero kerf the stage accepts, where
  // the offset of 0.001 equals the output precision.
  for (double kerf : {2.0, 0.5, 0.002}) {
    const std::vector<geo::Path> paths =
        machinePaths(layout, job(("{\"kerf\":" + std::to_string(kerf) + "}").c_str()));
    ASSERT_EQ(paths.size(), 3u);
    // Holes before the outline that holds them.
    EXPECT_FALSE(paths[0].segments[0].isArc() && paths[1].segments[0].isArc());
    // The outline must come last: its area of roughly 19800 exceeds the two holes' sum of about
    // 2860, so a hole in last place fails here.
    EXPECT_GT(paths.back().area, paths[0].area + paths[1].area) << kerf;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const geo::Path& p = paths[i];
      const bool outline = i + 1 == paths.size();
      // The source contour this path came from: the one nearest to its first point.
      const geo::Path* source = nullptr;
      for (const auto& o : original)
        if (!source ||
            distanceToContour(p.segments[0].start, o) < distanceToContour(p.segments[0].start, *source))
          source = &o;
      // The first term caps the curve allowance at 0.002 and shrinks it for narrow kerfs; the
      // others leave room for coordinate rounding. Kerf 2 gives 0.0032 and kerf 0.002 gives
      // 0.00124. The latter is wider than the 0.001 offset itself, so at that kerf it is the
      // inside test below that proves the side.
      const double tolerance = std::min(0.002, kerf / 50) + 0.001 + 0.0002;
      for (const auto& s : p.segments) {
        EXPECT_NEAR(distanceToContour(s.start, *source), kerf / 2, tolerance) << kerf << " path " << i;
        // Outlines grow (vertices outside the contour), holes shrink (vertices inside it).
        EXPECT_EQ(geo::insideContours(s.start, std::span<const geo::Path>(source, 1)), !outline)
            << kerf << " path " << i;
      }
      EXPECT_EQ(p.area < source->area, !outline) << kerf << " path " << i;
    }
    // The round hole stays two arcs, smaller by half the kerf.
    const auto round =
        std::find_if(paths.begin(), paths.end(), [](const geo::Path& p) { return p.segments[0].isArc(); });
    ASSERT_NE(round, paths.end());
    EXPECT_EQ(round->segments.size(), 2u);
    // The tolerance of 1e-9 is far tighter than the one for vertices, because a circle is offset
    // by changing its radius and not by following chords. For kerf 2 the radius goes from 25 to
    // 24.
    EXPECT_NEAR(geo::arcInfo(round->segments[0]).radius, 25 - kerf / 2, 1e-9);
  }
}

TEST(MachinePaths, StartPointsAfterCompensationDoNotDependOnHowTheContourWasDrawn) {
  // The same rectangle drawn from two different vertices in opposite directions.
  const geo::PartsLayout a({part("p", rectEntities(10, 10, 100, 50))});
  const geo::PartsLayout b({part("p", {line({110, 60}, {110, 10}), line({110, 10}, {10, 10}),
                                       line({10, 10}, {10, 60}), line({10, 60}, {110, 60})})});
  // The corner values carry their JSON quotes so they can be spliced straight into the text. The
  // empty one leaves the key out and so tests the default.
  for (const char* corner : {"", "\"bottom-left\"", "\"top-right\""}) {
    const std::string config =
        std::string("{\"kerf\":2") + (*corner ? std::string(",\"startCorner\":") + corner : "") + "}";
    const auto pa = machinePaths(a, job(config.c_str()));
    const auto pb = machinePaths(b, job(config.c_str()));
    ASSERT_EQ(pa.size(), 1u);
    ASSERT_EQ(pb.size(), 1u);
    EXPECT_EQ(pa[0].segments.front().start, pb[0].segments.front().start) << config;
    // Kerf 2 grows the rectangle by 1 on each side, from 10..110 by 10..60 to 9..111 by 9..61.
    // That puts the corners at (9, 9) and (111, 61), and the default is expected to behave as
    // bottom-left.
    const geo::Point want = std::string(corner) == "\"top-right\"" ? geo::Point{111, 61} : geo::Point{9, 9};
    // The two drawings must agree exactly, but the distance to the ideal corner is loose, so the
    // start may be a vertex near the corner and not the corner point itself.
    EXPECT_LT(std::hypot(pa[0].segments.front().start.x - want.x, pa[0].segments.front().start.y - want.y),
              0.5)
        << config;
  }
}

TEST(MachinePaths, RefusesWithTheStagesSentencesInOrder) {
  const geo::PartsLayout plate({plateWithHole("plate")});
  geo::PlacedPart small = part("small", rectEntities(0, 0, 20, 20));
  // Radius 0.5 is less than the 0.6 that a kerf of 1.2 takes away, so nothing of this hole would
  // remain.
  small.entities.push_back(circle({10, 10}, 0.5));
  const geo::PartsLayout smallHole({small});
  const geo::PartsLayout openLine({part("line", {line({0, 0}, {100, 0})})});
  const geo::PartsLayout bowTie({part("bow", {line({0, 0}, {10, 10}), line({10, 10}, {10, 0}),
                                              line({10, 0}, {0, 10}), line({0, 10}, {0, 0})})});
  // An empty sentence means the job must go through. The sheet of 200 by 100 fits the plate
  // exactly without kerf, while kerf 1 pushes the outline 0.5 over the edge and earns the sentence
  // about compensated paths. A sheet of 200 by 0 is invalid, but 0 by 0 passes and sets no limit.
  const struct {
    const geo::Layout* layout;
    MachineJob j;
    const char* sentence;
  } cases[] = {
      {&plate, job(R"({"kerf":0.001})"),
       "Non-zero kerf must be between 0.002 and 1000000mm (output coordinate precision 0.001mm)"},
      {&plate, job(R"({"kerf":0.002})"), ""},
      {&smallHole, job(R"({"kerf":1.2})"), "Kerf is too large; the round hole disappears after compensation"},
      {&openLine, job(R"({"kerf":1})"),
       "Open cut lines found; explicitly choose to keep the centerline or use zero kerf"},
      {&openLine, job(R"({"kerf":1,"openPathPolicy":"centerline"})"), ""},
      {&bowTie, job(R"({"kerf":1})"), "Cutting requires closed contours without self-intersections"},
      {&plate, job(R"({})", SheetSize{200, 100}), ""},
      {&plate, job(R"({"kerf":1})", SheetSize{200, 100}),
       "Compensated cut path is outside the sheet; move the parts or use a larger sheet"},
      {&plate, job(R"({})", SheetSize{199, 100}),
       "Cut path is outside the sheet; move the parts or use a larger sheet"},
      {&plate, job(R"({})", SheetSize{200, 0}), "Invalid sheet size; enter a valid width and height"},
      {&plate, job(R"({})", SheetSize{0, 0}), ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(refusal(*c.layout, c.j), c.sentence) << c.j.machine.toJson().dump();

  MachineJob common = job(R"({"kerf":1})");
  common.commonEdge = true;
  EXPECT_EQ(refusal(plate, common),
            "Non-zero kerf cannot be used with common-line cutting yet; turn off common-line cutting");
  // Findings of the overlap report stop the job with the pairs named.
  MachineJob reported = job(R"({})");
  // Stands in for the real overlap check and always reports two pairs, which shows that all pairs
  // are joined into one sentence.
  reported.overlapReport = [](const std::vector<geo::Path>&, bool) {
    return std::vector<OverlapFinding>{{"a", "b", false}, {"c", "d", false}};
  };
  EXPECT_EQ(refusal(plate, reported), "Parts overlap: a / b, c / d");
  reported.overlapReport = [](const std::vector<geo::Path>& paths, bool) {
    // Only the grown outlines of kerf compensation (straight segments everywhere) overlap here.
    return paths[0].segments.size() > 4 ? std::vector<OverlapFinding>{{"a", "b", false}}
                                        : std::vector<OverlapFinding>{};
  };
  // Replaces only the configuration; the stub set above stays on the job. A plain square has four
  // segments, so the stub stays silent about the original contour.
  reported.machine = MachineConfig(Json::parse(R"({"kerf":1})"));
  EXPECT_EQ(refusal(geo::PartsLayout({part("a", rectEntities(0, 0, 10, 10))}), reported),
            "Parts overlap after kerf compensation; if the group has multiple pieces, cut the group apart "
            "first, then "
            "move the parts to leave spacing");
}

TEST(MachinePaths, CommonEdgeCuttingLeavesTheSecondRectangleOpenWithoutFragments) {
  const geo::PartsLayout layout(
      {part("a", rectEntities(0, 0, 50, 50)), part("b", rectEntities(50, 0, 50, 50))});
  MachineJob j = job(R"({})");
  j.commonEdge = true;
  const auto paths = machinePaths(layout, j);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_TRUE(paths[0].closed);
  EXPECT_FALSE(paths[1].closed);
  // The squares share the edge at x = 50. The first one cuts it and stays closed, so the second
  // keeps three of its four edges and must be open.
  EXPECT_EQ(paths[1].segments.size(), 3u);
  for (const auto& p : paths)
    for (const auto& s : p.segments)
      EXPECT_GE(geo::segmentLength(s), MIN_FRAGMENT);

  // Fragments shorter than the minimum are dropped and the runs around them become paths of their own.
  geo::Path broken = rectPath(0, 0, 10, 10);
  // Puts a 0.001 long segment between the second and third sides. The old third side moves to
  // index 3 and its start is shifted to match, so the contour stays continuous and only the short
  // piece can cause the split into two runs of two sides.
  broken.segments.insert(broken.segments.begin() + 2, lineSeg({10, 10}, {10, 10.001}));
  broken.segments[3].start = {10, 10.001};
  const auto cleaned = cleanCutPaths({broken});
  ASSERT_EQ(cleaned.size(), 2u);
  EXPECT_EQ(cleaned[0].segments.size(), 2u);
  EXPECT_EQ(cleaned[1].segments.size(), 2u);
  EXPECT_FALSE(cleaned[0].closed);
}

TEST(MachineExport, GivesTheFileForTheMachine) {
  const geo::PartsLayout plate({plateWithHole("plate")});
  const MachineFile dxf =
      machineExport(plate, job(R"({"machineType":"laser","postprocessor":"laser-cypcut"})"));
  EXPECT_EQ(dxf.extension, "dxf");
  EXPECT_EQ(dxf.mime, "application/dxf");
  // Searching with the line breaks on both sides matches a whole DXF line and not part of a longer
  // word.
  EXPECT_NE(dxf.text.find("\r\nARC\r\n"), std::string::npos);
  EXPECT_NE(dxf.text.find("\r\nCUT\r\n"), std::string::npos);
  const MachineFile nc = machineExport(plate, job(R"({"fileExtension":"nc"})"));
  EXPECT_EQ(nc.extension, "nc");
  EXPECT_EQ(nc.mime, "text/plain");
  EXPECT_EQ(nc.text.substr(0, 5), "G21\r\n");
  // Caught by hand because the refusal helper calls machinePaths, while this rule is tested
  // through the export. Without ADD_FAILURE a call that does not throw would pass unnoticed.
  try {
    machineExport(plate, job(R"({"machineType":"laser","postprocessor":"laser-cypcut","kerf":1})"));
    ADD_FAILURE() << "kerf with the DXF laser";
  } catch (const UserError& e) {
    EXPECT_STREQ(e.what(),
                 "CypCut DXF is a net outline; set the app kerf to 0 and set kerf compensation in CypCut");
  }
}
