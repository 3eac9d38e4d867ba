// The figure registry seen from the catalog's results, and figures drawn on several threads at once.
#include "base/units.hpp"
#include "catalog/compute.hpp"
#include "catalog/pages.hpp"
#include "drawing/hot_spot.hpp"
#include "drawing/render_figure.hpp"
#include "geometry/svg_writer.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <set>
#include <thread>

using namespace pf;

namespace {

// Every part of a drawing as one text, so two drawings compare in one assertion.
std::string fingerprint(const Drawing& d) {
  Json prims = Json::array();
  for (const auto& p : d.prims)
    prims.push_back(toJson(p));
  Json texts = Json::array();
  for (const auto& a : d.annotations)
    texts.push_back({a.at.x, a.at.y, a.height, a.text, a.angle, a.anchor});
  Json callouts = Json::array();
  for (const auto& c : d.callouts)
    callouts.push_back({c.number, c.label});
  // The id is part of the text, so two drawings compare equal only when they were made under the
  // same id.
  return Json{{"id", d.id},
              {"svg", d.svg},
              {"hots", drawing::hotJson(d.hots)},
              {"prims", prims},
              {"texts", texts},
              {"callouts", callouts},
              {"scaled", d.scaledNote}}
      .dump();
}

std::string fingerprint(const std::optional<drawing::FigureGeometry>& g) {
  // The marker for missing geometry. The thread test compares against it to reject jobs that
  // produced nothing.
  if (!g) return "none";
  Json callouts = Json::array();
  for (const auto& c : g->dims)
    callouts.push_back({c.number, c.label});
  return geo::sheetSvg(g->geometry) + callouts.dump();
}

// One drawing task. run is called several times and from two threads at once, so it must not
// change anything it captures.
struct Job {
  std::string name;
  std::function<std::string()> run;
};

// Every figure of the built families, in both units: the screen's flat view with its overlay, a 3D
// frame, the export drawing and the export geometry.
std::vector<Job> jobs() {
  // name labels a failure, key picks the catalog page, and vals replaces that page's defaults.
  struct Tee {
    const char* name;
    const char* key;
    Values vals;
  };
  const std::vector<Tee> tees{
      {"t1_con", "t1", {{"t1_mode", "con"}}},
      {"t1_ecc", "t1", {{"t1_mode", "ecc"}}},
      {"t2", "t2", {}},
      {"t3_pipe", "t3", {}},
      {"t3_plane", "t3", {{"t3_view", "Plane ellipse hole"}}},
      {"r1_obl_4", "r1", {{"r1_mode", "obl"}, {"r1_parts", "4"}}},
      {"r2_3", "r2", {{"r2_parts", "3"}}},
      {"r3_2", "r3", {{"r3_sheets", "2"}}},
      {"r5", "r5", {}},
      {"r7_pole", "r7", {{"r7_cap", "0"}, {"r7_pick", "5"}}},
      {"s1", "s1", {}},
      {"s2_8", "s2", {{"s2_parts", "8"}}},
      {"e1_half", "e1", {}},
      {"e1_set", "e1", {{"e1_view", "Full set"}, {"e1_12_f", "0.6"}}},
      {"e3_link", "e3", {{"e3_mode", "link"}}},
      {"e4_heart", "e4", {{"e4_mode", "heart"}}},
      {"e5_edge", "e5", {{"e5_mode", "edge"}}},
      {"h1", "h1", {}},
      {"h1_cut", "h1", {{"h1_view", "Cut gore"}}},
      {"h2", "h2", {}},
      {"v5", "v5", {}},
      {"v6", "v6", {{"v6_l2", "30"}}},
      {"v7", "v7", {{"v7_A", "4"}, {"v7_B", "5"}, {"v7_E", "40"}}},
      {"v1_box", "v1", {{"v1_mode", "box"}}},
      {"v1_fl", "v1", {{"v1_mode", "fl"}, {"v1_Cf", "1000"}, {"v1_Ci", "600"}, {"v1_flap", "1"}}},
      {"v4_belt", "v4", {{"v4_mode", "belt"}}},
      {"v4_sock", "v4", {{"v4_mode", "sock"}}},
      {"v4_cap", "v4", {{"v4_mode", "cap"}}}};
  std::vector<Job> out;
  for (const auto& t : tees)
    for (int unit : {UNIT_MM, UNIT_IN}) {
      const std::string name = std::string(t.name) + (unit == UNIT_MM ? " mm" : " in");
      // Computed once here, on the calling thread, and shared by the four jobs below. The threads
      // therefore exercise drawing rather than computing, and they do so on the same Result
      // object. The shared pointer keeps it alive after this loop has moved on.
      auto r = std::make_shared<const Result>(
          drawing::computeWithFigures(t.key, CalcInput{t.vals, unitAt(unit), FabMode::Manual}));
      out.push_back({name + " flat", [r] { return fingerprint(r->fig({0, -0.62, 0.3, false, "g7"})); }});
      out.push_back({name + " 3d", [r] { return fingerprint(r->fig({0.8, -0.4, 0.25, false, "g8"})); }});
      out.push_back({name + " export", [r] { return fingerprint(r->fig({0, -0.62, 0.3, true, "g9"})); }});
      out.push_back({name + " geometry", [r, unit] { return fingerprint(drawing::figGeo(*r, unit)); }});
    }
  return out;
}

} // namespace

