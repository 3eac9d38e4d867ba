// The nesting page end to end in Debian's chromium against `plyforge serve`: each journey on a fresh server and
// data folder. Gestures are real input: the mouse for drags, the browser's own touch points (through the
// DevTools protocol) for the two-finger turn, the keyboard for the keyboard journey. Output files are read by
// readers that did not write them: ezdxf for the sheet DXF, LinuxCNC's rs274 for the program.
import { test, before, after, afterEach } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { launch, startServe, ARTIFACTS, ROOT } from "./harness.mjs";

const PYTHON = existsSync("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
const JOURNEY_MS = 240_000;
const WAIT = { timeout: 60_000 };

let browser;
let serve;
let context;
let page;

before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});
afterEach(async () => {
  await context?.close();
  context = null;
  await serve?.stop();
  serve = null;
});

async function openApp() {
  serve ??= await startServe();
  context = await browser.newContext({ viewport: { width: 1400, height: 950 }, acceptDownloads: true, hasTouch: true });
  page = await context.newPage();
  page.on("pageerror", (e) => console.log("page error:", e.message));
  await page.goto(serve.url);
  await page.waitForSelector("html[data-ready='1']");
  await page.click('.mode-prompt .mode-choice[data-mode="auto"]');
  await page.waitForFunction(() => document.querySelector(".tb-badge")?.textContent === "CNC");
}

// The engine's view of the open job, asked the way the page asks it.
const view = () => page.evaluate(async () => (await (await fetch("/ipc/nesting.view", { method: "POST", body: "{}" })).json()).view);

// A cut-order number where it reads: its number and the start of its path in sheet millimetres (half a text
// size left of and below the text's origin), to 0.01 mm.
const centi = (v) => Math.round(v * 100) / 100 + 0; // + 0: no -0

// What step ② shows — its parts (id, outline, selection), the cut-order numbers and where they stand, the
// cut-order list, the status and the undo count — is the engine's view of the job.
async function drawnIsView() {
  const v = await view();
  await page.waitForFunction((n) => Number(document.querySelector(".np-page")?.dataset.undo) === n, v.undoSteps, WAIT);
  const shown = await page.evaluate(() => ({
    parts: [...document.querySelectorAll(".np-preview .np-parts .np-part")].map((g) => [g.getAttribute("data-id"), g.querySelector(".np-outline").getAttribute("d"), g.classList.contains("np-selected")]),
    // Each number the canvas drew, brought back to sheet millimetres through the drawing's own transform,
    // and whether the canvas has ink where it was drawn.
    numbers: (() => {
      const canvas = document.querySelector(".np-preview-stage .np-numbers");
      const { sizeMm, at } = canvas.drawnNumbers;
      const onScreen = canvas.getBoundingClientRect();
      const toSheet = document.querySelector(".np-preview .np-flip").getScreenCTM().inverse();
      const ratio = canvas.width / onScreen.width;
      const ink = canvas.getContext("2d");
      return at.map(({ text, x, y }) => {
        const p = new DOMPoint(onScreen.left + x, onScreen.top + y).matrixTransform(toSheet);
        const pixels = ink.getImageData(Math.floor(x * ratio), Math.floor(y * ratio - 4), 6, 4).data;
        const inked = pixels.some((v, i) => i % 4 === 3 && v > 0);
        return [text, p.x - sizeMm / 2, p.y - sizeMm / 2, inked];
      });
    })(),
    rows: [...document.querySelectorAll(".np-cut-list li")].map((li) => li.firstChild.textContent),
    status: document.querySelector(".np-status").textContent,
  }));
  shown.numbers = shown.numbers.map(([n, x, y, inked]) => [n, centi(x), centi(y), inked]);
  assert.deepEqual(shown, {
    parts: v.parts.map((p) => [p.id, p.d, p.id === v.selected]),
    numbers: v.cutNumbers.map((n) => [String(n.n), centi(n.x), centi(n.y), true]),
    rows: v.cutRows.map((r) => r.text),
    status: v.status,
  });
}

