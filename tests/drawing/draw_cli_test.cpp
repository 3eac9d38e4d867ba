/*
 * Runs the program through the shell, once per table row, and compares its exit code, its error
 * output and the SVG it writes. The output path is cleared before each run, so whatever lies there
 * afterwards came from that run. An empty inFile turns the content checks into a check that no
 * file exists.
 */
#include "support/file_bytes.hpp"
#include "support/test_paths.hpp"
#include "svg_check.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

struct CliRun {
  int code;
  std::string err;
};

// Standard error goes to stderr.txt in dir, overwritten by the next run. The path stands in single
// quotes for the shell, so it may hold spaces but no single quote. A program that did not exit
// normally gives -1, which matches no expected code.
CliRun plyforge(const std::string& args, const std::filesystem::path& dir) {
  auto errFile = dir / "stderr.txt";
  std::string cmd = pf::test::plyforgeProgram().string() + " " + args + " 2>'" + errFile.string() + "'";
  int status = std::system(cmd.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, pf::test::fileBytes(errFile)};
}

} // namespace

TEST(DrawCommand, WritesFiguresAndRefusesBadRequests) {
  auto dir = pf::test::scratchDir("draw_cli");
  auto out = dir / "fig.svg";
  auto o = " --out '" + out.string() + "'";
  struct Case {
    std::string args;
    // 2 where an argument itself is refused (--tau 2, an unknown field), 1 where the figure or the
    // file cannot be made.
    int code;
    std::string inFile;   // expected in the written SVG ("" = no file may be written)
    std::string inStderr; // expected in the error output
  } cases[] = {
      {"draw t1 --mode con --unit mm" + o, 0, "Cut width 205.0", ""},
      {"draw t1 --mode ecc --unit mm --tau 1 --yaw 0.4 --el 2" + o, 0, "fill-opacity", ""},
      {"draw t3 --set 't3_view=Plane ellipse hole' --unit mm --tokens" + o, 0, "var(--fig)", ""},
      {"draw t2 --unit in --set t2_L=2 --set 't2_Cb=7 7/8' --set t2_Cm=18 --set t2_d=2 --set t2_sp=2.5 --set "
       "t2_lap=0.125" +
           o,
       0, "Cut width 8.125", ""},
      {"draw t1 --tau 2" + o, 2, "", "--tau must be a number from 0"},
      {"draw t1 --mode con --set t1_Cb=900" + o, 1, "", "Branch larger than main"},
      {"draw t1 --set t9_x=1" + o, 2, "", "t9_x is not a field of t1"},
      {"draw t1 --figure second" + o, 1, "", "has no second figure"},
      {"draw t1 --out '" + (dir / "missing" / "fig.svg").string() + "'", 1, "", "Cannot write"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(out);
    CliRun r = plyforge(c.args, dir);
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
    // find("") returns 0, so rows with an empty inStderr pass here.
    EXPECT_NE(r.err.find(c.inStderr), std::string::npos) << c.args << "\n" << r.err;
    if (c.inFile.empty()) {
      EXPECT_FALSE(std::filesystem::exists(out)) << c.args;
      continue;
    }
    std::string svg = pf::test::fileBytes(out);
    std::string why;
    EXPECT_TRUE(pf::test::parsesAsXml(svg, &why)) << c.args << ": " << why;
    EXPECT_NE(svg.find(c.inFile), std::string::npos) << c.args;
    // Without --tokens the file stands on its own: no colour is left to a style sheet.
    if (c.args.find("--tokens") == std::string::npos) {
      EXPECT_EQ(svg.find("var("), std::string::npos) << c.args;
    }
  }
  // Only the written file is left behind: no temporary files.
  int files = 0;
  // The last row cleared fig.svg and writes none, so stderr.txt is all that should remain.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    files += e.path().extension() != ".txt";
  EXPECT_EQ(files, 0);
}
