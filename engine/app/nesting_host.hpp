#pragma once
// What the nesting page keeps between its requests: the open job's session, the page's own state (step,
// selection, picks, the chosen workgroup, the rotation switch) and an automatic nesting running on a
// worker of its own, so that the page can show its progress and cancel it while the state stays free.
#include "app/draft_writer.hpp"
#include "app/manufacturing_store.hpp"
#include "app/nesting_kept_view.hpp"
#include "app/nesting_session.hpp"
#include "app/notice.hpp"
#include "geometry/primitives.hpp"
#include "machine/machine_config.hpp"

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace pf::app {

class App;

struct NestingPage {
  std::string step = "1"; // "1" … "5", "tools" or "import"
  std::string selected;
  std::set<std::string> picked;
  bool pickMode = false;
  std::string groupId;
  std::vector<std::string> approx; // parts nested by their bounding box in the last run
  bool external = false;
  std::string fileName;
  bool rotate = true; // "Allow 90° rotation in auto nesting"
};

// One automatic nesting (or an action that ends with one) running on a copy of the session's state.
struct BackgroundNest {
  std::string type;
  Json args;
  SessionState working;
  std::chrono::steady_clock::time_point started;
  double budgetMs = 0;
  std::atomic<bool> done{false};
  std::mutex resultLock;
  std::optional<Json> result;
  std::optional<std::string> error;
  int bestPlaced = 0; // the best pass so far (under resultLock)
  double bestRatio = 0;
  std::stop_source stop;
  std::jthread thread; // last: joined first when the job goes
};

// What the view computed from the parts and states it has shown, so that the view after a small change (or
// after an undo back to a state already shown) recomputes only what changed.
struct NestingViewCache {
  static constexpr std::size_t PATH_FACTS_KEPT = HISTORY_LIMIT + 2;
  struct Part {
    nest::PartRecord part;
    std::shared_ptr<const Json> json; // shared with the views kept: a new record when the part changes
    geo::Bounds box;
  };
  std::unordered_map<std::string, Part> parts;
  std::deque<std::pair<std::string, std::shared_ptr<const PathFacts>>> paths; // by state, the newest last
};

// A view sent to a page: the page that still holds it gets only what changed since. The last few are kept,
// so that a request of another caller in between (a second tab, a script) does not cost the page its delta.
struct SentView {
  static constexpr std::size_t KEPT = 4;
  std::string revision;
  KeptView view;
};

struct NestingHost {
  explicit NestingHost(App& a) : app(a) {}
  App& app;
  std::unique_ptr<ManufacturingStore> store;
  std::unique_ptr<DraftWriter> writer; // the autosave, off the request
  std::unique_ptr<NestingSession> session;
  NestingPage page;
  std::unique_ptr<BackgroundNest> job;
  std::vector<Notice> saveNotices; // a failed autosave's notice, said once until the next success
  double budgetMs = nest::DEFAULT_BUDGET_MS;
  NestingViewCache viewCache;
  std::deque<SentView> sent; // the newest last
  std::string viewNonce;     // tells this run's view revisions from an earlier run's
  std::uint64_t viewsSent = 0;

  ManufacturingStore& manufacturing();
  DraftWriter& drafts();
  // A new session for a job of this source, replacing any other.
  NestingSession& newSession(const std::string& tag, SessionState initial = {});
  NestingSession& current();
  // The configuration machines use for the job: the layout's (unless `application`), else the application's
  // current one.
  MachineConfig machine(bool application = false) const;
};

// The page's view of the job: the sheet and parts to draw, the tray, the texts of the status line and the
// summary, the cut-order list, the autosave state.
Json nestingView(NestingHost& host);
// The same view as the host keeps it (wholeView makes nestingView of it).
KeptView keptView(NestingHost& host);
// A reply's view: `out["view"]` (the whole view with its `revision`), or `out["viewDelta"]` (what changed,
// with `base` and `revision`) when `since` names one of the views last sent.
void putView(NestingHost& host, Json& out, const std::optional<std::string>& since);
// The notice and status texts of an automatic nesting's result.
Json nestReport(const Json& result, const std::vector<std::string>& approx);
// The nesting options of the page: its spacing and rotation setting.
Json pageNestOptions(const NestingHost& host);

} // namespace pf::app
