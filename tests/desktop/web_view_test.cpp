// The real web view and window: runs under tests/desktop/with_session.sh --display (Xvfb, private bus).
#include "desktop/desktop_host.hpp"
#include "desktop/host_rules.hpp"
#include "desktop/save_file.hpp"
#include "host/tools/inline_scripts.hpp"
#include "support/test_paths.hpp"

#include <gtest/gtest.h>

#include <brotli/encode.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <thread>

using namespace pf;
using pf::Json;

namespace {

// Spins the main loop until `done` holds; the limit only keeps a broken build from hanging CI.
bool waitFor(const std::function<bool()>& done) {
  // The steady clock does not jump when the system time is changed.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The condition is tested before the limit, so one that already holds returns at once without
  // running the loop.
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    // Handles one round of pending events without blocking and sleeps only when there were none.
    // The null context is the default one, so this belongs on the main thread.
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// An asset table made in the test, packed the same way as the built-in one.
struct TestAssets {
  // `entries` points into the bytes that `packed` owns, so this object has to stay alive and
  // unchanged while a set made from it is in use.
  std::vector<std::string> paths, packed;
  std::vector<assets::AssetEntry> entries;
  // Each test passes the script hashes its page may use; the entry list is copied, the packed
  // bytes are not.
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
      // Goes in as the room available and comes back as the number of bytes written, to which
      // `out` is then cut.
      size_t n = out.size();
      BrotliEncoderCompress(9, 22, BROTLI_MODE_GENERIC, text.size(),
                            reinterpret_cast<const uint8_t*>(text.data()), &n,
                            reinterpret_cast<uint8_t*>(out.data()));
      out.resize(n);
      packed.push_back(out);
    }
    size_t i = 0;
    // Entries are made in a second pass, once `packed` has its final size. A short string keeps
    // its characters inside itself, so a vector that grew and moved its strings would leave
    // earlier pointers dangling. The map gives the same order in both passes, so `i` matches the
    // file.
    for (const auto& [path, text] : files) {
      const auto& p = packed[i];
      // Pointer and length describe the packed bytes; the last number is the size before packing.
      entries.push_back(
          {paths[i], {reinterpret_cast<const unsigned char*>(p.data()), p.size()}, text.size()});
      ++i;
    }
  }
};

std::string title(WebKitWebView* v) {
  // WebKit gives null while there is no title. The returned copy stays valid when the page changes
  // its title afterwards.
  const char* t = webkit_web_view_get_title(v);
  return t ? t : "";
}

// Pages report back by writing to `document.title`, which the tests poll while they spin the main
// loop. `engine` holds the commands a page may call, and `count` shows whether `test.count` really
// ran, whatever status the page saw.
class WebViewTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // `gtk_init_check` returns false without a display, where `gtk_init` would end the whole
    // program.
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display (xvfb-run)";
  }
  void SetUp() override {
    // Adds the argument, or 1 when it is absent, and answers the new total: from 0, {"add":3}
    // gives 3 and {} gives 1.
    engine.add("test.count",
               [this](const Json& a) { return Json(count += app::optNumber(a, "add").value_or(1)); });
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

// Each step that works adds to the title: "M" when the module runs, "F" when the unknown path
// brings the start page, then "I" with the command's answer. The closing bar tells the test that
// the script has reached its end.
const std::string MODULE = R"(document.title += "M";
const page = await (await fetch("/no/such/file.txt?token=secret")).text();
document.title += page.startsWith("<!doctype html>") ? "F" : "x";
const n = await (await fetch("/ipc/test.count", { method: "POST", body: '{"add":3}' })).json();
document.title += "I" + n + "|";
)";

// Holds the altered script, while the test below allows the hashes of A and B, so this second
// script matches neither.
const std::string PAGE =
    "<!doctype html><html><head><script>" + SCRIPT_A + "</script><script>" + SCRIPT_B_ALTERED +
    "</script><script type=\"module\" src=\"/m.js\"></script></head><body></body></html>";

} // namespace

