// What a fitter at the bench or on a tablet meets on the page: a drawing export that speaks the unit of the
// file, Back and Forward that stay in the application, marks on the fittings that are not built yet, a
// unit control that says what it does, a full-screen view whose tools all show and whose labels stay
// readable, and words that say what they mean. Each journey runs on its own server and fresh data folder; files the
// page hands out are read back with ezdxf.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";
import { launch, ARTIFACTS, ROOT } from "./harness.mjs";
import { withApp } from "./app_session.mjs";

const PYTHON = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
const JOURNEY_MS = 180_000;
const PC = { viewport: { width: 1366, height: 768 } };
const TABLET_UPRIGHT = { viewport: { width: 768, height: 1024 }, touch: true };
const TABLET_LANDSCAPE = { viewport: { width: 1024, height: 768 }, touch: true };

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const shot = (page, name) => page.screenshot({ path: path.join(ARTIFACTS, name + ".png") });

async function openExport(page, press) {
  await press('.lib-item[data-key="t1"]');
  await page.waitForSelector('.fig-box[data-fig="main"] svg');
  await press(".flow-next");
  await page.waitForSelector(".act-nest");
  await press(".more-actions > summary");
  await press(".act-drawing");
  await page.waitForSelector(".export-panel");
}

test("the drawing export's texts follow the file unit, and the download counts its cut lines in plain words", { timeout: JOURNEY_MS }, async () => {
  await withApp(browser, { ...TABLET_LANDSCAPE, mode: "auto" }, async (page, press) => {
    await openExport(page, press);
    const shown = {};
    for (const unit of ["mm", "in"]) {
      await page.selectOption("#exp-unit", unit);
      const facts = await page.textContent(".exp-facts");
      const note = await page.textContent(".exp-note");
      const other = unit === "in" ? "mm" : "in";
      assert.match(facts, new RegExp(`^([\\d.]+) × ([\\d.]+) ${unit} bounding box · \\d+ pcs · \\d+ holes$`));
      assert.equal(await page.textContent(".exp-scale"), "1:1 " + unit);
      assert.ok(note.includes("File exported at 1:1 " + unit), note);
      assert.ok(!note.includes("1:1 " + other), note);
      // The display unit is inches: a millimetre file carries the factor, an inch file none.
      assert.equal(note.includes("(values ×25.4)"), unit === "mm", note);
      const [, w, h] = facts.match(/^([\d.]+) × ([\d.]+)/);
      shown[unit] = [Number(w), Number(h)];
    }
    assert.ok(Math.abs(shown.in[0] * 25.4 - shown.mm[0]) < 0.6 && Math.abs(shown.in[1] * 25.4 - shown.mm[1]) < 0.6, JSON.stringify(shown));
    await shot(page, "export-panel-inches");

    const download = page.waitForEvent("download");
    await press(".exp-dxf");
    const file = path.join(ARTIFACTS, "tee-inches.dxf");
    await (await download).saveAs(file);
    // The notice is read where it is found: a toast can time out between a wait and a later read on a busy machine.
    const notice = await page.waitForFunction(() => [...document.querySelectorAll(".toast-text")].map((n) => n.textContent).find((t) => t.includes("cut line")));
    const message = await notice.jsonValue();
    const [report] = JSON.parse(execFileSync(PYTHON, [path.join(ROOT, "tests/support/export_check.py"), file], { encoding: "utf8" }));
    assert.equal(report.ok, true, JSON.stringify(report));
    assert.equal(report.insunits, 1);
    const m = message.match(/\((\d+) cut lines?(, \d+ (bend|roll|centerline) lines?)*\)$/);
    assert.ok(m, message);
    assert.equal(Number(m[1]), report.counts.CUT);
    const [x0, y0, x1, y1] = report.extents.CUT;
    assert.ok(Math.abs(x1 - x0 - shown.in[0]) < 0.02 && Math.abs(y1 - y0 - shown.in[1]) < 0.02, `${JSON.stringify(report.extents.CUT)} against ${shown.in}`);
  });
});

