#pragma once
// The update check: the published version at most every 12 hours (cached in "pf_upd" and "pf_upd_at"),
// compared with the running one, and the version the user dismissed ("pf_upd_skip").
#include "base/json.hpp"
#include "store/kv_store.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pf::cloud {

inline constexpr std::int64_t UPDATE_CHECK_EVERY_MS = 12LL * 60 * 60 * 1000;

// Compares the first three dot-separated whole numbers (a missing or unreadable part is 0): -1, 0 or 1.
int verCmp(std::string_view a, std::string_view b);

struct UpdateInfo {
  std::string version, min, url;
};

struct UpdateCheck {
  std::optional<UpdateInfo> info; // nothing known
  bool fromCache = false;
  bool newer = false;     // info's version is newer than the running one
  bool mandatory = false; // the running version is below the minimum
  bool dismissed = false; // a non-mandatory banner for the version the user dismissed
  std::string link;       // the download link when it may be opened (https only), else empty
};
Json toJson(const UpdateCheck& u, std::string_view running);

UpdateCheck updCheck(store::KvStore* kv, const std::string& baseUrl, std::int64_t nowMs,
                     std::string_view running);

} // namespace pf::cloud
