// The interface end to end: the real page served by `plyforge serve`, driven in Debian's chromium. Every
// journey gets its own server on a fresh data folder and its own browser context, so none of them sees what
// another one typed, chose or saved (PF_JOURNEY_ORDER=reverse or shuffle[:seed] runs them in another order to
// show it). Files the page hands to the browser are checked with real readers (ezdxf, qpdf, the browser's own
// SVG parser).
import { test, before, after, afterEach } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";
import { launch, startServe, ARTIFACTS, ROOT } from "./harness.mjs";

// Debian's interpreter is the one with python3-ezdxf.
const PYTHON = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
// A journey that hangs fails on its own instead of taking the rest of the suite into the suite's timeout.
const JOURNEY_MS = 180_000;

let browser;
let serve;
let context;
let page;

const shot = (name) => page.screenshot({ path: path.join(ARTIFACTS, name + ".png") });

// A new page on this journey's server (started on a fresh data folder by its first page). `mode` answers the first-time fabrication prompt (which a fresh data
// folder always shows) and waits until the title bar names the chosen mode.
async function openApp({ viewport = { width: 1440, height: 920 }, mode = "manual" } = {}) {
  serve ??= await startServe();
  if (context) await context.close();
  context = await browser.newContext({ viewport, acceptDownloads: true });
  await recordNotices(context);
  seenToasts = 0;
  page = await context.newPage();
  page.on("pageerror", (e) => console.log("page error:", e.message));
  await page.goto(serve.url);
  await page.waitForSelector("html[data-ready='1']");
  if (mode) {
    await page.click(`.mode-prompt .mode-choice[data-mode="${mode}"]`);
    await badge(mode === "auto" ? "CNC" : "Manual");
  }
}

const badge = (text) => page.waitForFunction((t) => document.querySelector(".tb-badge")?.textContent === t, text);

async function openComponent(key) {
  await page.click(`.lib-item[data-key="${key}"]`);
  await page.waitForSelector(`.calc-page[data-key="${key}"]`);
}

// The tee page with its flat pattern drawn: the journeys that inspect figures start here.
async function openTeeFigure() {
  await openApp();
  await openComponent("t1");
  await page.waitForSelector('.fig-box[data-fig="main"] svg');
}

// Every notice the page shows is recorded as it appears, so a check never depends on a notice still being on
// screen when the (possibly slow, shared) machine gets to it.
function recordNotices(ctx) {
  return ctx.addInitScript(() => {
    window.__toasts = [];
    new MutationObserver((records) => {
      for (const r of records)
        for (const n of r.addedNodes) {
          if (n.nodeType !== 1) continue;
          const t = n.matches(".toast") ? n : n.querySelector(".toast");
          if (t) window.__toasts.push(t.querySelector(".toast-text").textContent);
        }
    }).observe(document, { childList: true, subtree: true });
  });
}

// Waits for a notice shown since the last match whose text equals `want` (or matches it, for a pattern).
let seenToasts = 0;
async function expectToast(want) {
  const src = want instanceof RegExp ? want.source : null;
  const flags = want instanceof RegExp ? want.flags : "";
  const handle = await page.waitForFunction(
    ([text, source, fl, from]) => {
      const list = window.__toasts || [];
      for (let i = from; i < list.length; i++)
        if (source !== null ? new RegExp(source, fl).test(list[i]) : list[i] === text) return [i, list[i]];
      return false;
    },
    [want instanceof RegExp ? null : want, src, flags, seenToasts],
  );
  const [index, text] = await handle.jsonValue();
  seenToasts = index + 1;
  return text;
}

async function refreshed(before) {
  await page.waitForFunction((n) => Number(document.querySelector(".calc-page")?.dataset.refreshed || 0) > n, before);
}

// A journey that needs an engine command fails when the build lacks it; it never passes by skipping.
async function requireCommand(command) {
  const status = await page.evaluate(async (c) => (await fetch("/ipc/" + c, { method: "POST", body: "{}" })).status, command);
  assert.notEqual(status, 404, `The engine has no command ${command}.`);
}

// Presses an action of the export stage, opening "More Save & Export Options" when it is in there.
async function action(selector) {
  await page.waitForSelector(".action-section");
  if (!(await page.isVisible(selector))) await page.click(".more-actions > summary");
  await page.click(selector);
}

const refreshCount = () => page.evaluate(() => Number(document.querySelector(".calc-page")?.dataset.refreshed || 0));

// Types into a length box and waits until the engine has answered with the refreshed result.
async function typeInto(selector, text) {
  const box = page.locator(selector);
  await box.click();
  const n = await refreshCount();
  await box.pressSequentially(text);
  await refreshed(n);
  return box;
}

before(async () => {
  browser = await launch();
});

after(async () => {
  await browser?.close();
});

afterEach(async () => {
  await context?.close();
  context = null;
  page = null;
  await serve?.stop();
  serve = null;
});

const journeys = [];
const journey = (name, fn) => journeys.push([name, fn]);

