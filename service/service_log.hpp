#pragma once
// The service's log: one line per event on standard error, with a UTC time stamp. Callers never pass a
// token, password, code or request body here; the one exception is the sandbox sign-in code, which exists
// precisely so an operator without mail can read it.
#include <mutex>
#include <string>

namespace pf::service {

class ServiceLog {
public:
  void write(const std::string& line);

private:
  std::mutex mutex_;
};

} // namespace pf::service
