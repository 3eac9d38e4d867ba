// `plyforge sync [on|off|outbox]`: the sync switch, the outbox, and one sync run against the cloud service.
#include "app/app_store.hpp"
#include "app/sync_apply.hpp"
#include "cloud/sync_run.hpp"
#include "cloud_context.hpp"
#include "command_registry.hpp"

#include <algorithm>
#include <iostream>

namespace pf::cli {
namespace {

// Flips the switch without calling syncNow, so after turning sync on a plain `sync` is still
// needed for a run.
int switchSync(const CloudOptions& o, bool on) {
  CloudContext c(o);
  c.objects().setSyncEnabled(on);
  std::cout << (on ? "Cloud sync is on." : "Cloud sync is off. Data on this device is not affected") << "\n";
  return EXIT_RESULT;
}

int outbox(const CloudOptions& o) {
  CloudContext c(o);
  std::vector<Json> entries = c.objects().getOutbox();
  // Oldest first. An entry without created_at counts as 0 and leads the list, and the stable sort
  // keeps entries with equal times in the order the store gave them: 5, none, 3 becomes none, 3,
  // 5.
  std::stable_sort(entries.begin(), entries.end(), [](const Json& a, const Json& b) {
    return a.value("created_at", Json(0)).get<double>() < b.value("created_at", Json(0)).get<double>();
  });
  if (o.json) {
    std::cout << Json(entries).dump(2) << "\n";
    return EXIT_RESULT;
  }
  for (const auto& e : entries)
    std::cout << e.value("id", std::string()) << (e.value("deleted", false) ? " (deletion)" : "") << "\n";
  return EXIT_RESULT;
}

int run(const CloudOptions& o) {
  CloudContext c(o);
  cloud::SyncResult r;
  try {
    r = cloud::syncNow(c.account(), c.objects());
  } catch (const cloud::SyncError& e) {
    std::string text = e.what();
    if (text.empty()) text = "Cloud sync failed. Data on this device is not affected";
    if (o.json) std::cout << Json{{"ok", false}, {"message", text}, {"status", e.status()}}.dump(2) << "\n";
    std::cerr << text << "\n";
    return EXIT_ERROR_RESULT;
  }
  if (r.disabled) {
    if (o.json)
      std::cout << Json{{"disabled", true}}.dump(2) << "\n";
    else
      std::cout << "Cloud sync is off. Data on this device is not affected\n";
    return EXIT_RESULT;
  }
  // A failure here only warns and leaves the exit code alone, because the run itself has finished
  // and the records are held in the object database.
  if (!app::applyCollections(c.app(), r.records, r.templates, r.removed))
    std::cerr << "warning: the synced lists could not be written into the snapshot; they are in the object "
                 "database and appear on the next save.\n";
  if (o.json) {
    // A disabled run has returned above, so the key would tell the reader nothing here.
    Json j = cloud::toJson(r);
    j.erase("disabled");
    std::cout << j.dump(2) << "\n";
  } else if (r.conflicts > 0) {
    std::cout << "Sync complete, kept " << r.conflicts << " conflict copies\n";
  } else {
    std::cout << "Cloud sync complete\n";
  }
  // Comes after the result is printed: the sync did succeed, yet the exit code is an error, so a
  // script can notice that the session was not kept.
  if (!c.account().unsavedError().empty()) {
    std::cerr << "The renewed session could not be kept in the system keyring: " << c.account().unsavedError()
              << "\n";
    return EXIT_ERROR_RESULT;
  }
  return EXIT_RESULT;
}

const CliCommand cmd{"sync", "Cloud sync: one run, or on / off / outbox", [](CLI::App& sub) {
                       // Shared, because CLI11 fills the options during parsing, after this lambda
                       // has returned, and the returned function reads them later still.
                       auto o = std::make_shared<CloudOptions>();
                       addCloudOptions(sub, *o);
                       sub.add_flag("--json", o->json, "Print the result as JSON");
                       sub.require_subcommand(0, 1);
                       auto* on = sub.add_subcommand("on", "Switch cloud sync on");
                       addCloudOptions(*on, *o, false);
                       auto* off = sub.add_subcommand("off", "Switch cloud sync off");
                       addCloudOptions(*off, *o, false);
                       auto* box = sub.add_subcommand("outbox", "The changes waiting to be sent");
                       addCloudOptions(*box, *o, false);
                       // Both --json flags write the same field, so `sync --json outbox` and `sync
                       // outbox --json` act alike.
                       box->add_flag("--json", o->json, "Print them as JSON");
                       return std::function<int()>([o, on, off, box] {
                         if (on->parsed()) return switchSync(*o, true);
                         if (off->parsed()) return switchSync(*o, false);
                         if (box->parsed()) return outbox(*o);
                         return run(*o);
                       });
                     }};
const RegisterCommand reg{cmd};

} // namespace
} // namespace pf::cli
