#pragma once
// A fresh application on its own data folder with the engine's commands registered, driven through the
// dispatcher as the page drives it.
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace pf::app::test {

class PageCommandsFixture : public ::testing::Test {
protected:
  explicit PageCommandsFixture(std::string folderTag) : folderTag_(std::move(folderTag)) {}

  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           (folderTag_ + "-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    App::Options o;
    o.dataDir = dir_;
    app_.emplace(o);
    registerEngineCommands(table_, *app_);
  }
  // The application goes first: its draft writer may still be writing into the folder until it is joined.
  void TearDown() override {
    app_.reset();
    std::filesystem::remove_all(dir_);
  }

  Json call(const std::string& name, const Json& args) {
    Reply r = table_.dispatchJson(name, args);
    EXPECT_TRUE(r.ok) << name << ": " << r.json;
    return Json::parse(r.json);
  }
  std::string refused(const std::string& name, const Json& args) {
    Reply r = table_.dispatchJson(name, args);
    EXPECT_FALSE(r.ok) << name;
    return Json::parse(r.json).value("error", "");
  }

  std::string folderTag_;
  std::filesystem::path dir_;
  std::optional<App> app_; // declared before the table, which keeps references to it
  CommandTable table_;
};

} // namespace pf::app::test
