#include "app/app_info.hpp"
#include "app/engine_commands.hpp"

namespace pf::app {

void registerAppCommands(CommandTable& table) {
  // What the page needs before anything else: who it talks to and where the cloud service is.
  table.add("app.version", [](const pf::Json&) {
    return pf::Json{{"version", APP_VERSION},
                    {"product", PRODUCT_NAME},
                    {"appId", APP_ID},
                    {"cloudBaseUrl", cloudBaseUrl()}};
  });
  // The empty command: a probe of the channel itself (and what its round trip is measured with).
  table.add("app.ping", [](const pf::Json&) { return pf::Json(nullptr); });
  // The page reports that it has started and painted; the hosts watch for it (tests, start-up timing).
  table.add("app.ready", [](const pf::Json&) { return pf::Json(true); });
}

} // namespace pf::app