const stepCount = (page, text) => page.waitForFunction((t) => document.querySelector(".step-count")?.textContent === t, text);
const address = (page) => new URL(page.url()).search;

for (const [name, size] of [["tablet", TABLET_UPRIGHT], ["PC", PC]]) {
  test(`${name}: Back and Forward move between the pages and steps, and a step's address opens it again`, { timeout: JOURNEY_MS }, async () => {
    await withApp(browser, size, async (page, press) => {
      assert.equal(address(page), "");
      await press('.lib-item[data-key="t1"]');
      await stepCount(page, "Step 1 / 2");
      assert.equal(address(page), "?screen=t1");
      await press(".flow-next");
      await stepCount(page, "Step 2 / 2");
      assert.equal(address(page), "?screen=t1&step=2");

      await page.goBack();
      await stepCount(page, "Step 1 / 2");
      assert.equal(address(page), "?screen=t1");
      await page.goBack();
      await page.waitForSelector('.lib-item[data-key="t1"]');
      assert.equal(await page.textContent(".tb-title"), "Fitting Library");
      await page.goForward();
      await stepCount(page, "Step 1 / 2");
      await page.goForward();
      await stepCount(page, "Step 2 / 2");
      await page.waitForSelector(".action-section");

      // The menu's lists have addresses of their own too.
      await press(".tb-menu");
      await page.waitForSelector(".nav-root.open");
      await press('.nav-item[data-view="log"]');
      await page.waitForFunction(() => document.querySelector(".tb-title")?.textContent === "Project Log");
      assert.equal(address(page), "?screen=log");
      await page.goBack();
      await stepCount(page, "Step 2 / 2");
      assert.equal(await page.getAttribute(".calc-page", "data-key"), "t1");
      await shot(page, `history-${name}-back-to-review`);

      // A bookmark of the step opens that step of that fitting.
      const again = await page.context().newPage();
      await again.goto(new URL("/?screen=t1&step=2", page.url()).href);
      await again.waitForSelector("html[data-ready='1']");
      await stepCount(again, "Step 2 / 2");
      assert.equal(await again.getAttribute(".calc-page", "data-key"), "t1");
      await again.goto(new URL("/?screen=log", page.url()).href);
      await again.waitForFunction(() => document.querySelector(".tb-title")?.textContent === "Project Log");
      await again.close();
    });
  });
}

test("fittings that are not built yet are marked on the home page, and exactly those open to a statement", { timeout: JOURNEY_MS }, async () => {
  await withApp(browser, TABLET_LANDSCAPE, async (page, press) => {
    const cards = await page.$$eval(".lib-item[data-key]", (nodes) =>
      nodes.map((n) => ({ key: n.dataset.key, marked: n.querySelector(".lib-soon-mark")?.textContent === "Not available yet" })),
    );
    assert.ok(cards.length > 10, `${cards.length} fittings on the home page`);
    // What the engine answers for each fitting when it is opened decides; the marks must agree with it.
    const unavailable = await page.evaluate(async (keys) => {
      const out = {};
      for (const key of keys) {
        const r = await fetch("/ipc/component.open", { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify({ key }) });
        out[key] = !!(await r.json()).unavailable;
      }
      return out;
    }, cards.map((c) => c.key));
    assert.deepEqual(Object.fromEntries(cards.map((c) => [c.key, c.marked])), unavailable);
    await page.screenshot({ path: path.join(ARTIFACTS, "home-marks.png"), fullPage: true });
    const marked = cards.find((c) => c.marked);
    if (marked) {
      await press(`.lib-item[data-key="${marked.key}"]`);
      await page.waitForSelector(".calc-page.unavailable");
      await page.goBack();
      await page.waitForSelector(`.lib-item[data-key="${marked.key}"]`);
    }
    await press('.lib-item[data-key="t1"]');
    await page.waitForSelector('.fig-box[data-fig="main"] svg');
  });
});

