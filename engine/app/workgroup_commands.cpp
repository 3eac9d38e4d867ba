// Workgroups on the channel: "Add to workgroup" from a component page, and the workgroup library of the
// nesting page (planned sets, removing an item, adding sets to the sheet).
#include "app/workgroup_commands.hpp"
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/nesting_host.hpp"
#include "app/nesting_start.hpp"

#include "base/error.hpp"
#include "base/js_number.hpp"
#include "geometry/dxf_reader.hpp"
#include "geometry/primitives.hpp"
#include "nesting/project_file.hpp"
#include "store/uuid.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace pf::app {

namespace {

// Counted in code points, not bytes, so the cut never splits a multi-byte character.
constexpr std::size_t GROUP_NAME_LIMIT = 60;

// Rounds to one decimal: 12.34 becomes 123.4, then 123, and is shown as 12.3.
std::string tenth(double v) {
  return jsNumber(std::round(v * 10) / 10);
}

// "n pieces · largest piece " (more than one piece) and the largest width × height over the pieces.
std::string sizeText(const ComponentSnapshot& s) {
  // Width and height are maximised separately: pieces of 100 × 20 and 50 × 80 give 100 × 80.
  double w = 0, h = 0;
  for (const auto& p : s.pieces) {
    const geo::Bounds b = geo::bounds(geo::parseDxfR12(p.dxf).entities);
    w = std::max(w, b.maxX - b.minX);
    h = std::max(h, b.maxY - b.minY);
  }
  const std::string size = tenth(w) + " × " + tenth(h) + " mm";
  return s.pieces.size() > 1 ? std::to_string(s.pieces.size()) + " pieces · largest piece " + size : size;
}

// Planned sets as typed: empty removes the plan; anything else must be a whole number from 1 to 9,999.
std::optional<int> plannedArg(const Json& v) {
  // An empty result means "no plan", and the callers differ on it: workgroups.plan erases the
  // stored plan, workgroups.addCurrent refuses.
  Json n = v;
  if (v.is_string()) {
    const std::string& t = v.get_ref<const std::string&>();
    if (t.find_first_not_of(" \t") == std::string::npos) return std::nullopt;
    double d = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), d);
    // The whole text must be consumed: "12" becomes the number 12, while "12a" is replaced by a
    // text, so that requiredSetsOf judges it like other input that is not a number.
    n = r.ec == std::errc() && r.ptr == t.data() + t.size() ? Json(d) : Json("not a number");
  }
  if (n.is_null()) return std::nullopt;
  return requiredSetsOf(Json{{"requiredSets", n}});
}

// The result points into the given array, so it is valid only until that array grows or loses an
// element. Callers change the group through it and then write the whole array back.
Json* findGroup(Json& groups, const std::string& id) {
  for (auto& g : groups)
    if (g["id"] == id) return &g;
  return nullptr;
}

Json* findItem(Json& group, const std::string& id) {
  for (auto& i : group["items"])
    if (i["id"] == id) return &i;
  return nullptr;
}

std::string quoted(const std::string& s) {
  return "\"" + s + "\"";
}

} // namespace

