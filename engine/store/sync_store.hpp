#pragma once
// The sync state of the object database: the outbox pages a run pushes, the results and pulled changes it
// applies (each in one transaction with the records), the cursor with the account it belongs to, and what
// each record was when it was last synced, so that a change made while sync was off is still sent and a
// pulled change never replaces a local edit that was not sent.
#include "base/json.hpp"
#include "store/clock.hpp"
#include "store/database.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pf::store {

struct CursorState {
  std::int64_t cursor = 0;
  std::string account; // empty: never tied to one
};

struct PushApplied {
  int results = 0;        // results received (and looked at)
  int conflicts = 0;      // of them with conflict true
  bool malformed = false; // a result without a numeric rev: its entry stays queued
};

inline constexpr std::int64_t NOTHING_SKIPPED = std::numeric_limits<std::int64_t>::max();

struct PullApplied {
  std::int64_t lowestSkipped = NOTHING_SKIPPED; // the lowest cursor of a change that was held back
  std::vector<std::string> removed;             // "kind:id" of the local records a pulled deletion removed
};

class SyncStore {
public:
  explicit SyncStore(Database& db, Clock clock = nowMs);

  // The first `limit` outbox entries, oldest first (a missing created_at counts as 0).
  std::vector<Json> outboxPage(std::size_t limit);
  // Applies the results of a push of `sent` (results[i] answers sent[i]); one transaction.
  PushApplied applyPushResults(const std::vector<Json>& sent, const Json& results);
  // Applies pulled changes in one transaction.
  PullApplied applyPulled(const Json& changes);

  CursorState cursor();
  void setCursor(std::int64_t cursor, const std::string& account);
  // Ties the sync state to `account`. Another account's state is reset: its queue is dropped, every record
  // counts as never synced with its content as the base, and the cursor starts at 0. True when it reset.
  bool bindAccount(const std::string& account);

  // Queues every record and template that differs from what was last synced (or was never synced) and has
  // no pending entry: changes made while sync was off.
  int queueUnsynced();

  // Ids a sync moved to another id (conflict copies): the mirror does not bring them back.
  std::set<std::string> movedIds(const std::string& kind);

private:
  Database& db_;
  Clock clock_;
};

} // namespace pf::store
