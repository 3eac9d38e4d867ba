// One journey's application: its own `plyforge serve` on a fresh data folder and a browser context of the
// given size (with touch for the tablets), past the first-time prompt. `press` taps on a touch screen and
// clicks elsewhere, as the user of that device would.
import { startServe } from "./harness.mjs";

export async function withApp(browser, { viewport, touch = false, mode = "manual" }, body) {
  const serve = await startServe();
  const context = await browser.newContext({ viewport, hasTouch: touch, acceptDownloads: true });
  try {
    const page = await context.newPage();
    page.on("pageerror", (e) => console.log("page error:", e.message));
    await page.goto(serve.url);
    await page.waitForSelector("html[data-ready='1']");
    await page.click(`.mode-prompt .mode-choice[data-mode="${mode}"]`);
    const badge = mode === "auto" ? "CNC" : "Manual";
    await page.waitForFunction((t) => document.querySelector(".tb-badge")?.textContent === t, badge);
    const press = (selector) => (touch ? page.tap(selector) : page.click(selector));
    await body(page, press, serve);
  } finally {
    await context.close();
    await serve.stop();
  }
}
