/*
 * Queues draft saves for one worker thread and parks each result until another thread collects it.
 * The lock guards the queue, both flags and the settled results, while the condition variable
 * signals new jobs as well as the worker going idle. Callbacks run only while draining, which
 * reading a draft also does through its flush.
 */
#include "app/draft_writer.hpp"

#include "base/error.hpp"
#include "store/database.hpp"
#include "store/object_storage.hpp"

namespace pf::app {

DraftWriter::DraftWriter(ManufacturingStore& store, std::filesystem::path database)
    : store_(store), database_(std::move(database)), worker_([this](std::stop_token stop) { run(stop); }) {}

DraftWriter::~DraftWriter() {
  // A clean shutdown still writes what was queued: the last change must not be lost on the way out.
  {
    std::unique_lock g(lock_);
    // The busy flag covers the job already taken off the queue, which an empty queue alone would
    // miss. Callbacks of these last writes are not run.
    wake_.wait(g, [this] { return queue_.empty() && !busy_; });
  }
  worker_.request_stop();
  wake_.notify_all();
}

std::optional<Json> DraftWriter::readDraft(const std::string& tag) {
  flush();
  bool reload = false;
  {
    std::lock_guard g(lock_);
    reload = std::exchange(wrote_, false);
  }
  if (reload) store_.reload();
  return store_.readDraft(tag);
}

void DraftWriter::writeDraft(const SessionState& state, const std::string& tag, std::int64_t at,
                             Settled done) {
  std::lock_guard g(lock_);
  // Only the newest state of a source is worth writing; an older one still waiting is dropped (its session
  // no longer listens for it).
  std::erase_if(queue_, [&](const Job& j) { return j.tag == tag; });
  // A job of the same tag that the worker has already taken is no longer in the queue, so it
  // finishes first and this newer state is committed after it.
  queue_.push_back(Job{state, tag, at, std::move(done)});
  wake_.notify_all();
}

void DraftWriter::drain() {
  std::vector<std::pair<Settled, std::optional<std::string>>> ready;
  {
    std::lock_guard g(lock_);
    // Swapped out so the callbacks run without the lock; one that calls writeDraft would otherwise
    // deadlock on it.
    ready.swap(settled_);
  }
  for (auto& [done, error] : ready)
    done(error);
}

void DraftWriter::flush() {
  std::unique_lock g(lock_);
  wake_.wait(g, [this] { return queue_.empty() && !busy_; });
  g.unlock();
  drain();
}

void DraftWriter::run(std::stop_token stop) {
  std::optional<store::Database> db;
  std::optional<store::ObjectStorage> storage;
  std::optional<std::string> unusable;
  try {
    db.emplace(database_);
    storage.emplace(*db);
    storage->setRawValidator(validateManufacturingRaw);
    storage->loadManufacturing();
  } catch (const std::exception& e) {
    // A failed setup does not end the worker: each job then settles with this text, so flush()
    // still returns.
    unusable = e.what();
  }
  for (;;) {
    Job job;
    {
      std::unique_lock g(lock_);
      // Idle is announced only after the previous result is in settled_, so a flush() woken here
      // finds it to drain.
      busy_ = false;
      wake_.notify_all();
      // False means stop was requested with nothing queued; a job still waiting is taken even
      // after a stop request.
      if (!wake_.wait(g, stop, [this] { return !queue_.empty(); })) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
    }
    std::optional<std::string> error = unusable;
    if (!error) {
      try {
        const Json draft = draftOf(job.state, job.tag, job.at);
        const std::string kind = "draft:" + job.tag;
        const std::string text = draft.dump();
        validateManufacturingRaw(kind, text);
        storage->commitManufacturingRaw(kind, text);
      } catch (const std::exception& e) {
        error = e.what();
      }
    }
    std::lock_guard g(lock_);
    if (!error) wrote_ = true;
    settled_.emplace_back(std::move(job.done), std::move(error));
  }
}

} // namespace pf::app
