/*
 * Keeps the state of one nesting job together with its undo history and its autosaved draft. A
 * change ends in settle or in one of the direct paths (cut order, undo, clearing the nested mark),
 * which raise the version and then call rememberLayout to write the draft. Whether something
 * changed is decided by comparing whole states by value, so an action without effect costs neither
 * an undo step nor a write. Stamps identify states, while the version counts changes for saving;
 * it must rise before rememberLayout is called, or the write is skipped as already done.
 */
#include "app/nesting_session.hpp"

#include "base/error.hpp"
#include "nesting/project_file.hpp"

#include <atomic>
#include <chrono>

namespace pf::app {

namespace {

// Coordinates are compared exactly, without a tolerance, so even a tiny move counts as a change. A
// field added to the entity has to be added here too, or edits to it will go unnoticed.
bool sameEntity(const geo::Entity& a, const geo::Entity& b) {
  return a.type == b.type && a.layer == b.layer && a.points == b.points && a.x == b.x && a.y == b.y &&
         a.r == b.r && a.a0 == b.a0 && a.a1 == b.a1 && a.clockwise == b.clockwise && a.closed == b.closed &&
         a.bulges == b.bulges;
}

} // namespace

// The cheap fields come first and the geometry last. Comparing `has_value` and the entity counts
// up front is what allows the later steps to dereference `b.source` and to index both lists
// together.
bool samePart(const nest::PartRecord& a, const nest::PartRecord& b) {
  const auto& s = a.transform;
  const auto& t = b.transform;
  if (a.id != b.id || a.unit != b.unit || s.dx != t.dx || s.dy != t.dy || s.angle != t.angle ||
      s.mirrorX != t.mirrorX || s.mirrorY != t.mirrorY || a.label != b.label || a.material != b.material ||
      a.thickness != b.thickness || a.source.has_value() != b.source.has_value() ||
      a.entities.size() != b.entities.size())
    return false;
  if (a.source && nest::toJson(*a.source) != nest::toJson(*b.source)) return false;
  for (std::size_t i = 0; i < a.entities.size(); ++i)
    if (!sameEntity(a.entities[i], b.entities[i])) return false;
  return true;
}

namespace {

// Order matters: the same parts in a different sequence count as a change.
bool sameParts(const std::vector<nest::PartRecord>& a, const std::vector<nest::PartRecord>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!samePart(a[i], b[i])) return false;
  return true;
}

// A layout without a machine gives null, so two such layouts compare equal.
Json machineJson(const nest::NestingLayout& l) {
  return l.machine() ? l.machine()->toJson() : Json();
}

// One counter serves all sessions in the process, so two sessions do not hand out the same stamp.
// The first value is 1.
std::uint64_t nextStamp() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

std::int64_t systemNow() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace

// Decides what counts as a change for undo and saving. The cut order and the stamp are left out: a
// change of cut order alone compares as equal, which is why `act` handles it separately.
bool sameState(const SessionState& a, const SessionState& b) {
  const auto& x = a.layout;
  const auto& y = b.layout;
  if (a.projectImported != b.projectImported || a.autoRan != b.autoRan || a.sourceTags != b.sourceTags ||
      x.stock().width != y.stock().width || x.stock().height != y.stock().height ||
      x.commonEdge() != y.commonEdge() || x.gap() != y.gap() ||
      x.componentInstances().size() != y.componentInstances().size() || machineJson(x) != machineJson(y))
    return false;
  for (std::size_t i = 0; i < x.componentInstances().size(); ++i)
    if (nest::toJson(x.componentInstances()[i]) != nest::toJson(y.componentInstances()[i])) return false;
  return sameParts(x.parts(), y.parts()) && sameParts(x.tray(), y.tray());
}

// `parts` includes the tray: 10 parts on the sheet and 3 waiting give 13 and 3. The counts and the
// stock size repeat what `data` holds, and stateOfDraft does not read them back.
Json draftOf(const SessionState& state, const std::string& tag, std::int64_t at) {
  const auto& l = state.layout;
  return Json{{"tag", tag},
              {"at", at},
              {"parts", l.parts().size() + l.tray().size()},
              {"waiting", l.tray().size()},
              {"stock", {{"width", l.stock().width}, {"height", l.stock().height}}},
              {"sourceTags", state.sourceTags},
              {"autoRan", state.autoRan},
              {"data", l.serialize()}};
}

// Only `tag` and `data` are required, and the tag is checked but not carried into the state.
// Absent or null `sourceTags` leave the list empty, but one entry that is not a string rejects the
// whole draft.
SessionState stateOfDraft(const Json& draft) {
  if (!draft.is_object() || !draft.contains("tag") || !draft["tag"].is_string() || !draft.contains("data") ||
      !draft["data"].is_string())
    throw UserError("Invalid nesting project structure");
  SessionState s;
  s.layout = nest::NestingLayout::deserialize(draft["data"].get<std::string>());
  if (auto it = draft.find("sourceTags"); it != draft.end() && !it->is_null()) {
    if (!it->is_array()) throw UserError("Invalid nesting project structure");
    for (const auto& t : *it) {
      if (!t.is_string()) throw UserError("Invalid nesting project structure");
      s.sourceTags.push_back(t.get<std::string>());
    }
  }
  // Only a JSON `true` counts; null, a number or a string gives false.
  s.autoRan = draft.value("autoRan", Json(false)) == Json(true);
  return s;
}

// The initial state gets a fresh stamp but is neither saved nor put in the history.
NestingSession::NestingSession(Options options, SessionState initial)
    : options_(std::move(options)), state_(std::move(initial)) {
  if (!options_.repository) throw UserError("Nesting project repository not provided");
  if (!options_.clock) options_.clock = systemNow;
  state_.stamp = nextStamp();
}

Json NestingSession::act(const std::string& type, const Json& args, const ActionEnv& env) {
  if (type == "cut-order") {
    // No undo step, but the order is part of the project text, so the draft is written now rather than
    // with the next change.
    Json r = applyAction(state_, type, args, env);
    state_.stamp = nextStamp();
    ++version_;
    rememberLayout();
    return r;
  }
  return transact([&](SessionState& s) { return applyAction(s, type, args, env); });
}

// The comparison has to come before settle, which takes `before` over by move.
bool NestingSession::adopt(SessionState next) {
  SessionState before = state_;
  state_ = std::move(next);
  const bool changed = !sameState(before, state_);
  settle(std::move(before));
  return changed;
}

// Expects `state_` to hold the new state already and `before` the one it replaced. Past
// HISTORY_LIMIT the oldest undo step is dropped.
void NestingSession::settle(SessionState before) {
  if (sameState(before, state_)) return;
  history_.push_back(std::move(before));
  while (history_.size() > HISTORY_LIMIT)
    history_.pop_front();
  state_.stamp = nextStamp();
  ++version_;
  rememberLayout();
}

// The state being undone is not kept, so there is no redo.
bool NestingSession::undo() {
  if (history_.empty()) return false;
  SessionState back = std::move(history_.back());
  history_.pop_back();
  // The cut order is saved with the draft, not with undo steps: it stays as it is.
  back.layout.setCutOrder(state_.layout.cutOrder());
  state_ = std::move(back);
  // The version goes up even when going back. If version 7 is saved and undone, the result is
  // version 8; returning to 6 could repeat a signature already saved, and the draft would keep the
  // undone state.
  ++version_;
  rememberLayout();
  return true;
}

// Adds no undo step, but does save the draft.
void NestingSession::markNotNested() {
  state_.autoRan = false;
  state_.stamp = nextStamp();
  ++version_;
  rememberLayout();
}

std::optional<Json> NestingSession::readLast() {
  return options_.repository->readDraft(options_.sourceTag);
}

// The field is set before the callback, so a listener that reads the session sees the new value.
void NestingSession::setSaveState(const std::string& s) {
  saveState_ = s;
  if (options_.onSaveStatus) options_.onSaveStatus(s);
}

void NestingSession::rememberLayout() {
  // The state changes only through this session, so its change count identifies what a draft holds.
  const std::string signature = options_.sourceTag + "#" + std::to_string(version_);
  // Nothing to do when this version is already saved or its write is under way.
  if (signature == lastSaved_ || signature == pendingSignature_) return;
  const std::int64_t revision = ++saveRevision_;
  pendingSignature_ = signature;
  setSaveState("saving");
  // The write may finish after the session is gone. The callback tests this pointer before it
  // touches any member through `this`, so that test has to stay first.
  std::weak_ptr<int> alive = alive_;
  options_.repository->writeDraft(state_, options_.sourceTag, options_.clock(),
                                  [this, alive, revision, signature](std::optional<std::string> error) {
                                    // Only the newest write decides the state: an older one settling late
                                    // says nothing.
                                    if (alive.expired() || revision != saveRevision_) return;
                                    // Cleared on failure as well, and `lastSaved_` then stays as
                                    // it was, so the failed version is not mistaken for a saved
                                    // one.
                                    pendingSignature_.clear();
                                    if (!error) {
                                      lastSaved_ = signature;
                                      saveFailed_ = false;
                                      setSaveState("saved");
                                      return;
                                    }
                                    setSaveState("failed");
                                    // Reports the first failure of a streak: fail, fail, success,
                                    // fail calls `onSaveError` twice, whereas the save state is
                                    // set to "failed" each time.
                                    if (!saveFailed_ && options_.onSaveError) options_.onSaveError(*error);
                                    saveFailed_ = true;
                                  });
}

} // namespace pf::app
