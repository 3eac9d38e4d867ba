#pragma once
// Running a shell command from a test and keeping what it printed.
#include <string>

namespace pf::test {

struct ShellRun {
  std::string output; // standard output (redirect 2>&1 in the command to have the errors too)
  int status = -1;    // the exit code, -1 when it did not start or did not exit
};

ShellRun runShell(const std::string& command);

} // namespace pf::test
