// plyforge-desktop: the program a user starts. One window per start (no single-instance lock).
#include "app/app.hpp"
#include "app/app_info.hpp"
#include "app/cloud_commands.hpp"
#include "app/engine_commands.hpp"
#include "catalog/pages.hpp"
#include "desktop/desktop_host.hpp"
#include "desktop/keyring_credentials.hpp"

#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>

namespace {

// Exit status 1 means the start failed; a wrong command line ends with 2.
int startFailed(const std::string& why) {
  std::cerr << pf::app::PRODUCT_NAME << ": the desktop client failed to start (" << why << ").\n";
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  pf::desktop::HostOptions options;
  pf::app::App::Options appOptions;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves the loop's own index, so the value is not read as an option: for "--data-dir x" at 1
    // it returns argument 2 and the loop goes on at 3.
    auto value = [&](const char* flag) -> std::string {
      if (i + 1 >= argc) {
        std::cerr << flag << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--data-dir")
      options.dataDir = value("--data-dir");
    else if (a == "--screen")
      appOptions.screen = value("--screen");
    else if (a == "--solid")
      appOptions.solid = true;
    else if (a == "--automation")
      options.automation = true;
    else if (a == "--ready-file")
      options.readyFile = value("--ready-file");
    else if (a == "--screenshot")
      options.screenshot = value("--screenshot");
    else if (a == "--console")
      options.console = true;
    else if (a == "--quit-when-ready")
      options.quitWhenReady = true;
    else if (a == "--version") {
      std::cout << pf::app::APP_VERSION << "\n";
      return 0;
    } else {
      std::cerr << "usage: plyforge-desktop [--data-dir DIR] [--screen KEY [--solid]]\n";
      return 2;
    }
  }
  // Checked before GTK starts, so a wrong key is reported even without a display.
  if (appOptions.screen && !pf::pageOf(*appOptions.screen)) {
    std::cerr << "There is no fitting with the key \"" << *appOptions.screen << "\".\n";
    return 2;
  }
  // One folder then serves both the web view and the application; without the option appOptions
  // keeps its own default.
  if (!options.dataDir.empty()) appOptions.dataDir = options.dataDir;
  // Unlike gtk_init, this returns false when no display opens, so the program can print its own
  // message.
  if (!gtk_init_check(nullptr, nullptr)) return startFailed("no display could be opened");

  try {
    // The one application object of this window, with the page address's start parameters (one fitting
    // open at once, in 3D with --solid); the command table and the host end before it.
    pf::app::App application(std::move(appOptions));
    pf::app::CommandTable engine;
    pf::app::registerEngineCommands(engine, application);
    // The account uses the keyring only when one of its commands runs, on the network worker.
    pf::desktop::KeyringCredentials credentials;
    // Both objects are passed on by address, so they are declared before cloud and destroyed after
    // it.
    pf::desktop::KeyringDeviceKey deviceKey;
    auto cloud = pf::app::registerCloudCommands(
        engine, application, {&credentials, &deviceKey, pf::app::cloudServiceUrl(), "windows"});
    GtkApplication* app = gtk_application_new(std::string(pf::app::APP_ID).c_str(), G_APPLICATION_NON_UNIQUE);
    std::optional<pf::desktop::DesktopHost> host;
    // A GTK signal carries a single data pointer, so this bundles what the handler needs. It stays
    // valid because main's frame lasts as long as g_application_run.
    struct Start {
      std::optional<pf::desktop::DesktopHost>* host;
      const pf::app::CommandTable* engine;
      pf::desktop::HostOptions* options;
    } start{&host, &engine, &options};
    g_signal_connect(app, "activate", G_CALLBACK(+[](GtkApplication* a, gpointer data) {
                       auto* s = static_cast<Start*>(data);
                       // A repeated activation must not replace the running host and its window.
                       if (*s->host) return;
                       s->host->emplace(a, *s->engine, pf::assets::builtInAssetSet(), *s->options);
                       (*s->host)->openMainWindow();
                     }),
                     &start);
    // Passes only the program name: the options were read above, and GApplication would reject
    // those it does not know.
    int status = g_application_run(G_APPLICATION(app), 1, argv);
    // The host keeps the application pointer and a reference to the engine table, so it goes
    // before both.
    host.reset();
    g_object_unref(app);
    return status;
  } catch (const std::exception& e) {
    return startFailed(e.what());
  }
}