const checkedUnit = (page, scope) => page.getAttribute(`${scope} [role="radio"][aria-checked="true"]`, "data-unit");

test("the unit is a labelled choice of in, mm and cm in the title bar and in Settings", { timeout: JOURNEY_MS }, async () => {
  await withApp(browser, TABLET_UPRIGHT, async (page, press) => {
    await press('.lib-item[data-key="t1"]');
    await page.waitForSelector('.fig-box[data-fig="main"] svg');
    const bar = ".titlebar .unit-seg";
    assert.equal(await page.getAttribute(bar, "aria-label"), "Unit");
    assert.equal(await page.textContent(`${bar} .unit-seg-label`), "Unit");
    assert.deepEqual(await page.$$eval(`${bar} [role="radio"]`, (ns) => ns.map((n) => n.textContent)), ["in", "mm", "cm"]);
    assert.equal(await checkedUnit(page, bar), "in");
    assert.match(await page.textContent(".live-line"), / in\b/);

    await press(`${bar} [data-unit="mm"]`);
    await page.waitForFunction(() => document.querySelector('.titlebar .unit-seg [aria-checked="true"]')?.dataset.unit === "mm");
    await page.waitForFunction(() => / mm\b/.test(document.querySelector(".live-line")?.textContent || ""));
    await shot(page, "unit-title-bar-mm");

    // The keyboard moves the choice like any radio group, and the focus stays on it.
    await page.focus(`${bar} [data-unit="mm"]`);
    await page.keyboard.press("ArrowRight");
    await page.waitForFunction(() => document.querySelector('.titlebar .unit-seg [aria-checked="true"]')?.dataset.unit === "cm");
    assert.equal(await page.evaluate(() => document.activeElement?.dataset.unit), "cm");

    await press(".tb-menu");
    await page.waitForSelector(".nav-root.open");
    await press('.nav-item[data-act="settings"]');
    const panel = ".panel .set-units";
    await page.waitForSelector(panel);
    assert.equal(await checkedUnit(page, panel), "cm");
    await press(`${panel} [data-unit="in"]`);
    await page.waitForFunction(() => document.querySelector('.panel .set-units [aria-checked="true"]')?.dataset.unit === "in");
    assert.equal(await page.textContent(".set-unit"), "IN");
    await shot(page, "unit-settings-in");
    await press(".panel-close");
    await page.waitForSelector(".panel", { state: "detached" });
    assert.equal(await checkedUnit(page, bar), "in");
    await page.waitForFunction(() => / in\b/.test(document.querySelector(".live-line")?.textContent || ""));
  });
});

// Screen height of a drawing label and screen width of the drawing's widest shape outside the label layer.
const fullScreenSizes = (page) =>
  page.evaluate(() => {
    const svg = document.querySelector(".fs-view svg");
    const label = [...svg.querySelectorAll("text")].find((t) => t.textContent.includes("Cut width"));
    const labelLayers = new Set([...svg.querySelectorAll("text")].map((t) => t.parentElement));
    const shapes = [...svg.querySelectorAll("path, polyline, polygon, line")].filter((n) => !labelLayers.has(n.parentElement));
    const widest = Math.max(...shapes.map((n) => n.getBoundingClientRect().width));
    return { label: label.getBoundingClientRect().height, geometry: widest, zoom: Number(document.querySelector(".fs-view").dataset.zoom) };
  });