TEST_F(WebViewTest, ServesModulesFallsBackAndRunsOnlyHashedInlineScripts) {
  TestAssets files({{"/index.html", PAGE}, {"/m.js", MODULE}});
  // A hash source covers the exact text of an inline script. The module needs no hash here because
  // it is loaded from its own path.
  desktop::DesktopHost host(nullptr, engine,
                            files.set({assets::cspHashSource(SCRIPT_A), assets::cspHashSource(SCRIPT_B)}),
                            options());
  host.openMainWindow();
  ASSERT_TRUE(waitFor([&] { return title(host.mainView()).find('|') != std::string::npos; }))
      << "title so far: " << title(host.mainView());
  // A ran; the altered B did not; the module ran with the script media type; the missing file came back as
  // the start page; the channel answered the main window.
  EXPECT_EQ(title(host.mainView()), "AMFI3|") << "the arguments arrive with the request";
  EXPECT_EQ(count, 3);
  // The page's own call must not have been counted as refused.
  EXPECT_EQ(host.refusals(), 0);
}

TEST_F(WebViewTest, ChannelRefusesOtherViewsAndOriginsBeforeTheCommandRuns) {
  // The title tells two outcomes apart: "status N" when the channel answered, "blocked" when the
  // fetch itself failed and no answer could be read.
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
  // A new widget starts with a floating reference. No container takes this one, so the test claims
  // it here and gives it up with the unref below.
  g_object_ref_sink(other);
  webkit_web_view_load_uri(other, "plyforge://plyforge.localhost/probe.html");
  // Both endings stop the wait, so a "blocked" page fails at the comparison below instead of after
  // 30 seconds.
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
  // `matches` is a file name the format's own filter has to accept and `other` one it has to
  // reject.
  struct Case {
    const char* name;
    const char* label;
    const char* matches;
    const char* other;
  };
  // "part.DXF" and "PROG.NC" show that case does not matter. The two machine programs share a
  // label, yet each filter accepts only its own ending: "prog.gcode" is rejected when saving
  // "part.nc", and "x.nc" when saving "part.gcode".
  const Case cases[] = {
      {"part.DXF", "DXF Drawing", "a.dxf", "a.svg"},
      {"part.nc", "Machine Program", "PROG.NC", "prog.gcode"},
      {"part.gcode", "Machine Program", "x.gcode", "x.nc"},
      {"wo.pdf", "PDF Work Order", "wo.pdf", "wo.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    desktop::SaveTarget target = desktop::checkSaveName(c.name);
    // The dialog is built and inspected but never shown. The test owns the reference and drops it
    // at the end of the round.
    GtkFileChooserNative* dialog = desktop::newSaveDialog(nullptr, c.name, target);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    EXPECT_STREQ(gtk_native_dialog_get_title(GTK_NATIVE_DIALOG(dialog)), "Save Plyforge OS export");
    EXPECT_TRUE(gtk_file_chooser_get_do_overwrite_confirmation(chooser));
    EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_SAVE);
    // GTK returns a newly allocated text here, so it has to be freed.
    gchar* current = gtk_file_chooser_get_current_name(chooser);
    EXPECT_STREQ(current, c.name);
    g_free(current);
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    // An ASSERT, because the lines below follow `filters->next`, which is null in a shorter list.
    ASSERT_EQ(g_slist_length(filters), 2u);
    auto* mine = GTK_FILE_FILTER(filters->data);
    EXPECT_STREQ(gtk_file_filter_get_name(mine), c.label);
    EXPECT_STREQ(gtk_file_filter_get_name(GTK_FILE_FILTER(filters->next->data)), "All Files");
    EXPECT_EQ(gtk_file_chooser_get_filter(chooser), mine) << "the format's filter is selected";
    auto accepts = [&](GtkFileFilter* f, const char* file) {
      GtkFileFilterInfo info{};
      // `contains` tells GTK which fields are filled in. With the display name alone, the filter
      // decides by file name and needs no file on disk.
      info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
      info.display_name = file;
      return gtk_file_filter_filter(f, &info) != FALSE;
    };
    EXPECT_TRUE(accepts(mine, c.matches));
    EXPECT_FALSE(accepts(mine, c.other));
    // The general filter takes the very name that the format's filter has just rejected.
    EXPECT_TRUE(accepts(GTK_FILE_FILTER(filters->next->data), c.other));
    // Frees only the list; the filters themselves still belong to the chooser.
    g_slist_free(filters);
    g_object_unref(dialog);
  }
}

