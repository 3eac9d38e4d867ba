// Keystroke to repainted page for every fitting's defaults, as the user sees it: Debian's chromium (headless,
// through the browser suite's playwright-core) opens a fresh `plyforge serve`; on each fitting's page the first
// length box of the first input step takes its default value with a decimal point, then alternately a "1" and
// a Backspace (a tenth more and back: the figure changes every time, the input stays valid). Each keystroke is
// timed by bench/keystroke_probe.js from its keydown to the first frame after the page applied the reply, and
// split into its parts. Prints a table in milliseconds (medians of the parts) and the whole run's median and
// p90.
// Run: node bench/keystroke_latency.mjs [keystrokes per fitting] [fitting keys…]
//   (default 40 keystrokes and every fitting that is built; PF_PLYFORGE names another program)
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const HERE = path.dirname(fileURLToPath(import.meta.url));
const ROOT = path.resolve(HERE, "..");
const { launch, startServe } = await import(path.join(ROOT, "tests/ui/harness.mjs"));

const KEYSTROKES = Math.max(10, Number(process.argv[2]) || 40);
const ONLY = process.argv.slice(3);
const WARM_UP = 4; // the first keystrokes of a page compile its code paths
const PROBE = readFileSync(path.join(HERE, "keystroke_probe.js"), "utf8");


// The box typed into: the first length box of the first input step (else its first text box), holding its
// default with a decimal point, which leaves the value as it was.
async function prepareBox(page) {
  const box = page.locator('.input-step:first-of-type .field[data-kind="length"] input.field-input').first();
  const any = page.locator(".input-step:first-of-type input.field-input").first();
  const target = (await box.count()) ? box : any;
  const info = await target.evaluate((b) => ({
    id: b.id,
    label: document.querySelector(`label[for="${b.id}"] span`)?.textContent || b.id,
    start: (b.value || b.placeholder || "1").replace(/^(\d+)$/, "$1."),
  }));
  const n = await page.evaluate(() => Number(document.querySelector(".calc-page").dataset.refreshed || 0));
  await target.fill(info.start);
  await page.waitForFunction((k) => Number(document.querySelector(".calc-page").dataset.refreshed || 0) > k, n);
  await target.click();
  await target.press("End");
  return { target, ...info };
}

async function measure(page, key) {
  const box = await prepareBox(page);
  await page.evaluate(() => window.__keystrokeProbe.arm());
  for (let i = 0; i < KEYSTROKES + WARM_UP; i++) {
    const n = await page.evaluate(() => window.__keystrokeProbe.samples().length);
    await page.keyboard.press(i % 2 === 0 ? "1" : "Backspace");
    await page.waitForFunction((k) => window.__keystrokeProbe.samples().length > k, n);
  }
  const samples = (await page.evaluate(() => window.__keystrokeProbe.samples())).slice(WARM_UP);
  const errors = await page.locator(".figures-area .alert-error").count();
  return { key, label: box.label, samples, errors };
}

const serve = await startServe();
const browser = await launch();
try {
  const page = await browser.newPage({ viewport: { width: 1440, height: 920 } });
  await page.addInitScript(PROBE);
  await page.goto(serve.url);
  await page.waitForSelector("html[data-ready='1']");
  await page.click('.mode-prompt .mode-choice[data-mode="manual"]');
  await page.waitForFunction(() => document.querySelector(".tb-badge")?.textContent === "Manual");
  const keys = ONLY.length ? ONLY : await page.$$eval(".lib-item[data-key]", (items) => items.map((i) => i.dataset.key));
  const rows = [];
  for (const key of keys) {
    await page.evaluate(async () => (await import("/js/context.js")).ctx.go("home"));
    await page.click(`.lib-item[data-key="${key}"]`);
    await page.waitForSelector(`.calc-page[data-key="${key}"]`);
    if (await page.locator(".calc-page.unavailable").count()) continue;
    rows.push(await measure(page, key));
  }
  const heading = `keystroke to repainted page in chromium (serve mode), ${KEYSTROKES} keystrokes per fitting, ms:`;
  console.log(await page.evaluate(([r, h]) => window.__keystrokeProbe.report(r, h), [rows, heading]));
} finally {
  await browser.close();
  await serve.stop();
}
