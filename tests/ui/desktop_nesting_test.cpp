// The nesting page in the real program's window under Xvfb: the tee is nested on a sheet and the sheet DXF
// is saved through the host's save_file, with the Save As dialog answered by the test; ezdxf reads the file.
// Runs under tests/desktop/with_session.sh --display.
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "app/engine_commands.hpp"
#include "desktop/desktop_host.hpp"
#include "desktop_page_support.hpp"
#include "support/test_paths.hpp"
#include "support/third_party_readers.hpp"

#include <gtest/gtest.h>

using namespace pf;

namespace {

// CNC mode, the tee with shop-sized inputs, "Nest Fitting", "Next" twice, "Nested Sheet DXF" and the question
// about pieces without a material record confirmed. Progress and the final notice go to the page title.
const char* const JOURNEY = R"((async () => {
  const wait = async (sel) => {
    for (let i = 0; i < 2400; i++) {
      const n = document.querySelector(sel);
      if (n && n.getClientRects().length) return n;
      await new Promise((r) => setTimeout(r, 25));
    }
    throw new Error("never appeared: " + sel);
  };
  const refreshed = () => Number(document.querySelector(".calc-page")?.dataset.refreshed || 0);
  try {
    await wait("html[data-ready='1'] #app");
    const auto = document.querySelector('.mode-choice[data-mode="auto"]');
    if (auto) auto.click();
    (await wait('.lib-item[data-key="t1"]')).click();
    await wait(".calc-page");
    for (const [id, v] of [["t1_Cm", "45"], ["t1_Cb", "20"], ["t1_L", "10"]]) {
      const n = refreshed();
      const box = await wait("#in-" + id);
      box.value = v;
      box.dispatchEvent(new Event("input", { bubbles: true }));
      for (let i = 0; i < 2400 && refreshed() <= n; i++) await new Promise((r) => setTimeout(r, 25));
    }
    (await wait(".flow-next")).click();
    (await wait(".act-nest")).click();
    (await wait('.np-page[data-step="1"] .np-next')).click();
    (await wait('.np-page[data-step="2"] .np-next')).click();
    (await wait('.np-page[data-step="3"] .np-export-dxf')).click();
    (await wait(".np-dialog .btn-primary")).click();
    document.title = "pressed";
    for (let i = 0; i < 2400; i++) {
      const t = document.querySelector(".np-status-line")?.textContent || "";
      if (t.startsWith("Saved: ") || t.startsWith("File not saved")) { document.title = "notice:" + t; return; }
      await new Promise((r) => setTimeout(r, 25));
    }
    document.title = "no notice";
  } catch (e) {
    document.title = "error:" + e.message;
  }
})();)";

} // namespace

TEST(DesktopNesting, TheNestedSheetDxfThroughTheSaveDialog) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display (xvfb-run)";
  const auto scratch = test::scratchDir("desktop_nesting");
  const auto folder = scratch / "exports";
  std::filesystem::create_directories(folder);
  test::DesktopWindow window(scratch);
  desktop::DesktopHost& host = window.host();
  test::SaveDialogAnswer answer(folder, "sheet-from-window.dxf");

  const std::string said = test::runJourney(host.mainView(), JOURNEY, 120);
  ASSERT_FALSE(said.empty()) << "title so far: " << test::title(host.mainView());

  const auto saved = folder / "sheet-from-window.dxf";
  EXPECT_EQ(said.rfind("notice:Saved: " + saved.string(), 0), 0u) << said;
  EXPECT_EQ(answer.offered().rfind("Nesting-", 0), 0u) << answer.offered();
  ASSERT_TRUE(std::filesystem::exists(saved));
  const test::DxfReport report = test::readDxf(test::readAll(saved));
  EXPECT_TRUE(report.ok) << report.error;
  EXPECT_TRUE(report.auditErrors.empty());
  ASSERT_TRUE(report.counts.count("CUT"));
  EXPECT_GT(report.counts.at("CUT"), 0);
}
