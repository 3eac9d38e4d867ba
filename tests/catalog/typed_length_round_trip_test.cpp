// A typed fraction survives a unit round trip when it converts back exactly: "37 3/4" in becomes 958.85 mm
// and then "37 3/4" again, not 37.75; a text that does not convert back exactly, or was edited meanwhile,
// shows the converted number.
#include "catalog/unit_switch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pf {
namespace {

// Switches through the units in turn, optionally typing a text once the switch to `editAt` is made.
std::string roundTrip(const std::string& typed, const std::vector<Unit>& units, int editAt = -1,
                      const std::string& edit = "") {
  Values vals{{"t1_L", typed}};
  TypedLengths memory;
  for (size_t i = 1; i < units.size(); ++i) {
    UnitSwitch sw = convertUnit(vals, units[i - 1], units[i], FabMode::Manual);
    keepTypedLengths(vals, sw.vals, units[i - 1], units[i], memory);
    vals = std::move(sw.vals);
    if (static_cast<int>(i) == editAt) vals["t1_L"] = edit;
  }
  return vals["t1_L"].get<std::string>();
}

TEST(TypedLengthRoundTrip, ExactConversionsGiveTheTypedTextBack) {
  struct Case {
    std::string name, typed;
    std::vector<Unit> units;
    int editAt;
    std::string edit, shown;
  };
  const std::vector<Case> cases{
      {"fraction there and back", "37 3/4", {Unit::In, Unit::Mm, Unit::In}, -1, "", "37 3/4"},
      {"through both other units", "37 3/4", {Unit::In, Unit::Mm, Unit::Cm, Unit::In}, -1, "", "37 3/4"},
      {"on the way out it is converted", "37 3/4", {Unit::In, Unit::Mm}, -1, "", "958.85"},
      {"a third does not convert back exactly", "1/3", {Unit::In, Unit::Mm, Unit::In}, -1, "", "0.333333"},
      {"edited in mm", "37 3/4", {Unit::In, Unit::Mm, Unit::In}, 1, "1000", "39.370079"},
      {"typed in mm with a mark", "6 in", {Unit::Mm, Unit::In, Unit::Mm}, -1, "", "6 in"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(roundTrip(c.typed, c.units, c.editAt, c.edit), c.shown) << c.name;
}

} // namespace
} // namespace pf
