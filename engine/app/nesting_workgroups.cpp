/*
 * Turns component JSON into checked snapshots, expands a snapshot into piece requests, and works
 * out from a layout how far each set has got. createSnapshot holds the field checks; readSnapshot
 * and snapshotOf add theirs in front and end in it. instanceRequests tags the pieces of one set
 * with a shared instance id, an ordinal and the set's piece count. setStatuses judges sets by
 * those same tags on the layout's parts and tray, so the two must agree on their meaning. Nothing
 * is stored between calls: progress and summary are counted afresh from the layout.
 */
#include "app/nesting_workgroups.hpp"

#include "base/error.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace pf::app {

namespace {

// An empty string counts as blank too. The unsigned char parameter matters: isspace is undefined
// for negative values, which UTF-8 bytes can be where char is signed.
bool blank(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

bool nonBlankText(const Json& o, const char* name) {
  auto it = o.find(name);
  return it != o.end() && it->is_string() && !blank(it->get<std::string>());
}

std::string textOr(const Json& o, const char* name, const std::string& fallback = {}) {
  auto it = o.find(name);
  return it != o.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// An integer value (a whole number, however it was written) within [lo, hi].
std::optional<int> integerIn(const Json& v, int lo, int hi) {
  if (!v.is_number()) return std::nullopt;
  // 3.0 passes and 2.5 does not. The range is tested on the double, before the cast, because
  // converting an out-of-range double to int is undefined.
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::floor(d) != d || d < lo || d > hi) return std::nullopt;
  return static_cast<int>(d);
}

} // namespace

Json toJson(const ComponentSnapshot& s) {
  Json pieces = Json::array();
  for (const auto& p : s.pieces)
    pieces.push_back(
        Json{{"id", p.id}, {"label", p.label}, {"dxf", p.dxf}, {"perComponent", p.perComponent}});
  Json j = Json::object();
  j["schemaVersion"] = 2;
  j["id"] = s.id;
  j["componentKey"] = s.componentKey;
  // A missing shapeMode or thickness is written as null, which createSnapshot reads back as
  // missing.
  j["shapeMode"] = s.shapeMode ? Json(*s.shapeMode) : Json(nullptr);
  j["label"] = s.label;
  j["material"] = s.material;
  j["thickness"] = s.thickness ? Json(*s.thickness) : Json(nullptr);
  j["inputUnit"] = s.inputUnit;
  j["parameters"] = s.parameters;
  j["calculationVersion"] = s.calculationVersion;
  j["kind"] = "declared-pieces";
  j["pieces"] = pieces;
  return j;
}

std::vector<DeclaredPiece> validatePieces(const Json& pieces) {
  if (!pieces.is_array() || pieces.empty()) throw UserError("Component has no cutting shapes");
  std::vector<DeclaredPiece> out;
  std::set<std::string> seen;
  for (const auto& p : pieces) {
    // The order of the tests matters: the id is known to be text before it is read for the insert,
    // and the insert fails on an id already seen in this component.
    if (!p.is_object() || !nonBlankText(p, "id") || !nonBlankText(p, "dxf") ||
        !seen.insert(p["id"].get<std::string>()).second)
      throw UserError("Component cut piece ID or shape is invalid");
    DeclaredPiece d;
    d.id = p["id"].get<std::string>();
    d.label = textOr(p, "label");
    if (blank(d.label)) d.label = d.id;
    d.dxf = p["dxf"].get<std::string>();
    // Null is treated like an absent member and leaves the default of 1; zero, fractions and text
    // are refused.
    if (auto it = p.find("perComponent"); it != p.end() && !it->is_null()) {
      const auto n = integerIn(*it, 1, SET_PIECE_LIMIT);
      if (!n) throw UserError("Invalid number of cut pieces per set");
      d.perComponent = *n;
    }
    out.push_back(std::move(d));
  }
  return out;
}

int piecesPerSet(const std::vector<DeclaredPiece>& pieces) {
  int n = 0;
  for (const auto& p : pieces)
    n += p.perComponent;
  return n;
}

void checkSetSize(int pieces) {
  if (pieces > SET_PIECE_LIMIT)
    throw UserError("One set has " + std::to_string(pieces) +
                    " pieces, exceeding the 500-piece nesting limit; reduce the number of pieces");
}

int checkQuantityPerAdd(const Json& quantity) {
  const auto n = integerIn(quantity, 1, SETS_PER_ADD_LIMIT);
  if (!n) throw UserError("Quantity per add must be 1 to 50");
  return *n;
}

// Builds a snapshot from a loose record. Identity, unit, thickness, pieces and parameters throw
// when invalid, while a material, calculationVersion or shapeMode that is not text is dropped
// without an error.
ComponentSnapshot createSnapshot(const Json& r) {
  if (!r.is_object() || !nonBlankText(r, "id") || !nonBlankText(r, "componentKey") ||
      !nonBlankText(r, "label"))
    throw UserError("Component snapshot identity is incomplete");
  ComponentSnapshot s;
  s.id = r["id"].get<std::string>();
  s.componentKey = r["componentKey"].get<std::string>();
  s.label = r["label"].get<std::string>();
  if (auto it = r.find("shapeMode"); it != r.end() && it->is_string()) s.shapeMode = it->get<std::string>();
  s.material = textOr(r, "material");
  s.inputUnit = textOr(r, "inputUnit", "mm");
  if (s.inputUnit != "in" && s.inputUnit != "mm" && s.inputUnit != "cm")
    throw UserError("Invalid component input unit");
  if (auto it = r.find("thickness"); it != r.end() && !it->is_null()) {
    if (!it->is_number() || !std::isfinite(it->get<double>()) || !(it->get<double>() > 0))
      throw UserError("Invalid plate thickness");
    s.thickness = it->get<double>();
  }
  // A record without pieces passes null on, so it gets the same "no cutting shapes" error as an
  // empty list.
  s.pieces = validatePieces(r.contains("pieces") ? r["pieces"] : Json());
  // Absent parameters become an empty object, but an explicit null is refused by the next check.
  const Json params = r.contains("parameters") ? r["parameters"] : Json::object();
  if (!params.is_object()) throw UserError("Invalid component parameters");
  s.parameters = params;
  s.calculationVersion = textOr(r, "calculationVersion");
  return s;
}

ComponentSnapshot readSnapshot(const Json& snapshot) {
  if (!snapshot.is_object() || snapshot.value("schemaVersion", Json()) != Json(2) ||
      textOr(snapshot, "kind") != "declared-pieces")
    throw UserError("Unsupported component snapshot format");
  return createSnapshot(snapshot);
}

ComponentSnapshot snapshotOf(const Json& item) {
  if (!item.is_object() || !nonBlankText(item, "id")) throw UserError("Invalid work group component");
  const Json snapshot = item.contains("snapshot") ? item["snapshot"] : Json();
  if (!snapshot.is_object() || textOr(snapshot, "id") != item["id"].get<std::string>())
    throw UserError("Unsupported component snapshot format");
  return readSnapshot(snapshot);
}

// With piece A twice and piece B once per set, a quantity of 2 gives 2 × 3 = 6 requests. B in the
// second set has copyIndex 2, pieceCopyIndex 1, pieceOrdinal 3 and requiredPieceCount 3.
std::vector<PieceRequest> instanceRequests(const ComponentSnapshot& s, const Json& quantity,
                                           const std::string& groupId, const IdSource& newId) {
  const int sets = checkQuantityPerAdd(quantity);
  const int perSet = piecesPerSet(s.pieces);
  if (perSet * sets > SET_PIECE_LIMIT)
    throw UserError("This add exceeds 500 cut pieces; please add in batches");
  std::vector<PieceRequest> out;
  for (int set = 1; set <= sets; ++set) {
    // One id per set, not per piece. newId must not repeat itself, or setStatuses would merge two
    // sets into one.
    const std::string instance = newId();
    int ordinal = 0;
    for (const auto& piece : s.pieces) {
      for (int copy = 1; copy <= piece.perComponent; ++copy) {
        PieceRequest r;
        r.dxf = piece.dxf;
        // A set of a single piece goes by the component's label alone.
        r.label = perSet == 1 ? s.label : s.label + " · " + piece.label;
        r.material = s.material;
        r.thickness = s.thickness;
        r.source.workgroupId = groupId;
        r.source.componentSnapshotId = s.id;
        r.source.componentInstanceId = instance;
        r.source.cutPieceId = piece.id;
        r.source.copyIndex = set;
        r.source.pieceCopyIndex = copy;
        r.source.pieceOrdinal = ++ordinal;
        r.source.requiredPieceCount = perSet;
        out.push_back(std::move(r));
      }
    }
  }
  return out;
}

int maxSetsPerAdd(const Json& item) {
  const int perSet = piecesPerSet(snapshotOf(item).pieces);
  // At 120 pieces per set this gives 500 / 120 = 4; at 5 pieces the cap of 50 applies; above 500
  // pieces it gives 0.
  return std::min(SETS_PER_ADD_LIMIT, SET_PIECE_LIMIT / std::max(1, perSet));
}

std::optional<int> requiredSetsOf(const Json& item) {
  auto it = item.find("requiredSets");
  if (it == item.end() || it->is_null()) return std::nullopt;
  const auto n = integerIn(*it, 1, PLANNED_SETS_LIMIT);
  if (!n) throw UserError("Planned production sets must be 1 to 9999");
  return n;
}

std::vector<SetStatus> setStatuses(const nest::NestingLayout& layout) {
  struct Entry {
    SetStatus status;
    int required = 0;
    bool conflict = false;
    std::set<int> ordinals;
  };
  std::vector<Entry> entries;
  // Holds indexes into entries, not pointers, since entries may reallocate as it grows.
  std::map<std::string, std::size_t> at;
  // Declared instances go in first, so a set that has lost its last piece from both sheet and tray
  // is still reported.
  for (const auto& c : layout.componentInstances()) {
    if (at.count(c.componentInstanceId)) continue;
    at[c.componentInstanceId] = entries.size();
    Entry e;
    e.status.componentInstanceId = c.componentInstanceId;
    e.status.componentSnapshotId = c.componentSnapshotId;
    e.status.workgroupId = c.workgroupId;
    e.required = c.requiredPieceCount;
    entries.push_back(std::move(e));
  }
  auto count = [&](const nest::PartRecord& p, bool placed) {
    if (!p.source || p.source->componentInstanceId.empty()) return;
    const auto& s = *p.source;
    auto found = at.find(s.componentInstanceId);
    if (found == at.end()) {
      // The index is taken before the push_back below, so it is the one the new entry will get.
      found = at.emplace(s.componentInstanceId, entries.size()).first;
      Entry e;
      e.status.componentInstanceId = s.componentInstanceId;
      e.status.componentSnapshotId = s.componentSnapshotId;
      e.status.workgroupId = s.workgroupId;
      e.required = s.requiredPieceCount;
      entries.push_back(std::move(e));
    }
    Entry& e = entries[found->second];
    // Pieces sharing an instance id must agree on snapshot, group and piece count; one
    // disagreement marks the set for good.
    if (s.componentSnapshotId != e.status.componentSnapshotId || s.workgroupId != e.status.workgroupId ||
        s.requiredPieceCount != e.required)
      e.conflict = true;
    (placed ? e.status.placed : e.status.waiting) += 1;
    e.ordinals.insert(s.pieceOrdinal);
  };
  for (const auto& p : layout.parts())
    count(p, true);
  for (const auto& p : layout.tray())
    count(p, false);
  std::vector<SetStatus> out;
  for (auto& e : entries) {
    // Both counts are needed. With 3 required, ordinals 1, 1, 2 have the right total but only two
    // distinct values, while 1, 2, 3, 3 have all three values but one piece too many.
    const bool incomplete = e.conflict || static_cast<int>(e.ordinals.size()) != e.required ||
                            e.status.placed + e.status.waiting != e.required;
    e.status.status = incomplete ? "incomplete" : e.status.waiting > 0 ? "waiting" : "complete";
    out.push_back(std::move(e.status));
  }
  return out;
}

namespace {

// One more set counted under its status.
template <class Counts> void countStatus(Counts& c, const SetStatus& st) {
  (st.status == "complete" ? c.complete : st.status == "waiting" ? c.waiting : c.incomplete) += 1;
}

} // namespace

ProductionSummary productionSummary(const nest::NestingLayout& layout) {
  ProductionSummary s;
  for (const auto& st : setStatuses(layout))
    countStatus(s, st);
  return s;
}

WorkgroupProgress workgroupProgress(const nest::NestingLayout& layout, const std::string& groupId,
                                    const Json& item) {
  WorkgroupProgress p;
  const std::string snapshotId = textOr(item, "id");
  for (const auto& st : setStatuses(layout)) {
    if (st.workgroupId != groupId || st.componentSnapshotId != snapshotId) continue;
    ++p.added;
    countStatus(p, st);
  }
  p.planned = requiredSetsOf(item);
  // Sets count as added whatever their status, and adding beyond the plan leaves 0: planned 5,
  // added 7.
  if (p.planned) p.remaining = std::max(0, *p.planned - p.added);
  return p;
}

void validateWorkgroups(const Json& groups) {
  const UserError bad("Invalid workgroup structure");
  if (!groups.is_array()) throw bad;
  for (const auto& g : groups) {
    if (!g.is_object() || !nonBlankText(g, "id") || !g.contains("name") || !g["name"].is_string() ||
        !g.contains("items") || !g["items"].is_array())
      throw bad;
    for (const auto& item : g["items"]) {
      if (!item.is_object() || !nonBlankText(item, "id") || !item.contains("label") ||
          !item["label"].is_string())
        throw bad;
      // The specific messages of the snapshot and plan checks are replaced by the general one;
      // exceptions other than UserError pass through.
      try {
        const ComponentSnapshot s = snapshotOf(item);
        if (piecesPerSet(s.pieces) > SET_PIECE_LIMIT) throw bad;
        requiredSetsOf(item);
      } catch (const UserError&) {
        throw bad;
      }
    }
  }
}

} // namespace pf::app