namespace {

// A notification server on its own bus connection: records what it is asked to show and can report a
// click back, as a desktop's notification daemon does.
class FakeNotificationServer {
public:
  struct Note {
    guint32 id;
    std::string summary, body;
    std::vector<std::string> actions;
  };
  // In order of arrival. It is filled by callbacks on the main loop, so a test has to spin the
  // loop before a new entry can show up.
  std::vector<Note> notes;

  FakeNotificationServer() {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    // Opens a connection of its own instead of the shared one from `g_bus_get`, so calls between
    // host and server really cross the bus, and closing this one leaves the host's connection
    // alone. The message bus flag makes GDBus say hello to the bus, which a connection must do
    // before it can own a name.
    conn_ = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    g_free(address);
    if (!conn_) throw std::runtime_error(error ? error->message : "no session bus");
    // GDBus checks incoming calls against this description, so the argument types of Notify here
    // have to agree with the format string that unpacks them in `call`.
    static const char* xml = R"(<node><interface name="org.freedesktop.Notifications">
      <method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/>
        <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="s" direction="in"/>
        <arg type="as" direction="in"/><arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
        <arg type="u" direction="out"/></method>
      <method name="GetCapabilities"><arg type="as" direction="out"/></method>
      <method name="CloseNotification"><arg type="u" direction="in"/></method>
      <method name="GetServerInformation"><arg type="s" direction="out"/><arg type="s" direction="out"/>
        <arg type="s" direction="out"/><arg type="s" direction="out"/></method>
      <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
      <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    </interface></node>)";
    info_ = g_dbus_node_info_new_for_xml(xml, nullptr);
    // Only the method handler is set, as the interface declares no properties to read or write.
    static const GDBusInterfaceVTable vtable = {&FakeNotificationServer::call, nullptr, nullptr, {}};
    // `this` is handed over as user data and comes back as `self` in the static callback. The
    // object is registered before the name is requested, so a caller who sees the name also finds
    // the object.
    g_dbus_connection_register_object(conn_, "/org/freedesktop/Notifications", info_->interfaces[0], &vtable,
                                      this, nullptr, nullptr);
    GVariant* r = g_dbus_connection_call_sync(conn_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "RequestName",
                                              g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
                                              nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (r) g_variant_unref(r);
  }
  ~FakeNotificationServer() {
    // Closing takes the name off the bus even if something else still holds a reference to the
    // connection, which the unref alone would not ensure.
    g_dbus_connection_close_sync(conn_, nullptr, nullptr);
    g_object_unref(conn_);
    g_dbus_node_info_unref(info_);
  }
  // Acts as a user's click on the notice with this id, the one Notify answered. No destination is
  // given, so the signal goes to whoever listens for it, and it takes effect only once the main
  // loop runs.
  void click(guint32 id) {
    g_dbus_connection_emit_signal(conn_, nullptr, "/org/freedesktop/Notifications",
                                  "org.freedesktop.Notifications", "ActionInvoked",
                                  g_variant_new("(us)", id, "default"), nullptr);
  }

private:
  // Static because GDBus takes a plain C callback. Each call has to be answered through
  // `invocation`, otherwise the caller waits until its timeout.
  static void call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                   GVariant* params, GDBusMethodInvocation* invocation, gpointer self) {
    auto* s = static_cast<FakeNotificationServer*>(self);
    std::string m = method;
    if (m == "Notify") {
      const gchar *app, *icon, *summary, *body;
      guint32 replaces;
      GVariantIter* actions;
      GVariant* hints;
      gint32 timeout;
      // The "&s" texts are borrowed from `params` and are not freed. The iterator and the hints
      // are new references, released below.
      g_variant_get(params, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                    &timeout);
      // The id is the place in the list counted from 1, so the first note gets 1 and none gets 0,
      // which the notification protocol does not allow as an id.
      Note n{static_cast<guint32>(s->notes.size() + 1), summary, body, {}};
      const gchar* a;
      while (g_variant_iter_next(actions, "&s", &a))
        n.actions.emplace_back(a);
      g_variant_iter_free(actions);
      g_variant_unref(hints);
      s->notes.push_back(n);
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", n.id));
    } else if (m == "GetCapabilities") {
      const gchar* caps[] = {"body", "actions", nullptr};
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
    } else if (m == "GetServerInformation") {
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(ssss)", "fake", "test", "1", "1.2"));
    } else {
      // An empty reply fits CloseNotification, the one declared method left, which returns
      // nothing.
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
  }
  GDBusConnection* conn_ = nullptr;
  GDBusNodeInfo* info_ = nullptr;
};

} // namespace

