// `plyforge notices` and `plyforge update-check`: the service's notices (which of them are pending on this
// device) and the published version, as the home page shows them.
#include "app/app_info.hpp"
#include "cloud/notices.hpp"
#include "cloud/update_check.hpp"
#include "cloud_context.hpp"
#include "command_registry.hpp"

#include <iostream>

namespace pf::cli {
namespace {

struct NoticeArgs {
  CloudOptions cloud;
  bool markSeen = false;
};

// Fetches the notices, narrows them to those shown, then works out what is pending from the seen
// map in the device's store. The JSON is assembled before anything is marked, so with --mark-seen
// the output still tells which notices were unseen when the command started.
int notices(const NoticeArgs& a) {
  CloudContext c(a.cloud);
  auto all = cloud::fetchNotices(c.account().baseUrl());
  // A failed fetch ends here, before the seen map is opened. A successful fetch with nothing to
  // show is a different case: it goes on and exits with EXIT_RESULT.
  if (!all) {
    std::cerr << "The notices could not be fetched; nothing was changed.\n";
    return EXIT_ERROR_RESULT;
  }
  auto shown = cloud::shownNotices(*all);
  cloud::SeenMap seen(c.kv());
  auto pending = cloud::pendingNotices(shown, seen);
  Json items = Json::array(), pendingIds = Json::array();
  for (const auto& n : shown) {
    Json j = cloud::toJson(n);
    // Must be read before markSeen below, or the flag would describe the state after this run.
    j["unseen"] = seen.unseen(n);
    items.push_back(std::move(j));
  }
  for (const auto& n : pending)
    pendingIds.push_back(n.id);
  if (a.markSeen) {
    // Pinned notices are left out of the local marking, so this command does not change their seen
    // state. The read report below still gets the whole shown list, pinned ones included.
    std::vector<cloud::ServiceNotice> unpinned;
    for (const auto& n : shown)
      if (!n.pinned) unpinned.push_back(n);
    seen.markSeen(unpinned);
    // Starts empty on each run, so nothing is carried over from an earlier read report.
    std::set<std::int64_t> sent;
    cloud::reportRead(c.account(), shown, sent);
  }
  if (a.cloud.json) {
    std::cout << Json{{"items", items}, {"pending", pendingIds}}.dump(2) << "\n";
    return EXIT_RESULT;
  }
  if (shown.empty()) std::cout << "No notices for you right now.\n";
  for (const auto& n : shown)
    std::cout << (n.pinned ? "[Pinned] " : "") << (n.level == "important" ? "[Important] " : "") << n.title
              << ": " << n.body << "\n";
  return EXIT_RESULT;
}

// Passes the device's store, the service address, the application's clock and the running version
// to the check, then prints its outcome. With --json the outcome is printed even when no version
// information came back, and the exit code is EXIT_RESULT in each case.
int updateCheck(const CloudOptions& o) {
  CloudContext c(o);
  const std::string running(app::APP_VERSION);
  cloud::UpdateCheck u = cloud::updCheck(c.kv(), c.account().baseUrl(), c.app().now(), running);
  if (o.json) {
    std::cout << cloud::toJson(u, running).dump(2) << "\n";
    return EXIT_RESULT;
  }
  if (!u.info) {
    std::cout << "No version information is available.\n";
  } else if (u.newer && !u.dismissed) {
    std::cout << "New version " << u.info->version << ". "
              << (u.mandatory ? "This version has known issues. Please update soon"
                              : "Fixes and improvements are available. Update recommended")
              << " (current " << running << ")\n";
    // The link is optional; without one the version line stands alone.
    if (!u.link.empty()) std::cout << "Download update: " << u.link << "\n";
  } else {
    std::cout << "Plyforge OS " << running << " is up to date.\n";
  }
  return EXIT_RESULT;
}

const CliCommand noticesCmd{"notices", "The cloud service's notices for this device", [](CLI::App& sub) {
                              // CLI11 writes the parsed values into this object after the setup
                              // lambda has returned. The shared pointer captured by the returned
                              // function keeps it alive until the command runs.
                              auto a = std::make_shared<NoticeArgs>();
                              addCloudOptions(sub, a->cloud);
                              sub.add_flag("--json", a->cloud.json, "Print them as JSON");
                              sub.add_flag("--mark-seen", a->markSeen,
                                           "Mark them seen on this device (and read, when signed in)");
                              return std::function<int()>([a] { return notices(*a); });
                            }};
const CliCommand updateCmd{"update-check", "Whether a newer version is published (at most every 12 hours)",
                           [](CLI::App& sub) {
                             auto o = std::make_shared<CloudOptions>();
                             addCloudOptions(sub, *o);
                             sub.add_flag("--json", o->json, "Print the result as JSON");
                             return std::function<int()>([o] { return updateCheck(*o); });
                           }};
// Namespace-scope objects in one source file are initialised from top to bottom, so the
// registrations must stay below the commands they refer to.
const RegisterCommand regNotices{noticesCmd};
const RegisterCommand regUpdate{updateCmd};

} // namespace
} // namespace pf::cli
