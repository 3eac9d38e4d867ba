// The real web view and window: runs under tests/desktop/with_session.sh --display (Xvfb, private bus).
#include "desktop/desktop_host.hpp"
#include "desktop/host_rules.hpp"
#include "desktop/save_file.hpp"
#include "desktop/tools/inline_scripts.hpp"
#include "support/test_paths.hpp"

#include <gtest/gtest.h>

#include <brotli/encode.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

using namespace pf;
using pf::Json;

namespace {

// Spins the main loop until `done` holds; the limit only keeps a broken build from hanging CI.
bool waitFor(const std::function<bool()>& done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// An asset table made in the test, packed the same way as the built-in one.
struct TestAssets {
  std::vector<std::string> paths, packed;
  std::vector<assets::AssetEntry> entries;
  assets::AssetSet set(std::vector<std::string> hashes) {
    assets::AssetSet s;
    s.entries = entries;
    s.scriptHashes = std::move(hashes);
    return s;
  }
  explicit TestAssets(const std::map<std::string, std::string>& files) {
    packed.reserve(files.size());
    paths.reserve(files.size());
    for (const auto& [path, text] : files) {
      paths.push_back(path);
      std::string out(BrotliEncoderMaxCompressedSize(text.size()) + 16, '\0');
      size_t n = out.size();
      BrotliEncoderCompress(9, 22, BROTLI_MODE_GENERIC, text.size(),
                            reinterpret_cast<const uint8_t*>(text.data()), &n,
                            reinterpret_cast<uint8_t*>(out.data()));
      out.resize(n);
      packed.push_back(out);
    }
    size_t i = 0;
    for (const auto& [path, text] : files) {
      const auto& p = packed[i];
      entries.push_back({paths[i], {reinterpret_cast<const unsigned char*>(p.data()), p.size()}, text.size()});
      ++i;
    }
  }
};

std::string title(WebKitWebView* v) {
  const char* t = webkit_web_view_get_title(v);
  return t ? t : "";
}

class WebViewTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display (xvfb-run)";
  }
  void SetUp() override {
    engine.add("test.count", [this](const Json&) { return Json(++count); });
  }
  desktop::HostOptions options() {
    desktop::HostOptions o;
    o.dataDir = test::scratchDir("web_view").string();
    return o;
  }
  app::CommandTable engine;
  int count = 0;
};

const std::string SCRIPT_A = "document.title += \"A\";";
const std::string SCRIPT_B = "document.title += \"B\";";
const std::string SCRIPT_B_ALTERED = "document.title += \"C\";"; // one character differs

const std::string MODULE = R"(document.title += "M";
const page = await (await fetch("/no/such/file.txt?token=secret")).text();
document.title += page.startsWith("<!doctype html>") ? "F" : "x";
const n = await (await fetch("/ipc/test.count", { method: "POST", body: "{}" })).json();
document.title += "I" + n + "|";
)";

const std::string PAGE =
    "<!doctype html><html><head><script>" + SCRIPT_A + "</script><script>" + SCRIPT_B_ALTERED +
    "</script><script type=\"module\" src=\"/m.js\"></script></head><body></body></html>";

} // namespace

TEST_F(WebViewTest, ServesModulesFallsBackAndRunsOnlyHashedInlineScripts) {
  TestAssets files({{"/index.html", PAGE}, {"/m.js", MODULE}});
  desktop::DesktopHost host(nullptr, engine,
                            files.set({assets::cspHashSource(SCRIPT_A), assets::cspHashSource(SCRIPT_B)}),
                            options());
  host.openMainWindow();
  ASSERT_TRUE(waitFor([&] { return title(host.mainView()).find('|') != std::string::npos; }))
      << "title so far: " << title(host.mainView());
  // A ran; the altered B did not; the module ran with the script media type; the missing file came back as
  // the start page; the channel answered the main window.
  EXPECT_EQ(title(host.mainView()), "AMFI1|");
  EXPECT_EQ(count, 1);
  EXPECT_EQ(host.refusals(), 0);
}

