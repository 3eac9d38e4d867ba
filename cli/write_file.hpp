#pragma once
// Files the command line writes are written whole or not at all: a temporary file beside the target,
// flushed to disk, then renamed over it.
#include <string>

namespace pf::cli {

// Throws pf::UserError with a sentence naming the file when it cannot be written; the target is then
// left as it was.
void writeFileWhole(const std::string& path, const std::string& bytes);

} // namespace pf::cli
