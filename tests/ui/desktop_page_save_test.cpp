// The real program's window under Xvfb: the page opens the 90° tee in CNC mode and saves its flat pattern
// through the host's save_file, with the Save As dialog answered by the test; the file is read back with
// ezdxf. Runs under tests/desktop/with_session.sh --display.
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"
#include "desktop/desktop_host.hpp"
#include "support/test_paths.hpp"
#include "support/third_party_readers.hpp"

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

using namespace pf;

namespace {

bool waitFor(const std::function<bool()>& done, int seconds = 60) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

std::string title(WebKitWebView* v) {
  const char* t = webkit_web_view_get_title(v);
  return t ? t : "";
}

// What a user does: pick CNC on the first-time prompt, open the tee, go to "Review & Export", open the
// single-fitting drawing panel and press "Save DXF". Progress and the final notice go to the page title.
const char* const JOURNEY = R"((async () => {
  const wait = async (sel) => {
    for (let i = 0; i < 2400; i++) {
      const n = document.querySelector(sel);
      if (n && n.getClientRects().length) return n;
      await new Promise((r) => setTimeout(r, 25));
    }
    throw new Error("never appeared: " + sel);
  };
  try {
    await wait("html[data-ready='1'] #app");
    const auto = document.querySelector('.mode-choice[data-mode="auto"]');
    if (auto) auto.click();
    (await wait('.lib-item[data-key="t1"]')).click();
    (await wait(".flow-next")).click();
    await wait(".act-nest");
    document.querySelector(".more-actions").open = true;
    (await wait(".act-drawing")).click();
    (await wait(".exp-dxf")).click();
    document.title = "pressed";
    for (let i = 0; i < 2400; i++) {
      const t = document.querySelector(".toast-text")?.textContent || "";
      if (t.startsWith("Saved: ") || t.startsWith("Export failed")) { document.title = "notice:" + t; return; }
      await new Promise((r) => setTimeout(r, 25));
    }
    document.title = "no notice";
  } catch (e) {
    document.title = "error:" + e.message;
  }
})();)";

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace

TEST(DesktopPageSave, TeeFlatPatternThroughTheSaveDialog) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display (xvfb-run)";
  const auto scratch = test::scratchDir("desktop_page_save");
  const auto folder = scratch / "exports";
  std::filesystem::create_directories(folder);
  app::App::Options appOptions;
  appOptions.dataDir = scratch / "data";
  app::App application(appOptions);
  app::CommandTable engine;
  app::registerEngineCommands(engine, application);
  desktop::HostOptions options;
  options.dataDir = (scratch / "web").string();
  desktop::DesktopHost host(nullptr, engine, assets::builtInAssetSet(), options);
  host.openMainWindow();

  // The Save As dialog runs its own loop; this timer answers it from inside that loop.
  std::string offered;
  struct Answer {
    std::string* offered;
    std::string folder;
  } answer{&offered, folder.string()};
  guint timer = g_timeout_add(
      50,
      [](gpointer data) -> gboolean {
        auto* a = static_cast<Answer*>(data);
        GList* all = gtk_window_list_toplevels();
        for (GList* l = all; l; l = l->next) {
          if (!GTK_IS_FILE_CHOOSER_DIALOG(l->data) || !gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
          GtkFileChooser* chooser = GTK_FILE_CHOOSER(l->data);
          gchar* name = gtk_file_chooser_get_current_name(chooser);
          if (a->offered->empty()) *a->offered = name ? name : ""; // the name the page proposed
          g_free(name);
          gtk_file_chooser_set_current_folder(chooser, a->folder.c_str());
          gtk_file_chooser_set_current_name(chooser, "tee-from-window.dxf");
          gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_ACCEPT);
        }
        g_list_free(all);
        return G_SOURCE_CONTINUE;
      },
      &answer);

  ASSERT_TRUE(waitFor([&] { return webkit_web_view_get_estimated_load_progress(host.mainView()) >= 1.0; }));
  webkit_web_view_evaluate_javascript(host.mainView(), JOURNEY, -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
  ASSERT_TRUE(waitFor([&] {
    const std::string t = title(host.mainView());
    return t.rfind("notice:", 0) == 0 || t.rfind("error:", 0) == 0 || t == "no notice";
  })) << "title so far: "
      << title(host.mainView());
  g_source_remove(timer);

  const auto saved = folder / "tee-from-window.dxf";
  EXPECT_EQ(title(host.mainView()).rfind("notice:Saved: " + saved.string() + " (cut ", 0), 0u)
      << title(host.mainView());
  EXPECT_TRUE(offered.rfind("90°_Tee_", 0) == 0 && offered.size() > 4 &&
              offered.compare(offered.size() - 4, 4, ".dxf") == 0)
      << "the dialog offers the page's file name: " << offered;
  ASSERT_TRUE(std::filesystem::exists(saved));
  const test::DxfReport report = test::readDxf(readAll(saved));
  EXPECT_TRUE(report.ok) << report.error;
  EXPECT_TRUE(report.auditErrors.empty());
  EXPECT_EQ(report.version, "AC1009");
  ASSERT_TRUE(report.counts.count("CUT"));
  EXPECT_GT(report.counts.at("CUT"), 0);
}
