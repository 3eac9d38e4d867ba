// What the fitter is told while entering a tee: which example values the drawing rests on, one message for
// one bad field (beside it, under its label) with the last good drawing kept and marked, and a warning, not
// a refusal, for a value far outside the fitting's usual sizes. At both tablet sizes with touch and at a
// shop PC's size; screenshots go to the artefacts folder.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { launch, ARTIFACTS } from "./harness.mjs";
import { withApp } from "./app_session.mjs";

const JOURNEY_MS = 180_000;
const SIZES = [
  ["768x1024-touch", { viewport: { width: 768, height: 1024 }, touch: true }],
  ["1024x768-touch", { viewport: { width: 1024, height: 768 }, touch: true }],
  ["1366x768", { viewport: { width: 1366, height: 768 } }],
];

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

const shot = (page, name) => page.screenshot({ path: path.join(ARTIFACTS, name + ".png") });
const refreshes = (page) => page.evaluate(() => Number(document.querySelector(".calc-page")?.dataset.refreshed) || 0);

// Types into a box and waits for the page to show the engine's answer to it.
async function type(page, id, text) {
  const n = await refreshes(page);
  await page.fill("#in-" + id, text);
  await page.waitForFunction((k) => Number(document.querySelector(".calc-page")?.dataset.refreshed) > k, n);
}

// Every visible text of the page that says the result failed, with where it stands.
const errorTexts = (page, title) =>
  page.evaluate(
    (t) =>
      [...document.querySelectorAll("body *")]
        .filter((n) => n.children.length === 0 && n.textContent.includes(t) && n.getClientRects().length)
        .map((n) => n.closest(".field, .figures-area, .live-line, .toast")?.className || n.parentElement.className),
    title,
  );

