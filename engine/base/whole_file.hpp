#pragma once
// Files are written whole or not at all: a temporary file beside the target (so the rename stays on one
// file system), flushed to disk, then renamed over it. A reader never sees half a file, and a failed write
// leaves any earlier file of that name as it was and no temporary file behind.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pf {

// nullopt once the file is in place; otherwise the system's reason ("No such file or directory"), for the
// caller to put into its own sentence.
[[nodiscard]] std::optional<std::string> tryWriteFileWhole(const std::filesystem::path& path,
                                                           std::string_view bytes);

} // namespace pf
