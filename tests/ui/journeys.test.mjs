// The interface end to end: the real page served by `plyforge serve` on a fresh data folder, driven in
// Debian's chromium. Files the page hands to the browser are checked with real readers (ezdxf, qpdf, the
// browser's own SVG parser).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { writeFileSync, existsSync } from "node:fs";
import path from "node:path";
import { launch, startServe, ARTIFACTS, ROOT } from "./harness.mjs";

// Debian's interpreter is the one with python3-ezdxf.
const PYTHON = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";

let browser;
let serve;
let context;
let page;

const shot = (name) => page.screenshot({ path: path.join(ARTIFACTS, name + ".png") });

async function openApp(viewport = { width: 1440, height: 920 }) {
  if (context) await context.close();
  context = await browser.newContext({ viewport, acceptDownloads: true });
  await recordNotices(context);
  seenToasts = 0;
  page = await context.newPage();
  page.on("pageerror", (e) => console.log("page error:", e.message));
  await page.goto(serve.url);
  await page.waitForSelector("html[data-ready='1']");
  // The first-time prompt comes first on a fresh installation.
  if (await page.locator(".mode-prompt").count()) await page.click('.mode-choice[data-mode="manual"]');
}

async function openComponent(key) {
  await page.click(`.lib-item[data-key="${key}"]`);
  await page.waitForSelector(`.calc-page[data-key="${key}"]`);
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

// Parts of the engine that some journeys need may not be in every build yet; those journeys say so and skip.
async function engineHas(command) {
  const status = await page.evaluate(async (c) => (await fetch("/ipc/" + c, { method: "POST", body: "{}" })).status, command);
  return status !== 404;
}

async function teeHasFigures() {
  return page.evaluate(async () => {
    const r = await fetch("/ipc/component.refresh", { method: "POST", body: JSON.stringify({ key: "t1" }) });
    return !!(r.ok && (await r.json()).figs?.main);
  });
}

// Presses an action of the export stage, opening "More Save & Export Options" when it is in there.
async function action(selector) {
  await page.waitForSelector(".action-section");
  if (!(await page.isVisible(selector))) await page.click(".more-actions > summary");
  await page.click(selector);
}

const refreshCount = () => page.evaluate(() => Number(document.querySelector(".calc-page")?.dataset.refreshed || 0));

before(async () => {
  serve = await startServe();
  browser = await launch();
});

after(async () => {
  await context?.close();
  await browser?.close();
  await serve?.stop();
});

test("first start asks for the fabrication mode; the library lists every fitting by category", async () => {
  context = await browser.newContext({ viewport: { width: 1440, height: 920 }, acceptDownloads: true });
  await recordNotices(context);
  seenToasts = 0;
  page = await context.newPage();
  await page.goto(serve.url);
  await page.waitForSelector(".mode-prompt");
  assert.equal(await page.textContent(".panel-title"), "Select Fabrication Mode");
  assert.equal(await page.evaluate(() => document.activeElement.dataset.mode), "manual");
  await page.click('.mode-choice[data-mode="manual"]');
  assert.equal(await page.textContent(".tb-badge"), "Manual");
  const cats = await page.$$eval(".lib-cat[data-cat]", (n) => n.map((c) => [c.querySelector(".lib-index").textContent, c.querySelectorAll(".lib-item").length]));
  assert.equal(cats.length, 7);
  assert.deepEqual(cats[0], ["01", 3]);
  assert.equal(cats.reduce((a, c) => a + c[1], 0), 22);
  await shot("home");
});

test("typing a fraction refreshes the key rows without moving the caret", async () => {
  await openComponent("t1");
  const before = await page.textContent(".live-line");
  const box = page.locator("#in-t1_Cb");
  await box.click();
  const n = await refreshCount();
  await box.pressSequentially("17 23/32");
  await refreshed(n);
  await page.waitForFunction((b) => document.querySelector(".live-line").textContent !== b, before);
  assert.equal(await box.inputValue(), "17 23/32");
  assert.equal(await box.evaluate((b) => [document.activeElement === b, b.selectionStart]).then(([f, s]) => f && s), 8);
  await shot("tee-flat");
});

test("a fitting with one input step shows Step 1 / 2 at 50.0%; Next is refused until the input is fixed", async () => {
  assert.equal(await page.textContent(".step-count"), "Step 1 / 2");
  assert.equal(await page.getAttribute(".step-bar", "data-pct"), "50.0%");
  assert.equal(await page.textContent(".flow-next"), "Review & Export");
  const box = page.locator("#in-t1_Cm");
  await box.fill(" ");
  await page.click(".flow-next");
  await expectToast(/^Parameters are incomplete: /);
  assert.equal(await page.textContent(".step-count"), "Step 1 / 2");
  await box.fill("44.88");
  await page.click(".flow-next");
  await page.waitForFunction(() => document.querySelector(".step-count").textContent === "Step 2 / 2");
  assert.equal(await page.getAttribute(".step-bar", "data-pct"), "100.0%");
  assert.equal(await page.evaluate(() => document.querySelector(".complete-results").open), true);
  assert.equal(await page.isVisible(".act-record"), true);
  await page.click(".flow-back");
});

test("tapping a line of the tee's flat pattern shows its dimension card; its close button clears it", async (t) => {
  if (!(await teeHasFigures())) return t.skip("the tee's figures are not in this build yet");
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

test("the roll button turns the tee into its 3D preview and back", async (t) => {
  if (!(await teeHasFigures())) return t.skip("the tee's figures are not in this build yet");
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
  await page.click(".fig-roll");
  await page.waitForSelector('.fig-roll[aria-label="Roll to 3D"]');
});

test("Escape closes the full-screen view first and leaves the page as it was", async (t) => {
  if (!(await teeHasFigures())) return t.skip("the tee's figures are not in this build yet");
  await page.click('.fig-section[data-fig="main"] .fig-full');
  await page.waitForSelector(".fs-view svg");
  await page.click('[aria-label="Zoom in"]');
  assert.equal(await page.getAttribute(".fs-view", "data-zoom"), "1.5");
  await page.keyboard.press("Escape");
  assert.equal(await page.locator(".fs-view").count(), 0);
  assert.equal(await page.textContent(".step-count"), "Step 1 / 2");
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains("fig-full")), true);
});

test("the unit switch converts stored values; two identical invalid-value notices within 6 s show once", async () => {
  await page.evaluate(() => document.querySelector(".toast-host")?.replaceChildren());
  // In millimetres length boxes take numbers only.
  await page.click(".tb-menu");
  await page.click('.nav-item[data-act="settings"]');
  await page.waitForSelector(".set-unit");
  await page.click(".set-btn:has(.set-unit)");
  await page.waitForFunction(() => document.querySelector(".set-unit").textContent === "MM");
  await page.keyboard.press("Escape");
  await page.waitForSelector('#in-t1_L[type="number"]');
  // The switch converted the stored values: 17 23/32 in is 450.05625 mm; the notice names the new unit.
  assert.equal(await page.inputValue("#in-t1_Cb"), "450.05625");
  await expectToast("Switched unit to mm — all lengths converted automatically.");
  const box = page.locator("#in-t1_L");
  const shown = [];
  page.on("console", () => {});
  await page.exposeFunction("__toastSeen", (t) => shown.push(t));
  await page.evaluate(() => new MutationObserver((m) => m.forEach((r) => r.addedNodes.forEach((n) => n.classList?.contains("toast") && window.__toastSeen(n.textContent)))).observe(document.querySelector(".toast-host") || document.body, { childList: true, subtree: true }));
  await box.click();
  await box.press("Control+a");
  await page.keyboard.type("1e");
  await page.keyboard.press("Backspace");
  await page.keyboard.type("e");
  // The notice is raised inside the input handler, so both edits have been judged by now.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
  const invalid = shown.filter((t) => t.startsWith("That value isn't valid."));
  assert.equal(invalid.length, 1);
});

test("CNC mode offers the single-fitting drawing; its DXF and SVG download and read back", async (t) => {
  await openApp();
  if (!(await engineHas("export.drawing"))) return t.skip("the drawing export is not in this build yet");
  await page.click(".tb-menu");
  await page.click('.nav-mode[data-mode="AUTO"]');
  await page.keyboard.press("Escape");
  await openComponent("t1");
  await page.click(".flow-next");
  await page.waitForSelector(".act-nest");
  await action(".act-drawing");
  await page.waitForSelector(".export-panel");
  assert.equal(await page.textContent(".panel-title"), "Export drawing");
  const unitLabel = await page.textContent(".tb-unit-label");
  assert.equal(await page.inputValue("#exp-unit"), unitLabel === "IN" ? "in" : "mm");
  assert.match(await page.textContent(".exp-facts"), /^\d+(\.\d)? × \d+(\.\d)? mm bounding box · \d+ pcs · \d+ holes$/);
  await shot("export-panel");
  const dxfDownload = page.waitForEvent("download");
  await page.click(".exp-dxf");
  const dxf = await dxfDownload;
  assert.match(dxf.suggestedFilename(), /-drawing-\d\d-\d\d\.dxf$/);
  const dxfPath = path.join(ARTIFACTS, "tee.dxf");
  await dxf.saveAs(dxfPath);
  await expectToast(/^Handed to browser to download: .*\.dxf \(cut \d+ lines, bend \d+ lines, roll \d+ lines, centerline \d+ lines\)$/);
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
});

test("the work order PDF downloads and passes qpdf; the number is committed after the save", async (t) => {
  if (!(await engineHas("workorder.pdf"))) return t.skip("the work order is not in this build yet");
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
  await expectToast(/^Handed to browser to download: .*WorkOrder.*\.pdf$/);
  await action(".act-workorder");
  await page.waitForSelector(".wo-panel");
  assert.notEqual(await page.inputValue("#wo-number"), number);
  await page.keyboard.press("Escape");
});

test("records and templates: save, search, reopen with back to the list, delete and undo", async (t) => {
  await openApp();
  if (!(await engineHas("records.add"))) return t.skip("the record and template commands are not in this build yet");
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

test("keystroke to repainted figure on the tee page (reported, not asserted)", async () => {
  await page.click(".tb-menu");
  await page.click('.nav-item[data-view="home"]');
  await openComponent("t1");
  const box = page.locator("#in-t1_L");
  await box.click();
  await box.press("End");
  const withFigure = await teeHasFigures();
  await page.evaluate((fig) => {
    window.__lat = [];
    // The repainted figure, or the live result line while the build has no tee figure.
    const area = document.querySelector(fig ? ".figures-area" : ".live-line");
    let t0 = 0;
    document.addEventListener("keydown", (e) => (t0 = e.timeStamp), true);
    new MutationObserver(() => {
      if (!t0) return;
      const start = t0;
      t0 = 0;
      requestAnimationFrame(() => window.__lat.push(performance.now() - start));
    }).observe(area, { childList: true, subtree: true });
  }, withFigure);
  for (let i = 0; i < 50; i++) {
    const n = await page.evaluate(() => window.__lat.length);
    await page.keyboard.press(i % 2 === 0 ? "5" : "Backspace");
    await page.waitForFunction((k) => window.__lat.length > k, n);
  }
  const lat = (await page.evaluate(() => window.__lat)).sort((a, b) => a - b);
  const median = (lat[24] + lat[25]) / 2;
  writeFileSync(path.join(ARTIFACTS, "latency.json"), JSON.stringify({ keystrokes: lat.length, medianMs: median, p90Ms: lat[44], repainted: withFigure ? "figure" : "live line" }, null, 1));
  console.log(`keystroke-to-repaint (${withFigure ? "figure" : "live line"}) on the tee page: median ${median.toFixed(1)} ms over ${lat.length} keystrokes`);
  assert.equal(lat.length, 50);
});

test("settings: large text and the dark theme are saved and applied; the tee page is usable at 1024 × 700", async () => {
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
  await openApp();
  assert.equal(await page.getAttribute("html", "data-theme"), theme);
  assert.equal(await page.getAttribute("html", "data-big"), "1");
  await page.click(".tb-menu");
  await page.click('.nav-item[data-act="settings"]');
  await page.click('.set-btn:has-text("Large Text")');
  await page.waitForSelector("html[data-big='0']");
  await page.click('.set-btn:has-text("Light / Dark")');
  await page.waitForFunction((t) => document.documentElement.getAttribute("data-theme") !== t, theme);
  await page.keyboard.press("Escape");

  await openApp({ width: 1024, height: 700 });
  await openComponent("t1");
  const fig = await page.locator('.fig-section[data-fig="main"]').boundingBox();
  const inputs = await page.locator(".input-area").boundingBox();
  assert.ok(fig.width > 300 && inputs.width > 280, JSON.stringify({ fig, inputs }));
  assert.ok(fig.x + fig.width <= inputs.x + 1, "figure and inputs side by side without overlap");
  assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= innerWidth), true);
  await shot("tee-1024x700");
});