for (const [name, size, hint] of [
  ["PC", PC, "Scroll to zoom · drag to pan · click a line for its dimension · double-click to reset"],
  ["tablet", TABLET_LANDSCAPE, "Pinch to zoom · drag with one finger · tap a line for its dimension · double-tap to reset"],
]) {
  test(`${name} full screen: every tool shows and works, labels keep their size while the geometry zooms`, { timeout: JOURNEY_MS }, async () => {
    await withApp(browser, size, async (page, press) => {
      await press('.lib-item[data-key="t1"]');
      await page.waitForSelector('.fig-box[data-fig="main"] svg');
      await press(".fig-full");
      await page.waitForSelector(".fs-view svg");
      await page.waitForFunction(() => document.querySelector(".fs-view")?.dataset.zoom === "1");
      assert.equal(await page.textContent(".fs-hint"), hint);
      // Nothing lies over the tools while the toolbar is out.
      assert.equal(await page.isVisible(".fs-handle"), false);
      for (const label of ["Exit full screen", "Zoom out", "Zoom in", "Reset"]) {
        const tool = page.locator(`.fs-toolbar button:is([aria-label="${label}"], :text-is("${label}"))`);
        const box = await tool.boundingBox();
        const onTop = await page.evaluate(([x, y]) => document.elementFromPoint(x, y)?.closest("button")?.textContent, [box.x + box.width / 2, box.y + box.height / 2]);
        assert.equal(onTop, await tool.textContent(), `${label} is covered`);
        assert.ok(box.x + box.width <= size.viewport.width, `${label} runs off the screen`);
      }
      const before = await fullScreenSizes(page);
      for (let i = 0; i < 3; i++) await press('.fs-toolbar [aria-label="Zoom in"]');
      await page.waitForFunction(() => Number(document.querySelector(".fs-view").dataset.zoom) > 3.3);
      const zoomed = await fullScreenSizes(page);
      assert.ok(zoomed.geometry > 3 * before.geometry, JSON.stringify({ before, zoomed }));
      assert.ok(Math.abs(zoomed.label / before.label - 1) < 0.1, JSON.stringify({ before, zoomed }));
      await page.screenshot({ path: path.join(ARTIFACTS, `fullscreen-${name}-zoomed.png`) });
      await press('.fs-toolbar .fs-tool:text-is("Reset")');
      await page.waitForFunction(() => document.querySelector(".fs-view").dataset.zoom === "1");
      const reset = await fullScreenSizes(page);
      assert.ok(Math.abs(reset.geometry - before.geometry) < 1 && Math.abs(reset.label - before.label) < 0.5, JSON.stringify({ before, reset }));

      // The toolbar hides after a while; the handle then brings it back.
      await page.waitForSelector(".fs-toolbar.hidden");
      await page.waitForSelector(".fs-handle", { state: "visible" });
      await press(".fs-handle");
      await page.waitForSelector(".fs-toolbar:not(.hidden)");
      assert.equal(await page.isVisible(".fs-handle"), false);
      await press(".fs-close");
      await page.waitForSelector(".fs-view", { state: "detached" });
    });
  });
}

test("wording: quick fill names fields by their labels and inches in words, one record is one entry", { timeout: JOURNEY_MS }, async () => {
  await withApp(browser, PC, async (page, press) => {
    await press('.lib-item[data-key="t1"]');
    await page.waitForSelector(".quick-fill");
    assert.equal(await page.textContent(".quick-fill .sum-sub"), "Calculate jacketing circumference in inches");
    const targets = await page.$$eval(".qf-target option", (ns) => ns.map((n) => n.textContent));
    assert.ok(targets.length >= 2, JSON.stringify(targets));
    assert.deepEqual(targets.filter((t) => /\(t1_/.test(t)), []);
    assert.ok(targets.includes("Header Circumference"), JSON.stringify(targets));
    await press(".flow-next");
    await press(".act-record");
    await page.waitForFunction(() => /Saved/.test(document.querySelector(".act-record")?.textContent || ""));
    await press(".tb-menu");
    await press('.nav-item[data-view="log"]');
    await page.waitForSelector(".list-page");
    assert.ok((await page.textContent(".list-page")).includes("Recent on this device: 1 entry"), await page.textContent(".list-page"));
  });
});
