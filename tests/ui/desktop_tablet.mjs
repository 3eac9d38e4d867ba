// The tablet of the desktop window's LAN journey (desktop_lan_test.cpp): headless Chromium with touch at
// tablet size opens the start address it is given, computes the 90° tee and reports on standard output.
// Then each line on standard input is an order: "call" makes one command call from the page and reports its
// HTTP status ("status N", "status failed" when nothing answers); "quit" ends it.
import { createInterface } from "node:readline";
import { launch } from "./harness.mjs";

const WAIT_MS = 60_000;
const say = (line) => process.stdout.write(line + "\n");

const browser = await launch();
try {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  try {
    await page.goto(process.argv[2]);
    await page.waitForSelector("html[data-ready='1']", { timeout: WAIT_MS });
    // The window's user may have answered the first-time prompt already: the tablet works on the same state.
    await page.waitForSelector('.mode-prompt .mode-choice, .lib-item[data-key="t1"]', { timeout: WAIT_MS });
    const prompt = page.locator('.mode-prompt .mode-choice[data-mode="manual"]');
    if (await prompt.count()) await prompt.tap();
    await page.tap('.lib-item[data-key="t1"]', { timeout: WAIT_MS });
    await page.waitForSelector('.calc-page[data-key="t1"] .fig-box[data-fig="main"] svg', { timeout: WAIT_MS });
    await page.tap(".flow-next", { timeout: WAIT_MS });
    const row = page.locator(".key-rows .key-row").first();
    await row.waitFor({ timeout: WAIT_MS });
    const name = (await row.locator(".key-name > span").first().textContent()).trim();
    const value = (await row.locator(".key-value").textContent()).trim();
    say(`computed ${new URL(page.url()).host} ${name}=${value}`);
  } catch (e) {
    say(`error ${e.message.split("\n")[0]}`);
  }
  for await (const line of createInterface({ input: process.stdin })) {
    if (line === "quit") break;
    if (line !== "call") continue;
    const status = await page.evaluate(async () => {
      try {
        return String((await fetch("/ipc/app.version", { method: "POST", body: "{}" })).status);
      } catch {
        return "failed";
      }
    });
    say(`status ${status}`);
  }
} finally {
  await browser.close();
}
