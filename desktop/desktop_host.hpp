#pragma once
// The desktop window: one GTK window with a WebKitGTK view on the page served from the asset table at
// plyforge://plyforge.localhost. The scheme handler answers assets (with the Content-Security-Policy on
// HTML) and the command channel at /ipc/<name>: host commands on the main loop, engine commands on a
// worker, each reply posted back to the main loop. Only the main window's view, with its own origin, may
// use the channel; WebKit runs the handler before its cross-origin rules, so the handler checks itself.
#include "app/command_table.hpp"
#include "desktop/app_notice.hpp"
#include "desktop/lan_switch.hpp"
#include "desktop/save_file.hpp"
#include "desktop/serial_worker.hpp"
#include "host/asset_table.hpp"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace pf::desktop {

inline constexpr const char* SCHEME = "plyforge";
inline constexpr const char* HOST_NAME = "plyforge.localhost";
inline constexpr const char* ORIGIN = "plyforge://plyforge.localhost";

struct HostOptions {
  std::string dataDir;     // web view storage below it; empty: the user's data folder
  bool automation = false; // let WebKitWebDriver drive the window (tests only)
  std::string readyFile;   // written when the page reports it is up
  std::string screenshot;  // PNG of the page, taken when it is up
  bool quitWhenReady = false;
  bool console = false;         // copy the page's console messages to stdout
  std::optional<SaveUi> saveUi; // a stand-in for the save dialog (tests)
  // Where tablets reach this machine when the user lets them (tests: a second loopback address); empty: the
  // machine's network addresses.
  std::vector<std::string> lanAddresses;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

class DesktopHost {
public:
  DesktopHost(GtkApplication* app, const app::CommandTable& engine, assets::AssetSet assets,
              HostOptions options);
  ~DesktopHost();
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;

  // Creates the main window ("main", "Plyforge OS", 1440 × 920, at least 1024 × 700) on the start page.
  void openMainWindow();
  GtkWindow* mainWindow() const { return window_; }
  WebKitWebView* mainView() const { return view_; }
  WebKitWebContext* context() const { return context_; }
  PendingNotice& pending() { return pending_; }
  LanSwitch& lan() { return *lan_; }
  const app::CommandTable& hostCommands() const { return hostTable_; }
  // Channel requests refused because of their view or origin (each is also logged).
  int refusals() const { return refusals_; }
  // Called on the main loop after each command reply (tests and timing watch app.ready).
  std::function<void(const std::string& name, bool ok)> onReply;

  // The user activated a notification: fill the slot, bring the window forward, tell the page.
  void noticeActivated(const std::string& key);

private:
  static void schemeRequest(WebKitURISchemeRequest* request, void* self);
  void handle(WebKitURISchemeRequest* request);
  void pageReady(const std::string& report);
  void queueHostCommand(std::function<void()> job);
  void runHostCommands();

  GtkApplication* app_;
  const app::CommandTable& engine_;
  app::CommandTable hostTable_;
  assets::AssetSet assets_;
  std::string csp_;
  HostOptions options_;
  PendingNotice pending_;
  WebKitWebContext* context_ = nullptr;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool readySeen_ = false;
  int refusals_ = 0;
  std::deque<std::function<void()>> hostQueue_;
  bool hostBusy_ = false;
  std::unique_ptr<LanSwitch> lan_;
  std::unique_ptr<SerialWorker> worker_;
  std::unique_ptr<SerialWorker> networkWorker_;
  // The keyring commands wait on the Secret Service (a locked keyring waits on its prompt): never on the
  // window's main loop.
  std::unique_ptr<SerialWorker> keyringWorker_;
  // Replies posted to the main loop hold it weakly: one that arrives after the host is gone does nothing.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

} // namespace pf::desktop
