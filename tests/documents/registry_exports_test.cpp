// The export part of the contract every registered component type keeps: for every built type, each mode's
// defaults and each reference case, in both fabrication modes, the sheet the export path takes (the figure
// for people in MANUAL, the machine geometry in AUTO) survives the file round trip: DXF in millimetres and
// inches and SVG, read back by the project's own reader, ezdxf and an XML parser as the same piece.
#include "catalog/component_registry.hpp"
#include "catalog/compute.hpp"
#include "documents/sheet_export.hpp"
#include "support/export_roundtrip.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace pf {
namespace {

struct ExportCase {
  std::string name;
  std::string key, mode;
  Unit unit = Unit::In;
  Values vals;
  FabMode fab = FabMode::Manual;
};

void PrintTo(const ExportCase& c, std::ostream* os) {
  *os << c.name;
}

std::string token(std::string s) {
  for (char& ch : s)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return s;
}

std::vector<ExportCase> cases() {
  std::vector<ExportCase> out;
  for (const ComponentType* t : componentTypes()) {
    if (!t->run) continue;
    std::vector<ExportCase> base;
    // A type that waits for its values has nothing to export before they are entered.
    if (!t->pendingUntilEntered)
      for (const auto& mode : modeIds(t->page))
        base.push_back(
            {t->page.key + "_" + (mode.empty() ? "defaults" : mode), t->page.key, mode, Unit::In, {}});
    for (const auto& c : t->referenceCases)
      base.push_back({t->page.key + "_" + c.name, t->page.key, c.mode, c.unit, c.vals});
    for (auto c : base) {
      if (!c.mode.empty()) c.vals[c.key + "_mode"] = c.mode;
      for (FabMode fab : {FabMode::Manual, FabMode::Auto}) {
        ExportCase e = c;
        e.fab = fab;
        e.name = token(c.name + "_" + std::string(fabModeText(fab)));
        out.push_back(std::move(e));
      }
    }
  }
  return out;
}

class RegistryExports : public ::testing::TestWithParam<ExportCase> {};

TEST_P(RegistryExports, TheExportedSheetReadsBackAsThePiece) {
  const auto& c = GetParam();
  const Result r = calcOutput(c.key, CalcInput{c.vals, c.unit, c.fab});
  ASSERT_TRUE(r.ok()) << (r.err ? r.err->title + ": " + r.err->message : "pending");
  const auto source =
      documents::exportSource(r, unitIndex(c.unit), c.fab == FabMode::Auto, pageOf(c.key)->nestCutOnly);
  EXPECT_FALSE(source.sheet.entities().empty());
  test::expectExportsRoundTrip(source.sheet);
}

INSTANTIATE_TEST_SUITE_P(EveryBuiltType, RegistryExports, ::testing::ValuesIn(cases()),
                         [](const auto& p) { return p.param.name; });

} // namespace
} // namespace pf
