#pragma once
// A file's whole content as the tests compare it: every byte, no newline translation.
#include <filesystem>
#include <string>

namespace pf::test {

// The bytes of a file, or "" when it cannot be opened.
std::string fileBytes(const std::filesystem::path& p);

} // namespace pf::test
