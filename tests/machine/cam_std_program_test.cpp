// The relative dialect has no outside reader: these tests replay its text with their own small reader.
#include "base/error.hpp"
#include "machine/program.hpp"
#include "machine_fixtures.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

using namespace pf;
using pf::test::circlePath;
using pf::test::rectPath;

namespace {

// What replay() gathers. Positions are whole tenths of a millimeter, so adding up relative moves
// is exact and closure can be tested with ==. An empty failure means the text was accepted; after
// a failure the cuts and the final position may be incomplete.
struct Replay {
  std::vector<std::string> lines;
  // The first point of each cut is where the torch came on, so a closed rectangle has five points,
  // the last equal to the first.
  std::vector<std::vector<std::pair<long long, long long>>> cuts; // visited points of each cut, tenths
  long long x = 0, y = 0;                                         // final position, tenths
  int feedLines = 0;
  int moves = 0;
  std::string failure;
};

// Expects one digit after the point, which MOVE guarantees. The sign is taken off first because
// the whole part of "-0.5" would parse as 0 and lose it. "-3.4" gives 3 * 10 + 4 = 34, then -34.
long long tenths(const std::string& t) {
  const bool neg = t[0] == '-';
  const std::string u = neg ? t.substr(1) : t;
  const auto dot = u.find('.');
  const long long v = std::stoll(u.substr(0, dot)) * 10 + (u[dot + 1] - '0');
  return neg ? -v : v;
}

// Reads the program as a controller of the dialect would, judging frame, words, torch pairs and closure.
Replay replay(const std::string& text) {
  Replay r;
  if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") r.failure = "text does not end with CR LF";
  std::size_t at = 0;
  // Splits at CR LF only, so a CR or LF still inside a line is a bare one.
  while (at < text.size()) {
    const auto end = text.find("\r\n", at);
    if (end == std::string::npos) break;
    const std::string line = text.substr(at, end - at);
    if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos)
      r.failure = "bare line break";
    r.lines.push_back(line);
    at = end + 2;
  }
  const std::vector<std::string> head = {"(1)", "%", "P1", "(STD WADR)"};
  for (std::size_t i = 0; i < head.size(); ++i)
    if (r.lines.size() <= i || r.lines[i] != head[i]) r.failure = "frame line " + std::to_string(i);
  static const std::regex ORIGIN(R"(\(ORIGIN=(BOTTOM|TOP) (LEFT|RIGHT)\))");
  // The size is tested first so that the indexing after it stays in range. The same holds for the
  // end lines below, where 15 is the ten frame lines plus (PARK), the park move and the three
  // closing lines.
  if (r.lines.size() < 10 || !std::regex_match(r.lines[4], ORIGIN) || r.lines[5] != "(METRIC)" ||
      r.lines[6] != "G71" || r.lines[7] != "(RELATIVE)" || r.lines[8] != "G91" || r.lines[9] != "(PART 1)")
    r.failure = "frame lines";
  const std::vector<std::string> tail = {"(END OF SHEET)", "(END OF PROGRAM)", "M30"};
  if (r.lines.size() < 15 || r.lines[r.lines.size() - 5] != "(PARK)" ||
      !std::equal(tail.begin(), tail.end(), r.lines.end() - 3))
    r.failure = "end lines";
  static const std::regex MOVE(R"((G00|G01)X(-?[0-9]+\.[0-9])Y(-?[0-9]+\.[0-9]))");
  static const std::regex FEED(R"(F[0-9]+\.[0-9])");
  bool on = false;
  std::pair<long long, long long> pierce{};
  // Starts after the frame and stops before the three closing lines, so the park move is replayed
  // too. Written as i + 3 because the size is unsigned. The loop does not run after a frame fault
  // and ends at the first fault in the body.
  for (std::size_t i = 10; i + 3 < r.lines.size() && r.failure.empty(); ++i) {
    const std::string& l = r.lines[i];
    std::smatch m;
    if (l == "M04") {
      if (on) r.failure = "torch on twice";
      on = true;
      pierce = {r.x, r.y};
      r.cuts.push_back({pierce});
    } else if (l == "M03") {
      if (!on) r.failure = "torch off twice";
      on = false;
      // Compared while the position is still that of the last cutting move; no tolerance is needed
      // in tenths.
      if (std::pair{r.x, r.y} != pierce) r.failure = "a cut does not close";
    } else if (std::regex_match(l, FEED)) {
      ++r.feedLines;
      if (!on) r.failure = "feed line with the torch off";
    } else if (std::regex_match(l, m, MOVE)) {
      // Catches both mistakes: G01 with the torch off and G00 with it on. The park move must
      // therefore be a G00.
      if ((m[1] == "G01") != on) r.failure = "move code does not match the torch: " + l;
      // Checked on the text, since tenths() turns "-0.0" into a plain 0.
      if (m[2] == "-0.0" || m[3] == "-0.0") r.failure = "signed zero: " + l;
      r.x += tenths(m[2]);
      r.y += tenths(m[3]);
      ++r.moves;
      if (on) r.cuts.back().push_back({r.x, r.y});
    } else if (l != "(PARK)") {
      r.failure = "unknown line: " + l;
    }
  }
  if (on) r.failure = "torch left on";
  return r;
}

ProgramSettings camStd(ReferenceBox box = ReferenceBox::sized(100, 50)) {
  ProgramSettings s;
  s.postprocessor = "plasma-cam-std";
  s.stock = box;
  return s;
}

} // namespace