// What the full-screen canvas shows — its parts (id, outline, selection), the selected part's box and the
// statistics — is the engine's view of the job.
async function canvasIsView() {
  const v = await view();
  await page.waitForFunction((n) => Number(document.querySelector(".nc-overlay")?.dataset.undo) === n, v.undoSteps, WAIT);
  const shown = await page.evaluate(() => {
    const box = document.querySelector(".nc-svg .nc-sel-box");
    return {
      parts: [...document.querySelectorAll(".nc-svg .np-parts .np-part")].map((g) => [g.getAttribute("data-id"), g.querySelector(".np-outline").getAttribute("d"), g.classList.contains("np-selected")]),
      selBox: box && ["x", "y", "width", "height"].map((k) => Number(box.getAttribute(k))),
      nested: document.querySelector(".nc-stats").textContent.match(/Nested (\d+) parts/)[1],
    };
  });
  const sel = v.parts.find((p) => p.id === v.selected);
  assert.deepEqual(shown, {
    parts: v.parts.map((p) => [p.id, p.d, p.id === v.selected]),
    selBox: sel ? [sel.box.minX, sel.box.minY, sel.box.maxX - sel.box.minX, sel.box.maxY - sel.box.minY] : null,
    nested: String(v.onSheet),
  });
}

const stepIs = (step) => page.waitForSelector(`.np-page[data-step="${step}"]`, WAIT);
const statusLine = () => page.textContent(".np-status-line");

// Shop-sized inputs (in inches) whose pieces fit a 1500 × 3000 mm sheet.
const SIZES = {
  t1: { t1_Cm: "45", t1_Cb: "20", t1_L: "10" },
  t3: { t3_C: "30", t3_H: "5", t3_L: "10" },
};

const refreshCount = () => page.evaluate(() => Number(document.querySelector(".calc-page")?.dataset.refreshed || 0));

async function setField(id, text) {
  const box = page.locator("#in-" + id);
  const n = await refreshCount();
  await box.fill(text);
  await page.waitForFunction((c) => Number(document.querySelector(".calc-page")?.dataset.refreshed || 0) > c, n, WAIT);
}

// The component's input steps up to "Review & Export", where its CNC actions are.
async function toReview(key) {
  await page.click(`.lib-item[data-key="${key}"]`);
  await page.waitForSelector(`.calc-page[data-key="${key}"]`, WAIT);
  for (const [id, text] of Object.entries(SIZES[key] || {})) await setField(id, text);
  for (let i = 0; i < 8 && !(await page.isVisible(".act-nest")); i++) {
    const before = await page.textContent(".step-count");
    await page.click(".flow-next");
    await page.waitForFunction((b) => document.querySelector(".step-count")?.textContent !== b || !!document.querySelector(".act-nest")?.getClientRects().length, before, WAIT);
  }
  await page.waitForSelector(".act-nest", WAIT);
}

async function nestComponent(key) {
  await toReview(key);
  await page.click(".act-nest");
}

// Step ① → "Next": the sheet is nested off the request; the page follows the progress to step ②.
async function nextToArrange() {
  await stepIs("1");
  await page.click(".np-next");
  await stepIs("2");
}

async function goHome() {
  for (let i = 0; i < 8; i++) {
    if (await page.isVisible(".lib-item")) return;
    const before = await page.evaluate(() => document.querySelector("#main")?.firstElementChild);
    await page.click(".tb-back");
    await page.waitForFunction((b) => document.querySelector("#main")?.firstElementChild !== b || !!document.querySelector(".step-count"), before, WAIT);
    await page.waitForSelector(".lib-item, .calc-page", WAIT);
  }
  await page.waitForSelector(".lib-item", WAIT);
}

// The screen centre of a part on the preview.
const partCentre = (id, scope = ".np-preview") =>
  page.evaluate(
    ([pid, sel]) => {
      const g = document.querySelector(`${sel} .np-part[data-id="${pid}"]`);
      const r = g.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    },
    [id, scope],
  );

async function drag(from, to, steps = 12) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps });
}

function rs274(file) {
  const home = mkdtempSync(path.join(os.tmpdir(), "pf-rs274-"));
  const out = execFileSync("sh", ["-c", `HOME='${home}' rs274 -g '${file}' 2>'${home}/err'; cat '${home}/err' >&2`], { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });
  return out;
}

// An export button pressed: the components' pieces carry no material record, so the page asks first.
async function exported(selector) {
  const download = page.waitForEvent("download", WAIT);
  await page.click(selector);
  const asked = await page.waitForSelector(".np-dialog", WAIT);
  assert.match(await asked.textContent(), /pieces are missing material or plate thickness records/);
  await page.click(".np-dialog .btn-primary");
  return download;
}

const journeys = [];
const journey = (name, fn) => journeys.push([name, fn]);

