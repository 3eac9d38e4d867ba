/*
 * Stamps a line with the UTC time to the millisecond, then writes and flushes it under the mutex.
 */
#include "service_log.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace pf::service {

void ServiceLog::write(const std::string& line) {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char stamp[80];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  // The stamp is taken before the lock, so lines from several threads may appear slightly out of
  // time order.
  std::lock_guard lock(mutex_);
  std::fprintf(stderr, "%s %s\n", stamp, line.c_str());
  std::fflush(stderr);
}

} // namespace pf::service
