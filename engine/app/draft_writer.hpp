#pragma once
// The autosave off the request: a draft is serialised, checked and committed on a worker of its own with a
// connection of its own to the user's database, so an action or an undo answers without waiting for it.
// Only the newest state of a source is written; what settles is handed back to the session on the request's
// thread (drain), where the session's save state lives.
#include "app/manufacturing_store.hpp"
#include "app/nesting_session.hpp"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace pf::store {
class Database;
class ObjectStorage;
} // namespace pf::store

namespace pf::app {

class DraftWriter : public DraftRepository {
public:
  // `store` answers reads; writes go through a second connection to `database` on the worker.
  DraftWriter(ManufacturingStore& store, std::filesystem::path database);
  ~DraftWriter() override;
  DraftWriter(const DraftWriter&) = delete;
  DraftWriter& operator=(const DraftWriter&) = delete;

  std::optional<Json> readDraft(const std::string& tag) override;
  void writeDraft(const SessionState& state, const std::string& tag, std::int64_t at, Settled done) override;

  // Runs the callbacks of the writes that have settled (call on the request's thread).
  void drain();
  // Waits until every queued write has settled, then drains.
  void flush();

private:
  struct Job {
    SessionState state;
    std::string tag;
    std::int64_t at = 0;
    Settled done;
  };
  void run(std::stop_token stop);

  ManufacturingStore& store_;
  std::filesystem::path database_;
  std::mutex lock_;
  std::condition_variable_any wake_;
  std::deque<Job> queue_;
  bool busy_ = false;
  bool wrote_ = false; // the reading connection's copy of the documents is older than the database
  std::vector<std::pair<Settled, std::optional<std::string>>> settled_;
  std::jthread worker_; // last: stopped and joined first
};

} // namespace pf::app
