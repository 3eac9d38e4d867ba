/*
 * Turns the JSON arguments of a layout tool into typed values, runs the tool on the given state
 * and packs its result as JSON. Part ids are checked here against the sheet, while bad numbers are
 * handed on as NaN for the tool to refuse. A batch goes back through applyAction to nest its
 * copies. Nothing is rolled back here: a tool that throws midway relies on the caller's
 * transaction to restore the state.
 */
#include "app/nesting_tool_actions.hpp"

#include "base/error.hpp"
#include "nesting/layout_tools.hpp"
#include "store/uuid.hpp"

#include <cmath>

namespace pf::app {

namespace {

// Returns a reference, so the null for an absent member has to be static to outlive the call.
const Json& member(const Json& args, const char* name) {
  static const Json none;
  auto it = args.find(name);
  return it == args.end() ? none : *it;
}

// Finds parts on the sheet only; an id that waits in the tray gets the caller's message.
std::string sheetId(const SessionState& s, const Json& args, const char* message) {
  const Json& v = member(args, "id");
  if (!v.is_string() || !s.layout.part(v.get<std::string>())) throw UserError(message);
  return v.get<std::string>();
}

// A number the tool checks itself: absent or not a number reads as NaN, which every tool refuses.
double numberOr(const Json& o, const char* name, double fallback) {
  // An explicit null counts as absent: columns null gives 1, while columns "3" gives NaN.
  const Json& v = member(o, name);
  if (v.is_null()) return fallback;
  return v.is_number() ? v.get<double>() : std::nan("");
}

Json gaps(const std::vector<nest::OpenGap>& list) {
  Json out = Json::array();
  for (const auto& g : list)
    out.push_back({{"partId", g.partId}, {"gap", g.gap}});
  return out;
}

} // namespace

std::optional<Json> applyToolAction(SessionState& s, const std::string& type, const Json& a,
                                    const ActionEnv& env) {
  if (type == "duplicate") {
    const std::string id = sheetId(s, a, "Select a part to copy first");
    std::optional<double> gap;
    if (const Json& g = member(a, "gap"); !g.is_null()) gap = g.is_number() ? g.get<double>() : std::nan("");
    const nest::DuplicateResult r = nest::duplicateUp(s.layout, id, gap);
    return Json{{"partId", r.partId}, {"placed", r.placed}, {"reason", r.reason}, {"source", id}};
  }
  if (type == "batch") {
    const Json& o = member(a, "options");
    nest::RepeatOptions ro;
    ro.count = numberOr(o, "count", std::nan(""));
    ro.columns = numberOr(o, "columns", 1);
    ro.stepX = numberOr(o, "stepX", 0);
    ro.stepY = numberOr(o, "stepY", 0);
    const std::string id = sheetId(s, a, "Select the part group to batch-produce first");
    const IdSource newId = env.newId ? env.newId : IdSource(store::randomUuid);
    const auto ids = nest::repeatPart(s.layout, id, ro, newId);
    // The copies lie where the grid put them; the sheet is nested again right after.
    Json nest = Json::object();
    // The copies and this nesting belong to the same action, so in a session one undo takes back
    // both. Without nestOptions the reported nest stays an empty object.
    if (const Json& n = member(a, "nestOptions"); n.is_object()) {
      Json args{{"options", n}};
      nest = applyAction(s, "auto", args, env);
    }
    return Json{{"ids", ids}, {"nest", nest}};
  }
  if (type == "split") {
    const std::string id = sheetId(s, a, "Select a part on the sheet first");
    const Json& l = member(a, "line");
    const nest::SplitLine line{numberOr(l, "x", std::nan("")), numberOr(l, "y", std::nan("")),
                               numberOr(l, "angle", std::nan(""))};
    const auto [ida, idb] = nest::splitPart(s.layout, id, line);
    return Json{{"ids", {ida, idb}}};
  }
  if (type == "share-edges") {
    const Json& ids = member(a, "ids");
    std::vector<std::string> list;
    // Ids that are not strings or not on the sheet are dropped before the count: one valid id and
    // one stale id are refused.
    if (ids.is_array())
      for (const auto& v : ids)
        if (v.is_string() && s.layout.part(v.get<std::string>())) list.push_back(v.get<std::string>());
    if (list.size() < 2) throw UserError("Box-select at least two parts first");
    const int count = nest::joinCommonEdges(s.layout, list);
    // Switched on even when no edge was joined and the count is 0.
    s.layout.setCommonEdge(true);
    return Json{{"count", count}};
  }
  if (type == "optimize") {
    const nest::CamReport r = nest::optimizeForCam(
        s.layout, numberOr(a, "tolerance", 1),
        member(a, "enableCommonEdge").is_boolean() ? a["enableCommonEdge"].get<bool>() : true);
    Json out{{"closed", r.closed},
             {"remainingOpen", gaps(r.remainingOpen)},
             {"commonEdge", r.commonEdge},
             {"sharedEdges", r.sharedEdges},
             {"overlapping", r.overlapping}};
    if (r.overlapCheckError) out["overlapCheckError"] = *r.overlapCheckError;
    return out;
  }
  // Tells the caller that the type is not a tool action, as opposed to a tool that failed, which
  // throws.
  return std::nullopt;
}

} // namespace pf::app