journey("two components nested, a refused drag snaps back, a two-finger turn, three undos, the draft after a reload, program and sheet DXF read back", async () => {
  await openApp();
  await nestComponent("t1");
  await nextToArrange();
  const first = await view();
  assert.ok(first.parts.length >= 1);
  assert.equal(first.autoRan, true);

  // A second component joins the same job after the start question.
  await goHome();
  await nestComponent("t3");
  await page.waitForSelector(".np-start", WAIT);
  assert.match(await page.textContent(".np-start p"), /^Previous nesting detected: \d+ items · Sheet 1500 × 3000 mm\. Choose whether to continue/);
  await page.click(".np-start-continue");
  await nextToArrange();
  const both = await view();
  assert.ok(both.parts.length > first.parts.length, "the second component's pieces were added");
  assert.equal(both.tray.length, 0);

  // Dragging one part onto another: refused while dragging, back where it was on release, no undo step.
  const [a, b] = both.parts;
  await drag(await partCentre(a.id), await partCentre(b.id));
  await page.waitForFunction(() => document.querySelector(".np-status-line").textContent.startsWith("This position is not allowed: "), null, WAIT);
  assert.equal(await page.locator(`.np-preview .np-part[data-id="${a.id}"].np-refused`).count(), 1);
  await page.mouse.up();
  await page.waitForFunction(() => !document.querySelector(".np-preview .np-refused"), null, WAIT);
  const afterRefusal = await view();
  assert.equal(afterRefusal.undoSteps, both.undoSteps);
  assert.deepEqual(afterRefusal.parts[0].box, a.box);

  // Moved up into free sheet, then turned with two fingers on the full-screen canvas.
  const sheetTop = await page.evaluate(() => {
    const r = document.querySelector(".np-preview .np-sheet").getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height * 0.25 };
  });
  // An edit of a part redraws step ② in place: the preview stays the same node.
  const preview = await page.evaluateHandle(() => document.querySelector(".np-preview"));
  await drag(await partCentre(a.id), sheetTop);
  await page.mouse.up();
  await page.waitForFunction((n) => Number(document.querySelector(".np-page")?.dataset.undo) === n + 1, both.undoSteps, WAIT);
  const moved = (await view()).parts.find((p) => p.id === a.id);
  await drawnIsView();
  assert.equal(await page.evaluate((n) => document.querySelector(".np-preview") === n, preview), true, "the move redrew step ② in place");

  await page.click(".np-full");
  await page.waitForSelector(".nc-overlay", WAIT);
  const c = await partCentre(a.id, ".nc-svg");
  const cdp = await context.newCDPSession(page);
  const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
  await touch("touchStart", [{ x: c.x, y: c.y, id: 1 }]);
  await touch("touchMove", [{ x: c.x, y: c.y, id: 1 }, { x: c.x + 120, y: c.y, id: 2 }]);
  for (let i = 1; i <= 6; i++) {
    const t = (-Math.PI / 2) * (i / 6);
    await touch("touchMove", [{ x: c.x, y: c.y, id: 1 }, { x: c.x + 120 * Math.cos(t), y: c.y + 120 * Math.sin(t), id: 2 }]);
  }
  await touch("touchEnd", []);
  await page.waitForFunction((id) => document.querySelector(".nc-snap").textContent.startsWith("Rotated " + id + ": "), a.id, WAIT);
  const turned = (await view()).parts.find((p) => p.id === a.id);
  assert.equal(Math.round((((turned.angle - moved.angle) % 360) + 360) % 360), 90);
  const cx = (p) => [(p.box.minX + p.box.maxX) / 2, (p.box.minY + p.box.maxY) / 2];
  assert.ok(Math.hypot(cx(turned)[0] - cx(moved)[0], cx(turned)[1] - cx(moved)[1]) < 1e-6, "the committed turn keeps the box centre it was tested with");

  // Three undos: the turn, the move, and the second component's nesting.
  const steps = (await view()).undoSteps;
  for (let i = 0; i < 3; i++) await page.click(".nc-undo");
  await page.waitForFunction(async (n) => {
    const r = await (await fetch("/ipc/nesting.view", { method: "POST", body: "{}" })).json();
    return r.view.undoSteps === n - 3;
  }, steps, WAIT);
  await canvasIsView();
  await page.keyboard.press("Escape");
  await page.waitForSelector(".nc-overlay", { state: "detached" });
  await drawnIsView();
  // A narrower window: the cut-order numbers are drawn again where the narrower drawing puts them.
  const numbersWidth = () => page.evaluate(() => document.querySelector(".np-preview-stage .np-numbers").getBoundingClientRect().width);
  const wide = await numbersWidth();
  await page.setViewportSize({ width: 900, height: 950 });
  await page.waitForFunction(() => Math.abs(document.querySelector(".np-preview-stage .np-numbers").getBoundingClientRect().width - document.querySelector(".np-preview").clientWidth) < 1, null, WAIT);
  assert.ok((await numbersWidth()) < wide - 100, "the drawing narrowed with the window");
  await drawnIsView();
  await page.setViewportSize({ width: 1400, height: 950 });
  const undone = await view();
  assert.equal(undone.autoRan, false, "the second component's nesting was undone");

  // Reload: the page's address opens the nesting page again, and the job is found through the start question.
  await page.reload();
  await page.waitForSelector("html[data-ready='1']");
  assert.equal(new URL(page.url()).search, "?screen=nest&from=t3");
  await page.waitForSelector(".np-start", WAIT);
  assert.match(await page.textContent(".np-start p"), /^Previous nesting detected: \d+ items/);
  await page.click(".np-start-continue");
  await page.waitForSelector(".np-page[data-step]", WAIT);
  const again = await view();
  assert.equal(again.parts.length + again.tray.length, undone.parts.length + undone.tray.length);

  // Output: nest again, then the sheet DXF (ezdxf audit) and the program (rs274).
  if ((await page.getAttribute(".np-page", "data-step")) === "1") await nextToArrange();
  // A manual cut order, which choosing a start corner on step ④ clears again.
  await page.click(".np-cut-order summary");
  const sequence = (await view()).partSequence;
  await page.click(".np-cut-list .np-down:not([disabled])");
  await page.waitForFunction(async () => {
    const r = await (await fetch("/ipc/nesting.view", { method: "POST", body: "{}" })).json();
    return r.view.manualOrder;
  }, null, WAIT);
  assert.notDeepEqual((await view()).partSequence, sequence);
  await page.click(".np-next"); // ③
  await stepIs("3");
  const dxf = await exported(".np-export-dxf");
  assert.match(dxf.suggestedFilename(), /^Nesting-\d\d-\d\d\.dxf$/);
  const dxfPath = path.join(ARTIFACTS, "nesting-sheet.dxf");
  await dxf.saveAs(dxfPath);
  const [report] = JSON.parse(execFileSync(PYTHON, [path.join(ROOT, "tests/support/export_check.py"), dxfPath], { encoding: "utf8" }));
  assert.equal(report.ok, true, JSON.stringify(report));
  assert.deepEqual(report.errors, []);
  assert.ok(report.counts.CUT > 0);

  await page.click(".np-export-program");
  await stepIs("4");
  await page.selectOption("#np-corner", "top-right");
  await page.waitForFunction(() => document.querySelector(".np-status-line").textContent.includes("(the previous manual cut order was cleared)"), null, WAIT);
  const cornered = await view();
  assert.equal(cornered.manualOrder, false);
  await page.waitForSelector("#np-corner", WAIT);
  assert.equal(await page.inputValue("#np-corner"), "top-right");
  await page.click(".np-next");
  await stepIs("5");
  const program = await exported(".np-export-program-now");
  const programPath = path.join(ARTIFACTS, "nesting-program." + program.suggestedFilename().split(".").pop());
  await program.saveAs(programPath);
  const calls = rs274(programPath);
  assert.match(calls, /STRAIGHT_FEED|ARC_FEED/);
  assert.match(await statusLine(), /Machine files must still be checked and dry-run\.$/);
});