journey("the lifting-lug box's sock names the factors as entered and draws its wrap plate in CNC mode", async () => {
  await openApp({ mode: "auto" });
  await openComponent("v4");
  // The factors are in the second input step; the configuration select in the first.
  await page.click(".flow-next");
  await page.waitForFunction(() => /^Step 2 \//.test(document.querySelector(".step-count").textContent));
  const n = await refreshCount();
  await page.fill("#in-v4_k2", "3.25");
  await refreshed(n);
  await page.click(".flow-back");
  await page.waitForFunction(() => /^Step 1 \//.test(document.querySelector(".step-count").textContent));
  await page.selectOption("#in-mode", "sock");
  await page.waitForFunction(() =>
    [...document.querySelectorAll("#in-mode option")].some(
      (o) => o.value === "sock" && o.textContent === "Sock (wrap plate) · Add 3.25 top and bottom · add 2 at both ends",
    ),
  );
  await page.waitForSelector('.fig-box[data-fig="main"] svg');
  const titles = await page.evaluate(async () => {
    const { hotSpotsOf } = await import("/js/figure_inspect.js");
    return hotSpotsOf(document.querySelector('.fig-box[data-fig="main"] svg')).map((h) => h.t);
  });
  assert.ok(titles.includes("Sock (wrap plate)"), titles.join(" | "));
  assert.ok(titles.includes("Bend line: wall/box top intersection 1"), titles.join(" | "));
  await shot("lug-box-sock");
});

journey("first start asks for the fabrication mode; the library lists every fitting by category", async () => {
  await openApp({ mode: null });
  await page.waitForSelector(".mode-prompt");
  assert.equal(await page.textContent(".panel-title"), "Select Fabrication Mode");
  assert.equal(await page.evaluate(() => document.activeElement.dataset.mode), "manual");
  await page.click('.mode-choice[data-mode="manual"]');
  await badge("Manual");
  const cats = await page.$$eval(".lib-cat[data-cat]", (n) => n.map((c) => [c.querySelector(".lib-index").textContent, c.querySelectorAll(".lib-item").length]));
  assert.equal(cats.length, 7);
  assert.deepEqual(cats[0], ["01", 3]);
  assert.equal(cats.reduce((a, c) => a + c[1], 0), 22);
  await shot("home");
});

journey("typing a fraction refreshes the key rows without moving the caret", async () => {
  await openApp();
  await openComponent("t1");
  const before = await page.textContent(".live-line");
  const box = await typeInto("#in-t1_Cb", "17 23/32");
  await page.waitForFunction((b) => document.querySelector(".live-line").textContent !== b, before);
  assert.equal(await box.inputValue(), "17 23/32");
  assert.equal(await box.evaluate((b) => [document.activeElement === b, b.selectionStart]).then(([f, s]) => f && s), 8);
  await shot("tee-flat");
});

// The reply to a keystroke is on the page before the frame after the keystroke begins: the browser holds the
// page's other tasks after a key press until that frame is drawn, so a reply awaited the ordinary way would be
// painted a frame late. Each keystroke's value reaches the engine and the drawing follows it.
journey("a keystroke's reply is applied before the next frame begins, and the drawing follows every keystroke", async () => {
  await openTeeFigure();
  const box = page.locator("#in-t1_Cb");
  await box.click();
  await box.press("End");
  await page.evaluate(() => {
    window.__atFrame = [];
    const count = () => Number(document.querySelector(".calc-page").dataset.refreshed || 0);
    document.addEventListener(
      "input",
      () => {
        const before = count();
        requestAnimationFrame(() => window.__atFrame.push(count() - before));
      },
      true,
    );
  });
  const drawings = [];
  for (const key of ["1", "2", "3"]) {
    const n = await refreshCount();
    await box.press(key);
    await refreshed(n);
    await page.waitForFunction((k) => window.__atFrame.length === k, drawings.length + 1);
    drawings.push(await page.evaluate(() => document.querySelector('.fig-box[data-fig="main"] svg').dataset.rev));
  }
  assert.deepEqual(await page.evaluate(() => window.__atFrame), [1, 1, 1]);
  assert.equal(new Set(drawings).size, 3, "every keystroke drew anew: " + drawings.join(" "));
});

// Fast typing while the engine is slow: the refresh in flight is answered, then one more carries every value
// typed meanwhile, and the page ends up showing what a full redraw from the engine's state shows.
journey("keystrokes typed while a refresh is in flight coalesce into one request with the final value", async () => {
  await openTeeFigure();
  const box = page.locator("#in-t1_Cb");
  await box.click();
  await box.press("End");
  await page.evaluate(async () => {
    const { useChannel } = await import("/js/channel.js");
    const { invoke } = await import("/js/invoke.js");
    window.__refreshes = [];
    let open = null;
    window.__gate = new Promise((r) => (open = r));
    window.__open = () => open();
    useChannel(async (name, args) => {
      if (name !== "component.refresh") return invoke(name, args);
      window.__refreshes.push(JSON.stringify(args.set));
      await window.__gate;
      return invoke(name, args);
    });
  });
  const n = await refreshCount();
  await box.press("9");
  const first = await box.inputValue();
  await page.waitForFunction(() => window.__refreshes.length === 1);
  await box.press("Control+A");
  await box.press("Backspace");
  await box.pressSequentially("17 23/32");
  assert.equal(await box.inputValue(), "17 23/32");
  // Every keystroke has been handled by now; none of them issued a request of its own.
  assert.equal(await page.evaluate(() => window.__refreshes.length), 1);
  await page.evaluate(() => window.__open());
  // Settled: the final value has been asked for and every reply is on the page.
  await page.waitForFunction(
    (k) =>
      (window.__refreshes.at(-1) || "").includes("17 23/32") &&
      Number(document.querySelector(".calc-page").dataset.refreshed) === k + window.__refreshes.length,
    n,
  );
  assert.deepEqual(await page.evaluate(() => window.__refreshes), [JSON.stringify({ t1_Cb: first }), JSON.stringify({ t1_Cb: "17 23/32" })]);
  const shown = () =>
    page.evaluate(() => [
      document.querySelector(".live-line").textContent,
      [...document.querySelectorAll(".key-row")].map((r) => r.textContent),
      [...document.querySelectorAll('.fig-box[data-fig="main"] svg :is(path, line, text, polyline)')].map((n) => n.getAttribute("d") || n.textContent || n.getAttribute("points") || ""),
    ]);
  const typed = await shown();
  await page.evaluate(async () => (await import("/js/context.js")).ctx.redraw());
  await page.waitForSelector('.fig-box[data-fig="main"] svg');
  assert.deepEqual(await shown(), typed);
  assert.equal(await page.locator("#in-t1_Cb").inputValue(), "17 23/32");
});

// A keystroke changes the drawing and the rows where they are: the figure's section keeps its node and takes a
// new drawing under the same id, the row nodes take the new texts, a table the user opened stays open, and the
// page shows what a full redraw from the engine shows. A value that draws the same figure is answered without
// it. The drawing's hot spots stay in the engine until a tap asks for them.
journey("typing patches the tee's drawing and rows in place and a tap afterwards still finds its line", async () => {
  await openTeeFigure();
  const box = page.locator("#in-t1_L");
  let n = await refreshCount();
  await box.fill("51.2");
  await refreshed(n);
  await page.evaluate(async () => {
    const { useChannel } = await import("/js/channel.js");
    const { invoke } = await import("/js/invoke.js");
    window.__replies = [];
    useChannel(async (name, args) => {
      const r = await invoke(name, args);
      // A copy: the page fills the figures a reply names as kept into the reply itself.
      if (name === "component.refresh") window.__replies.push(structuredClone(r));
      return r;
    });
    window.__section = document.querySelector('.fig-section[data-fig="main"]');
    window.__svg = document.querySelector('.fig-box[data-fig="main"] svg');
    window.__rows = [...document.querySelectorAll(".key-row .key-value")];
    document.querySelector(".table-section").open = true;
  });
  const before = await page.evaluate(() => [window.__svg.dataset.hotId, window.__svg.dataset.rev, window.__rows.map((r) => r.textContent).join("|")]);
  await box.press("End");
  n = await refreshCount();
  await box.press("Backspace");
  await refreshed(n);
  const after = await page.evaluate(() => {
    const svg = document.querySelector('.fig-box[data-fig="main"] svg');
    const rows = [...document.querySelectorAll(".key-row .key-value")];
    return {
      sameSection: document.querySelector('.fig-section[data-fig="main"]') === window.__section,
      newSvg: svg !== window.__svg,
      sameRow: rows.length === window.__rows.length && rows.every((r, i) => r === window.__rows[i]),
      id: svg.dataset.hotId,
      rev: svg.dataset.rev,
      row: rows.map((r) => r.textContent).join("|"),
      tableOpen: document.querySelector(".table-section").open,
      hot: "hot" in window.__replies.at(-1).figs.main,
    };
  });
  assert.deepEqual(
    { ...after, rev: after.rev !== before[1], row: after.row !== before[2] },
    { sameSection: true, newSvg: true, sameRow: true, id: before[0], rev: true, row: true, tableOpen: true, hot: false },
  );

  // "51.0" is the same value as "51.": the reply names the drawing as kept, and the page keeps it.
  await page.evaluate(() => (window.__svg = document.querySelector('.fig-box[data-fig="main"] svg')));
  n = await refreshCount();
  await box.press("0");
  await refreshed(n);
  assert.deepEqual(
    await page.evaluate(() => {
      const { id, rev, kept, svg } = window.__replies.at(-1).figs.main;
      return [{ id, rev, kept, svg }, document.querySelector('.fig-box[data-fig="main"] svg') === window.__svg];
    }),
    [{ id: before[0], rev: after.rev, kept: true, svg: undefined }, true],
  );

  const shown = () =>
    page.evaluate(() => [
      document.querySelector(".live-line").textContent,
      [...document.querySelectorAll(".key-row, .list-row, .table-section td")].map((r) => r.textContent),
      [...document.querySelectorAll('.fig-box[data-fig="main"] svg *')].map((n) => n.nodeName + " " + (n.getAttribute("d") || n.getAttribute("points") || n.textContent || "")),
    ]);
  const patched = await shown();

  // A tap on the new drawing: its hot spots come from the engine, and the card names the spot nearest the
  // tapped pixel among them.
  const target = await page.evaluate(async () => {
    const { hotSpotsOf, nearestSpot } = await import("/js/figure_inspect.js");
    const { call } = await import("/js/channel.js");
    const svg = document.querySelector('.fig-box[data-fig="main"] svg');
    const before = hotSpotsOf(svg).length;
    const { hot } = await call("figure.hot", { id: svg.dataset.hotId });
    const spot = hot.find((h) => h.segs && h.segs.length);
    const [x1, y1, x2, y2] = spot.segs[0];
    const m = svg.getScreenCTM();
    const p = new DOMPoint((x1 + x2) / 2, (y1 + y2) / 2).matrixTransform(m);
    // Pointer events land on whole pixels.
    const x = Math.round(p.x);
    const y = Math.round(p.y);
    const q = new DOMPoint(x, y).matrixTransform(m.inverse());
    return { x, y, title: nearestSpot(hot, q.x, q.y).spot.t, before };
  });
  assert.equal(target.before, 0);
  await page.mouse.click(target.x, target.y);
  await page.waitForSelector('.fig-section[data-fig="main"] .hot-card');
  assert.equal(await page.textContent('.fig-section[data-fig="main"] .hot-card-title'), target.title);
  assert.ok(await page.evaluate(async () => (await import("/js/figure_inspect.js")).hotSpotsOf(document.querySelector('.fig-box[data-fig="main"] svg')).length > 0));

  await page.evaluate(async () => (await import("/js/context.js")).ctx.redraw());
  await page.waitForFunction((old) => document.querySelector('.fig-box[data-fig="main"] svg')?.dataset.hotId !== old, before[0]);
  assert.deepEqual(await shown(), patched);
});

journey("a fitting with one input step shows Step 1 / 2 at 50.0%; Next is refused until the input is fixed", async () => {
  await openApp();
  await openComponent("t1");
  assert.equal(await page.textContent(".step-count"), "Step 1 / 2");
  assert.equal(await page.getAttribute(".step-bar", "data-pct"), "50.0%");
  assert.equal(await page.textContent(".flow-next"), "Review & Export");
  const box = page.locator("#in-t1_Cm");
  await box.fill(" ");
  await page.click(".flow-next");
  await expectToast(/^Parameters are incomplete: /);
  assert.equal(await page.textContent(".step-count"), "Step 1 / 2");
  // Fixed: a header that holds the default branch.
  await box.fill("450");
  await page.click(".flow-next");
  await page.waitForFunction(() => document.querySelector(".step-count").textContent === "Step 2 / 2");
  assert.equal(await page.getAttribute(".step-bar", "data-pct"), "100.0%");
  assert.equal(await page.evaluate(() => document.querySelector(".complete-results").open), true);
  assert.equal(await page.isVisible(".act-record"), true);
  await page.click(".flow-back");
  await page.waitForFunction(() => document.querySelector(".step-count").textContent === "Step 1 / 2");
});

journey("tapping a line of the tee's flat pattern shows its dimension card; its close button clears it", async () => {
  await openTeeFigure();
  const target = await page.evaluate(async () => {
    const { hotSpotsOf } = await import("/js/figure_inspect.js");
    const svg = document.querySelector('.fig-box[data-fig="main"] svg');
    const spot = hotSpotsOf(svg).find((h) => h.segs && h.segs.length);
    const [x1, y1, x2, y2] = spot.segs[0];
    const p = new DOMPoint((x1 + x2) / 2, (y1 + y2) / 2).matrixTransform(svg.getScreenCTM());
    return { x: p.x, y: p.y, title: spot.t };
  });
  await page.mouse.click(target.x, target.y);
  await page.waitForSelector('.fig-section[data-fig="main"] .hot-card');
  assert.equal(await page.textContent('.fig-section[data-fig="main"] .hot-card-title'), target.title);
  assert.equal(await page.locator('.fig-box[data-fig="main"] .hot-hl').count(), 1);
  await page.click('.fig-section[data-fig="main"] .hot-card-close');
  assert.equal(await page.locator(".hot-card").count(), 0);
  assert.equal(await page.locator(".hot-hl").count(), 0);
});

journey("the roll button turns the tee into its 3D preview and back", async () => {
  await openTeeFigure();
  await page.click(".fig-roll");
  await page.waitForSelector('.fig-roll[aria-label="Flatten"]');
  assert.equal(await page.textContent('.fig-section[data-fig="main"] .fig-title'), "3D Preview");
  await shot("tee-3d");
  // Dragging far down stops at the lowest elevation.
  const box = await page.locator('.fig-box[data-fig="main"]').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + 20);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width / 2, box.y + 20 + 400, { steps: 8 });
  await page.mouse.up();
  await page.waitForFunction(() => document.querySelector('.fig-box[data-fig="main"]').dataset.el === "0.1");
  // The roll is the engine's: a new page opens the tee in the 3D preview again.
  await openApp({ mode: null });
  await openComponent("t1");
  await page.waitForSelector('.fig-roll[aria-label="Flatten"]');
  assert.equal(await page.textContent('.fig-section[data-fig="main"] .fig-title'), "3D Preview");
  await page.click(".fig-roll");
  await page.waitForSelector('.fig-roll[aria-label="Roll to 3D"]');
});

