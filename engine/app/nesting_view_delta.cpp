#include "app/nesting_view_delta.hpp"
#include "app/nesting_host.hpp"

#include "store/uuid.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace pf::app {

namespace {

// The members whose rows are numbered by their place: `n` is the place + 1, and a cut row's text begins with
// it. After most changes their rows only move (an undo puts one part back and the numbers after it shift), so
// they go as runs of the held list, renumbered, with the new rows in between.
constexpr const char* NUMBERED_LISTS[] = {"cutRows", "cutNumbers"};
constexpr std::string_view NUMBER_END = " · ";

// A row as it reads wherever it stands.
std::string placeless(const Json& row) {
  Json r = row;
  r.erase("n");
  if (auto t = r.find("text"); t != r.end() && t->is_string()) {
    const std::string& s = t->get_ref<const std::string&>();
    const auto end = s.find(NUMBER_END);
    *t = end == std::string::npos ? s : s.substr(end + NUMBER_END.size());
  }
  return r.dump();
}

// The placeless keys of a numbered list of `facts`, made once per state.
const std::vector<std::string>& placelessRows(const PathFacts& facts, const std::string& key) {
  auto it = facts.placeless.find(key);
  if (it == facts.placeless.end()) {
    std::vector<std::string> keys;
    for (const auto& row : facts.facts[key])
      keys.push_back(placeless(row));
    it = facts.placeless.emplace(key, std::move(keys)).first;
  }
  return it->second;
}

Json runsOf(const std::vector<std::string>& before, const std::vector<std::string>& after, const Json& rows) {
  std::unordered_map<std::string_view, std::size_t> first;
  for (std::size_t j = 0; j < before.size(); ++j)
    first.emplace(before[j], j);
  Json runs = Json::array();
  for (std::size_t i = 0; i < after.size(); ++i) {
    const std::string& key = after[i];
    if (!runs.empty() && runs.back().is_array()) {
      const std::size_t next = runs.back()[0].get<std::size_t>() + runs.back()[1].get<std::size_t>();
      if (next < before.size() && before[next] == key) {
        runs.back()[1] = runs.back()[1].get<std::size_t>() + 1;
        continue;
      }
    }
    if (auto it = first.find(key); it != first.end())
      runs.push_back(Json::array({it->second, 1}));
    else
      runs.push_back(rows[i]);
  }
  return runs;
}

bool numbered(const std::string& key) {
  for (const char* n : NUMBERED_LISTS)
    if (key == n) return true;
  return false;
}

bool pathFactMember(const std::string& key) {
  for (const char* n : PATH_FACT_MEMBERS)
    if (key == n) return true;
  return false;
}

const std::string& idOf(const Json& part) {
  return part["id"].get_ref<const std::string&>();
}

// A part is the same when it is the same record of the cache, or one made again with the same content.
Json partsDelta(const std::vector<std::shared_ptr<const Json>>& before,
                const std::vector<std::shared_ptr<const Json>>& after) {
  std::unordered_map<std::string_view, const Json*> old;
  for (const auto& p : before)
    old.emplace(idOf(*p), p.get());
  Json put = Json::array();
  Json order = Json::array();
  bool sameOrder = before.size() == after.size();
  for (std::size_t i = 0; i < after.size(); ++i) {
    const Json& p = *after[i];
    const std::string& id = idOf(p);
    order.push_back(id);
    auto it = old.find(id);
    if (it == old.end() || (it->second != &p && *it->second != p)) put.push_back(p);
    sameOrder = sameOrder && idOf(*before[i]) == id;
  }
  if (put.empty() && sameOrder) return nullptr;
  return Json{{"put", std::move(put)}, {"order", std::move(order)}};
}

} // namespace

Json viewDelta(const KeptView& before, const KeptView& after) {
  Json set = Json::object();
  Json out = Json::object();
  for (const auto& [key, value] : after.members.items()) {
    if (key == "notices") continue;
    if (key == "parts") {
      Json parts = partsDelta(before.parts, after.parts);
      if (!parts.is_null()) out["parts"] = std::move(parts);
      continue;
    }
    if (pathFactMember(key)) {
      // The facts of one state are one record of the cache: the same record says the same.
      if (before.paths == after.paths) continue;
      const Json& was = before.paths->facts[key];
      const Json& now = after.paths->facts[key];
      if (was == now) continue;
      if (numbered(key) && was.is_array() && now.is_array())
        out["runs"][key] = runsOf(placelessRows(*before.paths, key), placelessRows(*after.paths, key), now);
      else
        set[key] = now;
      continue;
    }
    auto it = before.members.find(key);
    if (it != before.members.end() && *it == value) continue;
    set[key] = value;
  }
  Json unset = Json::array();
  for (const auto& [key, value] : before.members.items())
    if (!after.members.contains(key)) unset.push_back(key);
  out["set"] = std::move(set);
  out["unset"] = std::move(unset);
  out["notices"] = after.members.value("notices", Json::array());
  return out;
}

void putView(NestingHost& host, Json& out, const std::optional<std::string>& since) {
  KeptView view = keptView(host);
  if (host.viewNonce.empty()) host.viewNonce = store::randomUuid();
  std::string revision = host.viewNonce + "-" + std::to_string(++host.viewsSent);
  const auto held = std::find_if(host.sent.begin(), host.sent.end(),
                                 [&](const SentView& s) { return since && s.revision == *since; });
  if (held != host.sent.end()) {
    Json delta = viewDelta(held->view, view);
    delta["base"] = *since;
    delta["revision"] = revision;
    out["viewDelta"] = std::move(delta);
  } else {
    out["view"] = wholeView(view);
    out["view"]["revision"] = revision;
  }
  host.sent.push_back(SentView{std::move(revision), std::move(view)});
  if (host.sent.size() > SentView::KEPT) host.sent.pop_front();
}

} // namespace pf::app
