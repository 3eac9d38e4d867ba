// The real window under Xvfb lets a tablet on the shop's network in: the user switches it on in Settings,
// a headless Chromium tablet on the second loopback address (the stand-in for the machine's network
// address) opens the start address the window shows and computes the 90° tee on the window's engine, the
// window's list shows the tablet, Disconnect ends its session, and switching off leaves nothing listening.
// Runs under tests/desktop/with_session.sh --display.
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"
#include "desktop/desktop_host.hpp"
#include "desktop/gobject_handles.hpp"
#include "desktop_page_support.hpp"
#include "support/listening_sockets.hpp"
#include "support/test_paths.hpp"

#include <gtest/gtest.h>

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace pf;

namespace {

constexpr const char* LAN = "127.0.0.2";

// The steps share one helper to wait for what the user would see.
const char* const WAIT = R"(
  const wait = async (sel, test = () => true) => {
    for (let i = 0; i < 2400; i++) {
      const n = [...document.querySelectorAll(sel)].find((x) => x.getClientRects().length && test(x));
      if (n) return n;
      await new Promise((r) => setTimeout(r, 25));
    }
    throw new Error("never appeared: " + sel);
  };)";

// Settings → the section for tablets → switch on; answers the start address the window shows.
const char* const SWITCH_ON = R"(
  await wait("html[data-ready='1'] #app");
  document.querySelector('.mode-prompt .mode-choice[data-mode="manual"]')?.click();
  // The window keeps its sidebar open, so Settings is one click away.
  (await wait('.nav-item[data-act="settings"]')).click();
  await wait("details.lan[open] .lan-off");
  const box = await wait("details.lan .lan-switch");
  if (box.checked) throw new Error("the switch was on before the user touched it");
  box.click();
  await wait("details.lan svg.lan-qr");
  document.title = "notice:" + (await wait("details.lan .lan-url")).textContent;)";

// The tablet shows up in the list by itself, named by its browser; its Disconnect button ends it.
const char* const DISCONNECT = R"(
  const item = await wait(".lan-devices li", (li) => li.textContent.includes("HeadlessChrome"));
  const said = item.textContent;
  item.querySelector('button[aria-label^="Disconnect"]').click();
  await wait("details.lan .lan-none");
  document.title = "notice:" + said;)";

const char* const SWITCH_OFF = R"(
  (await wait("details.lan .lan-switch", (b) => b.checked && !b.disabled)).click();
  await wait("details.lan .lan-off");
  document.title = "notice:" + document.querySelectorAll("details.lan svg.lan-qr").length;)";

// One step as a journey of its own; the title is reset first, so the previous step's last word is not
// taken for this one's.
std::string step(WebKitWebView* view, const char* body) {
  webkit_web_view_evaluate_javascript(view, "document.title = 'step'", -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
  if (!test::waitFor([&] { return test::title(view) == "step"; })) return "";
  const std::string script = std::string("(async () => { try {") + WAIT + body +
                             "} catch (e) { document.title = 'error:' + e.message; } })();";
  return test::runJourney(view, script.c_str(), 90);
}

// The headless Chromium tablet (desktop_tablet.mjs): what it prints goes to a file that the test reads while
// the window's main loop runs on; orders go to its standard input.
class Tablet {
public:
  Tablet(const std::string& url, const std::filesystem::path& out) : out_(out) {
    desktop::GObjectPtr<GSubprocessLauncher> launcher(
        g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDIN_PIPE));
    g_subprocess_launcher_set_stdout_file_path(launcher.get(), out.c_str());
    const char* node = std::getenv("PF_NODE");
    const std::string script = (test::sourceDir() / "tests/ui/desktop_tablet.mjs").string();
    const char* argv[] = {node ? node : "node", script.c_str(), url.c_str(), nullptr};
    GError* error = nullptr;
    process_.reset(g_subprocess_launcher_spawnv(launcher.get(), argv, &error));
    desktop::ErrorPtr owned(error);
    if (error) started_ = error->message;
  }
  ~Tablet() {
    if (!process_) return;
    order("quit");
    bool ended = false;
    g_subprocess_wait_async(
        process_.get(), nullptr,
        [](GObject*, GAsyncResult*, gpointer done) { *static_cast<bool*>(done) = true; }, &ended);
    if (!test::waitFor([&] { return ended; }, 60)) {
      g_subprocess_force_exit(process_.get());
      test::waitFor([&] { return ended; }, 10);
    }
  }
  Tablet(const Tablet&) = delete;
  Tablet& operator=(const Tablet&) = delete;

  const std::string& startError() const { return started_; }
  void order(const std::string& line) {
    const std::string text = line + "\n";
    g_output_stream_write_all(g_subprocess_get_stdin_pipe(process_.get()), text.data(), text.size(), nullptr,
                              nullptr, nullptr);
  }
  // The first line it printed after `seen` lines that starts with one of the words; "" when none came.
  std::string next(std::size_t seen, const std::vector<std::string>& words) {
    std::string found;
    test::waitFor(
        [&] {
          std::vector<std::string> lines;
          std::string all = test::readAll(out_), line;
          for (std::size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(all.substr(at, end - at));
          for (std::size_t i = seen; i < lines.size(); ++i)
            for (const auto& w : words)
              if (lines[i].rfind(w, 0) == 0) found = lines[i];
          return !found.empty();
        },
        120);
    return found;
  }

private:
  std::filesystem::path out_;
  desktop::GObjectPtr<GSubprocess> process_;
  std::string started_;
};

} // namespace

TEST(DesktopLan, ATabletJoinsThroughTheWindowsSwitchAndLeavesWithDisconnect) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display (xvfb-run)";
  const auto scratch = test::scratchDir("desktop_lan");
  desktop::HostOptions options;
  options.lanAddresses = {LAN};
  test::DesktopWindow window(scratch, options);
  desktop::DesktopHost& host = window.host();
  EXPECT_EQ(test::listeningAddresses(), std::vector<std::string>{}) << "off until the user switches it on";

  const std::string shown = step(host.mainView(), SWITCH_ON);
  ASSERT_EQ(shown.rfind("notice:http://", 0), 0u) << shown;
  const std::string url = shown.substr(7);
  ASSERT_TRUE(host.lan().port());
  const std::string address = std::string(LAN) + ":" + std::to_string(*host.lan().port());
  EXPECT_EQ(url.rfind("http://" + address + "/start?token=", 0), 0u) << url;
  EXPECT_EQ(test::listeningAddresses(), std::vector<std::string>{address})
      << "the network address only: the window's own page is on no port";

  Tablet tablet(url, scratch / "tablet.txt");
  ASSERT_EQ(tablet.startError(), "");
  const std::string computed = tablet.next(0, {"computed", "error"});
  EXPECT_EQ(computed.rfind("computed " + address + " ", 0), 0u) << computed;
  EXPECT_NE(computed.find('='), std::string::npos) << "a key dimension of the tee: " << computed;

  const std::string listed = step(host.mainView(), DISCONNECT);
  // The tablet reaches 127.0.0.2 from this machine, so the address it comes from is loopback's own.
  EXPECT_EQ(listed.rfind("notice:127.0.0.", 0), 0u) << listed;
  tablet.order("call");
  EXPECT_EQ(tablet.next(1, {"status"}), "status 403") << "the disconnected tablet's next call is refused";

  EXPECT_EQ(step(host.mainView(), SWITCH_OFF), "notice:0");
  EXPECT_EQ(test::listeningAddresses(), std::vector<std::string>{}) << "switched off, nothing listens";
  tablet.order("call");
  EXPECT_EQ(tablet.next(2, {"status"}), "status failed");
}
