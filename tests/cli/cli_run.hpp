#pragma once
// Running the `plyforge` program as a user runs it: arguments in, exit code and printed text out.
#include <string>

namespace pf::test {

struct CliRun {
  int code = -1;
  std::string out, err;
};

// Runs plyforge with arguments already quoted for the shell; stderr is captured through a file.
CliRun plyforge(const std::string& args);

} // namespace pf::test