for (const [name, size] of SIZES) {
  test(`${name}: example values are named, one bad field gets one message beside it and the last drawing stays greyed`, { timeout: JOURNEY_MS }, async () => {
    await withApp(browser, size, async (page, press) => {
      await press('.lib-item[data-key="t1"]');
      await page.waitForSelector('.fig-box[data-fig="main"] svg');

      // Nothing typed yet: the figures and the key rows say what they were made from.
      const examples = await page.textContent(".figures-area > .example-note");
      assert.match(examples, /^Using example values for: Header Circumference \(450\.00 in\), Branch Circumference \(200\.00 in\), Branch Rise Length \(50\.00 in\)/);
      await press(".flow-next");
      await page.waitForSelector(".key-dims .example-note");
      assert.equal(await page.textContent(".key-dims .example-note"), examples);
      // One numbering: each key row shows the disc of its dimension on the drawing beside its plain row number.
      const rows = await page.evaluate(() =>
        [...document.querySelectorAll(".key-row")].map((r) => [r.querySelector(".key-name span").textContent, r.querySelector(".callout-mark")?.textContent || "", r.querySelector(".row-no").textContent]),
      );
      assert.deepEqual(rows.slice(0, 5), [
        ["Branch tee length", "3", "1"],
        ["Stock height", "4", "2"],
        ["Cut width", "1", "3"],
        ["Max trim value", "5", "4"],
        ["Division pitch", "2", "5"],
      ]);
      const drawn = await page.evaluate(() => [...document.querySelectorAll('.fig-box[data-fig="main"] svg circle + text')].map((t) => t.textContent));
      for (const [row, mark] of rows) if (mark) assert.ok(drawn.includes(mark), `${row}: ${mark} is drawn`);
      const looks = await page.evaluate(() => {
        const style = (s) => getComputedStyle(document.querySelector(s));
        return [style(".key-row .callout-mark").borderRadius, style(".key-row .row-no").borderRadius];
      });
      assert.equal(looks[0], "50%", "a callout mark is a disc");
      assert.notEqual(looks[1], "50%", "a row number is not");
      await page.locator(".key-dims").scrollIntoViewIfNeeded();
      await shot(page, `inputs-${name}-key-marks`);
      await press(".flow-back");
      await page.waitForSelector("#in-t1_Cm:visible");

      // Only the header typed: the hidden branch example is the larger one, and the page says so once.
      const good = await page.innerHTML('.fig-box[data-fig="main"]');
      await type(page, "t1_Cm", "12 3/8");
      const wrap = '.field[data-id="t1_Cb"]';
      await page.waitForSelector(`${wrap} .field-error`);
      assert.equal(
        await page.textContent(`${wrap} .field-error`),
        "Branch larger than main: Branch circumference cannot exceed main circumference. This used the example value 200.00 in for Branch Circumference.",
      );
      assert.equal(await page.getAttribute("#in-t1_Cb", "aria-invalid"), "true");
      assert.deepEqual(await errorTexts(page, "Branch larger than main"), ["field result-error"], "the message shows once, beside its field");
      assert.equal(await page.locator(".figures-area .alert-error").count(), 0);
      // The last good drawing stays, greyed and marked, and its tools wait for a good result.
      assert.equal(await page.getAttribute(".figures-area", "class"), "figures-area stale");
      assert.equal(await page.innerHTML('.fig-box[data-fig="main"]'), good);
      assert.equal(await page.textContent('.fig-section[data-fig="main"] .stale-mark'), "not updated");
      assert.equal(await page.locator(".fig-tools button:not([disabled])").count(), 0);
      assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector(".fig-box")).pointerEvents), "none");
      assert.equal(await page.textContent(".live-line"), "Not updated · fix Branch Circumference");
      await shot(page, `inputs-${name}-branch-larger`);

      // The live line's link puts the caret in the field; typing a real branch brings the drawing back.
      await press(".live-goto");
      assert.equal(await page.evaluate(() => document.activeElement?.id), "in-t1_Cb");
      await type(page, "t1_Cb", "11");
      await page.waitForFunction(() => !document.querySelector(".figures-area.stale, .stale-mark, .field-error"));
      assert.notEqual(await page.innerHTML('.fig-box[data-fig="main"]'), good);
      assert.equal(await page.getAttribute("#in-t1_Cb", "aria-invalid"), null);
      assert.match(await page.textContent(".figures-area > .example-note"), /^Using example values for: Branch Rise Length \(50\.00 in\), Seam Lap Allowance \(2\.50 in\)$/);

      // An unreadable rise: its own reading problem is the one message, under the field's label.
      await type(page, "t1_L", "1-2");
      await page.waitForSelector('.field[data-id="t1_L"] .field-problem');
      assert.deepEqual(await errorTexts(page, "Branch Rise Length requires a valid number"), ["field invalid"]);
      assert.equal(await page.locator(".field-error").count(), 0);
      assert.equal(await page.getAttribute(".figures-area", "class"), "figures-area stale");

      // A rise with extra digits computes, with a warning beside it and nothing greyed.
      await type(page, "t1_L", "99999");
      await page.waitForSelector('.field[data-id="t1_L"] .field-warn');
      assert.equal(
        await page.textContent('.field[data-id="t1_L"] .field-warn'),
        "Branch Rise Length of 99999.00 in is far beyond the usual size of this fitting (up to about 472 in); the drawing is made, but check the number of digits.",
      );
      assert.equal(await page.getAttribute("#in-t1_L", "aria-invalid"), null);
      assert.equal(await page.locator(".figures-area.stale, .field-problem").count(), 0);
      await page.waitForSelector('.fig-box[data-fig="main"] svg');
      await shot(page, `inputs-${name}-far-outside`);
      await type(page, "t1_L", "6");
      await page.waitForFunction(() => !document.querySelector(".field-warn"));

      // Large Text enlarges the drawing's labels, not its lines.
      const measure = () =>
        page.evaluate(() => {
          const svg = document.querySelector('.fig-box[data-fig="main"] svg');
          const label = [...svg.querySelectorAll("text")].find((t) => t.textContent.startsWith("Cut width"));
          return { label: label.getBoundingClientRect().height, drawing: Math.max(...[...svg.querySelectorAll("path, polyline, polygon")].map((n) => n.getBoundingClientRect().width)) };
        });
      const small = await measure();
      await press(".tb-menu");
      await press('.nav-item[data-act="settings"]');
      await press('.set-btn:has-text("Large Text")');
      await page.waitForFunction(() => document.documentElement.dataset.big === "1");
      await page.keyboard.press("Escape");
      await page.waitForFunction(() => document.querySelector('.fig-box[data-fig="main"] svg text[transform]'));
      const big = await measure();
      assert.ok(big.label > small.label * 1.2, `label ${small.label} → ${big.label}`);
      assert.ok(small.drawing > 100 && Math.abs(big.drawing - small.drawing) < small.drawing * 0.05, `drawing ${small.drawing} → ${big.drawing}`);
      await shot(page, `inputs-${name}-large-text`);
    });
  });
}

const unitIs = (page, u) => page.waitForFunction((x) => document.querySelector('.titlebar .unit-seg [aria-checked="true"]')?.dataset.unit === x, u);

