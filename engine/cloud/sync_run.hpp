#pragma once
// One sync run: push the outbox in pages of at most 100 (oldest first, with base_rev), apply the results,
// then pull from the stored cursor in pages of 200 until has_more is false. An expired access token gets one
// refresh and the run is done once more; nothing acknowledged is ever lost to a failure, and a run that did
// not get every answer fails.
#include "base/error.hpp"
#include "base/json.hpp"
#include "cloud/account.hpp"
#include "store/object_storage.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace pf::cloud {

inline constexpr std::size_t PUSH_PAGE = 100;
inline constexpr int PULL_PAGE = 200;

struct SyncResult {
  bool disabled = false;
  int pushed = 0;
  int conflicts = 0;
  std::int64_t cursor = 0;
  std::vector<Json> records, templates; // every record and template of the object database, public form
  std::vector<std::string> removed;     // "kind:id" of local records that pulled deletions removed
  bool accountChanged = false;          // the sync state belonged to another account and was reset
};
Json toJson(const SyncResult& r);

// A failed run; status is the HTTP status when the service refused (0 otherwise).
class SyncError : public UserError {
public:
  SyncError(const std::string& sentence, long status = 0) : UserError(sentence), status_(status) {}
  long status() const { return status_; }

private:
  long status_;
};

// Runs once; throws SyncError.
SyncResult syncNow(Account& account, store::ObjectStorage& objects);

} // namespace pf::cloud
