// Keystroke to repainted figure on the tee page, as the user sees it: Debian's chromium (headless, through the
// browser suite's playwright-core) opens a fresh `plyforge serve`, types into a length box and
// times each keydown to the first frame after the flat pattern was replaced. Prints median and p90.
// Run: node bench/keystroke_latency.mjs [keystrokes]   (default 100; PF_PLYFORGE names another program)
import path from "node:path";
import { fileURLToPath } from "node:url";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const { launch, startServe, openFittingPage } = await import(path.join(ROOT, "tests/ui/harness.mjs"));

const KEYSTROKES = Math.max(10, Number(process.argv[2]) || 100);

const serve = await startServe();
const browser = await launch();
try {
  const page = await browser.newPage({ viewport: { width: 1440, height: 920 } });
  await openFittingPage(page, serve.url, "t1");
  // The last length box of the first input step, whatever the fitting's fields are called.
  const box = page.locator('.input-step:first-of-type .field[data-kind="length"] input').last();
  const label = await box.evaluate((b) => document.querySelector(`label[for="${b.id}"] span`)?.textContent || b.id);
  await box.click();
  await box.press("End");
  await page.evaluate(() => {
    window.__lat = [];
    let t0 = 0;
    document.addEventListener("keydown", (e) => (t0 = e.timeStamp), true);
    new MutationObserver(() => {
      if (!t0) return;
      const start = t0;
      t0 = 0;
      requestAnimationFrame(() => window.__lat.push(performance.now() - start));
    }).observe(document.querySelector(".figures-area"), { childList: true, subtree: true });
  });
  for (let i = 0; i < KEYSTROKES; i++) {
    const n = await page.evaluate(() => window.__lat.length);
    await page.keyboard.press(i % 2 === 0 ? "5" : "Backspace");
    await page.waitForFunction((k) => window.__lat.length > k, n);
  }
  const lat = (await page.evaluate(() => window.__lat)).sort((a, b) => a - b);
  const at = (q) => lat[Math.min(lat.length - 1, Math.ceil(q * lat.length) - 1)];
  console.log(`keystroke to repainted tee figure in chromium, ${lat.length} keystrokes into "${label}":`);
  console.log(`  median ${at(0.5).toFixed(1)} ms, p90 ${at(0.9).toFixed(1)} ms (min ${lat[0].toFixed(1)}, max ${lat[lat.length - 1].toFixed(1)})`);
} finally {
  await browser.close();
  await serve.stop();
}
