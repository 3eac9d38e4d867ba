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
}

} // namespace pf::app
