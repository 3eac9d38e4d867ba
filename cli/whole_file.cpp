/*
 * Turns the failure text of the base library's whole-file write into the UserError that callers
 * expect.
 */
#include "whole_file.hpp"

#include "base/error.hpp"
#include "base/whole_file.hpp"

namespace pf::cli {

void writeFileWhole(const std::filesystem::path& path, std::string_view bytes) {
  if (auto failure = tryWriteFileWhole(path, bytes))
    throw UserError("Cannot write " + path.string() + ": " + *failure + ".");
}

} // namespace pf::cli
