// `plyforge records|templates add|note|delete|list`: the project records and templates of a data folder,
// as the page keeps them (the snapshot, mirrored into the object database that sync works on).
#include "app/app_store.hpp"
#include "app/records.hpp"
#include "app/templates.hpp"
#include "cli_common.hpp"
#include "cloud_context.hpp"
#include "command_registry.hpp"

#include <algorithm>
#include <iostream>

namespace pf::cli {
namespace {

// One struct serves the four subcommands, and each fills only the members it has options for: add
// uses key, mode, unit, sets, note and name, while note and delete use id. The others stay empty.
struct ListArgs {
  CloudOptions cloud;
  std::string key, mode, unit, note, name, id, text;
  std::vector<std::string> sets;
};

// Holds what differs between records and templates, so the functions below are written once. The
// kind text also selects the list, the save function and the database query, by comparison with
// "record"; anything else is treated as a template.
struct Kind {
  const char* command;    // "records" or "templates"
  const char* kind;       // "record" or "template"
  const char* textMember; // what `note` edits: a record's note, a template's name
  const char* missing;
};
constexpr Kind RECORDS{"records", "record", "note", "This project record no longer exists."};
constexpr Kind TEMPLATES{"templates", "template", "name", "This template no longer exists."};

// Returns a reference into the live application state, so a change made through it is part of what
// the next save() writes.
std::vector<Json>& listOf(app::App& a, const Kind& k) {
  return std::string(k.kind) == "record" ? a.state().log : a.state().tpl;
}

// Sorts its own copy, larger itemAge first. Equal ages keep their stored order: 5, 9, 5 comes out
// as 9 and then the two 5s as they stood.
Json newest(std::vector<Json> items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const Json& a, const Json& b) { return app::itemAge(a) > app::itemAge(b); });
  return Json(items);
}

// Saves the fitting's values as a new item. The key is checked before the data folder is opened,
// and a wrong mode or field returns before anything is added.
int add(const Kind& k, const ListArgs& a) {
  const PageInfo* page = pageOrUsage(a.key);
  if (!page) return EXIT_USAGE;
  CloudContext c(a.cloud);
  app::App& application = c.app();
  app::AppState& s = application.state();
  // Has to come before calcInputOf, which builds the input from this state. Without --unit the
  // unit already in the state is kept.
  if (!a.unit.empty()) s.unit = unitIndexOf(a.unit);
  CalcInput in = app::calcInputOf(s);
  if (!applyModeAndSets(*page, a.mode, a.sets, in, s.vals)) return EXIT_USAGE;
  // A template takes --name, or --note when no name is given. A record's note is not passed here;
  // it is attached further down.
  app::Outcome o = std::string(k.kind) == "record"
                       ? app::addLog(application, page->key)
                       : app::tplSave(application, page->key, a.name.empty() ? a.note : a.name);
  if (!o.ok) {
    for (const auto& n : o.notices)
      std::cerr << n.text << "\n";
    return EXIT_ERROR_RESULT;
  }
  auto& list = listOf(application, k);
  if (list.empty()) return EXIT_ERROR_RESULT;
  // Relies on addLog and tplSave putting the new item at the front of the list. If they appended
  // instead, the note and the printed id would belong to another item.
  Json& item = list.front();
  if (std::string(k.kind) == "record" && !a.note.empty()) {
    item["note"] = a.note;
    // This is a second write, after the record itself was added. If it fails, the record stays
    // without its note, hence the separate message and the error exit.
    if (!application.save()) {
      std::cerr << "The record was saved, but its note could not be written.\n";
      return EXIT_ERROR_RESULT;
    }
  }
  if (a.cloud.json)
    std::cout << list.front().dump(2) << "\n";
  else
    std::cout << "Saved " << k.kind << " " << app::itemId(list.front()) << "\n";
  return EXIT_RESULT;
}

// Edits the item in place: textMember picks the field, so the same code changes a record's note or
// a template's name. An unknown id changes nothing and prints the kind's own message. The edit
// lives only in memory until save() succeeds.
int note(const Kind& k, const ListArgs& a) {
  CloudContext c(a.cloud);
  auto& list = listOf(c.app(), k);
  auto it = std::find_if(list.begin(), list.end(), [&](const Json& j) { return app::itemId(j) == a.id; });
  if (it == list.end()) {
    std::cerr << k.missing << "\n";
    return EXIT_ERROR_RESULT;
  }
  (*it)[k.textMember] = a.text;
  if (!c.app().save()) {
    std::cerr << "The change could not be saved: local storage refused the write.\n";
    return EXIT_ERROR_RESULT;
  }
  std::cout << "Saved " << k.kind << " " << a.id << "\n";
  return EXIT_RESULT;
}

