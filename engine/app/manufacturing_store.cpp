#include "app/manufacturing_store.hpp"

#include "app/nesting_workgroups.hpp"
#include "base/error.hpp"
#include "store/kv_store.hpp"

namespace pf::app {

namespace {

std::string draftKind(const std::string& tag) {
  if (tag != CURRENT_PROJECT_TAG && tag != EXTERNAL_IMPORT_TAG)
    throw UserError("Invalid nesting project structure");
  return "draft:" + tag;
}

Json parsed(const std::string& kind, const std::string& text) {
  store::validateRawJsonOnly(kind, text);
  return Json::parse(text);
}

} // namespace

void validateManufacturingRaw(const std::string& kind, const std::string& text) {
  if (kind == "workgroups") {
    validateWorkgroups(parsed(kind, text));
    return;
  }
  if (kind != "draft" && kind.rfind("draft:", 0) != 0) throw UserError("Invalid manufacturing data type");
  const Json draft = parsed(kind, text);
  stateOfDraft(draft);
  if (kind != "draft" && "draft:" + draft["tag"].get<std::string>() != kind)
    throw UserError("Invalid nesting project structure");
}

ManufacturingStore::ManufacturingStore(store::ObjectStorage* storage)
    : storage_(storage ? *storage : throw UserError("Nesting storage is not available")) {}

void ManufacturingStore::ensureLoaded() {
  if (storage_.manufacturingReady()) return;
  try {
    storage_.loadManufacturing();
  } catch (const std::exception& e) {
    throw UserError(std::string("Nesting storage check failed: ") + e.what());
  }
}

Json ManufacturingStore::readWorkgroups() {
  ensureLoaded();
  const auto raw = storage_.manufacturingRaw("workgroups");
  if (!raw) return Json::array();
  validateManufacturingRaw("workgroups", *raw);
  return Json::parse(*raw);
}

void ManufacturingStore::writeWorkgroups(const Json& groups) {
  ensureLoaded();
  const std::string text = groups.dump();
  validateManufacturingRaw("workgroups", text);
  storage_.commitManufacturingRaw("workgroups", text);
}

std::optional<Json> ManufacturingStore::readDraft(const std::string& tag) {
  ensureLoaded();
  auto raw = storage_.manufacturingRaw(draftKind(tag));
  if (!raw) {
    // The single draft of earlier versions still counts for its own source until that source writes again.
    raw = storage_.manufacturingRaw("draft");
    if (!raw) return std::nullopt;
    validateManufacturingRaw("draft", *raw);
    Json d = Json::parse(*raw);
    if (d["tag"] != tag) return std::nullopt;
    return d;
  }
  validateManufacturingRaw(draftKind(tag), *raw);
  return Json::parse(*raw);
}

void ManufacturingStore::reload() {
  storage_.loadManufacturing();
}

void ManufacturingStore::writeDraft(const SessionState& state, const std::string& tag, std::int64_t at,
                                    Settled done) {
  Json draft;
  try {
    draft = draftOf(state, tag, at);
  } catch (const std::exception& e) {
    done(std::string(e.what()));
    return;
  }
  writeDraftJson(draft, std::move(done));
}

void ManufacturingStore::writeDraftJson(const Json& draft, Settled done) {
  try {
    ensureLoaded();
    const std::string kind = draftKind(draft.value("tag", std::string()));
    const std::string text = draft.dump();
    validateManufacturingRaw(kind, text);
    storage_.commitManufacturingRaw(kind, text);
  } catch (const std::exception& e) {
    done(std::string(e.what()));
    return;
  }
  done(std::nullopt);
}

std::string ManufacturingStore::readSelectedGroup() {
  store::KvStore kv(storage_.database());
  return kv.get(SELECTED_GROUP_KEY).value_or("");
}

void ManufacturingStore::writeSelectedGroup(const std::string& id) {
  store::KvStore kv(storage_.database());
  kv.set(SELECTED_GROUP_KEY, id);
}

} // namespace pf::app