TEST_F(WebViewTest, ChannelRefusesOtherViewsAndOriginsBeforeTheCommandRuns) {
  const std::string probe = R"(<!doctype html><html><head><script type="module">
try {
  const r = await fetch("plyforge://plyforge.localhost/ipc/test.count", { method: "POST", body: "{}" });
  document.title = "status " + r.status;
} catch (e) {
  document.title = "blocked";
}
</script></head><body></body></html>)";
  TestAssets files({{"/index.html", "<!doctype html><title>main</title>"}, {"/probe.html", probe}});
  // The probe's inline module is allowed by its hash, so only the channel check can stop it.
  desktop::DesktopHost host(
      nullptr, engine, files.set({assets::cspHashSource(assets::inlineScripts(probe).at(0))}), options());
  host.openMainWindow();
  ASSERT_TRUE(waitFor([&] { return title(host.mainView()) == "main"; }));

  // A second view in the same web context, on the program's own page.
  WebKitWebView* other =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", host.context(), nullptr));
  g_object_ref_sink(other);
  webkit_web_view_load_uri(other, "plyforge://plyforge.localhost/probe.html");
  ASSERT_TRUE(waitFor([&] { return title(other).rfind("status", 0) == 0 || title(other) == "blocked"; }));
  EXPECT_EQ(title(other), "status 403");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(host.refusals(), 1);
  g_object_unref(other);

  // The main window itself, showing a page of another origin.
  webkit_web_view_load_html(host.mainView(), probe.c_str(), "http://foreign.test/");
  ASSERT_TRUE(waitFor([&] { return host.refusals() == 2; }));
  EXPECT_EQ(count, 0) << "the command never ran";

  // And the page of its own origin in the main window is served.
  webkit_web_view_load_uri(host.mainView(), "plyforge://plyforge.localhost/probe.html");
  ASSERT_TRUE(waitFor([&] { return title(host.mainView()).rfind("status", 0) == 0; }));
  EXPECT_EQ(title(host.mainView()), "status 200");
  EXPECT_EQ(count, 1);
}

TEST_F(WebViewTest, SaveDialogOffersTheFormatsFilter) {
  struct Case {
    const char* name;
    const char* label;
    const char* matches;
    const char* other;
  };
  const Case cases[] = {
      {"part.DXF", "DXF Drawing", "a.dxf", "a.svg"},
      {"part.nc", "Machine Program", "PROG.NC", "prog.gcode"},
      {"part.gcode", "Machine Program", "x.gcode", "x.nc"},
      {"wo.pdf", "PDF Work Order", "wo.pdf", "wo.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    desktop::SaveTarget target = desktop::checkSaveName(c.name);
    GtkFileChooserNative* dialog = desktop::newSaveDialog(nullptr, c.name, target);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    EXPECT_STREQ(gtk_native_dialog_get_title(GTK_NATIVE_DIALOG(dialog)), "Save Plyforge OS export");
    EXPECT_TRUE(gtk_file_chooser_get_do_overwrite_confirmation(chooser));
    EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_SAVE);
    gchar* current = gtk_file_chooser_get_current_name(chooser);
    EXPECT_STREQ(current, c.name);
    g_free(current);
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    ASSERT_EQ(g_slist_length(filters), 2u);
    auto* mine = GTK_FILE_FILTER(filters->data);
    EXPECT_STREQ(gtk_file_filter_get_name(mine), c.label);
    EXPECT_STREQ(gtk_file_filter_get_name(GTK_FILE_FILTER(filters->next->data)), "All Files");
    EXPECT_EQ(gtk_file_chooser_get_filter(chooser), mine) << "the format's filter is selected";
    auto accepts = [&](GtkFileFilter* f, const char* file) {
      GtkFileFilterInfo info{};
      info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
      info.display_name = file;
      return gtk_file_filter_filter(f, &info) != FALSE;
    };
    EXPECT_TRUE(accepts(mine, c.matches));
    EXPECT_FALSE(accepts(mine, c.other));
    EXPECT_TRUE(accepts(GTK_FILE_FILTER(filters->next->data), c.other));
    g_slist_free(filters);
    g_object_unref(dialog);
  }
}
