// A tablet on the shop's network: `plyforge serve --lan` on the second loopback address (the test's stand-in
// for the machine's network address), opened once from the printed start address by a touch browser of
// tablet size, then pinch and pan in the full-screen figure with synthesised touch events.
import { test, before, after, beforeEach, afterEach } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { launch, startServe, ARTIFACTS } from "./harness.mjs";

const LAN = "127.0.0.2";
const WAIT_MS = 30_000;

let browser;
let serve;

// Each test from a fresh state: its own server on its own data folder.
before(async () => {
  browser = await launch();
});
beforeEach(async () => {
  serve = await startServe(["--lan", "--lan-address", LAN]);
});
afterEach(async () => {
  await serve?.stop();
  serve = null;
});
after(async () => {
  await browser?.close();
});

// The start address for the next device, as the terminal shows it (it changes once a device has used it).
async function lanStartUrl(notThis = "") {
  const deadline = Date.now() + WAIT_MS;
  for (;;) {
    const all = [...serve.stdout().matchAll(/(http:\/\/127\.0\.0\.2:\d+\/start\?token=[0-9a-f]+)/g)].map((m) => m[1]);
    const last = all.at(-1);
    if (last && last !== notThis) return last;
    if (Date.now() > deadline) throw new Error(`no LAN start address was printed: ${serve.stdout()}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function tablet(viewport) {
  const context = await browser.newContext({ viewport, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  return { context, page };
}

// Two fingers on the figure, moved apart (or together) in steps, through the browser's own touch input.
async function pinch(page, cdp, box, from, to) {
  const cx = box.x + box.width / 2;
  const cy = box.y + box.height / 2;
  const points = (d) => [
    { x: cx - d / 2, y: cy, id: 1 },
    { x: cx + d / 2, y: cy, id: 2 },
  ];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: points(from) });
  for (let i = 1; i <= 8; i++)
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: points(from + ((to - from) * i) / 8) });
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

async function drag(cdp, x, y, dx, dy) {
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id: 1 }] });
  for (let i = 1; i <= 8; i++)
    await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: [{ x: x + (dx * i) / 8, y: y + (dy * i) / 8, id: 1 }] });
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}

test("a tablet opens the start address once and pinches and pans the full-screen figure", { timeout: 180_000 }, async () => {
  const url = await lanStartUrl();
  const { context, page } = await tablet({ width: 1024, height: 768 });
  try {
    await page.goto(url);
    await page.waitForSelector("html[data-ready='1']");
    assert.equal(new URL(page.url()).host.startsWith(LAN + ":"), true, "the tablet stays on the network address");
    await page.tap('.mode-prompt .mode-choice[data-mode="manual"]');
    await page.tap('.lib-item[data-key="t1"]');
    await page.waitForSelector('.calc-page[data-key="t1"] .fig-box[data-fig="main"] svg');
    await page.tap('.fig-section[data-fig="main"] .fig-full');
    await page.waitForSelector(".fs-view svg");
    const cdp = await context.newCDPSession(page);
    const box = await page.locator(".fs-view svg").boundingBox();

    await pinch(page, cdp, box, 100, 300);
    await page.waitForFunction(() => Number(document.querySelector(".fs-view").dataset.zoom) > 2);
    const zoom = Number(await page.getAttribute(".fs-view", "data-zoom"));
    assert.ok(zoom > 2.5 && zoom < 3.5, `two fingers three times as far apart zoom about 3× (got ${zoom})`);

    const before = await page.getAttribute(".fs-view svg", "viewBox");
    await drag(cdp, box.x + box.width / 2, box.y + box.height / 2, -150, -80);
    await page.waitForFunction((v) => document.querySelector(".fs-view svg").getAttribute("viewBox") !== v, before);
    const [x0, y0] = before.split(" ").map(Number);
    const [x1, y1] = (await page.getAttribute(".fs-view svg", "viewBox")).split(" ").map(Number);
    assert.ok(x1 > x0 && y1 > y0, "dragging the drawing up and left shows what lies right and below");
    assert.equal(Number(await page.getAttribute(".fs-view", "data-zoom")), zoom, "a one-finger pan keeps the zoom");
    await page.screenshot({ path: path.join(ARTIFACTS, "tablet-lan-fullscreen.png") });
  } finally {
    await context.close();
  }

  // The same address does not open a second device; the next address printed does.
  const other = await tablet({ width: 768, height: 1024 });
  try {
    const refused = await other.page.goto(url);
    assert.equal(refused.status(), 403);
    const next = await lanStartUrl(url);
    await other.page.goto(next);
    await other.page.waitForSelector("html[data-ready='1']");
  } finally {
    await other.context.close();
  }
});

test("the machine's user sees the connected tablet in Settings and disconnects it", { timeout: 180_000 }, async () => {
  const device = await tablet({ width: 1024, height: 768 });
  const machine = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  try {
    await device.page.goto(await lanStartUrl());
    await device.page.waitForSelector("html[data-ready='1']");
    const page = await machine.newPage();
    await page.goto(serve.url);
    await page.waitForSelector("html[data-ready='1']");
    await page.click('.mode-prompt .mode-choice[data-mode="manual"]');
    await page.click(".tb-menu");
    await page.click('.nav-item[data-act="settings"]');
    // With a device connected the section opens by itself.
    await page.waitForSelector("details.lan[open]");
    await page.waitForSelector('.lan-devices li button[aria-label^="Disconnect"]');
    assert.equal(await page.locator(".lan-devices li").count(), 1);
    assert.equal(await page.locator('svg.lan-qr[aria-label="QR code of the start address for the next device"]').count(), 1);
    await page.click('.lan-devices li button[aria-label^="Disconnect"]');
    await page.waitForSelector(".lan-none");
    // The tablet's next call is refused: its session is gone.
    const status = await device.page.evaluate(async () => (await fetch("/ipc/app.version", { method: "POST", body: "{}" })).status);
    assert.equal(status, 403);
  } finally {
    await device.context.close();
    await machine.close();
  }
});
