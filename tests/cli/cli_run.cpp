/*
 * Builds a shell command around PLYFORGE_BIN, takes standard output and the status from runShell,
 * and reads standard error back from a unique temporary file, removed before returning.
 */
#include "cli_run.hpp"

#include "support/file_bytes.hpp"
#include "support/run_command.hpp"

#include <cstdio>
#include <unistd.h>

namespace pf::test {

CliRun plyforge(const std::string& args) {
  char errPath[] = "/tmp/plyforge-cli-test-XXXXXX";
  int fd = mkstemp(errPath);
  if (fd >= 0) close(fd);
  const std::string cmd = std::string(PLYFORGE_BIN) + " " + args + " 2>" + errPath;
  CliRun r;
  ShellRun run = runShell(cmd);
  r.out = std::move(run.output);
  r.code = run.status;
  r.err = fileBytes(errPath);
  std::remove(errPath);
  return r;
}

} // namespace pf::test