journey("Escape closes the full-screen view first and leaves the page as it was", async () => {
  await openTeeFigure();
  await page.click('.fig-section[data-fig="main"] .fig-full');
  await page.waitForSelector(".fs-view svg");
  await page.click('[aria-label="Zoom in"]');
  assert.equal(await page.getAttribute(".fs-view", "data-zoom"), "1.5");
  await page.keyboard.press("Escape");
  assert.equal(await page.locator(".fs-view").count(), 0);
  assert.equal(await page.textContent(".step-count"), "Step 1 / 2");
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains("fig-full")), true);
});

journey("the unit switch converts stored values; two identical invalid-value notices within 6 s show once", async () => {
  await openApp();
  await openComponent("t1");
  await typeInto("#in-t1_Cb", "17 23/32");
  // In millimetres length boxes take numbers only.
  await page.click(".tb-menu");
  await page.click('.nav-item[data-act="settings"]');
  await page.waitForSelector(".set-unit");
  await page.click(".set-btn:has(.set-unit)");
  await page.waitForFunction(() => document.querySelector(".set-unit").textContent === "MM");
  await page.keyboard.press("Escape");
  await page.waitForSelector('#in-t1_L[inputmode="decimal"]');
  // The switch converted the stored values: 17 23/32 in is 450.05625 mm; the notice names the new unit.
  assert.equal(await page.inputValue("#in-t1_Cb"), "450.05625");
  await expectToast("Switched unit to mm — all lengths converted automatically.");
  const box = page.locator("#in-t1_L");
  const shownBefore = await page.evaluate(() => window.__toasts.length);
  await box.click();
  await box.press("Control+a");
  await page.keyboard.type("1e");
  await page.keyboard.press("Backspace");
  await page.keyboard.type("e");
  // The notice is raised inside the input handler, so both edits have been judged by now.
  const shown = await page.evaluate(
    (from) => new Promise((r) => requestAnimationFrame(() => r(window.__toasts.slice(from)))),
    shownBefore,
  );
  assert.deepEqual(shown.filter((t) => t.startsWith("That value isn't valid.")), [
    "That value isn't valid. Enter numbers only; no deliverable will be generated until it's fixed",
  ]);
});

