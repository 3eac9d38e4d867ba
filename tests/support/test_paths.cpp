/*
 * Derives the tests' paths from the PF_SOURCE_DIR and PF_BINARY_DIR macros, which the build must
 * define.
 */
#include "support/test_paths.hpp"

namespace pf::test {

std::filesystem::path sourceDir() {
  return PF_SOURCE_DIR;
}
std::filesystem::path binaryDir() {
  return PF_BINARY_DIR;
}
std::filesystem::path plyforgeProgram() {
  return binaryDir() / "cli" / "plyforge";
}

std::filesystem::path scratchDir(const std::string& name) {
  auto dir = binaryDir() / "test-scratch" / name;
  // Two callers using one name would wipe each other's files here.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

} // namespace pf::test
