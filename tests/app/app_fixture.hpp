#pragma once
// Helpers of the application-state suites: a fresh data folder per test and options pointing at it.
#include "app/app.hpp"
#include "support/test_paths.hpp"

#include <gtest/gtest.h>

namespace pf::test {

inline std::filesystem::path freshDataDir(const std::string& prefix) {
  return scratchDir(prefix + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

inline app::App::Options optionsAt(const std::filesystem::path& dir, store::Clock clock = store::nowMs) {
  app::App::Options o;
  o.dataDir = dir;
  o.clock = std::move(clock);
  return o;
}

} // namespace pf::test