journey("CNC mode offers the single-fitting drawing; its DXF and SVG download and read back", async () => {
  await openApp();
  await requireCommand("export.drawing");
  await page.click(".tb-menu");
  await page.click('.nav-mode[data-mode="AUTO"]');
  await badge("CNC");
  await page.keyboard.press("Escape");
  await openComponent("t1");
  await page.click(".flow-next");
  await page.waitForSelector(".act-nest");
  await action(".act-drawing");
  await page.waitForSelector(".export-panel");
  assert.equal(await page.textContent(".panel-title"), "Export drawing");
  const unitLabel = (await page.getAttribute('.tb-units [aria-checked="true"]', "data-unit")).toUpperCase();
  assert.equal(await page.inputValue("#exp-unit"), unitLabel === "IN" ? "in" : "mm");
  const fileUnit = await page.inputValue("#exp-unit");
  assert.match(await page.textContent(".exp-facts"), new RegExp(`^\\d+(\\.\\d+)? × \\d+(\\.\\d+)? ${fileUnit} bounding box · \\d+ pcs · \\d+ holes$`));
  await shot("export-panel");
  const dxfDownload = page.waitForEvent("download");
  await page.click(".exp-dxf");
  const dxf = await dxfDownload;
  assert.match(dxf.suggestedFilename(), /-drawing-\d\d-\d\d\.dxf$/);
  const dxfPath = path.join(ARTIFACTS, "tee.dxf");
  await dxf.saveAs(dxfPath);
  await expectToast(/^Handed to browser to download: .*\.dxf \(\d+ cut lines?(, \d+ (bend|roll|centerline) lines?)*\)$/);
  const svgDownload = page.waitForEvent("download");
  await page.click(".exp-svg");
  const svg = await svgDownload;
  const svgPath = path.join(ARTIFACTS, "tee.svg");
  await svg.saveAs(svgPath);
  // The project's third-party check: ezdxf for the DXF, the standard XML parser for the SVG.
  const [dxfReport, svgReport] = JSON.parse(
    execFileSync(PYTHON, [path.join(ROOT, "tests/support/export_check.py"), dxfPath, svgPath], { encoding: "utf8" }),
  );
  assert.equal(dxfReport.ok, true, JSON.stringify(dxfReport));
  assert.deepEqual(dxfReport.errors, []);
  assert.equal(dxfReport.version, "AC1009");
  // The unit choice starts at the display unit: inches declare 1, anything else millimetres (4).
  assert.equal(dxfReport.insunits, unitLabel === "IN" ? 1 : 4);
  assert.ok(dxfReport.counts.CUT > 0);
  assert.equal(svgReport.ok, true, JSON.stringify(svgReport));
  assert.ok(svgReport.layers.CUT >= 1);
  await page.keyboard.press("Escape");
  // Back in manual mode the export stage offers the record as its main action, and no nesting or drawing.
  await page.click(".tb-menu");
  await page.click('.nav-mode[data-mode="MANUAL"]');
  await badge("Manual");
  await page.keyboard.press("Escape");
  await page.waitForSelector(".main-actions .act-record.btn-primary");
  assert.equal(await page.locator(".act-nest, .act-workgroup, .act-drawing").count(), 0);
  assert.equal(await page.textContent(".step-count"), "Step 2 / 2");
});

