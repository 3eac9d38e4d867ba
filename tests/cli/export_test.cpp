// plyforge export: the file a fitter gets, read back by ezdxf and the XML parser, the counts it prints,
// and that a failure writes nothing.
#include "cli_run.hpp"
#include "geometry/dxf_reader.hpp"
#include "support/file_bytes.hpp"
#include "support/test_paths.hpp"
#include "support/third_party_readers.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using pf::test::plyforge;

// "  CUT: 107 entities" (or "1 entity") lines of the output.
std::map<std::string, int> printedCounts(const std::string& out) {
  std::map<std::string, int> counts;
  const std::regex line(R"(\n  ([A-Z]+): (\d+) entit(?:y|ies)(?=\n))");
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) {
    const int n = std::stoi((*it)[2]);
    if (n > 0) counts[(*it)[1]] = n;
  }
  return counts;
}

struct ExportCase {
  std::string name, args;
  bool dxf;
  int insunits;         // DXF only
  double width, height; // CUT box in mm
  double tol = 1e-3;    // the expected box is given to 3 decimals in the display unit
};

TEST(CliExport, WritesFilesThatThirdPartyReadersAccept) {
  const ExportCase cases[] = {
      {"teeMm", "t1 --mode con --unit mm --format dxf", true, 4, 205, 57.462},
      {"teeMmInInchFile", "t1 --unit mm --format dxf --dxf-unit in", true, 1, 205, 57.462},
      {"eccentricInchDefaultsToInchFile", "t1 --mode ecc --unit in --format dxf", true, 1, 92 * 25.4,
       67.762 * 25.4, 1e-3 * 25.4},
      {"lateralSvg", "t2 --unit mm --format svg", false, 0, 205, 0},
      {"plateCutOnlyForMachines",
       "t3 --unit cm --manufacturing auto --cut-only --format dxf --set 't3_view=Plane ellipse hole'", true,
       4, 717.72, 654.65, 1e-2},
      {"typedValues", "t1 --unit mm --set t1_Cm=450 --set 't1_L=50' --set t1_lap=0 --format dxf", true, 4,
       200, 57.462},
  };
  const fs::path dir = pf::test::scratchDir("cli-export");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir / (c.name + (c.dxf ? ".dxf" : ".svg"));
    const auto r = plyforge("export " + c.args + " --out '" + out.string() + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Saved: " + out.string() + "\n"), std::string::npos) << r.out;
    const std::string pieces =
        c.name == "plateCutOnlyForMachines" ? "Pieces: 1, holes: 1\n" : "Pieces: 1, holes: 0\n";
    EXPECT_NE(r.out.find(pieces), std::string::npos) << r.out;
    const std::string text = pf::test::fileBytes(out);
    if (c.dxf) {
      const auto seen = pf::test::readDxf(text);
      ASSERT_TRUE(seen.ok) << seen.error;
      EXPECT_TRUE(seen.auditErrors.empty());
      EXPECT_EQ(seen.insunits, c.insunits);
      ASSERT_TRUE(seen.extents.count("CUT"));
      const auto& e = seen.extents.at("CUT");
      const double f = c.insunits == 1 ? 25.4 : 1;
      EXPECT_NEAR((e[2] - e[0]) * f, c.width, c.tol);
      EXPECT_NEAR((e[3] - e[1]) * f, c.height, c.tol);
      // The printed counts are the file's own, as an import reads it.
      std::map<std::string, int> own;
      const auto doc = pf::geo::parseDxfR12(pf::geo::decodeDxfBytes(text));
      for (const auto& en : doc.entities)
        own[en.layer] += 1;
      if (!doc.annotations.empty()) own["TEXT"] = static_cast<int>(doc.annotations.size());
      EXPECT_EQ(printedCounts(r.out), own);
    } else {
      const auto seen = pf::test::readSvg(text);
      ASSERT_TRUE(seen.ok) << seen.error;
      ASSERT_EQ(seen.viewBox.size(), 4u);
      // The drawing for people carries marks and texts around the piece: the box holds the piece and more.
      EXPECT_GE(seen.viewBox[2], c.width + 2 - 1e-6);
      EXPECT_GT(seen.layers.count("TEXT"), 0u);
      // The summary counts what the DXF of the same drawing holds, never the SVG's own paths.
      const auto dxf = plyforge("export " + c.args.substr(0, c.args.find(" --format")) +
                                " --format dxf --out '" + (dir / "svgTwin.dxf").string() + "'");
      ASSERT_EQ(dxf.code, 0) << dxf.err;
      fs::remove(dir / "svgTwin.dxf");
      EXPECT_EQ(printedCounts(r.out), printedCounts(dxf.out));
      EXPECT_GT(printedCounts(r.out).at("CUT"), seen.layers.at("CUT"));
    }
  }
  // Nothing but the written files: no temporary file stays behind.
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << entry.path();
    ++files;
  }
  EXPECT_EQ(files, std::size(cases));
}

TEST(CliExport, AFailureWritesNothingAndKeepsAnEarlierFile) {
  const fs::path dir = pf::test::scratchDir("cli-export-failures");
  const fs::path earlier = dir / "earlier.dxf";
  std::ofstream(earlier) << "keep me";
  struct Case {
    std::string name, args;
    int code;
    std::string message; // on stderr
  } cases[] = {
      {"invalidDimensions", "t1 --unit mm --set t1_Cb=500 --format dxf", 1,
       "Branch larger than main: Branch circumference cannot exceed main circumference."},
      {"incompleteValue", "t1 --unit mm --set 't1_Cm= ' --format dxf", 1, "Parameters are incomplete"},
      {"unknownFormat", "t1 --format pdf", 2, "--format"},
      {"unknownField", "t1 --set t9_x=1 --format dxf", 2, "t9_x is not a field of t1"},
      {"unknownFitting", "zz --format dxf", 2, "There is no fitting with the key \"zz\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = plyforge("export " + c.args + " --out '" + earlier.string() + "'");
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(pf::test::fileBytes(earlier), "keep me");
  }
  const fs::path nowhere = dir / "missing-folder" / "tee.dxf";
  const auto r = plyforge("export t1 --format dxf --out '" + nowhere.string() + "'");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Cannot write " + nowhere.string() + ": No such file or directory."),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(nowhere.parent_path()));
}

} // namespace