journey("the keyboard alone: open, nest, move, turn, delete and undo on the full-screen canvas", async () => {
  await openApp();
  await toReview("t1");
  const tabTo = async (selector) => {
    for (let i = 0; i < 300; i++) {
      if (await page.evaluate((s) => document.activeElement?.matches(s), selector)) return;
      await page.keyboard.press("Tab");
    }
    assert.fail("Tab never reached " + selector);
  };
  await tabTo(".act-nest");
  await page.keyboard.press("Enter");
  await stepIs("1");
  await tabTo(".np-next");
  await page.keyboard.press("Enter");
  await stepIs("2");
  await tabTo(".np-full");
  await page.keyboard.press("Enter");
  await page.waitForSelector(".nc-overlay", WAIT);
  const start = await view();
  const id = start.selected;
  const at = start.parts.find((p) => p.id === id);

  // Shift+Up: 10 mm up when free.
  await page.keyboard.press("Shift+ArrowUp");
  await page.waitForFunction((n) => document.querySelector(".nc-snap").textContent.startsWith("Moved "), null, WAIT);
  const up = (await view()).parts.find((p) => p.id === id);
  assert.ok(Math.abs(up.dy - at.dy - 10) < 1e-9, JSON.stringify([up.dy, at.dy]));
  await page.keyboard.press("0"); // fit: nothing in the layout changes
  await page.keyboard.press("Control+z");
  await page.waitForFunction(async (n) => {
    const r = await (await fetch("/ipc/nesting.view", { method: "POST", body: "{}" })).json();
    return r.view.undoSteps <= n;
  }, start.undoSteps, WAIT);
  await page.keyboard.press("Delete");
  await page.waitForFunction((pid) => document.querySelector(".nc-snap").textContent === "Deleted " + pid, id, WAIT);
  assert.ok(!(await view()).parts.some((p) => p.id === id));
  await page.keyboard.press("Control+z");
  await page.waitForFunction(async (pid) => {
    const r = await (await fetch("/ipc/nesting.view", { method: "POST", body: "{}" })).json();
    return r.view.parts.some((p) => p.id === pid);
  }, id, WAIT);
  await canvasIsView();
  await page.keyboard.press("Escape");
  await page.waitForSelector(".nc-overlay", { state: "detached" });
  await stepIs("2");
  await drawnIsView();
});

