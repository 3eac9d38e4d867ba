// The nesting page on a sheet of 300 parts, for the benchmarks that drive it in Debian's chromium: 300 plates
// with a hole (six part arguments of 50 copies each, nested on one sheet by `plyforge nest`), opened through
// the page's own import screen of a fresh `plyforge serve`, ending on step ②.
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
export const harness = await import(path.join(ROOT, "tests/ui/harness.mjs"));

function projectOf300() {
  const dir = mkdtempSync(path.join(os.tmpdir(), "pf-sheet300-"));
  const plate = path.join(dir, "plate.dxf");
  writeFileSync(
    plate,
    [
      "0", "SECTION", "2", "HEADER", "9", "$INSUNITS", "70", "4", "0", "ENDSEC", "0", "SECTION", "2", "ENTITIES",
      ...[[0, 0, 60, 0], [60, 0, 60, 40], [60, 40, 0, 40], [0, 40, 0, 0]].flatMap(([a, b, c, d]) => ["0", "LINE", "8", "CUT", "10", a, "20", b, "11", c, "21", d]),
      "0", "CIRCLE", "8", "CUT", "10", 30, "20", 20, "40", 8,
      "0", "ENDSEC", "0", "EOF", "",
    ].join("\n"),
  );
  const project = path.join(dir, "sheet.json");
  execFileSync(harness.plyforgePath(), ["nest", "--sheet", "1500x3000", "--budget-ms", "0", "--out", project, ...Array(6).fill(plate + ":50")]);
  return { plate, project };
}

// A page of `browser` on `serve` with the 300 parts on step ②.
export async function sheetOf300Page(browser, serve) {
  const { plate, project } = projectOf300();
  const page = await browser.newPage({ viewport: { width: 1440, height: 920 } });
  await page.goto(serve.url);
  await page.waitForSelector("html[data-ready='1']");
  await page.click('.mode-prompt .mode-choice[data-mode="auto"]');
  await page.waitForFunction(() => document.querySelector(".tb-badge")?.textContent === "CNC");
  await page.setInputFiles(".dxf-file", plate);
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
  return page;
}

// Defines `window.__frameAfter(start)` in the page: it records, in `window.__lat`, the time from `start` to
// the display frame that follows (its animation-frame callbacks, before that frame's style, layout and
// paint), and in `window.__painted`, the time to just after that frame was laid out and painted (a task
// queued from the frame's callback runs once the frame's rendering is done): what the user sees.
export async function installFrameTimer(page) {
  await page.evaluate(() => {
    window.__lat = [];
    window.__painted = [];
    window.__frameAfter = (start) =>
      requestAnimationFrame(() => {
        window.__lat.push(performance.now() - start);
        const done = new MessageChannel();
        done.port1.onmessage = () => window.__painted.push(performance.now() - start);
        done.port2.postMessage(0);
      });
  });
}

// Median and p90 of a list of latencies in ms.
export function printLatencies(title, lat) {
  lat.sort((a, b) => a - b);
  const at = (q) => lat[Math.min(lat.length - 1, Math.ceil(q * lat.length) - 1)];
  console.log(`${title}, ${lat.length} samples:`);
  console.log(`  median ${at(0.5).toFixed(1)} ms, p90 ${at(0.9).toFixed(1)} ms (min ${lat[0].toFixed(1)}, max ${lat[lat.length - 1].toFixed(1)})`);
}
