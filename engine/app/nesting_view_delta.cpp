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

Json runsOf(const Json& before, const Json& after) {
  std::unordered_map<std::string, std::size_t> first;
  std::vector<std::string> keys;
  for (std::size_t j = 0; j < before.size(); ++j) {
    keys.push_back(placeless(before[j]));
    first.emplace(keys.back(), j);
  }
  Json runs = Json::array();
  for (const auto& row : after) {
    const std::string key = placeless(row);
    if (!runs.empty() && runs.back().is_array()) {
      const std::size_t next = runs.back()[0].get<std::size_t>() + runs.back()[1].get<std::size_t>();
      if (next < keys.size() && keys[next] == key) {
        runs.back()[1] = runs.back()[1].get<std::size_t>() + 1;
        continue;
      }
    }
    if (auto it = first.find(key); it != first.end())
      runs.push_back(Json::array({it->second, 1}));
    else
      runs.push_back(row);
  }
  return runs;
}

bool numbered(const std::string& key) {
  for (const char* n : NUMBERED_LISTS)
    if (key == n) return true;
  return false;
}

Json partsDelta(const Json& before, const Json& after) {
  std::unordered_map<std::string_view, const Json*> old;
  for (const auto& p : before)
    old.emplace(p["id"].get_ref<const std::string&>(), &p);
  Json put = Json::array();
  Json order = Json::array();
  bool sameOrder = before.size() == after.size();
  for (std::size_t i = 0; i < after.size(); ++i) {
    const Json& p = after[i];
    const std::string& id = p["id"].get_ref<const std::string&>();
    order.push_back(id);
    auto it = old.find(id);
    if (it == old.end() || *it->second != p) put.push_back(p);
    sameOrder = sameOrder && before[i]["id"] == p["id"];
  }
  if (put.empty() && sameOrder) return nullptr;
  return Json{{"put", std::move(put)}, {"order", std::move(order)}};
}

} // namespace

Json viewDelta(const Json& before, const Json& after) {
  Json set = Json::object();
  Json out = Json::object();
  for (const auto& [key, value] : after.items()) {
    if (key == "notices") continue;
    if (key == "parts") {
      Json parts = partsDelta(before.value("parts", Json::array()), value);
      if (!parts.is_null()) out["parts"] = std::move(parts);
      continue;
    }
    auto it = before.find(key);
    if (it != before.end() && *it == value) continue;
    if (it != before.end() && numbered(key) && it->is_array() && value.is_array())
      out["runs"][key] = runsOf(*it, value);
    else
      set[key] = value;
  }
  Json unset = Json::array();
  for (const auto& [key, value] : before.items())
    if (!after.contains(key)) unset.push_back(key);
  out["set"] = std::move(set);
  out["unset"] = std::move(unset);
  out["notices"] = after.value("notices", Json::array());
  return out;
}

void putView(NestingHost& host, Json& out, const std::optional<std::string>& since) {
  Json view = nestingView(host);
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
    out["view"] = view;
    out["view"]["revision"] = revision;
  }
  host.sent.push_back(SentView{std::move(revision), std::move(view)});
  if (host.sent.size() > SentView::KEPT) host.sent.pop_front();
}

} // namespace pf::app
