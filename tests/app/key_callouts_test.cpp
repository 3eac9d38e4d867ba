// The component page's key rows name the callout of the drawing they stand for, by the work order's rule,
// and the page model says where an error belongs and which example values a result rests on.
#include "page_commands_fixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <unistd.h>

namespace pf::app {
namespace {

class KeyCallouts : public test::PageCommandsFixture {
protected:
  KeyCallouts() : PageCommandsFixture("pf-key-callouts") {}
};

std::map<std::string, int> calloutsOfRows(const Json& result) {
  std::map<std::string, int> out;
  for (const auto& row : result["key"])
    out[row["name"].get<std::string>()] = row.value("callout", 0);
  return out;
}

TEST_F(KeyCallouts, TeeRowsCarryTheirDrawingsMarks) {
  Json m = call("component.open", {{"key", "t1"}, {"enter", true}});
  const Json& r = m["result"];
  ASSERT_TRUE(r["figs"]["main"]["callouts"].is_array());
  EXPECT_EQ(calloutsOfRows(r), (std::map<std::string, int>{{"Branch tee length", 3},
                                                           {"Stock height", 4},
                                                           {"Cut width", 1},
                                                           {"Max trim value", 5},
                                                           {"Division pitch", 2},
                                                           {"Run diameter / Branch diameter", 0}}));
  // Every mark a row shows is one the drawing prints.
  for (const auto& row : r["key"])
    if (row.contains("callout")) {
      bool drawn = false;
      for (const auto& c : r["figs"]["main"]["callouts"])
        drawn = drawn || c["n"] == row["callout"];
      EXPECT_TRUE(drawn) << row["name"];
    }
  // A result with an error has no drawing and so no marks.
  Json bad = call("component.refresh", {{"key", "t1"}, {"set", {{"t1_L", "0"}}}});
  for (const auto& row : bad["key"])
    EXPECT_FALSE(row.contains("callout"));
  EXPECT_EQ(bad["advice"]["errorField"], "t1_L");
}

} // namespace
} // namespace pf::app