// Reads the stored groups afresh on each call, which is why the commands that change a group write
// first and then reply with this library.
Json workgroupLibrary(NestingHost& host) {
  ManufacturingStore& store = host.manufacturing();
  const Json groups = store.readWorkgroups();
  // The group picked on the page wins; the stored selection is used only while the page has none.
  std::string chosen = host.page.groupId.empty() ? store.readSelectedGroup() : host.page.groupId;
  Json choices = Json::array();
  const Json* group = nullptr;
  for (const auto& g : groups) {
    choices.push_back(
        {{"id", g["id"]},
         {"text", g["name"].get<std::string>() + " · " + std::to_string(g["items"].size()) + " types"}});
    // Stays null when the chosen id no longer exists; the reply then has an empty groupId, no rows
    // and the hint.
    if (g["id"] == chosen) group = &g;
  }
  Json rows = Json::array();
  // Progress is counted on the session's layout, so without a session the group is still reported
  // as chosen but has no rows.
  if (group && host.session) {
    const auto& layout = host.session->layout();
    for (const auto& item : (*group)["items"]) {
      const WorkgroupProgress p = workgroupProgress(layout, chosen, item);
      const int limit = maxSetsPerAdd(item);
      // With a plan, the sets still to add, capped by the limit: limit 10 and 3 remaining gives 3.
      // Without a plan it is one set, or 0 when the limit is 0. remaining is read unchecked, so
      // workgroupProgress must fill it whenever planned is set.
      const int count = p.planned ? std::min(limit, *p.remaining) : std::min(1, limit);
      std::vector<std::string> detail;
      const std::string size = item.value("size", std::string());
      detail.push_back(size.empty() ? "mm 1:1" : size);
      if (!item.value("material", std::string()).empty()) detail.push_back(item["material"]);
      if (item.contains("thickness") && item["thickness"].is_number())
        detail.push_back(jsNumber(item["thickness"].get<double>()) + " mm");
      std::string detailText;
      for (const auto& d : detail)
        detailText += (detailText.empty() ? "" : " · ") + d;
      // The button's cases are tested in order: a limit of 0 comes before a reached plan, and
      // otherwise the text carries the count, as in "Add 3 sets".
      rows.push_back(
          {{"id", item["id"]},
           {"label", item["label"]},
           {"detail", detailText},
           {"progress", "Added " + std::to_string(p.added) + " sets · On sheet " +
                            std::to_string(p.complete) + " · Waiting " + std::to_string(p.waiting) +
                            " · Missing pieces " + std::to_string(p.incomplete)},
           {"planned", p.planned ? Json(*p.planned) : Json(nullptr)},
           {"count", count},
           {"button", limit == 0                ? std::string("Single set over limit")
                      : p.planned && count == 0 ? std::string("Plan reached")
                                                : "Add " + std::to_string(count) + " sets"}});
    }
  }
  Json out{{"groups", choices}, {"groupId", group ? Json(chosen) : Json("")}, {"rows", rows}};
  if (!group)
    out["hint"] =
        "Finish a part first and click \"Add to work group\", then come back here to select the work group.";
  return out;
}

// Works the count out again from the stored item and the present layout instead of taking it from
// the page, whose row may be out of date. The formula must stay the same as in workgroupLibrary,
// or the button would promise a different number than is added.
Json addSetsArgs(NestingHost& host, const std::string& groupId, const std::string& itemId) {
  Json groups = host.manufacturing().readWorkgroups();
  Json* group = findGroup(groups, groupId);
  Json* item = group ? findItem(*group, itemId) : nullptr;
  if (!item) throw UserError("Work group part no longer exists; please select the work group again");
  const WorkgroupProgress p = workgroupProgress(host.current().layout(), groupId, *item);
  const int limit = maxSetsPerAdd(*item);
  const int count = p.planned ? std::min(limit, *p.remaining) : std::min(1, limit);
  if (count < 1)
    throw UserError("This part has reached its planned set count; adjust the planned quantity first");
  return Json{{"snapshot", toJson(snapshotOf(*item))},
              {"quantity", count},
              {"groupId", groupId},
              {"label", (*item)["label"]}};
}

