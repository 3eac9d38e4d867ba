#pragma once
// One application object per fuzzing process, in a scratch data folder of its own, with every channel
// command registered. Creating it per input would spend the run opening databases; the targets that use it
// put back what they change, so an input's outcome depends on the input and not on the ones before it.
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace pf::fuzz {

struct FuzzApp {
  // Declared first so that it is removed after the application has closed its database.
  struct ScratchDir {
    // In memory where the system has it: every save commits the database, and a disk's flush per input
    // would make the run a test of the disk.
    std::filesystem::path path =
        (std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                   : std::filesystem::temp_directory_path()) /
        ("plyforge-fuzz-" + std::to_string(::getpid()));
    ScratchDir() {
      std::filesystem::remove_all(path);
      std::filesystem::create_directories(path);
    }
    ~ScratchDir() {
      std::error_code ignored; // a leftover scratch folder is harmless; the run's outcome is what counts
      std::filesystem::remove_all(path, ignored);
    }
  } dir;
  app::App app;
  app::CommandTable table;

  static app::App::Options options(const std::filesystem::path& dir) {
    app::App::Options o;
    o.dataDir = dir;
    o.clock = [] { return std::int64_t{1767225600000}; }; // a fixed moment keeps ids and stamps repeatable
    return o;
  }
  FuzzApp() : app(options(dir.path)) { app::registerEngineCommands(table, app); }
};

inline FuzzApp& fuzzApp() {
  static const auto instance = std::make_unique<FuzzApp>();
  return *instance;
}

// A reply the dispatcher could not classify is a fault in the handler, never an outcome for the user.
inline void requireClassified(const app::Reply& r) {
  if (r.kind == app::ReplyKind::internal) __builtin_trap();
  if (!Json::accept(r.json)) __builtin_trap();
}

} // namespace pf::fuzz