TEST_F(WebViewTest, NoticesReachTheServerEscapedAndAClickFillsThePendingSlot) {
  // Adds one letter per event, so the number of N's is the number of clicks that reached the page.
  const std::string listen = "addEventListener('plyforgeos-notice', () => { document.title += 'N'; });";
  TestAssets files({{"/index.html", "<!doctype html><title>main</title><script>" + listen + "</script>"}});
  // A non-unique application does not claim its id on the bus, so it registers even where another
  // instance is running.
  GtkApplication* app = gtk_application_new("com.plyforge.unfold", G_APPLICATION_NON_UNIQUE);
  ASSERT_TRUE(g_application_register(G_APPLICATION(app), nullptr, nullptr));
  {
    desktop::DesktopHost host(app, engine, files.set({assets::cspHashSource(listen)}), options());
    host.openMainWindow();
    ASSERT_TRUE(waitFor([&] { return title(host.mainView()) == "main"; }));
    // Returns the reply as raw JSON text, which is why the answers below are compared with "true"
    // and "false".
    auto post = [&](const char* id, const char* rev, const std::string& t, const std::string& b) {
      return host.hostCommands()
          .dispatchJson("post_app_notice", {{"id", id}, {"revision", rev}, {"title", t}, {"body", b}})
          .json;
    };
    EXPECT_EQ(post("7", "2", "Tom & Jerry <3", "<b>bold</b> & more"), "false") << "no server yet";

    FakeNotificationServer server;
    EXPECT_EQ(post("7", "2", "Tom & Jerry <3", "<b>bold</b> & more"), "true");
    // The fake server is served by this same main loop, so the note is recorded while `waitFor`
    // spins it, not by the time the command answers.
    ASSERT_TRUE(waitFor([&] { return server.notes.size() == 1; }));
    // The server must receive text, not markup: the ampersand and both angle brackets arrive as
    // entities in the title as well as in the body.
    EXPECT_EQ(server.notes[0].summary, "Tom &amp; Jerry &lt;3");
    EXPECT_EQ(server.notes[0].body, "&lt;b&gt;bold&lt;/b&gt; &amp; more");
    // The "default" action is the one `click` reports back.
    EXPECT_NE(std::find(server.notes[0].actions.begin(), server.notes[0].actions.end(), "default"),
              server.notes[0].actions.end());

    // An id of "0" and a title of blanks answer false and show nothing. "+8" is accepted as an id,
    // so it becomes the second note, and the wait below is for two, not four.
    EXPECT_EQ(post("0", "2", "Title", ""), "false");
    EXPECT_EQ(post("8", "1", "   ", ""), "false");
    EXPECT_EQ(post("+8", "1", std::string(48, 'T'), ""), "true");
    ASSERT_TRUE(waitFor([&] { return server.notes.size() == 2; }));

    // The notes are clicked in order, so the one posted as "+8" comes last and should be the one
    // left in the slot.
    server.click(server.notes[0].id);
    server.click(server.notes[1].id);
    ASSERT_TRUE(waitFor([&] { return title(host.mainView()) == "mainNN"; })) << title(host.mainView());
    auto take = [&] { return host.hostCommands().dispatchJson("take_app_notice", Json::object()).json; };
    EXPECT_EQ(take(), "\"+8:1\"") << "the last click wins, with the argument texts unchanged";
    // Taking empties the slot, and the first click is not kept behind the second. The answer is
    // JSON, hence an empty text inside quotes.
    EXPECT_EQ(take(), "\"\"");
  }
  // The host lives in the inner block, so it is gone before the application it was given is
  // released.
  g_object_unref(app);
}