// The handlers that hold the host share its ownership and keep it alive, while app is held by
// reference and must outlive the table.
void registerWorkgroupCommands(CommandTable& t, App& app, const std::shared_ptr<NestingHost>& host) {
  // The groups for the "Add to workgroup" dialog, preset to the last selected one.
  t.add("workgroups.list", [host](const Json&) {
    const Json groups = host->manufacturing().readWorkgroups();
    Json list = Json::array();
    for (const auto& g : groups)
      list.push_back({{"id", g["id"]}, {"name", g["name"]}});
    return Json{{"groups", list}, {"selected", host->manufacturing().readSelectedGroup()}};
  });

  // Adds the open component to an existing or a new group, or only updates the plan when the same
  // part is already there. The changes are made on a local copy of the groups, so a refusal on the
  // way leaves the store untouched.
  t.add("workgroups.addCurrent", [host, &app](const Json& a) {
    ManufacturingStore& store = host->manufacturing();
    Json groups = store.readWorkgroups();
    const DeclaredComponent c = declareCurrentComponent(app);
    std::string groupId = optText(a, "groupId").value_or("");
    // An id that is not found is treated like an empty one: a new group is made, and a name is
    // then required.
    Json* group = groupId.empty() ? nullptr : findGroup(groups, groupId);
    if (!group) {
      std::string name = optText(a, "name").value_or("");
      // Trims both ends. For a name of blanks only, the first erase gets npos and clears the text;
      // the second then sees npos + 1, which is 0, and erases nothing.
      name.erase(0, name.find_first_not_of(" \t"));
      name.erase(name.find_last_not_of(" \t") + 1);
      if (name.empty()) throw UserError("Enter a workgroup name");
      groups.push_back({{"id", store::randomUuid()},
                        {"name", nest::cutToCodePoints(name, GROUP_NAME_LIMIT)},
                        {"items", Json::array()}});
      // Taken after the push, since growing the array may move its elements.
      group = &groups.back();
      groupId = (*group)["id"];
    }
    // A missing value means one set, but a null or blank one yields no number and is refused
    // below.
    const Json planned = a.contains("plannedSets") ? a["plannedSets"] : Json(1);
    const std::optional<int> sets = plannedArg(planned);
    if (!sets) throw UserError("Planned production sets must be 1 to 9999");
    const Json snapshot = toJson(c.snapshot);
    const Json thickness = c.snapshot.thickness ? Json(*c.snapshot.thickness) : Json(nullptr);
    for (auto& item : (*group)["items"]) {
      // The same part means equal component key, material, thickness and pieces; the label is not
      // compared. A missing thickness equals null, so parts without a thickness can match too. The
      // pieces are compared as serialized text.
      const Json& s = item["snapshot"];
      if (item.value("k", std::string()) == c.snapshot.componentKey &&
          item.value("material", std::string()) == c.snapshot.material &&
          item.value("thickness", Json()) == thickness && s["pieces"].dump() == snapshot["pieces"].dump()) {
        // The typed number replaces the old plan and is not added to it: a plan of 5 with 3 typed
        // becomes 3.
        item["requiredSets"] = *sets;
        store.writeWorkgroups(groups);
        return Json{{"message", "Updated planned sets for this part in " + quoted((*group)["name"]) + ": " +
                                    std::to_string(*sets)}};
      }
    }
    (*group)["items"].push_back({{"id", c.snapshot.id},
                                 {"k", c.snapshot.componentKey},
                                 {"label", c.snapshot.label},
                                 {"size", sizeText(c.snapshot)},
                                 {"material", c.snapshot.material},
                                 {"thickness", thickness},
                                 {"requiredSets", *sets},
                                 {"snapshot", snapshot}});
    const std::string name = (*group)["name"];
    store.writeWorkgroups(groups);
    // Stored after the groups, so that the selection names a group that is already in the store.
    store.writeSelectedGroup(groupId);
    return Json{{"message", "Added to " + quoted(name) + ": " + c.snapshot.label}};
  });

  t.add("workgroups.plan", [host](const Json& a) {
    Json groups = host->manufacturing().readWorkgroups();
    Json* group = findGroup(groups, argText(a, "groupId"));
    Json* item = group ? findItem(*group, argText(a, "itemId")) : nullptr;
    if (!item) throw UserError("Work group part no longer exists; please select the work group again");
    // Here a missing value counts as null and removes the plan, unlike in workgroups.addCurrent,
    // where it means 1.
    const std::optional<int> sets = plannedArg(a.contains("plannedSets") ? a["plannedSets"] : Json());
    if (sets)
      (*item)["requiredSets"] = *sets;
    else
      item->erase("requiredSets");
    host->manufacturing().writeWorkgroups(groups);
    return Json{{"library", workgroupLibrary(*host)}};
  });

  t.add("workgroups.remove", [host](const Json& a) {
    Json groups = host->manufacturing().readWorkgroups();
    Json* group = findGroup(groups, argText(a, "groupId"));
    if (!group) throw UserError("Work group part no longer exists; please select the work group again");
    const std::string itemId = argText(a, "itemId");
    auto& items = (*group)["items"];
    for (auto it = items.begin(); it != items.end(); ++it)
      if ((*it)["id"] == itemId) {
        // erase invalidates the iterator, so the loop must end at once. An id that is not found
        // leaves the list as it was, and the reply is still the library.
        items.erase(it);
        break;
      }
    host->manufacturing().writeWorkgroups(groups);
    return Json{{"library", workgroupLibrary(*host)}};
  });

  t.add("workgroups.select", [host](const Json& a) {
    const std::string id = argText(a, "groupId");
    // Both places are set: workgroupLibrary prefers the page's id, while workgroups.list presets
    // its dialog from the stored one.
    host->page.groupId = id;
    host->manufacturing().writeSelectedGroup(id);
    return Json{{"library", workgroupLibrary(*host)}};
  });
}

} // namespace pf::app
