// Every file in tests/geometry/fixtures is read through the import path and must give the outcome its
// .expect file names: "ok", or the exact sentence the file is refused with. Inputs that once crashed or
// hung the reader under the fuzzer are kept here.
#include "base/error.hpp"
#include "geometry/dxf_reader.hpp"
#include "geometry/primitives.hpp"
#include "geometry/sheet_geometry.hpp"
#include "support/file_bytes.hpp"
#include "support/test_paths.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string outcome(const std::string& bytes) {
  using namespace pf::geo;
  try {
    const DxfDocument doc = parseDxfR12(decodeDxfBytes(bytes));
    pf::Json mapping = pf::Json::object();
    for (const auto& e : doc.entities)
      mapping[e.layer] = "CUT";
    SheetGeometryInit g;
    g.entities = mapDxfLayers(doc, mapping).entities;
    const SheetGeometry sheet(std::move(g));
    OrderedPathsConfig cfg;
    cfg.commonEdge = true;
    cfg.startCorner = "top-right";
    (void)orderedPaths(sheet.layout("auto"), cfg);
    return "ok";
  } catch (const pf::UserError& e) {
    return e.what();
  }
}

} // namespace

TEST(DxfFixtures, EveryFileGivesItsExpectedOutcome) {
  const auto dir = pf::test::sourceDir() / "tests" / "geometry" / "fixtures";
  std::size_t seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".dxf") continue;
    auto expectPath = entry.path();
    expectPath.replace_extension(".expect");
    std::string expected = pf::test::fileBytes(expectPath);
    while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r'))
      expected.pop_back();
    ASSERT_FALSE(expected.empty()) << "no .expect file for " << entry.path();
    EXPECT_EQ(outcome(pf::test::fileBytes(entry.path())), expected) << entry.path().filename();
    ++seen;
  }
  EXPECT_GT(seen, 0u);
}