TEST_F(WebViewTest, HostCommandsWaitForTheSaveDialogInsteadOfRunningInsideIt) {
  // The stand-in dialog spins the main loop as a modal dialog does, long enough for the page's second
  // request to arrive; that request must wait its turn, not run inside the dialog.
  const std::string run =
      R"(const call = (n, a) => fetch("/ipc/" + n, { method: "POST", body: JSON.stringify(a) });
const save = call("save_file", { name: "part.dxf", bytes: [48, 10], mime: "application/dxf" });
const take = call("take_app_notice", {});
const codes = await Promise.all([save, take].map(async (p) => (await p).status));
document.title = "done " + codes.join(" ");)";
  TestAssets files({{"/index.html", "<!doctype html><script type=\"module\" src=\"/run.js\"></script>"},
                    {"/run.js", run}});
  std::vector<std::string> order;
  bool dialogOpen = false, ranInsideDialog = false;
  auto o = options();
  std::string target = (test::scratchDir("queued_save") / "part.dxf").string();
  desktop::SaveUi ui;
  // Returning a path means the user chose it. 400 rounds with a sleep of 1 ms keep the dialog open
  // for at least 0.4 seconds, and the non-blocking iteration makes sure the loop ends even without
  // events.
  ui.choose = [&](const std::string&, const desktop::SaveTarget&) -> std::optional<std::string> {
    dialogOpen = true;
    for (int i = 0; i < 400; ++i) {
      g_main_context_iteration(nullptr, FALSE);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    dialogOpen = false;
    return target;
  };
  ui.confirmReplace = [](const std::string&) { return true; };
  o.saveUi = ui;
  desktop::DesktopHost host(nullptr, engine, files.set({}), o);
  // Notes the order in which replies go out. A reply sent while `dialogOpen` is set would mean
  // that a command ran inside the dialog.
  host.onReply = [&](const std::string& name, bool) {
    order.push_back(name);
    if (dialogOpen) ranInsideDialog = true;
  };
  host.openMainWindow();
  ASSERT_TRUE(waitFor([&] { return title(host.mainView()).rfind("done", 0) == 0; }))
      << title(host.mainView());
  EXPECT_EQ(title(host.mainView()), "done 200 200");
  EXPECT_EQ(order, (std::vector<std::string>{"save_file", "take_app_notice"}));
  EXPECT_FALSE(ranInsideDialog);
  EXPECT_TRUE(std::filesystem::exists(target));
}

