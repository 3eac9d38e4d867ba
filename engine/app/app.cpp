/*
 * Holds one running copy's state in memory and keeps the stored snapshot and the object database
 * in step with it. The constructor opens the database, loads the snapshot into state_ and mirrors
 * it into the object store; when a stage fails on a store error the program still starts.
 * Operations that change state_ and save it put the old value back when save returns false. A
 * successful save can also bring in lists merged with another copy's, so list positions may shift.
 * Refusals mostly come back as an Outcome with ok false, but an unknown list kind or cut corner
 * throws UserError.
 */
#include "app/app.hpp"
#include "app/manufacturing_store.hpp"
#include "app/record_text.hpp"
#include "base/js_number.hpp"

#include <algorithm>
#include <ctime>
#include <iostream>

#include "base/error.hpp"
#include "base/gauge_presets.hpp"
#include "store/uuid.hpp"

namespace pf::app {

namespace {

constexpr const char* SAVE_WARNING = "Unable to write to local storage (full or private mode). Records may "
                                     "be lost; export or take a screenshot first";
constexpr const char* MACHINE_NOT_SAVED =
    "Machine parameters could not be saved to local storage. Free up space and try again";
constexpr std::size_t KEPT_DELETIONS = 20;

// Whole seconds are enough for the texts made from this, so the milliseconds are dropped.
// localtime_r fills the caller's tm instead of a buffer shared between threads.
std::tm localTm(std::int64_t ms) {
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

} // namespace

Json toJson(const Outcome& o) {
  Json j{{"ok", o.ok}, {"notices", toJson(o.notices)}};
  // A null data leaves the key out altogether, so a reader must test for its presence.
  if (!o.data.is_null()) j["data"] = o.data;
  return j;
}

// Two failures are kept apart. If the database cannot be opened or set up, all four pointers are
// null and the copy runs in memory only. If just the snapshot cannot be read, store_ alone is
// null, so save refuses while objects_ stays usable.
App::App(Options options) : clock_(options.clock ? options.clock : store::Clock(store::nowMs)) {
  try {
    db_ = std::make_unique<store::Database>(
        store::databasePath(options.dataDir),
        store::Database::Options{.readOnly = false, .busyTimeoutMs = options.busyTimeoutMs});
    kv_ = std::make_unique<store::KvStore>(*db_);
    objects_ = std::make_unique<store::ObjectStorage>(*db_, clock_);
    objects_->setRawValidator(validateManufacturingRaw);
    store_ = std::make_unique<AppStore>(*kv_, objects_.get(), clock_);
  } catch (const store::StoreError& e) {
    // Released in reverse order of construction, because the later objects were built on the
    // earlier ones.
    store_.reset();
    objects_.reset();
    kv_.reset();
    db_.reset();
    startNotices_.push_back(
        Notice::failure(std::string(e.what()) + " Nothing can be saved on this device until this is fixed."));
  }
  if (store_) {
    try {
      // This assignment loses no notice: a failed open leaves store_ null, so the list is still
      // empty here.
      startNotices_ = store_->hydrate(state_);
    } catch (const store::StoreError& e) {
      // The stored snapshot could not be read at all: writing the defaults over it would lose it.
      store_.reset();
      startNotices_.push_back(Notice::failure(
          std::string(e.what()) + " The saved data was left untouched; nothing is saved until the "
                                  "program is started again."));
    }
  }
  // Comes after hydrate, so the start parameters are applied on top of the stored state.
  applyStartParameters(state_, options.screen, options.solid);
  if (!objects_) return;
  // First mirror. Items without an id get their permanent id in the snapshot first (by saving it).
  bool given = giveIds(state_.log, 'r');
  // The call stands left of the || so that it runs even when the log already needed ids; the other
  // way round, templates would be skipped.
  given = giveIds(state_.tpl, 't') || given;
  try {
    // With store_ null neither branch writes: save returns false at once, and the state, which did
    // not come from a readable snapshot, is not mirrored.
    if (given)
      save();
    else if (store_)
      objects_->mirrorSnapshot(snapshotOf(state_));
  } catch (const std::exception& e) {
    std::cerr << "warning: the first mirror into the object database failed: " << e.what() << "\n";
  }
  try {
    objects_->loadManufacturing();
  } catch (const std::exception& e) {
    std::cerr << "warning: the stored nesting documents could not be loaded: " << e.what() << "\n";
  }
}

std::vector<Notice> App::takeStartNotices() {
  return std::exchange(startNotices_, {});
}

// Returns false without touching state_ when there is no store or the write fails, and the
// callers' rollbacks rely on that. deleteItem and undoDelete pass replace as true; the other
// operations here leave it false.
bool App::save(bool replace) {
  if (!store_) return false;
  try {
    Written w = store_->write(snapshotOf(state_), replace);
    // The lists become what was written (merged with the other copy's); mostly they are unchanged.
    auto adopt = [](std::vector<Json>& mine, const Json& written) {
      // Equal lists are left alone, so an ordinary save does not raise the revision and make a
      // page think its lists are outdated.
      if (mine.size() == written.size() && std::equal(mine.begin(), mine.end(), written.begin()))
        return false;
      mine.assign(written.begin(), written.end());
      return true;
    };
    // Both results are taken before the test below; calling adopt inside the || would skip the
    // templates whenever the log had changed. One save raises the revision by one at most, even if
    // both lists changed.
    const bool mergedLog = adopt(state_.log, w.snapshot["log"]);
    const bool mergedTpl = adopt(state_.tpl, w.snapshot["tpl"]);
    if (mergedLog || mergedTpl) ++listsRevision_;
    return true;
  } catch (const store::StoreError& e) {
    std::cerr << "warning: the snapshot could not be saved: " << e.what() << "\n";
    return false;
  }
}

Outcome App::saveSoon() {
  Outcome o;
  o.ok = save();
  // Only the notice is held back after the first failure; ok still reports each one. A later
  // successful save does not reset the flag.
  if (!o.ok && !warnedSaveFailure_) {
    warnedSaveFailure_ = true;
    o.notices.push_back(Notice::failure(SAVE_WARNING));
  }
  return o;
}

bool App::refreshFromOtherCopy() {
  if (!db_ || !store_) return false;
  try {
    // Asks the database first, so the lists are read and merged only after a commit from
    // elsewhere. A read error is logged and reported as no change.
    if (!db_->changedElsewhere()) return false;
    const bool changed = store_->refreshCollections(state_);
    if (changed) ++listsRevision_;
    return changed;
  } catch (const store::StoreError& e) {
    std::cerr << "warning: another copy's changes could not be read: " << e.what() << "\n";
    return false;
  }
}

Outcome App::setManufacturingMode(const std::string& mode) {
  const FabMode next = (mode == "auto" || mode == "AUTO") ? FabMode::Auto : FabMode::Manual;
  // Picking the mode already in force still saves the first time, because modeChosen has to turn
  // true.
  if (next == state_.manufacturingMode && state_.modeChosen) return {};
  auto before = std::make_pair(state_.manufacturingMode, state_.modeChosen);
  state_.manufacturingMode = next;
  state_.modeChosen = true;
  if (save()) return {};
  // Puts both fields back together, so a failed save does not leave the mode marked as chosen.
  std::tie(state_.manufacturingMode, state_.modeChosen) = before;
  return {false, {Notice::failure("Fabrication mode not changed: local storage is full")}, nullptr};
}

// Changes memory only; the caller has to save. Past the cap, the prefix up to the last colon
// decides what stays: for "a:2:7" that is "a:2:", so "a:2:9" is kept and "a:1:7" dropped. A key
// without a colon gives an empty prefix, which matches every key, so nothing is dropped. The map
// can also stay above the cap when one page holds that many rows.
void App::toggleDone(const std::string& doneKey) {
  if (!state_.done.erase(doneKey)) state_.done[doneKey] = 1;
  if (state_.done.size() <= DONE_CAP) return;
  // The rows checked on the open page are the keys sharing this key's component and revision.
  std::string page = doneKey.substr(0, doneKey.rfind(':') + 1);
  for (auto it = state_.done.begin(); it != state_.done.end();)
    it = it->first.rfind(page, 0) == 0 ? std::next(it) : state_.done.erase(it);
}

std::vector<Json>& App::listOfKind(const std::string& kind) {
  if (kind == "record") return state_.log;
  if (kind == "template") return state_.tpl;
  throw UserError("Unknown list \"" + kind + "\": only record and template items can be deleted.");
}

// Removes the object database copy first, as its Removal can be restored if the snapshot then
// fails to save. An id that is not in the list gives ok false without a notice.
Outcome App::deleteItem(const std::string& kind, const std::string& id) {
  auto& list = listOfKind(kind);
  auto it = std::find_if(list.begin(), list.end(), [&](const Json& j) { return itemId(j) == id; });
  if (it == list.end()) return {false, {}, nullptr};
  if (!objects_) return {false, {Notice::failure("Delete failed. Please try again")}, nullptr};
  store::Removal removal;
  try {
    removal = objects_->remove(kind, id);
  } catch (const std::exception& e) {
    std::cerr << "warning: delete from the object database failed: " << e.what() << "\n";
    return {false, {Notice::failure("Delete failed. Please try again")}, nullptr};
  }
  // Position and item are taken before erase invalidates the iterator; the rollback and the undo
  // both need them.
  std::size_t index = static_cast<std::size_t>(it - list.begin());
  Json item = *it;
  list.erase(it);
  if (!save(true)) {
    // A failed save has not altered the list, so the old index still fits.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), item);
    try {
      objects_->restore(removal);
    } catch (const std::exception& e) {
      std::cerr << "warning: the object database copy could not be put back: " << e.what() << "\n";
    }
    return {false, {Notice::failure("Could not write to local storage. Please try again")}, nullptr};
  }
  std::int64_t token = nextToken_++;
  deletions_[token] = Deletion{kind, index, std::move(item), std::move(removal)};
  // Tokens only grow and the map is ordered by them, so begin() is the oldest deletion. The 21st
  // one kept makes token 1 expire.
  while (deletions_.size() > KEPT_DELETIONS)
    deletions_.erase(deletions_.begin());
  Notice n = Notice::info(kind == "record" ? "Project log deleted" : "Template deleted");
  n.action = "Undo";
  n.ms = 7000;
  return {true, {n}, Json{{"undo", token}}};
}

Outcome App::undoDelete(std::int64_t token) {
  auto d = deletions_.find(token);
  if (d == deletions_.end()) return {false, {}, nullptr};
  // The token is used up before anything is restored, so a repeated undo cannot insert the item
  // twice. It is also gone when the restore fails, and a further try gets ok false without a
  // notice.
  Deletion del = std::move(d->second);
  deletions_.erase(d);
  auto& list = listOfKind(del.kind);
  const std::string restoreFailed = "Restore failed: Could not write to local storage";
  try {
    // The stored copy goes back first (with its sync revision), so the save's mirror finds it.
    objects_->restore(del.removal);
  } catch (const std::exception& e) {
    return {false, {Notice::failure(std::string("Restore failed: ") + e.what())}, nullptr};
  }
  // The list may have shrunk since the deletion: an item once at index 5 goes to the end, index 3,
  // of a list that now has three entries.
  std::size_t index = std::min(del.index, list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), del.item);
  if (!save(true)) {
    // Takes back both steps, list first and then the object database, so the item is deleted in
    // both again.
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    try {
      objects_->remove(del.kind, itemId(del.item));
    } catch (const std::exception& e) {
      std::cerr << "warning: the object database copy could not be removed again: " << e.what() << "\n";
    }
    return {false, {Notice::failure(restoreFailed)}, nullptr};
  }
  return {true, {Notice::info("Restored")}, nullptr};
}

Outcome App::saveMachineTemplate(const std::string& rawName, const Json& machine) {
  // Trimming comes before the cut, so leading blanks do not use up the 80 characters, and a name
  // of blanks only is refused as empty.
  std::string name = firstChars(jsTrim(rawName), 80);
  if (name.empty()) return {false, {Notice::failure("Enter a template name")}, nullptr};
  std::optional<MachineConfig> config;
  try {
    // The constructor is the validation: it throws UserError for a refused configuration, before
    // state_ has been touched.
    config = MachineConfig(machine);
  } catch (const UserError& e) {
    return {false, {Notice::failure(e.what())}, nullptr};
  }
  state_.machineTemplates.push_back({"machine-" + store::randomUuid(), name, *config});
  if (!save()) {
    // The failed save left the templates alone, so the last one is still the one just added.
    state_.machineTemplates.pop_back();
    return {false,
            {Notice::failure("Template could not be saved to local storage. Free up space and try again")},
            nullptr};
  }
  return {true, {Notice::info("Saved: " + name)}, Json{{"id", state_.machineTemplates.back().id}}};
}

// Common path for a loaded template and a gauge preset. On success the data is the configuration
// as MachineConfig holds it, not the Json passed in.
Outcome App::setCurrentMachine(const Json& machine, bool takeMaterial) {
  std::optional<MachineConfig> config;
  try {
    config = MachineConfig(machine);
  } catch (const UserError& e) {
    return {false, {Notice::failure(e.what())}, nullptr};
  }
  // The whole state is copied because setMachine receives all of it; restoring single fields could
  // miss something it changed.
  AppState before = state_;
  if (takeMaterial) state_.material = config->material;
  // A configuration without a start corner leaves the remembered one as it is.
  if (config->startCorner) state_.cutStartCorner = *config->startCorner;
  setMachine(state_, config);
  if (!save()) {
    state_ = std::move(before);
    return {false, {Notice::failure(MACHINE_NOT_SAVED)}, nullptr};
  }
  return {true, {}, config->toJson()};
}

Outcome App::loadMachineTemplate(const std::string& id) {
  auto it = std::find_if(state_.machineTemplates.begin(), state_.machineTemplates.end(),
                         [&](const MachineTemplate& t) { return t.id == id; });
  if (id.empty() || it == state_.machineTemplates.end())
    return {false, {Notice::failure("Select a machine template first")}, nullptr};
  // Copied because the iterator points into state_, which setCurrentMachine may replace during its
  // rollback.
  std::string name = it->name;
  Outcome o = setCurrentMachine(it->machine.toJson());
  if (o.ok) o.notices.push_back(Notice::info("Loaded: " + name));
  return o;
}

// Deletes only the template; state_.machine is a separate value and stays in use. A failed save
// puts the template back at its old index.
Outcome App::deleteMachineTemplate(const std::string& id) {
  auto& list = state_.machineTemplates;
  auto it = std::find_if(list.begin(), list.end(), [&](const MachineTemplate& t) { return t.id == id; });
  if (it == list.end()) return {false, {Notice::failure("Select a machine template first")}, nullptr};
  auto index = it - list.begin();
  MachineTemplate removed = *it;
  list.erase(it);
  if (!save()) {
    list.insert(list.begin() + index, removed);
    return {false, {Notice::failure("Delete could not be saved. Try again")}, nullptr};
  }
  return {true,
          {Notice::info("Template deleted: " + removed.name + "; current machine parameters unchanged")},
          nullptr};
}

Outcome App::rememberStartCorner(const std::string& corner, bool clearedManualOrder,
                                 const std::optional<Json>& machine) {
  static const std::pair<const char*, const char*> NAMES[] = {{"bottom-left", "Bottom left"},
                                                              {"bottom-right", "Bottom right"},
                                                              {"top-left", "Top left"},
                                                              {"top-right", "Top right"}};
  const char* name = nullptr;
  for (const auto& [key, text] : NAMES)
    if (corner == key) name = text;
  if (!name) throw UserError("Cut start must be one of bottom-left, bottom-right, top-left, top-right");
  // Validate first: a refused configuration must not be reported as a remembered corner.
  std::optional<MachineConfig> next;
  if (machine || state_.machine) {
    // A configuration passed in takes precedence over the current one. It must be an object before
    // the corner can be set as a member.
    Json m = machine ? *machine : state_.machine->toJson();
    if (!m.is_object()) return {false, {Notice::failure("Machine config must be an object")}, nullptr};
    m["startCorner"] = corner;
    try {
      next = MachineConfig(m);
    } catch (const UserError& e) {
      return {false, {Notice::failure(e.what())}, nullptr};
    }
  }
  AppState before = state_;
  state_.cutStartCorner = corner;
  // With neither a passed nor a current machine, only the corner is remembered and the Outcome
  // carries null data.
  if (next) {
    state_.material = next->material;
    setMachine(state_, next);
  }
  if (!save()) {
    state_ = std::move(before);
    return {false, {Notice::failure(MACHINE_NOT_SAVED)}, nullptr};
  }
  std::string text = std::string("TXT cut start remembered: ") + name + "; cutting starts from this corner" +
                     (clearedManualOrder ? " (the previous manual cut order was cleared)" : "") +
                     "; this start point will be used next time you launch.";
  return {true, {Notice::info(text)}, state_.machine ? state_.machine->toJson() : Json(nullptr)};
}

Outcome App::applyGaugePreset(const std::string& value) {
  if (value.empty()) return {};
  // The comparison is by text, so "1.50" does not match a preset written "1.5". The number is
  // parsed only after a match, which keeps arbitrary input away from stod.
  auto preset = std::find_if(US_GAUGE_PRESETS.begin(), US_GAUGE_PRESETS.end(),
                             [&](const GaugePreset& g) { return g.value == value; });
  if (preset == US_GAUGE_PRESETS.end())
    return {false, {Notice::failure("\"" + value + "\" is not one of the gauge presets.")}, nullptr};
  double thickness = std::stod(value);
  // Written as a negation so that NaN is turned away along with zero and negative values.
  if (!(thickness > 0)) return {};
  Json machine;
  if (state_.machine) {
    machine = state_.machine->toJson();
    machine["thickness"] = thickness;
  } else {
    // A new machine needs a material from the known list; any other project material is replaced
    // by "galvanized" in the machine's configuration only.
    bool known = std::any_of(MATERIAL_NAMES.begin(), MATERIAL_NAMES.end(),
                             [&](const MaterialName& m) { return m.key == state_.material; });
    machine = Json{{"machineType", "plasma"},
                   {"material", known ? state_.material : std::string("galvanized")},
                   {"thickness", thickness},
                   {"kerf", 0},
                   {"speed", 1200}};
  }
  // With takeMaterial false, state_.material is not overwritten by the machine's material.
  return setCurrentMachine(machine, false);
}

// The text follows the computer's time zone. Its 16 characters and terminator fit easily in the
// buffer; strftime leaves the contents undefined if they do not, so a longer format needs a look
// at the size.
std::string App::localDateTime(std::int64_t ms) {
  std::tm tm = localTm(ms);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
  return buf;
}

// Leaves out the year, so moments a year apart can give the same text; it cannot serve as a unique
// key.
std::string App::stamp(std::int64_t ms) {
  std::tm tm = localTm(ms);
  char buf[32];
  std::strftime(buf, sizeof buf, "%m-%d %H:%M", &tm);
  return buf;
}

} // namespace pf::app
