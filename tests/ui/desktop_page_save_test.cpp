// The real program's window under Xvfb: the page opens the 90° tee in CNC mode and saves its flat pattern
// through the host's save_file, with the Save As dialog answered by the test; the file is read back with
// ezdxf. Runs under tests/desktop/with_session.sh --display.
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"
#include "desktop/desktop_host.hpp"
#include "desktop_page_support.hpp"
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

} // namespace

TEST(DesktopPageSave, TeeFlatPatternThroughTheSaveDialog) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display (xvfb-run)";
  const auto scratch = test::scratchDir("desktop_page_save");
  const auto folder = scratch / "exports";
  std::filesystem::create_directories(folder);
  test::DesktopWindow window(scratch);
  desktop::DesktopHost& host = window.host();

  // The Save As dialog runs its own loop; the answer's timer accepts it from inside that loop.
  test::SaveDialogAnswer answer(folder, "tee-from-window.dxf");

  const std::string said = test::runJourney(host.mainView(), JOURNEY, 60);
  ASSERT_FALSE(said.empty()) << "title so far: " << test::title(host.mainView());

  const auto saved = folder / "tee-from-window.dxf";
  EXPECT_EQ(said.rfind("notice:Saved: " + saved.string() + " (", 0), 0u) << said;
  EXPECT_NE(said.find(" cut lines"), std::string::npos) << said;
  EXPECT_TRUE(answer.offered().rfind("90°_Tee_", 0) == 0 && answer.offered().size() > 4 &&
              answer.offered().compare(answer.offered().size() - 4, 4, ".dxf") == 0)
      << "the dialog offers the page's file name: " << answer.offered();
  ASSERT_TRUE(std::filesystem::exists(saved));
  const test::DxfReport report = test::readDxf(test::readAll(saved));
  EXPECT_TRUE(report.ok) << report.error;
  EXPECT_TRUE(report.auditErrors.empty());
  EXPECT_EQ(report.version, "AC1009");
  ASSERT_TRUE(report.counts.count("CUT"));
  EXPECT_GT(report.counts.at("CUT"), 0);
}
