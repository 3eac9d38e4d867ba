// The service's request reader on arbitrary bytes: every body either reads or is refused with an ApiError
// (status and sentence); nothing else may escape, crash or hang. The first byte picks what the rest is read
// as, so one corpus covers every endpoint's reader.
#include "api_error.hpp"
#include "request_reader.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 4) {
    case 0: {
      const auto push = pf::service::readPush(pf::service::readJsonObject(text));
      if (push.changes.size() > pf::service::MAX_PUSH_CHANGES) __builtin_trap();
      break;
    }
    case 1:
      pf::service::readAccountEmail(pf::service::readJsonObject(text));
      break;
    case 2:
      pf::service::readNoticeIds(pf::service::readJsonObject(text));
      break;
    default: {
      const auto half = text.find('&');
      const auto q = pf::service::readPull(
          text.substr(0, half),
          half == std::string::npos ? std::nullopt : std::optional<std::string>(text.substr(half + 1)));
      if (q.limit < 1 || q.limit > 200 || q.cursor < 0) __builtin_trap();
      break;
    }
    }
  } catch (const pf::service::ApiError& e) {
    if (e.status() < 400 || e.status() > 499 || std::string(e.what()).empty()) __builtin_trap();
  }
  return 0;
}
