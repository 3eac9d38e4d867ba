// `plyforge serve`: the interface in any browser on this machine, on the same engine as the desktop window.
#include "command_registry.hpp"

#include "app/app.hpp"
#include "app/cloud_commands.hpp"
#include "app/engine_commands.hpp"
#include "catalog/pages.hpp"
#include "cloud/credentials.hpp"
#include "server/channel_server.hpp"
#include "server/lan_addresses.hpp"
#include "server/qr_code.hpp"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace pf::cli {
namespace {

// Opens the start URL in the user's browser without a shell; the URL is one argument, never parsed.
void openInBrowser(const std::string& url) {
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0)
    std::cerr << "The browser could not be started (xdg-open is missing); open the address above by hand.\n";
}

struct ServeArgs {
  int port = 0;
  bool open = false;
  std::string dataDir;
  std::string screen;
  bool solid = false;
  bool lan = false;
  std::vector<std::string> lanAddresses;
};

// Tells the user at the machine how a tablet connects: the address for one device and its QR code.
void announceStartUrls(const std::vector<std::string>& urls) {
  for (const auto& url : urls) {
    std::cout << "On the shop's network (one device; scan the code with the tablet's camera):\n"
              << url << "\n";
    try {
      std::cout << server::qrTerminalText(server::qrCode(url));
    } catch (const UserError& e) {
      std::cout << e.what() << "\n";
    }
  }
  std::cout.flush();
}

int runServe(const ServeArgs& args) {
  const int port = args.port;
  app::App::Options appOptions;
  if (!args.dataDir.empty()) appOptions.dataDir = args.dataDir;
  if (!args.screen.empty() && !pageOf(args.screen)) {
    std::cerr << "There is no fitting with the key \"" << args.screen << "\"; see plyforge list.\n";
    return EXIT_USAGE;
  }
  if (!args.screen.empty()) appOptions.screen = args.screen;
  appOptions.solid = args.solid;
  // SIGINT and SIGTERM are taken by sigwait below; the server's threads inherit the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // The one application object of this run; the command table and the server below end before it.
  app::App application(std::move(appOptions));
  app::CommandTable commands;
  app::registerEngineCommands(commands, application);
  // A page in a browser keeps its session for this run only; it has no device key.
  cloud::MemoryCredentialStore sessions;
  auto cloud =
      app::registerCloudCommands(commands, application, {&sessions, nullptr, app::cloudServiceUrl(), "web"});
  server::ServeOptions options;
  options.port = port;
  if (args.lan) {
    options.lanAddresses = args.lanAddresses.empty() ? server::lanAddresses() : args.lanAddresses;
    if (options.lanAddresses.empty()) {
      std::cerr << "No network address was found on this machine; connect it to the shop's network or name "
                   "one with --lan-address.\n";
      return EXIT_ERROR_RESULT;
    }
    options.announce = [](const std::string& line) {
      const std::string next = "Next device: ";
      if (line.rfind(next, 0) == 0)
        announceStartUrls({line.substr(next.size())});
      else
        std::cout << line << std::endl;
    };
  }
  server::ChannelServer srv(commands, assets::builtInAssetSet(), options);
  srv.start();
  std::cout << "Plyforge OS is served at " << srv.startUrl() << "\n"
            << "Open that address in a browser on this machine; press Ctrl+C to stop." << std::endl;
  announceStartUrls(srv.lanStartUrls());
  if (args.open) openInBrowser(srv.startUrl());

  int sig = 0;
  sigwait(&stopSignals, &sig);
  srv.stop();
  std::cout << "Stopped." << std::endl;
  return EXIT_RESULT;
}

const CliCommand cmd{
    "serve",
    "Serve the interface to a browser on this machine (127.0.0.1; with --lan the shop's network too).",
    [](CLI::App& sub) {
      auto args = std::make_shared<ServeArgs>();
      sub.add_option("--port", args->port, "Port on 127.0.0.1 (0, the default, picks a free one)")
          ->check(CLI::Range(0, 65535));
      sub.add_flag("--open", args->open, "Open the start address in the default browser");
      sub.add_option("--data-dir", args->dataDir, "Folder of the user's data (default: the XDG data folder)");
      sub.add_option("--screen", args->screen,
                     "Open this fitting's page at start (a component key such as t1)");
      sub.add_flag("--solid", args->solid, "With --screen: show the fitting rolled up in 3D");
      auto* lanFlag =
          sub.add_flag("--lan", args->lan,
                       "Also listen on this machine's network addresses, for a tablet on the shop's network");
      sub.add_option("--lan-address", args->lanAddresses,
                     "With --lan: listen on this IPv4 address instead of the machine's own (repeatable)")
          ->check([](const std::string& a) {
            return server::isIpv4Address(a) ? std::string()
                                            : "--lan-address takes an IPv4 address such as 192.168.1.20";
          })
          ->needs(lanFlag);
      return std::function<int()>([args] { return runServe(*args); });
    }};
RegisterCommand reg{cmd};

} // namespace
} // namespace pf::cli
