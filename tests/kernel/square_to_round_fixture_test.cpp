// The square-to-round pieces of a spread of inputs against their recorded outlines: point counts, V marks,
// division lines, boxes, coordinate sums and first points per piece, and the corner notches. The
// development places triangle after triangle, so any change in its arithmetic or order moves the cut
// outline; this catches it before a cut file does.
#include "base/json.hpp"
#include "kernel/square_to_round.hpp"
#include "support/test_paths.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace pf {
namespace {

void expectNear(double want, double got, const std::string& what) {
  EXPECT_LE(std::fabs(want - got), 1e-9 * std::max(1.0, std::fabs(want)))
      << what << ": " << want << " vs " << got;
}

TEST(SqPieces, OutlinesMatchTheRecordedFixture) {
  std::ifstream file(test::sourceDir() / "tests" / "kernel" / "fixtures" / "square_to_round_pieces.json");
  ASSERT_TRUE(file) << "The fixture file is missing.";
  const Json cases = Json::parse(file);
  ASSERT_FALSE(cases.empty());
  for (const Json& c : cases) {
    const std::string name = c["name"];
    SCOPED_TRACE(name);
    const Json& j = c["in"];
    SqPiecesInput in;
    in.x0 = j["x0"];
    in.x1 = j["x1"];
    in.W = j["W"];
    in.H = j["H"];
    in.r = j["r"];
    in.n = j["n"];
    in.parts = j["parts"];
    in.aSq = j["aSq"];
    in.aRd = j["aRd"];
    in.lap = j["lap"];
    if (j.contains("mark")) in.mark = SqMark{j["mark"][0], j["mark"][1]};
    const SqPieceSet set = sqPieces(in);

    const Json& notches = c["notches"];
    ASSERT_EQ(set.cornerNotch.size(), notches.size());
    for (size_t i = 0; i < notches.size(); ++i) {
      EXPECT_EQ(set.cornerNotch[i].piece, notches[i][0].get<int>());
      EXPECT_EQ(set.cornerNotch[i].q, notches[i][1].get<int>());
      expectNear(notches[i][2], set.cornerNotch[i].deg, "notch angle");
      EXPECT_EQ(set.cornerNotch[i].overlap, notches[i][3].get<bool>());
    }
    const Json& pieces = c["pieces"];
    ASSERT_EQ(set.pieces.size(), pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
      const SqPiece& pc = set.pieces[i];
      const Json& p = pieces[i];
      ASSERT_EQ(pc.outline.size(), p["points"].get<size_t>()) << "piece " << i + 1;
      EXPECT_EQ(pc.marks, p["marks"].get<int>()) << "piece " << i + 1;
      EXPECT_EQ(pc.lines.size(), p["lines"].get<size_t>()) << "piece " << i + 1;
      expectNear(p["box"][0], pc.box.x0, "box x0");
      expectNear(p["box"][1], pc.box.y0, "box y0");
      expectNear(p["box"][2], pc.box.x1, "box x1");
      expectNear(p["box"][3], pc.box.y1, "box y1");
      double sx = 0, sy = 0;
      for (const auto& o : pc.outline) {
        sx += o.p.x;
        sy += o.p.y;
      }
      expectNear(p["sum"][0], sx, "sum of x");
      expectNear(p["sum"][1], sy, "sum of y");
      expectNear(p["first"][0], pc.outline.front().p.x, "first x");
      expectNear(p["first"][1], pc.outline.front().p.y, "first y");
    }
  }
}

} // namespace
} // namespace pf