// The value of the key row named `name` on the component page.
const keyValue = (name) =>
  page.evaluate((n) => {
    for (const row of document.querySelectorAll(".key-row"))
      if (row.querySelector(".key-name > span").textContent === n) return row.querySelector(".key-value").textContent;
    return null;
  }, name);

// Steps forward until the input `selector` is on screen (or the export stage is reached).
async function stepTo(selector) {
  while (!(await page.isVisible(selector))) {
    assert.equal(await page.isVisible(".flow-next"), true, `${selector} is on no input step`);
    const step = await page.textContent(".step-count");
    await page.click(".flow-next");
    await page.waitForFunction((s) => document.querySelector(".step-count").textContent !== s, step);
  }
}

// The square-to-round page in CNC mode: both figures drawn, a new piece count recomputes the rows, the figure
// and the piece table, and the export holds that many pieces, read back by ezdxf.
async function squareToRoundJourney(key, { pieces, topView, before }) {
  await openComponent(key);
  await page.waitForSelector('.fig-box[data-fig="second"] svg', { state: "attached" });
  assert.equal(await page.textContent('.fig-section[data-fig="second"] .fig-title'), topView);
  assert.equal(await keyValue("Pieces"), before + " pcs");
  // The flat pattern (a fresh page may open the solid fitting in its 3D preview).
  if (await page.isVisible('.fig-roll[aria-label="Flatten"]')) {
    await page.click(".fig-roll");
    await page.waitForSelector('.fig-roll[aria-label="Roll to 3D"]');
  }
  await page.waitForSelector('.fig-box[data-fig="main"] svg');
  await stepTo(`#in-${key}_parts`);
  await page.selectOption(`#in-${key}_parts`, String(pieces));
  await page.waitForFunction((p) => {
    for (const row of document.querySelectorAll(".key-row"))
      if (row.querySelector(".key-name > span").textContent === "Pieces") return row.querySelector(".key-value").textContent === p;
    return false;
  }, pieces + " pcs");
  const figName = `${pieces}-piece flat pattern · Notch layout (plasma) · Tap any line to inspect`;
  await page.waitForFunction(
    (t) => [...document.querySelectorAll('.fig-section[data-fig="main"] .legend-item')].some((i) => i.textContent === t),
    figName,
  );
  await shot(`${key}-${pieces}-pieces`);
  // Every piece has its row in the material table.
  const tableRows = await page.evaluate(() => {
    for (const t of document.querySelectorAll("table"))
      if ([...t.querySelectorAll("th")].some((h) => h.textContent === "Round-end marking notches"))
        return t.querySelectorAll("tbody tr").length;
    return -1;
  });
  assert.equal(tableRows, pieces);

  // The last Next hides the button only once the page has taken the click, so a button seen visible may be
  // gone by the time it is clicked again: that ends the steps; a button that stays and cannot be clicked fails.
  while (await page.isVisible(".flow-next")) {
    try {
      await page.click(".flow-next", { timeout: 5000 });
    } catch (e) {
      if (await page.isVisible(".flow-next")) throw e;
    }
  }
  await action(".act-drawing");
  await page.waitForSelector(".export-panel");
  assert.match(await page.textContent(".exp-facts"), new RegExp(` bounding box · ${pieces} pcs · \\d+ holes$`));
  const download = page.waitForEvent("download");
  await page.click(".exp-dxf");
  const dxfPath = path.join(ARTIFACTS, `${key}.dxf`);
  await (await download).saveAs(dxfPath);
  const [report] = JSON.parse(
    execFileSync(PYTHON, [path.join(ROOT, "tests/support/export_check.py"), dxfPath], { encoding: "utf8" }),
  );
  assert.equal(report.ok, true, JSON.stringify(report));
  assert.deepEqual(report.errors, []);
  assert.deepEqual(report.fixes, []);
  assert.ok(report.counts.CUT > 0);
  await page.keyboard.press("Escape");
}

journey("square-to-round: s1 and s2 compute, take another piece count and export that many pieces", async () => {
  await openApp({ mode: "auto" });
  await requireCommand("export.drawing");
  await squareToRoundJourney("s1", { pieces: 4, topView: "Top view (corner numbering)", before: 2 });
  await openApp({ mode: null });
  await squareToRoundJourney("s2", { pieces: 8, topView: "Top view (upper half numbered)", before: 2 });
});