int remove(const Kind& k, const ListArgs& a) {
  CloudContext c(a.cloud);
  app::Outcome o = c.app().deleteItem(k.kind, a.id);
  // The notices go to stdout on success and to stderr on failure, so the same texts follow the
  // exit code.
  for (const auto& n : o.notices)
    (o.ok ? std::cout : std::cerr) << n.text << "\n";
  return o.ok ? EXIT_RESULT : EXIT_ERROR_RESULT;
}

int list(const Kind& k, const ListArgs& a) {
  CloudContext c(a.cloud);
  store::ObjectStorage& objects = c.objects();
  // Reads the object database, whereas add and note work on the lists in the application state.
  Json items = newest(std::string(k.kind) == "record" ? objects.getRecords() : objects.getTemplates());
  if (a.cloud.json) {
    std::cout << items.dump(2) << "\n";
    return EXIT_RESULT;
  }
  // An item lacking the text member prints an empty text. The conflict flag is compared as a JSON
  // value, so only a boolean true marks a conflict copy.
  for (const auto& i : items)
    std::cout << app::itemId(i) << "  " << i.value(k.textMember, std::string())
              << (i.value("sync_conflict", Json(false)) == Json(true) ? " · Conflict copy" : "") << "\n";
  return EXIT_RESULT;
}

// Declares the four subcommands on one shared argument object and returns the function that runs
// the one the user chose. The kind is captured by reference, so it must outlive the command;
// RECORDS and TEMPLATES do, being namespace-scope constants.
std::function<int()> setup(const Kind& k, CLI::App& sub) {
  auto a = std::make_shared<ListArgs>();
  // Exactly one subcommand is accepted, so at most one of the parsed() tests below holds and their
  // order does not matter.
  sub.require_subcommand(1);
  auto* addCmd = sub.add_subcommand("add", std::string("Save the fitting's values as a new ") + k.kind);
  addCloudOptions(*addCmd, a->cloud, false);
  addCmd->add_option("--key", a->key, "The fitting (t1, r2, …)")->required();
  addCmd->add_option("--mode", a->mode, "The fitting's mode");
  addUnitOption(*addCmd, a->unit);
  addSetOption(*addCmd, a->sets);
  addCmd->add_option("--note", a->note, "The record's note (a template's name)");
  // Offered for templates only, so for records the name stays empty.
  if (std::string(k.kind) == "template") addCmd->add_option("--name", a->name, "The template's name");
  addCmd->add_flag("--json", a->cloud.json, "Print the saved item as JSON");
  auto* noteCmd = sub.add_subcommand("note", std::string("Change a ") + k.kind + "'s " + k.textMember);
  addCloudOptions(*noteCmd, a->cloud, false);
  noteCmd->add_option("id", a->id, "Its id")->required();
  noteCmd->add_option("text", a->text, "The new text")->required();
  auto* delCmd = sub.add_subcommand("delete", std::string("Delete a ") + k.kind);
  addCloudOptions(*delCmd, a->cloud, false);
  delCmd->add_option("id", a->id, "Its id")->required();
  auto* listCmd =
      sub.add_subcommand("list", std::string("Every ") + k.kind + " of the folder, conflict copies too");
  addCloudOptions(*listCmd, a->cloud, false);
  listCmd->add_flag("--json", a->cloud.json, "Print them as JSON");
  return [&k, a, addCmd, noteCmd, delCmd, listCmd] {
    if (addCmd->parsed()) return add(k, *a);
    if (noteCmd->parsed()) return note(k, *a);
    if (delCmd->parsed()) return remove(k, *a);
    if (listCmd->parsed()) return list(k, *a);
    return EXIT_USAGE;
  };
}

const CliCommand recordsCmd{"records", "Project records: add, note, delete, list",
                            [](CLI::App& sub) { return setup(RECORDS, sub); }};
const CliCommand templatesCmd{"templates", "Templates: add, note (rename), delete, list",
                              [](CLI::App& sub) { return setup(TEMPLATES, sub); }};
const RegisterCommand regRecords{recordsCmd};
const RegisterCommand regTemplates{templatesCmd};

} // namespace
} // namespace pf::cli