// Walks each page and mode of the catalog and asks, for the first and the second figure, whether
// the kind named in the result's data has a prepare function and whether the result received a
// drawing hook. The kinds themselves must be unique.
TEST(FigureRegistry, EveryFigureOfTheCatalogHasItsRenderer) {
  std::set<std::string_view> kinds;
  for (auto k : drawing::figureKinds())
    EXPECT_TRUE(kinds.insert(k).second) << k;
  EXPECT_TRUE(kinds.count("teePiece"));
  EXPECT_TRUE(kinds.count("miterPlane"));
  int figures = 0;
  for (const auto& page : PAGES)
    for (const auto& mode : modeIds(page)) {
      Values vals;
      // An empty mode id stands for a page without modes, so no mode field is set.
      if (!mode.empty()) vals[page.key + "_mode"] = mode;
      Result r = drawing::computeWithFigures(page.key, CalcInput{vals, Unit::Mm, FabMode::Manual});
      for (bool second : {false, true}) {
        const FigureData& d = second ? r.fig2Data : r.figData;
        // A result without data in this slot has no figure there, which is not an error.
        if (d.empty()) continue;
        ++figures;
        EXPECT_TRUE(drawing::figurePrepareOf(d.kind())) << page.key << " " << mode << ": " << d.kind();
        EXPECT_TRUE(second ? static_cast<bool>(r.fig2) : static_cast<bool>(r.fig)) << page.key << " " << mode;
      }
    }
  // Without this count the test would pass even if every result came back without figure data and
  // nothing had been checked.
  EXPECT_GE(figures, 4); // at least the tees' own
}

// Draws all jobs one after the other for reference, then on two threads, and compares each text
// with the reference. A difference means that drawing depends on state shared between calls.
TEST(FigureRegistry, TwoThreadsDrawTheSameAsOneAfterTheOther) {
  const std::vector<Job> all = jobs();
  std::vector<std::string> alone;
  for (const auto& j : all)
    alone.push_back(j.run());
  // Stops on missing geometry; otherwise "none" would equal "none" below and the comparison would
  // prove nothing.
  for (size_t i = 0; i < all.size(); ++i)
    ASSERT_NE(alone[i], fingerprint(std::optional<drawing::FigureGeometry>{})) << all[i].name;

  // Both threads draw every figure, starting together and in opposite orders, so that the same and
  // different figures are drawn at the same moment.
  constexpr int ROUNDS = 3;
  // Both vectors get their full size before the threads start, and each thread writes to its own
  // vector, so the test needs no lock and adds no data race itself.
  std::vector<std::string> forward(all.size() * ROUNDS), backward(all.size() * ROUNDS);
  std::latch start(2);
  auto work = [&](std::vector<std::string>& out, bool reverse) {
    // Neither thread goes on until both have arrived, so that a fast first thread cannot finish
    // before the second begins.
    start.arrive_and_wait();
    for (int round = 0; round < ROUNDS; ++round)
      for (size_t k = 0; k < all.size(); ++k) {
        // Reversing changes the order of the work, not the slot: with 10 jobs, k = 0 runs job 9
        // and stores it in slot 9 of its round, so both vectors line up with alone.
        size_t i = reverse ? all.size() - 1 - k : k;
        out[round * all.size() + i] = all[i].run();
      }
  };
  // std::thread copies its arguments; std::ref makes the worker fill the vector that is read after
  // the join.
  std::thread a(work, std::ref(forward), false);
  std::thread b(work, std::ref(backward), true);
  // Both joins must come before the comparison, which reads what the threads wrote.
  a.join();
  b.join();
  for (int round = 0; round < ROUNDS; ++round)
    for (size_t i = 0; i < all.size(); ++i) {
      EXPECT_EQ(forward[round * all.size() + i], alone[i]) << all[i].name;
      EXPECT_EQ(backward[round * all.size() + i], alone[i]) << all[i].name;
    }
}
