#include "cli_run.hpp"

#include <array>
#include <cstdio>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace pf::test {

CliRun plyforge(const std::string& args) {
  char errPath[] = "/tmp/plyforge-cli-test-XXXXXX";
  int fd = mkstemp(errPath);
  if (fd >= 0) close(fd);
  const std::string cmd = std::string(PLYFORGE_BIN) + " " + args + " 2>" + errPath;
  CliRun r;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p.get())) > 0)
    r.out.append(buf.data(), n);
  const int status = pclose(p.release());
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::unique_ptr<FILE, int (*)(FILE*)> e(fopen(errPath, "r"), fclose);
  while (e && (n = fread(buf.data(), 1, buf.size(), e.get())) > 0)
    r.err.append(buf.data(), n);
  std::remove(errPath);
  return r;
}

} // namespace pf::test
