#pragma once
// The one application object of a running copy: its state S, the user's database (snapshot and object
// stores), and the operations of the pages on them. Every operation returns what the page must show (its
// notices) instead of showing anything itself.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "app/app_store.hpp"
#include "app/notice.hpp"
#include "drawing/shown_drawings.hpp"
#include "store/clock.hpp"
#include "store/database.hpp"
#include "store/kv_store.hpp"
#include "store/object_storage.hpp"

namespace pf::app {

struct Outcome {
  bool ok = true;
  std::vector<Notice> notices;
  Json data = nullptr; // operation-specific extra (an undo token, the new item …)
};
Json toJson(const Outcome& o);

class App {
public:
  struct Options {
    std::optional<std::filesystem::path> dataDir; // else PLYFORGE_DATA_DIR / XDG_DATA_HOME
    std::optional<std::string> screen;            // start parameters of the page address
    bool solid = false;
    store::Clock clock = store::nowMs;
    int busyTimeoutMs = 5000; // how long a save waits for the other running copy's write
  };

  explicit App(Options options);
  App() : App(Options{}) {}

  AppState& state() { return state_; }
  const AppState& state() const { return state_; }
  store::ObjectStorage* objects() { return objects_.get(); }
  store::Database* database() { return db_.get(); }
  std::int64_t now() const { return clock_(); }
  // The drawings the page has been given (their ids and hot spots).
  drawing::ShownDrawings& shownDrawings() { return shown_; }

  // Notices of the start (unreadable snapshot kept aside, refused machine configurations, no database);
  // handed out once.
  std::vector<Notice> takeStartNotices();

  // Writes the snapshot now. False when the key-value store refused the write (full, read-only or
  // unavailable); the state's lists become the merged lists that were written on success.
  bool save(bool replace = false);
  // The save after typing: the first failure of the run gives the storage warning, later ones stay silent.
  Outcome saveSoon();
  // Another running copy committed a change: merge its lists into the state. True when they changed.
  bool refreshFromOtherCopy();
  // Counts the times another copy's records or templates came into the lists (through a refresh or merged
  // into a save), so a page can tell whether the lists it shows are still the ones it drew.
  std::uint64_t listsRevision() const { return listsRevision_; }

  // Fabrication mode ("auto"/"AUTO" choose AUTO, anything else MANUAL).
  Outcome setManufacturingMode(const std::string& mode);

  // Toggles a result row's check mark; past the cap only the open page's checked rows are kept.
  void toggleDone(const std::string& doneKey);

  // Deleting a record ("record") or template ("template") from its list, and its undo.
  Outcome deleteItem(const std::string& kind, const std::string& id);
  Outcome undoDelete(std::int64_t token);

  // Machine templates and the current machine.
  Outcome saveMachineTemplate(const std::string& name, const Json& machine);
  Outcome loadMachineTemplate(const std::string& id);
  Outcome deleteMachineTemplate(const std::string& id);
  // The project material follows the machine's, except for a gauge preset (takeMaterial false), which
  // changes only the thickness and leaves the material the user chose.
  Outcome setCurrentMachine(const Json& machine, bool takeMaterial = true);
  // Remembers the cut start corner and sets it on the configuration: `machine` (the configuration rebuilt
  // from the machine inputs) or else the current machine. The configuration is validated before anything is
  // stored or said; a refusal changes nothing. clearedManualOrder: the layout's manual cut order gives way to
  // the corner (said in the message); the caller clears it only once this succeeds.
  Outcome rememberStartCorner(const std::string& corner, bool clearedManualOrder,
                              const std::optional<Json>& machine = std::nullopt);
  // A gauge preset's thickness (mm as text) sets the project's machine thickness, creating one if needed.
  Outcome applyGaugePreset(const std::string& value);

  // Local date and time texts of a moment: "YYYY-MM-DD HH:MM" and stamp() "MM-DD HH:MM".
  static std::string localDateTime(std::int64_t ms);
  static std::string stamp(std::int64_t ms);

private:
  struct Deletion {
    std::string kind;
    std::size_t index = 0;
    Json item;
    store::Removal removal;
  };
  std::vector<Json>& listOfKind(const std::string& kind);

  store::Clock clock_;
  std::unique_ptr<store::Database> db_;
  std::unique_ptr<store::KvStore> kv_;
  std::unique_ptr<store::ObjectStorage> objects_;
  std::unique_ptr<AppStore> store_;
  AppState state_;
  std::vector<Notice> startNotices_;
  bool warnedSaveFailure_ = false;
  std::uint64_t listsRevision_ = 0;
  std::int64_t nextToken_ = 1;
  std::map<std::int64_t, Deletion> deletions_;
  drawing::ShownDrawings shown_;
};

} // namespace pf::app