journey("CNC mode sends the fitting to the machine: a refused setting stores nothing, the program downloads, the trial run reports", async () => {
  await openApp({ mode: "auto" });
  await requireCommand("machine.program");
  await openComponent("t1");
  await page.click(".flow-next");
  await page.waitForSelector(".act-machine");
  await action(".act-machine");
  await page.waitForSelector(".machine-panel");
  assert.equal(await page.textContent(".panel-title"), "Send to Machine");
  assert.equal(await page.inputValue("#mach-post"), "plasma-generic");
  // Fangling with absolute centres is refused before anything is stored: the inputs show what is stored.
  await page.selectOption("#mach-arc", "absolute");
  await page.waitForFunction(() => document.querySelector("#mach-arc")?.value === "absolute");
  await page.selectOption("#mach-post", "plasma-fangling-f2100");
  await expectToast("I/J for Fangling F2100B must be relative to the arc center");
  await page.waitForFunction(() => document.querySelector("#mach-post")?.value === "plasma-generic");
  // The relative TXT dialect is metric whatever unit is chosen, and the unit box says so.
  await page.selectOption("#mach-post", "plasma-cam-std");
  await page.waitForSelector(".mach-unit-note");
  await page.selectOption("#mach-post", "plasma-generic");
  await page.waitForFunction(() => !document.querySelector(".mach-unit-note"));
  // Hypertherm needs the arc mode chosen; relative is.
  await page.selectOption("#mach-arc", "relative");
  await page.waitForFunction(() => document.querySelector("#mach-arc")?.value === "relative");
  await page.selectOption("#mach-post", "plasma-hypertherm");
  await page.waitForFunction(() => document.querySelector(".mach-note")?.textContent.startsWith("Hypertherm EDGE Connect"));
  await page.selectOption("#mach-ext", "nc");
  await page.waitForFunction(() => document.querySelector("#mach-ext")?.value === "nc");
  const download = page.waitForEvent("download");
  await page.click(".mach-save");
  const file = await download;
  assert.match(file.suggestedFilename(), /-program-\d\d-\d\d\.nc$/);
  const programPath = path.join(ARTIFACTS, "tee-program.nc");
  await file.saveAs(programPath);
  const text = (await import("node:fs")).readFileSync(programPath, "latin1");
  assert.ok(text.startsWith("G21\r\nG90\r\nG40\r\nG84\r\nM08\r\n(PATH 1)\r\nG0 X0.000 Y0.000\r\nM07\r\n"), text.slice(0, 80));
  assert.ok(text.endsWith("M08\r\nM02\r\n"));
  await expectToast(/^Handed to browser to download: .*\.nc$/);
  await page.click(".mach-trial");
  await page.waitForSelector(".mach-report-title");
  assert.match(await page.textContent(".mach-report-title"), /^Cut dry run report (Smooth|Mostly smooth|Too much rapid travel|Path has breaks)$/);
  const lines = await page.locator(".mach-report-line").allTextContents();
  assert.match(lines[0], /^\d+ (min \d\d )?s · 1 cuts · Cutting \d+\.\d+ (m|mm) · Rapid travel /);
  assert.ok(lines.some((l) => l.startsWith("Cutting speed for this post-processor is set at the machine")));
  assert.ok(lines.some((l) => l.startsWith("Times assume the entered cutting speed of 1200 mm/min")));
  // A rapid speed of 0 is refused with the one sentence of that rule.
  await page.fill("#mach-rapid", "0");
  await page.click(".mach-trial");
  await page.waitForSelector(".mach-report .alert-error");
  assert.equal(await page.textContent(".mach-report .alert-error"), "Rapid speed must be greater than zero");
  await shot("machine-panel");
  // A template keeps the inputs offline; loading it brings them back.
  await page.click(".mach-template-box > summary");
  await page.fill("#mach-tpl-name", "Hypertherm 1200");
  await page.click(".mach-tpl-save");
  await expectToast("Saved: Hypertherm 1200");
  await page.fill("#mach-speed", "2500");
  await page.locator("#mach-speed").dispatchEvent("change");
  await page.waitForFunction(() => document.querySelector("#mach-speed")?.value === "2500");
  await page.selectOption("#mach-tpl-list", { label: "Hypertherm 1200" });
  await page.click(".mach-tpl-load");
  await expectToast("Loaded: Hypertherm 1200");
  await page.waitForFunction(() => document.querySelector("#mach-speed")?.value === "1200");
  assert.equal(await page.inputValue("#mach-post"), "plasma-hypertherm");
  await page.selectOption("#mach-tpl-list", { label: "Hypertherm 1200" });
  await page.click(".mach-tpl-delete");
  await expectToast("Template deleted: Hypertherm 1200; current machine parameters unchanged");
  assert.equal(await page.locator("#mach-tpl-list option").count(), 1);
});

journey("the work order PDF downloads and passes qpdf; the number is committed after the save", async () => {
  await openApp({ mode: "auto" });
  await requireCommand("workorder.pdf");
  await openComponent("t1");
  await page.click(".flow-next");
  await page.waitForSelector(".act-nest");
  await action(".act-workorder");
  await page.waitForSelector(".wo-panel");
  const number = await page.inputValue("#wo-number");
  assert.match(number, /^CV-\d{6}-\d{3}$/);
  const download = page.waitForEvent("download");
  await page.click(".wo-save");
  const pdf = await download;
  const pdfPath = path.join(ARTIFACTS, "tee-work-order.pdf");
  await pdf.saveAs(pdfPath);
  execFileSync("qpdf", ["--check", pdfPath]);
  await expectToast(/^Handed to browser to download: 90-Tee-Concentric-WO-CV-\d{6}-\d{3}\.pdf$/);
  await action(".act-workorder");
  await page.waitForSelector(".wo-panel");
  assert.notEqual(await page.inputValue("#wo-number"), number);
  await page.keyboard.press("Escape");
});

journey("an elbow's full gore set draws on one strip, exports as DXF and SVG and goes into the work order", async () => {
  await openApp({ mode: "auto" });
  await requireCommand("export.drawing");
  await requireCommand("workorder.pdf");
  await openComponent("e1");
  await page.waitForSelector('.fig-box[data-fig="main"] svg');
  await page.selectOption("#in-e1_view", "Full set");
  await page.waitForFunction(() => document.querySelector(".calc-page")?.textContent.includes("Full set nesting (7 gores · Side Lap)"));
  await page.waitForSelector('.fig-box[data-fig="main"] svg');
  // Two input steps, then the export stage.
  for (const step of ["Step 2 / 3", "Step 3 / 3"]) {
    await page.click(".flow-next");
    await page.waitForFunction((t) => document.querySelector(".step-count")?.textContent === t, step);
  }
  await page.waitForSelector(".act-nest");
  await action(".act-drawing");
  await page.waitForSelector(".export-panel");
  const fileUnit = await page.inputValue("#exp-unit");
  assert.match(await page.textContent(".exp-facts"), new RegExp(`^\\d+(\\.\\d+)? × \\d+(\\.\\d+)? ${fileUnit} bounding box · \\d+ pcs · \\d+ holes$`));
  const dxfDownload = page.waitForEvent("download");
  await page.click(".exp-dxf");
  const dxfPath = path.join(ARTIFACTS, "elbow-set.dxf");
  await (await dxfDownload).saveAs(dxfPath);
  const svgDownload = page.waitForEvent("download");
  await page.click(".exp-svg");
  const svgPath = path.join(ARTIFACTS, "elbow-set.svg");
  await (await svgDownload).saveAs(svgPath);
  const [dxfReport, svgReport] = JSON.parse(
    execFileSync(PYTHON, [path.join(ROOT, "tests/support/export_check.py"), dxfPath, svgPath], { encoding: "utf8" }),
  );
  assert.equal(dxfReport.ok, true, JSON.stringify(dxfReport));
  assert.deepEqual(dxfReport.errors, []);
  assert.ok(dxfReport.counts.CUT > 0 && dxfReport.counts.BEND > 0, JSON.stringify(dxfReport.counts));
  assert.equal(svgReport.ok, true, JSON.stringify(svgReport));
  await page.keyboard.press("Escape");
  await action(".act-workorder");
  await page.waitForSelector(".wo-panel");
  const pdfDownload = page.waitForEvent("download");
  await page.click(".wo-save");
  const pdfPath = path.join(ARTIFACTS, "elbow-work-order.pdf");
  await (await pdfDownload).saveAs(pdfPath);
  execFileSync("qpdf", ["--check", pdfPath]);
  await shot("elbow-full-set");
});

