// Undo on a sheet of 300 parts, as the user sees it: Debian's chromium (headless, through the browser suite's
// playwright-core) opens a fresh `plyforge serve` with a nesting project of 300 parts (written by
// `plyforge nest`), makes a run of changes through the channel (moves, turns, mirrors, deletions), and then
// presses "Undo last step" (step ②) or "Undo" (full screen) once per change, timing each press to the frame
// that follows the page showing the restored layout, and to just after that frame was painted. Prints median
// and p90 per place.
// Run: node bench/nesting_undo.mjs [undos per place]   (default 120; PF_PLYFORGE names another program)
import path from "node:path";
import { fileURLToPath } from "node:url";

const HERE = path.dirname(fileURLToPath(import.meta.url));
const { harness, sheetOf300Page, installFrameTimer, printLatencies } = await import(path.join(HERE, "nesting_sheet.mjs"));

const UNDOS = Math.max(20, Number(process.argv[2]) || 120);
const RUN = 40; // changes per run, below the session's 50 undo steps

const serve = await harness.startServe();
const browser = await harness.launch();

// A run of changes made through the channel, the way the page's buttons make them; refused ones are skipped.
async function changes(page) {
  return page.evaluate(async (count) => {
    const ask = async (name, args) => {
      const r = await fetch("/ipc/" + name, { method: "POST", body: JSON.stringify(args) });
      return r.ok ? (await r.json()).view : null;
    };
    let view = await ask("nesting.view", {});
    let made = 0;
    for (let i = 0; made < count && i < 4 * count; i++) {
      const p = view.parts[(i * 37) % view.parts.length];
      const kind = i % 4;
      const next =
        kind === 0 ? await ask("nesting.act", { type: "move", args: { id: p.id, dx: p.dx, dy: p.dy + 2000 } })
        : kind === 1 ? await ask("nesting.act", { type: "rotate", args: { id: p.id, angle: p.angle + 180 } })
        : kind === 2 ? await ask("nesting.act", { type: "mirror", args: { id: p.id, axis: "x" } })
        : await ask("nesting.act", { type: "delete", args: { id: p.id } });
      if (next && next.undoSteps > view.undoSteps) made++;
      if (next) view = next;
    }
    return made;
  }, RUN);
}

// Presses the undo button `count` times, each after the last one was painted; returns the latencies in ms
// to the frame and to its paint. `shown` is the element that carries the drawn history's length (data-undo).
async function undos(page, button, shown, count) {
  await installFrameTimer(page);
  await page.evaluate(([sel, carrier]) => {
    let pressed = null;
    const undoShown = () => document.querySelector(carrier)?.dataset.undo;
    document.addEventListener("click", (e) => {
      if (e.target.closest(sel)) pressed = { t: e.timeStamp, undo: undoShown() };
    }, true);
    // The press is shown once the drawing carries the restored history's length; the frame after that is timed.
    new MutationObserver(() => {
      if (!pressed || undoShown() === pressed.undo) return;
      const start = pressed.t;
      pressed = null;
      window.__frameAfter(start);
    }).observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ["data-undo"] });
  }, [button, shown]);
  for (let i = 0; i < count; i++) {
    const n = await page.evaluate(() => window.__painted.length);
    await page.click(button);
    await page.waitForFunction((k) => window.__painted.length > k, n);
  }
  return page.evaluate(() => ({ frame: window.__lat, painted: window.__painted }));
}

// Reopens step ② so that the page shows what the channel changed.
async function showStepTwo(page) {
  await page.click(".np-more");
  await page.waitForSelector('.np-page[data-step="tools"]');
  await page.click(".np-back");
  await page.waitForSelector('.np-page[data-step="2"] .np-preview');
}

try {
  const page = await sheetOf300Page(browser, serve);

  for (const [place, button, shown, full] of [["step ②", ".np-undo", ".np-page", false], ["full screen", ".nc-undo", ".nc-overlay", true]]) {
    const lat = [];
    const painted = [];
    while (lat.length < UNDOS) {
      const made = await changes(page);
      await showStepTwo(page);
      if (full) {
        await page.click(".np-full");
        await page.waitForSelector(".nc-overlay");
      }
      const times = await undos(page, button, shown, Math.min(made, UNDOS - lat.length));
      lat.push(...times.frame);
      painted.push(...times.painted);
      if (full) {
        await page.keyboard.press("Escape");
        await page.waitForSelector(".nc-overlay", { state: "detached" });
      }
    }
    printLatencies(`undo press to the frame of the restored layout on a sheet of 300 parts in chromium (${place})`, lat);
    printLatencies(`undo press to the restored layout painted (${place})`, painted);
  }
} finally {
  await browser.close();
  await serve.stop();
}