TEST_F(WebViewTest, ANetworkCommandWaitingLeavesTheOtherCommandsRunning) {
  // cloud.wait waits for state.poke; both are engine commands, so if the waiting one held the engine's
  // worker, the poke could never run.
  std::promise<void> poked;
  // Shared so that the waiting command can hold its own copy of the future.
  std::shared_future<void> seen = poked.get_future().share();
  engine.add(
      "cloud.wait",
      [seen](const Json&) {
        // The limit of 20 seconds is below the 30 of `waitFor`, so if the poke cannot get through,
        // the test fails with "stuck" in the title instead of just running out of time.
        return Json(seen.wait_for(std::chrono::seconds(20)) == std::future_status::ready ? "poked" : "stuck");
      },
      app::CommandLock::offState);
  engine.add("state.poke", [&](const Json&) {
    // A promise can be set only once, so the page may call this command a single time.
    poked.set_value();
    return Json("done");
  });
  // The pause of 50 ms gives the waiting command time to start before the poke is sent. Both
  // answers are then joined in the order of the calls, not the order in which they finished.
  const std::string run =
      R"(const call = async (n) => (await fetch("/ipc/" + n, { method: "POST", body: "{}" })).json();
const wait = call("cloud.wait");
await new Promise((r) => setTimeout(r, 50));
document.title = "done " + (await Promise.all([wait, call("state.poke")])).join(" ");)";
  TestAssets files({{"/index.html", "<!doctype html><script type=\"module\" src=\"/run.js\"></script>"},
                    {"/run.js", run}});
  desktop::DesktopHost host(nullptr, engine, files.set({}), options());
  host.openMainWindow();
  ASSERT_TRUE(waitFor([&] { return title(host.mainView()).rfind("done", 0) == 0; }))
      << title(host.mainView());
  EXPECT_EQ(title(host.mainView()), "done poked done");
}

TEST_F(WebViewTest, ACallThePageWaitsForIsAnsweredOnTheMainLoopAndRefusedWhileTheStateIsHeld) {
  // A tablet's command holds the state until the page has been refused once; the page then asks again.
  std::promise<void> holding, release;
  std::shared_future<void> released = release.get_future().share();
  std::thread tablet([&] {
    engine.withState([&] {
      holding.set_value();
      released.wait();
      return 0;
    });
  });
  // Without this wait the page could ask before the thread holds the state and get its answer the
  // first time.
  holding.get_future().wait();
  // A list and not a single id, so that its length also shows how often the command ran.
  std::vector<std::thread::id> whereRan;
  std::thread::id otherRan;
  engine.add("test.where", [&](const Json&) {
    whereRan.push_back(std::this_thread::get_id());
    return Json(true);
  });
  engine.add("test.other", [&](const Json&) {
    otherRan = std::this_thread::get_id();
    return Json(true);
  });
  // The third argument of `open` makes the request synchronous: the script stands still until the
  // reply comes, and the extra header marks the call as such. The first status goes into the title
  // to tell the test to release the state; the page then asks every 20 ms until it gets 200, and
  // ends with an ordinary fetch for comparison.
  const std::string run = R"(const now = (n) => {
  const r = new XMLHttpRequest();
  r.open("POST", "/ipc/" + n, false);
  r.setRequestHeader("X-Plyforge-Now", "1");
  r.send("{}");
  return r.status;
};
const first = now("test.where");
document.title = "held " + first;
let next = first;
while (next !== 200) {
  await new Promise((r) => setTimeout(r, 20));
  next = now("test.where");
}
await fetch("/ipc/test.other", { method: "POST", body: "{}" });
document.title = "done " + first + " " + next;)";
  TestAssets files({{"/index.html", "<!doctype html><script type=\"module\" src=\"/run.js\"></script>"},
                    {"/run.js", run}});
  desktop::DesktopHost host(nullptr, engine, files.set({}), options());
  host.openMainWindow();
  // Kept in a variable because a failing ASSERT would leave the function here, with the tablet's
  // thread still waiting and unjoined, and destroying a joinable `std::thread` ends the program.
  bool seenHeld = waitFor([&] { return title(host.mainView()).rfind("held", 0) == 0; });
  release.set_value();
  tablet.join();
  ASSERT_TRUE(seenHeld) << title(host.mainView());
  ASSERT_TRUE(waitFor([&] { return title(host.mainView()).rfind("done", 0) == 0; }))
      << title(host.mainView());
  // The first status is from the call made while the state was held, the second from the call that
  // got through.
  EXPECT_EQ(title(host.mainView()), "done 503 200");
  ASSERT_EQ(whereRan.size(), 1u) << "the refused call never ran";
  // The test body spins the main loop itself, so its own thread id is that of the main loop.
  EXPECT_EQ(whereRan[0], std::this_thread::get_id()) << "answered on the main loop";
  EXPECT_NE(otherRan, std::this_thread::get_id()) << "an ordinary call still runs on the engine's worker";
}