journey("records and templates: save, search, reopen with back to the list, delete and undo", async () => {
  await openApp();
  await requireCommand("records.add");
  await openComponent("t1");
  await page.click(".flow-next");
  await action(".act-record");
  await page.waitForFunction(() => document.querySelector(".act-record").textContent === "Saved");
  await action(".act-template");
  await page.waitForSelector(".tpl-name");
  await page.fill(".tpl-name", "Boiler 3 header tee");
  await page.keyboard.press("Enter");
  await expectToast("Template saved: Boiler 3 header tee");
  await page.click(".tb-menu");
  await page.click('.nav-item[data-view="tpl"]');
  await page.waitForSelector(".list-page");
  assert.equal(await page.locator(".row").count(), 1);
  await page.fill(".search", "nothing like this");
  assert.equal(await page.locator(".row:visible").count(), 0);
  await page.fill(".search", "boiler 3");
  assert.equal(await page.locator(".row:visible").count(), 1);
  await page.click(".row-open");
  await page.waitForSelector('.calc-page[data-key="t1"]');
  await expectToast("Template loaded: Boiler 3 header tee");
  await page.click(".tb-back");
  await page.waitForSelector(".list-page");
  assert.equal(await page.textContent(".tb-title"), "Templates");
  await page.click(".row-delete");
  await expectToast("Template deleted");
  assert.equal(await page.locator(".row").count(), 0);
  await page.click(".toast-action");
  await expectToast("Restored");
  await page.waitForSelector(".row");
  // The Project Log: the note typed in place makes the record findable at once.
  await page.click(".tb-menu");
  await page.click('.nav-item[data-view="log"]');
  await page.waitForSelector(".row-note");
  await page.fill(".row-note", "line 7");
  await page.fill(".search", "line 7");
  assert.equal(await page.locator(".row:visible").count(), 1);
});

journey("settings: large text and the dark theme are saved and applied; the tee page is usable at 1024 × 700", async () => {
  await openApp();
  await page.click(".tb-menu");
  await page.click('.nav-item[data-act="settings"]');
  await page.waitForSelector(".settings");
  await page.click('.set-btn:has-text("Light / Dark")');
  await page.waitForSelector("html[data-theme]");
  const theme = await page.getAttribute("html", "data-theme");
  await page.click('.set-btn:has-text("Large Text")');
  await page.waitForSelector("html[data-big='1']");
  await page.keyboard.press("Escape");
  await shot("home-" + theme + "-large");
  // Both are in the saved state: a fresh page starts with them.
  await openApp({ mode: null });
  assert.equal(await page.getAttribute("html", "data-theme"), theme);
  assert.equal(await page.getAttribute("html", "data-big"), "1");
  await page.click(".tb-menu");
  await page.click('.nav-item[data-act="settings"]');
  await page.click('.set-btn:has-text("Large Text")');
  await page.waitForSelector("html[data-big='0']");
  await page.click('.set-btn:has-text("Light / Dark")');
  await page.waitForFunction((t) => document.documentElement.getAttribute("data-theme") !== t, theme);
  await page.keyboard.press("Escape");

  await openApp({ viewport: { width: 1024, height: 700 }, mode: null });
  await openComponent("t1");
  const fig = await page.locator('.fig-section[data-fig="main"]').boundingBox();
  const inputs = await page.locator(".input-area").boundingBox();
  assert.ok(fig.width > 300 && inputs.width > 280, JSON.stringify({ fig, inputs }));
  assert.ok(fig.x + fig.width <= inputs.x + 1, "figure and inputs side by side without overlap");
  assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth), true);
  await shot("tee-1024x700");
});

journey("in mm an unreadable length keeps its text, is marked and stops every deliverable; a unit mark converts", async () => {
  await openApp();
  await openComponent("t1");
  await page.click(".tb-menu");
  await page.click('.nav-item[data-act="settings"]');
  await page.click(".set-btn:has(.set-unit)");
  await page.waitForFunction(() => document.querySelector(".set-unit").textContent === "MM");
  await page.keyboard.press("Escape");
  await page.waitForSelector('#in-t1_L[inputmode="decimal"]');
  const box = page.locator("#in-t1_L");
  let n = await refreshCount();
  await box.fill("1-2");
  await refreshed(n);
  await expectToast("That value isn't valid. Enter numbers only; no deliverable will be generated until it's fixed");
  assert.equal(await box.inputValue(), "1-2");
  assert.equal(await box.getAttribute("aria-invalid"), "true");
  assert.match(await page.textContent('.field[data-id="t1_L"] .field-problem'), /^Branch Rise Length requires a valid number/);
  // No figure drawn from an earlier keystroke: the drawing shown is the last good one, greyed and marked.
  assert.equal(await page.locator(".figures-area:not(.stale) .fig-box svg").count(), 0, "no figure drawn from an earlier keystroke");
  assert.equal(await page.textContent('.fig-section[data-fig="main"] .stale-mark'), "not updated");
  await page.click(".flow-next");
  await expectToast(/^Parameters are incomplete: Branch Rise Length requires a valid number/);
  assert.equal(await page.textContent(".step-count"), "Step 1 / 2");
  assert.equal(await page.locator(".action-section:not([hidden])").count(), 0);
  // The engine refuses the files as well, whatever asks for them.
  const exported = await page.evaluate(async () => (await fetch("/ipc/export.drawing", { method: "POST", body: JSON.stringify({ key: "t1", format: "dxf" }) })).status);
  assert.notEqual(exported, 200);
  // Shown again on a fresh page, the stored text is still marked, not replaced by the example.
  await openApp({ mode: null });
  await openComponent("t1");
  assert.equal(await page.inputValue("#in-t1_L"), "1-2");
  assert.equal(await page.getAttribute("#in-t1_L", "aria-invalid"), "true");
  n = await refreshCount();
  await page.locator("#in-t1_L").fill("6 in");
  await refreshed(n);
  assert.equal(await page.getAttribute("#in-t1_L", "aria-invalid"), null);
  await page.waitForFunction(() => [...document.querySelectorAll(".key-row .key-value")].some((v) => v.textContent === "152.4 mm"));
  await page.click(".flow-next");
  await page.waitForFunction(() => document.querySelector(".step-count").textContent === "Step 2 / 2");
});

