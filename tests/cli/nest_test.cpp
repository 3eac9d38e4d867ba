// plyforge nest and nest-check: parts from DXF files and fittings, what is printed, the files written and
// read back, and the refusals that write nothing.
#include "cli_run.hpp"
#include "support/file_bytes.hpp"
#include "support/test_paths.hpp"
#include "support/third_party_readers.hpp"

#include <base/json.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using pf::test::plyforge;

// Binary, so that the bytes on disk are the string's own; an older file of that name is replaced.
void writeText(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// A DXF R12 rectangle on `layer`, with or without declared millimetres.
std::string rectangleDxf(double w, double h, const std::string& layer, bool declared = true) {
  // A DXF file is pairs of lines, a group code and then its value, so each piece added below must
  // hold whole pairs or all that follows is read wrongly.
  std::string s = "0\nSECTION\n2\nHEADER\n";
  // Value 4 of $INSUNITS means millimetres. Without this pair the drawing has no unit, which nest
  // refuses unless --assume-mm is given.
  if (declared) s += "9\n$INSUNITS\n70\n4\n";
  s += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  const double pts[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  // The index wraps, so the fourth line runs from (0, h) back to (0, 0) and closes the outline.
  for (int i = 0; i < 4; ++i) {
    const auto* a = pts[i];
    const auto* b = pts[(i + 1) % 4];
    s += "0\nLINE\n8\n" + layer + "\n10\n" + std::to_string(a[0]) + "\n20\n" + std::to_string(a[1]) +
         "\n11\n" + std::to_string(b[0]) + "\n21\n" + std::to_string(b[1]) + "\n";
  }
  return s + "0\nENDSEC\n0\nEOF\n";
}

// Gives each test an own scratch folder and full paths into it, which go into the command lines as
// they are, without quotes.
class CliNest : public ::testing::Test {
protected:
  // One folder per test: ctest runs the tests of this file side by side.
  fs::path dir = pf::test::scratchDir(std::string("cli_nest_") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::string path(const std::string& name) const { return (dir / name).string(); }
};

TEST_F(CliNest, NestsFilesAndFittingsAndWritesAProjectThatChecksClean) {
  writeText(dir / "plate.dxf", rectangleDxf(300, 200, "CUT"));
  const auto r =
      plyforge("nest --sheet 1000x800 --spacing 3 --budget-ms 0 --unit mm --json " + path("plate.dxf") +
               ":3 component:t1:2 --out " + path("job.json") + " --dxf " + path("sheet.dxf"));
  ASSERT_EQ(r.code, 0) << r.err;
  const pf::Json j = pf::Json::parse(r.out);
  EXPECT_EQ(j["parts"], 5);
  EXPECT_EQ(j["placed"], 5);
  EXPECT_TRUE(j["unplaced"].empty());
  EXPECT_TRUE(j["overlaps"].empty());
  // The three plates alone cover 3 x 300 x 200 = 180000 of 800000 mm², or 0.225, so the bound
  // holds whatever the fittings add.
  EXPECT_GT(j["utilization"]["ratio"].get<double>(), 0.2);
  ASSERT_EQ(j["placements"].size(), 5u);
  for (const auto& p : j["placements"]) {
    // The spacing of 3 also applies to the sheet's edge: parts must stay within 3 to 997 across
    // and 3 to 797 up.
    EXPECT_GE(p["bounds"]["minX"].get<double>(), 3 - 1e-6);
    EXPECT_LE(p["bounds"]["maxX"].get<double>(), 997 + 1e-6);
    EXPECT_GE(p["bounds"]["minY"].get<double>(), 3 - 1e-6);
    EXPECT_LE(p["bounds"]["maxY"].get<double>(), 797 + 1e-6);
  }
  // The piece count tells how many pieces make up one fitting, not how many copies were asked for:
  // it stays 1 although two t1 are nested.
  EXPECT_EQ(j["placements"][4]["source"]["requiredPieceCount"], 1);
  EXPECT_EQ(j["files"], pf::Json::array({path("job.json"), path("sheet.dxf")}));

  // The sheet is read by a reader from outside the project, so a mistake shared by the project's
  // own writer and reader would still show.
  const auto dxf = pf::test::readDxf(pf::test::fileBytes(path("sheet.dxf")));
  EXPECT_TRUE(dxf.ok) << dxf.error;
  EXPECT_TRUE(dxf.auditErrors.empty());

  const auto check = plyforge("nest-check " + path("job.json") + " --out " + path("copy.json"));
  EXPECT_EQ(check.code, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("All parts on the sheet are within the sheet boundary"), std::string::npos);
  // Reading a project and writing it again must give the same bytes, so nothing in it is lost,
  // reordered or rounded on the way.
  EXPECT_EQ(pf::test::fileBytes(path("copy.json")), pf::test::fileBytes(path("job.json")));
}

TEST_F(CliNest, PartsThatDoNotFitGoToTheTrayAndTheNoticeSaysSo) {
  writeText(dir / "big.dxf", rectangleDxf(900, 900, "CUT"));
  writeText(dir / "small.dxf", rectangleDxf(100, 100, "CUT"));
  const auto r =
      plyforge("nest --sheet 1000x1000 --budget-ms 0 " + path("big.dxf") + ":2 " + path("small.dxf"));
  ASSERT_EQ(r.code, 0) << r.err;
  // Only one 900 square fits on a 1000 sheet. With the small part that makes 810000 + 10000 of
  // 1000000 mm², the 82.0 % in the text. A part left over is not an error, so the code is still 0.
  EXPECT_EQ(r.out.rfind(
                "Nested 2 pcs, utilization 82.0%; could not fit 1 pcs; left in the unplaced tray below\n", 0),
            0u)
      << r.out;
  EXPECT_NE(r.out.find("Tray: part-"), std::string::npos);
}

TEST_F(CliNest, RefusalsWriteNothing) {
  writeText(dir / "layers.dxf", rectangleDxf(100, 100, "OUTLINE") + "");
  writeText(dir / "bare.dxf", rectangleDxf(100, 100, "CUT", false));
  writeText(dir / "ok.dxf", rectangleDxf(100, 100, "CUT"));
  // Two layers, neither named CUT.
  std::string two = rectangleDxf(100, 100, "OUTLINE");
  const std::string extra = "0\nLINE\n8\nNOTES\n10\n0\n20\n0\n11\n5\n21\n5\n";
  // The last ENDSEC closes the ENTITIES section, the first one the HEADER; searching from the end
  // puts the extra line among the entities.
  two.insert(two.rfind("0\nENDSEC"), extra);
  writeText(dir / "two.dxf", two);
  // Code 1 is for values and drawings that were read but refused, code 2 for options that could
  // not be read. The quantity 51 is one above the limit.
  const struct {
    std::string args;
    int code;
    std::string message;
  } cases[] = {
      {"--sheet 0x0 " + path("ok.dxf"), 1, "Enter the sheet size (width and height) first"},
      {"--sheet 1000x1000 --spacing -1 " + path("ok.dxf"), 1,
       "Part spacing must be a non-negative number in mm"},
      {"--sheet 1000x1000 " + path("ok.dxf") + ":51", 1, "Quantity per add must be 1 to 50"},
      {"--sheet 1000x1000 " + path("bare.dxf"), 1, "--assume-mm"},
      {"--sheet 1000x1000 " + path("two.dxf"), 1, "--cut-layer"},
      {"--sheet big " + path("ok.dxf"), 2, "WxH"},
      {"--sheet 1000x1000 --rotations 0,x " + path("ok.dxf"), 2, "--rotations"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const auto r = plyforge("nest " + c.args + " --out " + path("never.json"));
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The cases share one output name, which works because none of them may create it.
    EXPECT_FALSE(fs::exists(dir / "never.json"));
  }
  // The counterpart of two refusals above: the same drawings are accepted once the option named in
  // the message is given.
  EXPECT_EQ(plyforge("nest --sheet 1000x1000 --budget-ms 0 --assume-mm " + path("bare.dxf")).code, 0);
  EXPECT_EQ(plyforge("nest --sheet 1000x1000 --budget-ms 0 --cut-layer OUTLINE " + path("two.dxf")).code, 0);
}

TEST_F(CliNest, CheckReportsOverlapsAndRefusedFiles) {
  writeText(dir / "ok.dxf", rectangleDxf(100, 100, "CUT"));
  ASSERT_EQ(
      plyforge("nest --sheet 1000x1000 --budget-ms 0 " + path("ok.dxf") + ":2 --out " + path("job.json"))
          .code,
      0);
  pf::Json j = pf::Json::parse(pf::test::fileBytes(path("job.json")));
  // The second part takes its place from the first part's old dx, so this must come before that dx
  // is overwritten. With the first part nested at dx 0, as the expected area implies, the parts
  // then cover -20 to 80 and 50 to 150 and share a strip of 30 x 100 = 3000 mm².
  j["parts"][1]["transform"]["dx"] = j["parts"][0]["transform"]["dx"].get<double>() + 50;
  j["parts"][1]["transform"]["dy"] = j["parts"][0]["transform"]["dy"];
  j["parts"][0]["transform"]["dx"] = -20;
  writeText(dir / "bad.json", j.dump(2));
  const auto r = plyforge("nest-check --json " + path("bad.json"));
  EXPECT_EQ(r.code, 1);
  const pf::Json report = pf::Json::parse(r.out);
  // Only the part moved to -20 leaves the sheet; the other one is reported for the overlap alone.
  EXPECT_EQ(report["outside"], pf::Json::array({"part-1"}));
  ASSERT_EQ(report["overlaps"].size(), 1u);
  EXPECT_NEAR(report["overlaps"][0]["area"].get<double>(), 3000, 1e-6);

  // The format name is the right one, so it is the version that gets this file refused.
  writeText(dir / "v1.json", R"({"format": "plyforge-nesting", "version": 1})");
  const auto refused = plyforge("nest-check " + path("v1.json"));
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err, "Unsupported nesting project format or version\n");
}

} // namespace

TEST_F(CliNest, AWholeElbowSetIsCutToTheSheetWidthAndLaidOutInShelfRows) {
  // The default e1 strip is about 1590 mm long (7 pages) and 3098 mm wide: on a 1000 mm sheet it needs
  // segments, each turned so that its pages run along the sheet width.
  const auto r =
      plyforge("nest --sheet 1000x7000 --budget-ms 0 --json --set \"e1_view=Full set\" component:e1");
  ASSERT_EQ(r.code, 0) << r.err;
  const pf::Json j = pf::Json::parse(r.out);
  EXPECT_TRUE(j["unplaced"].empty());
  EXPECT_TRUE(j["overlaps"].empty());
  ASSERT_GE(j["placements"].size(), 2u);
  const std::size_t n = j["placements"].size();
  int next = 1;
  for (const auto& p : j["placements"]) {
    EXPECT_EQ(p["angle"], 270);
    // One strip was asked for, so each segment must give the number of segments as the pieces the
    // fitting needs.
    EXPECT_EQ(p["source"]["requiredPieceCount"], static_cast<int>(n));
    EXPECT_LE(p["bounds"]["maxX"].get<double>(), 1000 + 1e-6);
    const std::string label = p["label"];
    // Each segment must begin at the page after the last one's end. If a label reads "end gore 1
    // to gore 3", next becomes 4 and the following label must start there; a gap, a repeat or a
    // wrong order fails at once.
    const auto at = label.find("(end gore " + std::to_string(next) + " to gore ");
    ASSERT_NE(at, std::string::npos) << label;
    // " to gore " is 9 characters long, so the number starts right behind it, and stoi stops at
    // the first character that is not a digit.
    next = std::stoi(label.substr(label.find(" to gore ", at) + 9)) + 1;
  }
  EXPECT_EQ(next, 8) << "the segments cover pages 1 to 7 in order";
}
