#pragma once
#include <chrono>
#include <cstdint>
#include <functional>

namespace pf::store {

// Milliseconds since 1970, the time unit of every stored document.
inline std::int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Stores take their clock as a value so tests can pin the times they write.
using Clock = std::function<std::int64_t()>;

} // namespace pf::store