journey("closing Settings after Large Text and the theme gives the focus back to the menu button", async () => {
  await openApp();
  const before = await page.$(".tb-menu");
  await page.click(".tb-menu");
  await page.click('.nav-item[data-act="settings"]');
  await page.waitForSelector(".settings");
  await page.click('.set-btn:has-text("Large Text")');
  await page.waitForSelector("html[data-big='1']");
  await page.click('.set-btn:has-text("Light / Dark")');
  await page.waitForSelector("html[data-theme]");
  // The title bar was drawn again under the panel: the button that opened it is gone.
  await page.waitForFunction((b) => !b.isConnected, before);
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => !document.querySelector(".panel"));
  assert.equal(await page.evaluate(() => document.activeElement?.classList.contains("tb-menu")), true);
});

journey("the page tells the engine which drawings it shows after every redraw", async () => {
  await openApp();
  await requireCommand("figure.shown");
  const reported = page.waitForRequest((r) => r.url().endsWith("/ipc/figure.shown"));
  await openComponent("t1");
  await page.waitForSelector('.fig-box[data-fig="main"] svg');
  const ids = JSON.parse((await reported).postData()).ids;
  assert.deepEqual(ids, await page.evaluate(() => [...document.querySelectorAll("svg[data-hot-id]")].map((s) => s.dataset.hotId)));
  const next = page.waitForRequest((r) => r.url().endsWith("/ipc/figure.shown"));
  await page.evaluate(async () => (await import("/js/context.js")).ctx.redraw());
  const after = JSON.parse((await next).postData()).ids;
  assert.notDeepEqual(after, ids, "the redrawn figure is a new drawing");
  const shownIds = () => page.evaluate(() => [...document.querySelectorAll("svg[data-hot-id]")].map((s) => s.dataset.hotId));
  await page.waitForFunction((old) => document.querySelector('.fig-box[data-fig="main"] svg')?.dataset.hotId !== old, ids[0]);
  assert.deepEqual(after, await shownIds());
  // Typing draws the figure again under the id the page shows: what the engine was told stays true.
  await typeInto("#in-t1_Cb", "17 23/32");
  assert.deepEqual(await shownIds(), after);
});

journey("another program's record reaches the open Project Log; a focused note box keeps its text until left", async () => {
  await openApp();
  await requireCommand("app.refresh");
  await page.click(".tb-menu");
  await page.click('.nav-item[data-view="log"]');
  await page.waitForSelector(".list-page");
  const other = await startServe([], { dataDir: serve.dataDir });
  const otherContext = await browser.newContext();
  try {
    const b = await otherContext.newPage();
    await b.goto(other.url);
    await b.waitForSelector("html[data-ready='1']");
    const add = () => b.evaluate(async () => (await fetch("/ipc/records.add", { method: "POST", body: JSON.stringify({ key: "t1" }) })).status);
    assert.equal(await add(), 200);
    await page.waitForSelector(".row-note");
    await page.click(".row-note");
    await page.keyboard.type("line 7");
    assert.equal(await add(), 200);
    // The change is seen while the note box has the focus: the list waits, the text and caret stay.
    await page.waitForSelector("html[data-lists-stale='1']");
    assert.equal(await page.locator(".row").count(), 1);
    assert.deepEqual(await page.evaluate(() => [document.activeElement.value, document.activeElement.selectionStart]), ["line 7", 6]);
    await page.click(".search");
    await page.waitForFunction(() => document.querySelectorAll(".row").length === 2);
    assert.deepEqual(await page.$$eval(".row-note", (boxes) => boxes.map((x) => x.value)), ["", "line 7"]);
    // The note was written out after the typing pause: the other program reads it from the shared file.
    await b.waitForFunction(
      async () => (await (await fetch("/ipc/app.refresh", { method: "POST", body: "{}" })).json()).log.some((r) => r.note === "line 7"),
      null,
      { polling: 200, timeout: 30_000 },
    );
  } finally {
    await otherContext.close();
    await other.stop();
  }
});

journey("the triangle solves at three values, a fourth pushes out the oldest, Clear empties all six", async () => {
  await openApp();
  await openComponent("v7");
  assert.match(await page.textContent(".live-line"), /^Enter 3 values first/);
  await typeInto("#in-v7_A", "3");
  await typeInto("#in-v7_B", "4");
  assert.match(await page.textContent(".live-line"), /^Need 1 more values/);
  await typeInto("#in-v7_C", "5");
  await page.waitForSelector('.fig-box[data-fig="main"] svg');
  // The solved angles stand in the empty boxes without being stored.
  assert.equal(await page.getAttribute("#in-v7_E", "placeholder"), "36.87");
  assert.equal(await page.getAttribute("#in-v7_G", "placeholder"), "90.00");
  assert.equal(await page.inputValue("#in-v7_E"), "");
  await typeInto("#in-v7_E", "30");
  await page.waitForFunction(() => document.querySelector("#in-v7_A").value === "");
  assert.equal(await page.inputValue("#in-v7_B"), "4");
  assert.equal(await page.inputValue("#in-v7_E"), "30");
  await page.click(".tri-clear");
  await page.waitForFunction(() => /^Enter 3 values first/.test(document.querySelector(".live-line")?.textContent || ""));
  for (const id of ["A", "B", "C", "E", "F", "G"]) assert.equal(await page.inputValue(`#in-v7_${id}`), "", id);
  await shot("triangle-cleared");
});

// PF_JOURNEY_ORDER=reverse, shuffle or shuffle:<seed> registers the journeys in another order.
function ordered(list) {
  const order = process.env.PF_JOURNEY_ORDER || "";
  if (order === "reverse") return [...list].reverse();
  if (order.startsWith("shuffle")) {
    let seed = Number(order.split(":")[1]) || Date.now() % 1_000_000;
    console.log(`journeys shuffled with seed ${seed}`);
    const next = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
    const out = [...list];
    for (let i = out.length - 1; i > 0; i--) {
      const j = Math.floor(next() * (i + 1));
      [out[i], out[j]] = [out[j], out[i]];
    }
    return out;
  }
  return list;
}

for (const [name, fn] of ordered(journeys)) test(name, { timeout: JOURNEY_MS }, fn);