for (const [name, size] of SIZES) {
  test(`${name}: a typed fraction comes back after a unit round trip, the record says what was saved and links to it, settings show their state`, { timeout: JOURNEY_MS }, async () => {
    await withApp(browser, size, async (page, press) => {
      await press('.lib-item[data-key="t1"]');
      await page.waitForSelector('.fig-box[data-fig="main"] svg');
      await type(page, "t1_Cm", "37 3/4");
      await type(page, "t1_Cb", "12 3/8");

      // in → mm shows the converted number; back in inches the fraction is as it was typed.
      await press('.titlebar .unit-seg [data-unit="mm"]');
      await unitIs(page, "mm");
      await page.waitForFunction(() => document.querySelector("#in-t1_Cm")?.value === "958.85");
      await press('.titlebar .unit-seg [data-unit="in"]');
      await unitIs(page, "in");
      await page.waitForFunction(() => document.querySelector("#in-t1_Cm")?.value === "37 3/4");
      assert.equal(await page.inputValue("#in-t1_Cb"), "12 3/8");

      // Saving: the project name is offered beside the button, and what was saved stays in view.
      await press(".flow-next");
      await page.waitForSelector("#save-project:visible");
      assert.equal(await page.inputValue("#save-project"), "");
      await page.fill("#save-project", "Boiler 3 header");
      await page.waitForFunction(async () => (await (await fetch("/ipc/component.open", { method: "POST", body: '{"key":"t1"}' })).json()).project.projectName === "Boiler 3 header");
      await press(".act-record");
      await page.waitForSelector(".saved-record");
      const saved = await page.textContent(".saved-record");
      assert.match(saved, /^Saved to the Project Log: 90° Tee \(Concentric \/ Eccentric\) · \d{4}-\d\d-\d\d \d\d:\d\d/);
      assert.ok(saved.includes("Header Circumference 37.75 in  Branch Circumference 12.375 in  Branch Rise Length 50 in · in · "), saved);
      assert.ok(saved.includes("Boiler 3 header"), saved);
      await shot(page, `saving-${name}-saved`);

      // The link opens the Project Log at that record, marked.
      await press(".saved-open");
      await page.waitForFunction(() => document.querySelector(".tb-title")?.textContent === "Project Log");
      await page.waitForSelector(".row.just-saved");
      assert.equal(await page.locator(".row.just-saved").count(), 1);
      assert.match(await page.textContent(".row.just-saved .row-line"), /Header Circumference 37\.75 in/);
      assert.match(await page.textContent(".row.just-saved .row-meta"), /^Boiler 3 header · Manual/);
      assert.equal(await page.evaluate(() => document.activeElement?.classList.contains("row-note")), true);

      // Settings: each tile says what it is set to, and says it again after a press.
      await press(".tb-menu");
      await press('.nav-item[data-act="settings"]');
      const big = '.set-btn:has-text("Large Text")';
      const theme = '.set-btn:has-text("Light / Dark")';
      await page.waitForSelector(big);
      assert.equal(await page.textContent(`${big} .set-state`), "Off");
      assert.equal(await page.getAttribute(big, "aria-pressed"), "false");
      assert.match(await page.textContent(`${theme} .set-state`), /^(Light|Dark) · follows system$/);
      await press(big);
      await page.waitForFunction((s) => document.querySelector(s + " .set-state")?.textContent === "On", ".settings .set-btn[aria-pressed]");
      assert.equal(await page.getAttribute(big, "aria-pressed"), "true");
      await press(theme);
      await page.waitForFunction(() => /^(Light|Dark)$/.test([...document.querySelectorAll(".set-state")].at(-1)?.textContent || ""));
      await shot(page, `saving-${name}-settings`);
    });
  });
}

const toastTexts = (page) => page.evaluate(() => [...document.querySelectorAll(".toast-text")].map((n) => n.textContent));

for (const [name, size] of SIZES) {
  test(`${name}: the work order takes a quantity, refuses a part of one, and saves under a plain file name that qpdf reads`, { timeout: JOURNEY_MS }, async () => {
    await withApp(browser, size, async (page, press) => {
      await press('.lib-item[data-key="t1"]');
      await page.waitForSelector('.fig-box[data-fig="main"] svg');
      // The project's material and gauge, which the sheet prints beside the quantity.
      await press(".project-info > summary");
      await page.selectOption("#in-material", "aluminum");
      await page.selectOption("#in-gauge", "0.50");
      await page.waitForFunction(() => document.querySelector(".project-summary")?.textContent.startsWith("Aluminum Jacketing"));
      await press(".flow-next");
      await press(".more-actions > summary");
      await press(".act-workorder");
      await page.waitForSelector(".wo-panel");
      assert.equal(await page.inputValue("#wo-quantity"), "1");
      const number = await page.inputValue("#wo-number");

      for (const bad of ["2.5", "four", "0"]) {
        await page.fill("#wo-quantity", bad);
        // One notice shows at a time: the old one goes first, so the same text coming back is this attempt's.
        await page.evaluate(() => document.getElementById("toast-host")?.replaceChildren());
        await press(".wo-save");
        await page.waitForFunction(() => document.querySelector(".toast-text") && !document.querySelector(".wo-save").disabled);
        assert.equal((await toastTexts(page)).at(-1), "Generation failed: The quantity must be a whole number from 1 to 9999.", bad);
      }

      await page.fill("#wo-quantity", "4");
      const download = page.waitForEvent("download");
      await press(".wo-save");
      const pdf = await download;
      assert.equal(pdf.suggestedFilename(), `90-Tee-Concentric-WO-${number}.pdf`);
      const file = path.join(ARTIFACTS, `work-order-${name}.pdf`);
      await pdf.saveAs(file);
      execFileSync("qpdf", ["--check", file]);
      await shot(page, `work-order-${name}-saved`);
    });
  });
}
