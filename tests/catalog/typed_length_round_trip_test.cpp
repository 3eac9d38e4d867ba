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

namespace pf {
namespace {

// An example value a switch writes down stays an example: named as one while it is not edited, and gone
// again (the example back) when the unit it was shown in comes back.
TEST(TypedLengthRoundTrip, ExampleValuesStayExamples) {
  Values vals;
  TypedLengths memory;
  UnitSwitch toMm = convertUnit(vals, Unit::In, Unit::Mm, FabMode::Manual);
  keepTypedLengths(vals, toMm.vals, Unit::In, Unit::Mm, memory);
  ASSERT_TRUE(toMm.vals.count("t1_L"));
  EXPECT_EQ(toMm.vals["t1_L"], "1270");
  EXPECT_TRUE(carriedExamples(memory, toMm.vals).count("t1_L"));

  Values edited = toMm.vals;
  edited["t1_L"] = "1200";
  EXPECT_FALSE(carriedExamples(memory, edited).count("t1_L")) << "an edited value is typed, not an example";

  UnitSwitch back = convertUnit(toMm.vals, Unit::Mm, Unit::In, FabMode::Manual);
  keepTypedLengths(toMm.vals, back.vals, Unit::Mm, Unit::In, memory);
  EXPECT_FALSE(back.vals.count("t1_L")) << "the example is back as no value";
  EXPECT_FALSE(back.vals.count("t1_Cm"));

  UnitSwitch backEdited = convertUnit(edited, Unit::Mm, Unit::In, FabMode::Manual);
  TypedLengths again;
  keepTypedLengths(vals, toMm.vals, Unit::In, Unit::Mm, again);
  keepTypedLengths(edited, backEdited.vals, Unit::Mm, Unit::In, again);
  EXPECT_EQ(backEdited.vals["t1_L"], "47.244094");
}

} // namespace
} // namespace pf