journey("an external DXF with one declared-millimetre layer becomes one part on step ①, split along the line drawn as it is typed; the full screen refuses an empty job", async () => {
  await openApp();
  const dxf = [
    "0", "SECTION", "2", "HEADER", "9", "$INSUNITS", "70", "4", "0", "ENDSEC",
    "0", "SECTION", "2", "ENTITIES",
    ...[[0, 0, 300, 0], [300, 0, 300, 200], [300, 200, 0, 200], [0, 200, 0, 0]].flatMap(([x1, y1, x2, y2]) => ["0", "LINE", "8", "PLATE", "10", x1, "20", y1, "11", x2, "21", y2]),
    "0", "ENDSEC", "0", "EOF", "",
  ].join("\n");
  await page.setInputFiles(".dxf-file", { name: "plate.dxf", mimeType: "application/dxf", buffer: Buffer.from(dxf) });
  await stepIs("1");
  const v = await view();
  assert.equal(v.tag, "external-import");
  assert.equal(v.parts.length, 1);
  assert.equal(v.external, true);
  await page.click(".np-next");
  await stepIs("2");

  // The split line is drawn on the tools screen's preview as the fields are typed, and only while all three
  // hold numbers; the split then cuts along it.
  const box = (await view()).parts[0].box;
  const middle = (box.minX + box.maxX) / 2;
  await page.click(".np-more");
  await stepIs("tools");
  const splitLine = () =>
    page.evaluate(() => {
      const l = document.querySelector(".np-tools .np-preview line.np-split");
      return l && Object.fromEntries(["x1", "y1", "x2", "y2"].map((k) => [k, Number(l.getAttribute(k))]));
    });
  assert.ok(await splitLine(), "the line of the default fields is drawn when the screen opens");
  const lineAt = (x) => page.waitForFunction((at) => {
    const l = document.querySelector(".np-tools .np-preview line.np-split");
    return !!l && Math.abs(Number(l.getAttribute("x1")) - at) < 1e-6 && Math.abs(Number(l.getAttribute("x2")) - at) < 1e-6;
  }, x, WAIT);
  await page.fill("#np-split-x", String(middle));
  await lineAt(middle);
  await page.fill("#np-split-angle", "");
  await page.waitForFunction(() => !document.querySelector(".np-tools .np-preview line.np-split"), null, WAIT);
  await page.fill("#np-split-angle", "90");
  await lineAt(middle);
  await page.click("button.np-split");
  await page.waitForFunction(() => document.querySelector(".np-page")?.dataset.parts === "2", null, WAIT);
  await lineAt(middle);
  const halves = (await view()).parts.map((p) => p.box);
  assert.ok(halves.some((b) => Math.abs(b.maxX - middle) < 1e-6) && halves.some((b) => Math.abs(b.minX - middle) < 1e-6), JSON.stringify(halves));
  await page.click(".np-back");
  await stepIs("2");
  await page.click(".np-undo");
  await page.waitForFunction(() => document.querySelector(".np-page")?.dataset.parts === "1", null, WAIT);

  await page.click(".np-delete");
  await page.waitForFunction(() => document.querySelector(".np-page")?.dataset.parts === "0", null, WAIT);
  await page.click(".np-full");
  await page.waitForFunction(() => document.querySelector(".np-status-line").textContent === "Add flat patterns before nesting", null, WAIT);
  assert.equal(await page.locator(".nc-overlay").count(), 0);
});

for (const [name, fn] of journeys) test(name, { timeout: JOURNEY_MS }, fn);
