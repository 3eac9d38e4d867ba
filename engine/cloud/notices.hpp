#pragma once
// Service notices: the cleaned list, which of them this device has seen ("pf_notices_seen"), and the read
// reports of a signed-in user. Best effort throughout: a failure leaves what was there.
#include "base/json.hpp"
#include "store/kv_store.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pf::cloud {

class Account;

struct ServiceNotice {
  std::int64_t id = 0;
  std::string title, body;
  std::string audience = "all";
  std::string level = "normal";
  bool pinned = false;
  double updatedAt = 0;
};
Json toJson(const ServiceNotice& n);

inline constexpr std::size_t NOTICES_KEPT = 30;
inline constexpr std::size_t SEEN_KEPT = 200;

// Drops malformed items one by one; keeps the first of each id and at most 30, in the service's order.
std::vector<ServiceNotice> cleanNotices(const Json& items);
// The notices this app shows: audience "all" or "member".
std::vector<ServiceNotice> shownNotices(const std::vector<ServiceNotice>& all);

// GET /api/app/notices; nothing when there is no answer, no body or an `err`.
std::optional<std::vector<ServiceNotice>> fetchNotices(const std::string& baseUrl);

class SeenMap {
public:
  explicit SeenMap(store::KvStore* kv);
  bool unseen(const ServiceNotice& n) const;
  // Marks the notices seen; keeps the 200 highest ids; the write's failure is ignored.
  void markSeen(const std::vector<ServiceNotice>& notices);

private:
  store::KvStore* kv_;
  Json map_ = Json::object();
};

// Pinned notices first, then the unseen ones that are not pinned.
std::vector<ServiceNotice> pendingNotices(const std::vector<ServiceNotice>& shown, const SeenMap& seen);

// Reports ids as read once per run (sent holds what was reported); only with a session. Its answer is not
// examined.
void reportRead(Account& account, const std::vector<ServiceNotice>& notices, std::set<std::int64_t>& sent);

} // namespace pf::cloud
