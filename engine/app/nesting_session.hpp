#pragma once
// The nesting session: the one way the nesting screens change a layout. Every action runs as a
// transaction — a failure puts everything back, a success that changed something becomes one undo step (at
// most HISTORY_LIMIT) and writes the autosave draft of the job's source.
#include "app/nesting_workgroups.hpp"
#include "base/json.hpp"
#include "nesting/nesting_layout.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace pf::app {

inline constexpr std::size_t HISTORY_LIMIT = 50;
inline constexpr const char* CURRENT_PROJECT_TAG = "current-project";
inline constexpr const char* EXTERNAL_IMPORT_TAG = "external-import";
inline constexpr double NEW_SHEET_WIDTH = 1500;
inline constexpr double NEW_SHEET_HEIGHT = 3000;

// What one undo step puts back. The manual cut order is not part of it (it is saved with the draft).
struct SessionState {
  nest::NestingLayout layout{nest::Stock{NEW_SHEET_WIDTH, NEW_SHEET_HEIGHT}};
  std::vector<std::string> sourceTags; // components already added to this job, in the order added
  bool projectImported = false;
  bool autoRan = false;
  // Which content this is, for what is computed from it: new whenever the session changes the state, the
  // same again when an undo puts a state back. Never compared by sameState.
  std::uint64_t stamp = 0;
};

bool sameState(const SessionState& a, const SessionState& b);
bool samePart(const nest::PartRecord& a, const nest::PartRecord& b);

struct SessionState;
// How a draft write settled: nullopt on success, else the failure's sentence.
using Settled = std::function<void(std::optional<std::string>)>;

// Where drafts go: readDraft answers only the draft of that source tag. A write of a state (the repository
// makes the draft of it) settles through `done`, possibly before writeDraft returns.
class DraftRepository {
public:
  virtual ~DraftRepository() = default;
  virtual std::optional<Json> readDraft(const std::string& tag) = 0;
  virtual void writeDraft(const SessionState& state, const std::string& tag, std::int64_t at,
                          Settled done) = 0;
};

// How actions that nest run: the budget, the search's workers and seed, a stop request, and where new
// component instance ids come from.
struct ActionEnv {
  double maxMs = nest::DEFAULT_BUDGET_MS;
  unsigned threads = 0;
  std::uint64_t seed = 1;
  std::uint64_t maxSteps = 0;
  std::stop_token stop;
  IdSource newId; // default: random UUIDs
  std::function<void(int placed, double ratio)>
      progress; // the best nesting so far, from the search's threads
};

// Runs one action of the table on `state` directly (the session wraps it in a transaction; a background
// nesting runs it on a copy). Returns the action's result; throws the action's sentence.
Json applyAction(SessionState& state, const std::string& type, const Json& args, const ActionEnv& env = {});
// Whether an action of this type may run an automatic nesting (and so should run off the request).
bool actionNests(const std::string& type, const Json& args);

// Sheet parts whose placed box passes a sheet edge by more than 0.001 mm, moved in sheet order to the end of
// the tray; returns how many.
int sweepOutside(nest::NestingLayout& layout);
// Nesting with every tray part included; the unplaced ones wait in the tray. `placed` counts the sheet.
nest::NestResult autoNestIntoTray(nest::NestingLayout& layout, const nest::NestOptions& options);

class NestingSession {
public:
  struct Options {
    std::string sourceTag = CURRENT_PROJECT_TAG;
    DraftRepository* repository = nullptr; // required
    std::function<void(const std::string&)> onSaveError;
    std::function<void(const std::string&)> onSaveStatus;
    std::function<std::int64_t()> clock;
  };

  explicit NestingSession(Options options, SessionState initial = {});

  const SessionState& state() const { return state_; }
  const nest::NestingLayout& layout() const { return state_.layout; }
  const std::string& sourceTag() const { return options_.sourceTag; }

  Json act(const std::string& type, const Json& args, const ActionEnv& env = {});
  // Takes a state computed from this one elsewhere (a background nesting) as one transaction.
  bool adopt(SessionState next);
  bool undo();
  // A setting the nesting depends on changed outside the layout: automatic nesting counts as not run (no
  // undo step; the draft remembers it).
  void markNotNested();
  std::size_t undoSteps() const { return history_.size(); }

  // Runs any change of the state as a transaction; returns what the change returned.
  template <class Change> auto transact(Change&& change) {
    SessionState before = state_;
    try {
      if constexpr (std::is_void_v<decltype(change(state_))>) {
        change(state_);
        settle(std::move(before));
      } else {
        auto result = change(state_);
        settle(std::move(before));
        return result;
      }
    } catch (...) {
      state_ = std::move(before);
      throw;
    }
  }

  // The stored draft of this job's tag, or none.
  std::optional<Json> readLast();
  // Writes the draft now when it differs from the last one written or being written.
  void rememberLayout();

  const std::string& saveState() const { return saveState_; }
  bool saveFailed() const { return saveFailed_; }
  std::int64_t saveRevision() const { return saveRevision_; }

private:
  void settle(SessionState before);
  void setSaveState(const std::string& s);

  Options options_;
  SessionState state_;
  std::deque<SessionState> history_;
  std::string lastSaved_;
  std::string pendingSignature_;
  std::int64_t saveRevision_ = 0;
  std::int64_t version_ = 0; // counts the changes of the state: the draft's signature
  std::string saveState_;
  bool saveFailed_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0); // writes settling after the session are ignored
};

// The draft record of a state: tag, time, part counts, sheet, source tags, autoRan and the project text.
Json draftOf(const SessionState& state, const std::string& tag, std::int64_t at);
// A draft's state: the project text read back, with its source tags and autoRan. Throws the reading's
// message.
SessionState stateOfDraft(const Json& draft);

} // namespace pf::app
