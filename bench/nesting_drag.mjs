// A drag on a sheet of 300 parts, as the user sees it: Debian's chromium (headless, through the browser
// suite's playwright-core) opens a fresh `plyforge serve`, opens a nesting project of 300 parts (written by
// `plyforge nest`), drags one part across the preview and times each pointer move to the frame painted after
// the dragged part's drawing moved. Prints median and p90.
// Run: node bench/nesting_drag.mjs [moves]   (default 200; PF_PLYFORGE names another program)
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const { launch, startServe, plyforgePath } = await import(path.join(ROOT, "tests/ui/harness.mjs"));

const MOVES = Math.max(20, Number(process.argv[2]) || 200);

// 300 plates with a hole: six part arguments of 50 copies each, nested on one sheet.
const dir = mkdtempSync(path.join(os.tmpdir(), "pf-drag-"));
const plate = [
  "0", "SECTION", "2", "HEADER", "9", "$INSUNITS", "70", "4", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
  ...[[0, 0, 60, 0], [60, 0, 60, 40], [60, 40, 0, 40], [0, 40, 0, 0]].flatMap(([a, b, c, d]) => ["0", "LINE", "8", "CUT", "10", a, "20", b, "11", c, "21", d]),
  "0", "CIRCLE", "8", "CUT", "10", 30, "20", 20, "40", 8,
  "0", "ENDSEC", "0", "EOF", "",
].join("\n");
writeFileSync(path.join(dir, "plate.dxf"), plate);
const project = path.join(dir, "sheet.json");
execFileSync(plyforgePath(), ["nest", "--sheet", "1500x3000", "--budget-ms", "0", "--out", project, ...Array(6).fill(path.join(dir, "plate.dxf") + ":50")]);

const serve = await startServe();
const browser = await launch();
try {
  const page = await browser.newPage({ viewport: { width: 1440, height: 920 } });
  await page.goto(serve.url);
  await page.waitForSelector("html[data-ready='1']");
  await page.click('.mode-prompt .mode-choice[data-mode="auto"]');
  await page.waitForFunction(() => document.querySelector(".tb-badge")?.textContent === "CNC");
  await page.setInputFiles(".dxf-file", path.join(dir, "plate.dxf"));
  await page.waitForSelector('.np-page[data-step="1"]');
  await page.click(".np-next");
  await page.waitForSelector('.np-page[data-step="2"]');
  await page.click(".np-more");
  await page.waitForSelector('.np-page[data-step="tools"]');
  await page.click(".np-import-link");
  await page.waitForSelector('.np-page[data-step="import"]');
  await page.setInputFiles("#np-open-project", project);
  await page.waitForFunction(() => Number(document.querySelector(".np-page")?.dataset.parts) === 300);
  await page.click(".np-back"); // import → tools
  await page.click(".np-back"); // tools → ②
  await page.waitForSelector('.np-page[data-step="2"] .np-preview');
  const id = await page.evaluate(() => document.querySelector(".np-preview .np-part:last-of-type").dataset.id);
  const box = await page.evaluate((pid) => {
    const r = document.querySelector(`.np-preview .np-part[data-id="${pid}"]`).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, id);
  await page.evaluate((pid) => {
    window.__lat = [];
    let t0 = 0;
    const svg = document.querySelector(".np-preview");
    svg.addEventListener("pointermove", (e) => (t0 = e.timeStamp), true);
    new MutationObserver(() => {
      if (!t0) return;
      const start = t0;
      t0 = 0;
      requestAnimationFrame(() => window.__lat.push(performance.now() - start));
    }).observe(document.querySelector(`.np-preview .np-part[data-id="${pid}"]`), { attributes: true, attributeFilter: ["transform"] });
  }, id);
  await page.mouse.move(box.x, box.y);
  await page.mouse.down();
  for (let i = 1; i <= MOVES; i++) {
    const n = await page.evaluate(() => window.__lat.length);
    await page.mouse.move(box.x + (i % 40) * 2, box.y - Math.floor(i / 40) * 2);
    await page.waitForFunction((k) => window.__lat.length > k, n);
  }
  await page.mouse.up();
  const lat = (await page.evaluate(() => window.__lat)).sort((a, b) => a - b);
  const at = (q) => lat[Math.min(lat.length - 1, Math.ceil(q * lat.length) - 1)];
  console.log(`pointer move to repainted drag on a sheet of 300 parts in chromium, ${lat.length} moves:`);
  console.log(`  median ${at(0.5).toFixed(1)} ms, p90 ${at(0.9).toFixed(1)} ms (min ${lat[0].toFixed(1)}, max ${lat[lat.length - 1].toFixed(1)})`);
} finally {
  await browser.close();
  await serve.stop();
}
