#pragma once
// What the desktop journeys share: the window on a fresh data folder, waiting on the window's main loop for a
// condition, the page title the journeys report through, and the Save As dialog answered from inside its
// own loop.
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"
#include "desktop/desktop_host.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace pf::test {

// The application on `scratch`/data, its engine commands and the host (web view storage in `scratch`/web)
// with its main window open.
class DesktopWindow {
public:
  explicit DesktopWindow(const std::filesystem::path& scratch, desktop::HostOptions options = {})
      : application_(appOptions(scratch)),
        host_(nullptr, registered(), assets::builtInAssetSet(), withWebData(std::move(options), scratch)) {
    host_.openMainWindow();
  }
  desktop::DesktopHost& host() { return host_; }

private:
  static app::App::Options appOptions(const std::filesystem::path& scratch) {
    app::App::Options o;
    o.dataDir = scratch / "data";
    return o;
  }
  static desktop::HostOptions withWebData(desktop::HostOptions o, const std::filesystem::path& scratch) {
    o.dataDir = (scratch / "web").string();
    return o;
  }
  const app::CommandTable& registered() {
    app::registerEngineCommands(engine_, application_);
    return engine_;
  }

  app::App application_;
  app::CommandTable engine_;
  desktop::DesktopHost host_;
};

inline bool waitFor(const std::function<bool()>& done, int seconds = 60) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

inline std::string title(WebKitWebView* v) {
  const char* t = webkit_web_view_get_title(v);
  return t ? t : "";
}

// Runs a journey script in the loaded page and waits for its last word in the title ("notice:…", "error:…"
// or "no notice"); returns the title then, or "" when none came within `seconds`.
inline std::string runJourney(WebKitWebView* view, const char* script, int seconds) {
  if (!waitFor([&] { return webkit_web_view_get_estimated_load_progress(view) >= 1.0; })) return "";
  webkit_web_view_evaluate_javascript(view, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  const bool ended = waitFor(
      [&] {
        const std::string t = title(view);
        return t.rfind("notice:", 0) == 0 || t.rfind("error:", 0) == 0 || t == "no notice";
      },
      seconds);
  return ended ? title(view) : "";
}

inline std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// While it lives, every Save As dialog that opens is pointed at `folder` and `name` and accepted; the name
// the page proposed first is kept in `offered`.
class SaveDialogAnswer {
public:
  SaveDialogAnswer(std::filesystem::path folder, std::string name)
      : folder_(std::move(folder)), name_(std::move(name)) {
    timer_ = g_timeout_add(50, &SaveDialogAnswer::tick, this);
  }
  ~SaveDialogAnswer() { g_source_remove(timer_); }
  SaveDialogAnswer(const SaveDialogAnswer&) = delete;
  SaveDialogAnswer& operator=(const SaveDialogAnswer&) = delete;
  const std::string& offered() const { return offered_; }

private:
  static gboolean tick(gpointer data) {
    auto* a = static_cast<SaveDialogAnswer*>(data);
    GList* all = gtk_window_list_toplevels();
    for (GList* l = all; l; l = l->next) {
      if (!GTK_IS_FILE_CHOOSER_DIALOG(l->data) || !gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
      GtkFileChooser* chooser = GTK_FILE_CHOOSER(l->data);
      gchar* proposed = gtk_file_chooser_get_current_name(chooser);
      if (a->offered_.empty()) a->offered_ = proposed ? proposed : "";
      g_free(proposed);
      gtk_file_chooser_set_current_folder(chooser, a->folder_.c_str());
      gtk_file_chooser_set_current_name(chooser, a->name_.c_str());
      gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_ACCEPT);
    }
    g_list_free(all);
    return G_SOURCE_CONTINUE;
  }
  std::filesystem::path folder_;
  std::string name_;
  std::string offered_;
  guint timer_ = 0;
};

} // namespace pf::test
