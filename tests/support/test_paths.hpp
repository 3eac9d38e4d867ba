#pragma once
// Where the tests find the source tree (fixtures) and the build tree (programs, scratch files).
#include <filesystem>
#include <string>

namespace pf::test {

std::filesystem::path sourceDir();
std::filesystem::path binaryDir();
// The `plyforge` program of this build.
std::filesystem::path plyforgeProgram();
// A fresh, empty scratch folder for one test, removed again by the caller's fixture if it wants to.
std::filesystem::path scratchDir(const std::string& name);

} // namespace pf::test
