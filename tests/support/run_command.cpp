/*
 * Runs a command through popen, collects its output until end of file, then takes the exit code
 * from pclose.
 */
#include "support/run_command.hpp"

#include <array>
#include <cstdio>
#include <memory>
#include <sys/wait.h>

namespace pf::test {
namespace {

struct PipeCloser {
  void operator()(FILE* f) const { pclose(f); }
};

} // namespace

ShellRun runShell(const std::string& command) {
  ShellRun r;
  std::unique_ptr<FILE, PipeCloser> pipe(popen(command.c_str(), "r"));
  if (!pipe) return r;
  std::array<char, 4096> buf{};
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe.get())) > 0)
    r.output.append(buf.data(), n);
  // Ownership is released first; otherwise the deleter would close the stream a second time.
  const int status = pclose(pipe.release());
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

} // namespace pf::test
