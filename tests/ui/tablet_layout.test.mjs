// The page on a shop PC and on a 10-inch tablet held either way: every control a finger has to hit is at
// least 44 px each way on a touch screen, upright the drawing spans the page above the inputs, and at no
// width does one text run over another. Every journey gets its own server on a fresh data folder.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { launch, ARTIFACTS } from "./harness.mjs";
import { withApp } from "./app_session.mjs";
import { smallControls, overlappingTexts } from "./layout_probe.mjs";

const JOURNEY_MS = 240_000;
const TOUCH_MIN = 44;

const SIZES = [
  { name: "tablet-portrait", viewport: { width: 768, height: 1024 }, touch: true },
  { name: "tablet-landscape", viewport: { width: 1024, height: 768 }, touch: true },
  { name: "shop-pc", viewport: { width: 1366, height: 768 }, touch: false },
];

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

// The screens a fitter goes through, each with the part of the page that is in front.
const SCENES = [
  { name: "home", root: "#app", enter: async () => {} },
  {
    name: "inputs",
    root: "#app",
    enter: async (page, press) => {
      await press('.lib-item[data-key="t1"]');
      await page.waitForSelector('.fig-box[data-fig="main"] svg');
    },
  },
  {
    // One bad field: its message beside it, the live line's link to it, the last drawing kept and marked.
    name: "field-error",
    root: "#app",
    enter: async (page) => {
      await page.fill("#in-t1_Cm", "12 3/8");
      await page.waitForSelector('.field[data-id="t1_Cb"] .field-error');
      await page.waitForSelector(".live-goto");
    },
    leave: async (page) => {
      await page.fill("#in-t1_Cm", "450");
      await page.waitForFunction(() => !document.querySelector(".field-error, .figures-area.stale"));
    },
  },
  {
    name: "full-screen",
    root: ".fs-view",
    enter: async (page, press) => {
      await press(".fig-full");
      await page.waitForSelector(".fs-view svg");
    },
    leave: async (page, press) => {
      await press(".fs-close");
      await page.waitForSelector(".fs-view", { state: "detached" });
    },
  },
  {
    name: "review",
    root: "#app",
    enter: async (page, press) => {
      await press(".flow-next");
      await page.waitForSelector(".action-section");
    },
  },
  {
    // A record saved: the project box beside the button and what was saved, with its link.
    name: "saved-record",
    root: "#app",
    enter: async (page, press) => {
      if (!(await page.isVisible(".act-record"))) await press(".more-actions > summary");
      await page.fill("#save-project", "Boiler 3 header");
      await press(".act-record");
      await page.waitForSelector(".saved-record .saved-open");
      // Saving brings the line into view; the sticky title bar over scrolled content is not text over text.
      await page.evaluate(() => window.scrollTo(0, 0));
      await page.waitForFunction(() => window.scrollY === 0);
    },
  },
  {
    name: "drawing-export",
    root: ".panel",
    enter: async (page, press) => {
      if (!(await page.isVisible(".act-drawing"))) await press(".more-actions > summary");
      await press(".act-drawing");
      await page.waitForSelector(".panel .exp-dxf");
    },
    leave: async (page, press) => {
      await press(".panel-close");
      await page.waitForSelector(".panel", { state: "detached" });
    },
  },
  {
    name: "work-order",
    root: ".panel",
    enter: async (page, press) => {
      await press(".act-workorder");
      await page.waitForSelector(".panel .wo-quantity");
    },
    leave: async (page, press) => {
      await press(".panel-close");
      await page.waitForSelector(".panel", { state: "detached" });
    },
  },
  {
    name: "menu",
    root: ".nav-drawer",
    enter: async (page, press) => {
      await press(".tb-menu");
      await page.waitForSelector(".nav-root.open");
      await page.waitForFunction(() => document.querySelector(".nav-drawer").getBoundingClientRect().left >= 0);
    },
  },
  {
    name: "settings",
    root: ".panel",
    enter: async (page, press) => {
      await press('.nav-item[data-act="settings"]');
      await page.waitForSelector(".panel .settings");
    },
  },
];

for (const size of SIZES) {
  test(`${size.name} ${size.viewport.width}×${size.viewport.height}: ${size.touch ? "touch targets and " : ""}no text over text`, { timeout: JOURNEY_MS }, async () => {
    // CNC mode, since it shows the most: the machine outline and the drawing export besides the rest.
    await withApp(browser, { ...size, mode: "auto" }, async (page, press) => {
      const problems = [];
      for (const scene of SCENES) {
        await scene.enter(page, press);
        await page.screenshot({ path: path.join(ARTIFACTS, `layout-${size.name}-${scene.name}.png`), fullPage: scene.root === "#app" });
        if (size.touch)
          for (const p of await page.evaluate(smallControls, [scene.root, TOUCH_MIN])) problems.push(`${scene.name}: ${p} is smaller than ${TOUCH_MIN} px`);
        for (const p of await page.evaluate(overlappingTexts, scene.root)) problems.push(`${scene.name}: ${p}`);
        if (scene.leave) await scene.leave(page, press);
      }
      assert.deepEqual(problems, []);
    });
  });
}

test("tablet upright: one column with the drawing across the full width above the inputs", { timeout: JOURNEY_MS }, async () => {
  await withApp(browser, SIZES[0], async (page, press) => {
    await press('.lib-item[data-key="t1"]');
    await page.waitForSelector('.fig-box[data-fig="main"] svg');
    const box = (s) => page.locator(s).boundingBox();
    const [calc, figs, inputs, svg] = await Promise.all([box(".calc-page"), box(".figures-area"), box(".input-area"), box('.fig-box[data-fig="main"] svg')]);
    assert.ok(Math.abs(figs.width - calc.width) < 1, `the drawing area is ${figs.width} px of ${calc.width} px`);
    assert.ok(Math.abs(inputs.width - calc.width) < 1, `the inputs are ${inputs.width} px of ${calc.width} px`);
    assert.ok(inputs.y >= figs.y + figs.height - 1, "the inputs start below the drawing");
    assert.ok(svg.width > 0.9 * calc.width, `the drawing itself is ${svg.width} px wide`);
  });
});
