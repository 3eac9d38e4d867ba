// Files written by a real CAD library (Debian's python3-ezdxf) read back through the import path, and the
// `plyforge dxf-info` command on them.
#include "geometry/dxf_reader.hpp"
#include "geometry/primitives.hpp"
#include "support/file_bytes.hpp"
#include "support/run_command.hpp"
#include "support/test_paths.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

using namespace pf::geo;

namespace {

// Runs a shell command and returns its standard output and exit status.
std::pair<std::string, int> run(const std::string& command) {
  pf::test::ShellRun r = pf::test::runShell(command);
  return {std::move(r.output), r.status};
}

const char* WRITER = R"(
import sys, ezdxf
doc = ezdxf.new('R12')
msp = doc.modelspace()
msp.add_line((0, 0), (100, 0), dxfattribs={'layer': 'CUT'})
msp.add_arc((50, 50), 10, 350, 10, dxfattribs={'layer': 'CUT'})
msp.add_circle((30, 30), 5, dxfattribs={'layer': 'Holes'})
pl = msp.add_polyline2d([(0, 0), (10, 0), (10, 10)], close=True, dxfattribs={'layer': 'CUT'})
pl.vertices[0].dxf.bulge = 0.5
msp.add_text('Caf\u00e9', dxfattribs={'layer': 'TXT', 'height': 3.5})
doc.saveas(sys.argv[1])
)";

class EzdxfFile : public ::testing::Test {
protected:
  // Runs before each test, so every test reads a freshly written drawing. A fatal failure here
  // skips the test body, which could not work without the file.
  void SetUp() override {
    // ctest runs the tests of this fixture in parallel: each gets its own folder.
    dir_ = pf::test::scratchDir(std::string("dxf_interop_") +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before Python opens it.
    std::ofstream(dir_ / "write.py") << WRITER;
    file_ = dir_ / "drawing.dxf";
    // Error output is merged into out so that the assertion below can show Python's own message,
    // such as a missing module.
    const auto [out, rc] =
        run("/usr/bin/python3 " + (dir_ / "write.py").string() + " " + file_.string() + " 2>&1");
    ASSERT_EQ(rc, 0) << "python3-ezdxf could not write the drawing: " << out;
  }
  std::filesystem::path dir_, file_;
};

} // namespace

TEST_F(EzdxfFile, ReadsBackEveryEntity) {
  const DxfDocument d = parseDxfR12(decodeDxfBytes(pf::test::fileBytes(file_)));
  // Five items were written, but the text is returned among the annotations, leaving four entities
  // in the order they were added.
  ASSERT_EQ(d.entities.size(), 4u);
  EXPECT_EQ(d.entities[0].type, EntityType::Line);
  EXPECT_EQ(d.entities[0].points[1], (Point{100, 0}));
  EXPECT_EQ(d.entities[1].type, EntityType::Arc);
  // Angles stay in degrees and the start is not normalised to -10, even though the arc runs
  // through zero.
  EXPECT_EQ(d.entities[1].a0, 350);
  EXPECT_EQ(d.entities[2].layer, "Holes");
  EXPECT_EQ(d.entities[2].r, 5);
  const Entity& pl = d.entities[3];
  EXPECT_EQ(pl.type, EntityType::Polyline);
  EXPECT_TRUE(pl.closed);
  EXPECT_EQ(pl.points.size(), 3u);
  EXPECT_EQ(pl.bulges, (std::vector<double>{0.5, 0, 0}));
  ASSERT_EQ(d.annotations.size(), 1u);
  EXPECT_EQ(d.annotations[0].text, "Caf\xC3\xA9"); // written as ANSI_1252, decoded to UTF-8
  EXPECT_EQ(d.annotations[0].height, 3.5);
  // The highest point is the arc's end at 10 degrees, about 51.74. Bounds that treated the arc as
  // a full circle would give 60.
  EXPECT_NEAR(bounds(d.entities).maxY, 50 + 10 * std::sin(rad(10)), 1e-9);
}

TEST_F(EzdxfFile, DxfInfoReportsAndRefuses) {
  const std::string plyforge = pf::test::plyforgeProgram().string();
  const auto [json, rc] = run(plyforge + " dxf-info --json " + file_.string());
  ASSERT_EQ(rc, 0) << json;
  const pf::Json j = pf::Json::parse(json);
  EXPECT_EQ(j["entities"], 4);
  EXPECT_EQ(j["layers"]["CUT"]["POLYLINE"], 1);
  EXPECT_EQ(j["layers"]["Holes"]["CIRCLE"], 1);
  EXPECT_EQ(j["declaredUnits"], "none");
  // Both warnings arrive in one string, joined by a semicolon and a space.
  EXPECT_EQ(j["warnings"],
            "DXF does not declare mm units; imported as 1 unit = 1 mm, verify against a known dimension; "
            "Non-cutting entity TEXT was not added to the cutting path");
  const auto [text, rc2] = run(plyforge + " dxf-info " + file_.string());
  EXPECT_EQ(rc2, 0);
  EXPECT_NE(text.find("Entities: 4 (LINE 1, ARC 1, CIRCLE 1, POLYLINE 1)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  CUT: LINE 1, ARC 1, POLYLINE 1\n"), std::string::npos) << text;
  // The bulge of 0.5 on the edge from (0, 0) to (10, 0) bows it below the axis by 0.5 * 5 = 2.5,
  // so the lower y bound is negative. Bounds taken from the vertices alone would start at 0.
  EXPECT_NE(text.find("Bounds (mm): x 0 to 100, y -"), std::string::npos) << text;

  // A refused file prints the reader's message and exits 1.
  std::ofstream(dir_ / "bad.dxf") << "0\nSECTION\n2\nENTITIES\n0\nSPLINE\n0\nENDSEC\n0\nEOF\n";
  // In the plain form the message goes to standard error, so it is redirected to be captured.
  const auto [err, rc3] = run(plyforge + " dxf-info " + (dir_ / "bad.dxf").string() + " 2>&1");
  EXPECT_EQ(rc3, 1);
  EXPECT_EQ(err, "Unsupported DXF entity: SPLINE\n");
  // With --json the error object is on standard output. Standard error is discarded so that
  // nothing else can mix with the text to be parsed.
  const auto [errJson, rc4] =
      run(plyforge + " dxf-info --json " + (dir_ / "bad.dxf").string() + " 2>/dev/null");
  EXPECT_EQ(rc4, 1);
  EXPECT_EQ(pf::Json::parse(errJson)["error"], "Unsupported DXF entity: SPLINE");

  // A folder is named as one, in both forms.
  const auto [folder, rc5] = run(plyforge + " dxf-info " + dir_.string() + " 2>&1");
  EXPECT_EQ(rc5, 1);
  EXPECT_EQ(folder, dir_.string() + " is a folder, not a DXF file; name a .dxf file inside it.\n");
  // The JSON error holds the same sentence as the plain form but without its final newline.
  const auto [folderJson, rc6] = run(plyforge + " dxf-info --json " + dir_.string() + " 2>/dev/null");
  EXPECT_EQ(rc6, 1);
  EXPECT_EQ(pf::Json::parse(folderJson)["error"],
            dir_.string() + " is a folder, not a DXF file; name a .dxf file inside it.");
}
