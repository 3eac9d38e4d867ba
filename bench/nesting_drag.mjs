// A drag on a sheet of 300 parts, as the user sees it: Debian's chromium (headless, through the browser
// suite's playwright-core) opens a fresh `plyforge serve`, opens a nesting project of 300 parts (written by
// `plyforge nest`), drags one part across the preview and times each pointer move to the frame painted after
// the dragged part's drawing moved, and to just after that frame was painted. Prints median and p90.
// Run: node bench/nesting_drag.mjs [moves]   (default 200; PF_PLYFORGE names another program)
import path from "node:path";
import { fileURLToPath } from "node:url";

const HERE = path.dirname(fileURLToPath(import.meta.url));
const { harness, sheetOf300Page, installFrameTimer, printLatencies } = await import(path.join(HERE, "nesting_sheet.mjs"));

const MOVES = Math.max(20, Number(process.argv[2]) || 200);

const serve = await harness.startServe();
const browser = await harness.launch();
try {
  const page = await sheetOf300Page(browser, serve);
  const id = await page.evaluate(() => document.querySelector(".np-preview .np-part:last-of-type").dataset.id);
  const box = await page.evaluate((pid) => {
    const r = document.querySelector(`.np-preview .np-part[data-id="${pid}"]`).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, id);
  await installFrameTimer(page);
  await page.evaluate((pid) => {
    let t0 = 0;
    const svg = document.querySelector(".np-preview");
    svg.addEventListener("pointermove", (e) => (t0 = e.timeStamp), true);
    new MutationObserver(() => {
      if (!t0) return;
      const start = t0;
      t0 = 0;
      window.__frameAfter(start);
    }).observe(document.querySelector(`.np-preview .np-part[data-id="${pid}"]`), { attributes: true, attributeFilter: ["transform"] });
  }, id);
  await page.mouse.move(box.x, box.y);
  await page.mouse.down();
  for (let i = 1; i <= MOVES; i++) {
    const n = await page.evaluate(() => window.__painted.length);
    await page.mouse.move(box.x + (i % 40) * 2, box.y - Math.floor(i / 40) * 2);
    await page.waitForFunction((k) => window.__painted.length > k, n);
  }
  await page.mouse.up();
  printLatencies("pointer move to the frame of the dragged part on a sheet of 300 parts in chromium", await page.evaluate(() => window.__lat));
  printLatencies("pointer move to the dragged part painted", await page.evaluate(() => window.__painted));
} finally {
  await browser.close();
  await serve.stop();
}