// The third path has corners off the 0.1 mm grid, such as 3.33 + 11.11 = 14.44, so a rounding
// remainder would show as an open cut or a park position away from zero. The single feed line
// covers all three cuts.
TEST(CamStdProgram, ReplaysToClosedCutsAndParksAtTheOriginFromEveryCorner) {
  const std::vector<geo::Path> paths = {circlePath(50, 25, 10), rectPath(0, 0, 100, 50),
                                        rectPath(3.33, 7.77, 11.11, 4.44)};
  for (const char* corner : {"top-left", "top-right", "bottom-left", "bottom-right"}) {
    ProgramSettings s = camStd();
    s.startCorner = corner;
    const Replay r = replay(camStdProgram(paths, s));
    EXPECT_EQ(r.failure, "") << corner;
    EXPECT_EQ(r.cuts.size(), 3u) << corner;
    EXPECT_EQ(r.feedLines, 1) << corner;
    EXPECT_EQ(std::pair(r.x, r.y), std::pair(0LL, 0LL)) << corner;
    // The rectangle's corners land on the box corners in machine tenths.
    ASSERT_EQ(r.cuts[1].size(), 5u) << corner;
    // The rectangle fills the 100 x 50 box, so whichever corner is the origin, its points have x 0
    // or 1000 and y 0 or 500 in tenths.
    for (const auto& [x, y] : r.cuts[1]) {
      EXPECT_TRUE(x == 0 || x == 1000) << corner;
      EXPECT_TRUE(y == 0 || y == 500) << corner;
    }
  }
}

TEST(CamStdProgram, WritesTheDialectsExamples) {
  // Its start (10, 40) lies 50 - 40 = 10 below the top of the box, hence X10.0Y10.0 in the first
  // move.
  geo::Path p = rectPath(10, 40, 5, 5);
  const std::string text = camStdProgram({p}, camStd());
  const Replay r = replay(text);
  EXPECT_EQ(r.failure, "");
  EXPECT_EQ(r.lines[4], "(ORIGIN=TOP LEFT)");
  EXPECT_EQ(r.lines[10], "G00X10.0Y10.0");
  EXPECT_EQ(r.lines[11], "M04");
  EXPECT_EQ(r.lines[12], "F1200.0");
  EXPECT_EQ(r.lines[13], "G01X5.0Y0.0"); // y grows downward from the top-left corner

  // A full circle of radius 10: 16 chords per half circle (chord height at most 0.05 mm).
  const Replay c = replay(camStdProgram({circlePath(50, 25, 10)}, camStd()));
  EXPECT_EQ(c.failure, "");
  // The torch-on point plus 32 chord ends. With 16 chords per half the height is 10 * (1 - cos(pi
  // / 32)), about 0.048 mm; 15 chords would give about 0.055 and break the limit.
  EXPECT_EQ(c.cuts.at(0).size(), 1u + 32u);

  // Last cut ending at machine (20.0, 30.0): the park move goes straight back.
  ProgramSettings bl = camStd();
  // From this corner y is not mirrored, so the closed cut ends where it began, at (20, 30). The
  // park move is the fourth line from the end.
  bl.startCorner = "bottom-left";
  const Replay park = replay(camStdProgram({rectPath(20, 30, 10, 10)}, bl));
  EXPECT_EQ(park.lines[park.lines.size() - 4], "G00X-20.0Y-30.0");
  // Nothing to move back: the park line still stands.
  const Replay home = replay(camStdProgram({rectPath(0, 0, 10, 10)}, bl));
  EXPECT_EQ(home.lines[home.lines.size() - 4], "G00X0.0Y0.0");
}

TEST(CamStdProgram, RefusesWithItsSentences) {
  // Returns an empty string when nothing is thrown, so a program that is wrongly accepted fails
  // the comparison.
  const auto refusal = [](const std::vector<geo::Path>& paths, const ProgramSettings& s) -> std::string {
    try {
      camStdProgram(paths, s);
    } catch (const UserError& e) {
      return e.what();
    }
    return "";
  };
  ProgramSettings inch = camStd();
  inch.programUnit = "in";
  EXPECT_EQ(
      refusal({rectPath(0, 0, 10, 10)}, inch),
      "The common standard TXT program is always written in millimeters (0.1 mm steps); choose millimeters "
      "as the CNC program unit for this post-processor");
  // A hole drawn twice is cut twice unless arcs are checked like lines.
  EXPECT_EQ(refusal({circlePath(50, 25, 10), circlePath(50, 25, 10)}, camStd()),
            "Duplicate cut edges after rounding to machine coordinates; adjust part spacing or common-line "
            "settings");
  // The plates share the edge at x = 50, which one runs upward and the other downward; opposite
  // directions still count as a duplicate.
  EXPECT_EQ(refusal({rectPath(0, 0, 50, 50), rectPath(50, 0, 50, 50)}, camStd()),
            "Duplicate cut edges after rounding to machine coordinates; adjust part spacing or common-line "
            "settings");
  geo::Path bend = rectPath(0, 0, 10, 10);
  bend.layer = "BEND";
  EXPECT_EQ(refusal({bend}, camStd()), "No cuttable layers selected");
  ProgramSettings corner = camStd();
  corner.startCorner = "centre";
  EXPECT_EQ(refusal({rectPath(0, 0, 10, 10)}, corner), "Invalid cut start point");
}
