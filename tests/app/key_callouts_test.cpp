// The component page's key rows name the callout of the drawing they stand for, by the work order's rule,
// and the page model says where an error belongs and which example values a result rests on.
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <unistd.h>

namespace pf::app {
namespace {

class KeyCallouts : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("pf-key-callouts-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    App::Options o;
    o.dataDir = dir_;
    app_.emplace(o);
    registerEngineCommands(table_, *app_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  Json call(const std::string& name, const Json& args) {
    Reply r = table_.dispatchJson(name, args);
    EXPECT_TRUE(r.ok) << name << ": " << r.json;
    return Json::parse(r.json);
  }

  std::filesystem::path dir_;
  std::optional<App> app_;
  CommandTable table_;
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
