#pragma once
// Files the command line writes are written whole or not at all: a temporary file beside the target,
// flushed to disk, then renamed over it. A reader never sees half a drawing, and a failed write leaves any
// earlier file of that name as it was.
#include <filesystem>
#include <string_view>

namespace pf::cli {

// Throws pf::UserError "Cannot write <path>: <reason>." when any step fails (the temporary file is removed).
void writeFileWhole(const std::filesystem::path& path, std::string_view bytes);

} // namespace pf::cli
