// The page modules in a real browser: file names, notices, coalescing, the step view, figure inspection,
// the full-screen zoom rules, the export registry and file delivery, and how outside text is handled.
import { test, before, after, beforeEach, afterEach } from "node:test";
import assert from "node:assert/strict";
import { launch, modulePage } from "./harness.mjs";

let browser;
let page;
let context;

// Every test gets a page of its own: a fake clock, an open panel or a module's state never reaches the next.
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});
beforeEach(async () => {
  ({ page, context } = await modulePage(browser));
});
afterEach(async () => {
  await context?.close();
  context = null;
});


test("safeName replaces separator and blank runs and respects the host's 180-byte limit", async () => {
  const cases = await page.evaluate(async () => {
    const { safeName } = await import("/js/names.js");
    const utf8 = (s) => new TextEncoder().encode(s).length;
    const cjk = "管".repeat(70);
    const emoji = "a" + "👍🏽".repeat(40);
    return [
      ["Tee: A/B", safeName("Tee: A/B")],
      ["a\tb\r\nc", safeName("a\tb\r\nc")],
      ["x".repeat(80), safeName("x".repeat(80)).length],
      ["cjk bytes", utf8(safeName(cjk, ".pdf") + ".pdf")],
      ["cjk chars", Array.from(safeName(cjk, ".pdf")).length],
      ["emoji whole", safeName(emoji, ".dxf").endsWith("👍🏽")],
      ["emoji bytes", utf8(safeName(emoji, ".dxf") + ".dxf") <= 180],
    ];
  });
  assert.deepEqual(cases, [
    ["Tee: A/B", "Tee__A_B"],
    ["a\tb\r\nc", "a_b_c"],
    ["x".repeat(80), 60],
    ["cjk bytes", 178],
    ["cjk chars", 58],
    ["emoji whole", true],
    ["emoji bytes", true],
  ]);
});

test("stamp is MM-DD HH:MM in local time", async () => {
  const s = await page.evaluate(async () => {
    const { stamp, monthDay } = await import("/js/names.js");
    const d = new Date(2026, 2, 7, 9, 5);
    return [stamp(d), monthDay(d)];
  });
  assert.deepEqual(s, ["03-07 09:05", "03-07"]);
});

test("asks run at once, coalesce only while a run is in flight, and a pending redraw is never downgraded", async () => {
  const runs = await page.evaluate(async () => {
    const { createRenderSchedule } = await import("/js/render_schedule.js");
    const out = [];
    const holds = [];
    const run = (kind) => () => {
      out.push(kind);
      return new Promise((r) => holds.push(r));
    };
    const s = createRenderSchedule(run("refresh"), run("redraw"));
    const settle = () => new Promise((r) => setTimeout(r, 0));
    const release = async () => {
      holds.splice(0).forEach((r) => r());
      await settle();
    };
    const seen = [];
    s.refreshSoon(); s.refreshSoon(); await settle();           // one run, started without waiting for a frame
    seen.push(out.length);
    s.refreshSoon(); s.refreshSoon(); s.refreshSoon(); await settle(); // held while the first is in flight
    seen.push(out.length);
    await release();                                            // one coalesced refresh follows
    seen.push(out.length);
    s.redrawSoon(); s.refreshSoon(); await release();           // the pending redraw stays
    s.refreshSoon(); s.redrawSoon(); s.refreshSoon(); await release(); // upgraded to a redraw
    await release(); await release();                           // nothing pending
    s.refreshSoon(); await settle();                            // idle again: runs at once
    seen.push(out.length);
    await release();
    return { out, seen };
  });
  assert.deepEqual(runs.seen, [1, 1, 2, 5]);
  assert.deepEqual(runs.out, ["refresh", "refresh", "redraw", "redraw", "refresh"]);
});

test("a call to be answered at once is answered within its task when the channel is idle, else waits its turn", async () => {
  const r = await page.evaluate(async () => {
    const { call, callNow, useChannel } = await import("/js/channel.js");
    const log = [];
    const holds = [];
    const busy = () => Object.assign(new Error("The engine was busy."), { name: "EngineBusy" });
    useChannel(
      (name) => {
        log.push("call " + name);
        return new Promise((resolve) => holds.push(() => resolve(name)));
      },
      (name) => {
        log.push("now " + name);
        if (name === "busy") throw busy();
        if (name === "bad") throw new Error("The value is refused.");
        return name;
      },
    );
    const nextTask = () => new Promise((res) => setTimeout(res, 0));
    const release = async () => {
      holds.splice(0).forEach((go) => go());
      await nextTask();
    };
    // Whether the reply was there before the task that asked for it ended.
    const withinTask = (name) =>
      new Promise((res) =>
        setTimeout(() => {
          let got = null;
          callNow(name).then((v) => (got = v), (e) => (got = "refused: " + e.message));
          setTimeout(() => res(got), 0);
        }, 0),
      );
    const out = { idle: await withinTask("first"), idleLog: log.splice(0) };
    const slow = call("slow");
    out.behind = await withinTask("second");
    await release();
    out.behindLog = log.splice(0);
    await release();
    await slow;
    out.busy = await withinTask("busy");
    await release();
    out.busyLog = log.splice(0);
    out.bad = await withinTask("bad");
    out.badLog = log.splice(0);
    useChannel((name) => Promise.resolve("plain " + name));
    out.standIn = await callNow("x");
    return out;
  });
  assert.deepEqual(r, {
    idle: "first",
    idleLog: ["now first"],
    behind: null, // not yet: the call in flight comes first
    behindLog: ["call slow", "call second"],
    busy: null,
    busyLog: ["now busy", "call busy"],
    bad: "refused: The value is refused.",
    badLog: ["now bad"],
    standIn: "plain x",
  });
});

test("notices: identical invalid-value notices within 6 s show once; errors are assertive", async () => {
  await page.clock.install({ time: new Date("2026-01-05T08:00:00") });
  await page.reload();
  const shown = await page.evaluate(async () => {
    const { toastThrottled } = await import("/js/notices.js");
    const t = "That value isn't valid. Enter numbers only; no deliverable will be generated until it's fixed";
    return [!!toastThrottled(t, true), !!toastThrottled(t, true)];
  });
  assert.deepEqual(shown, [true, false]);
  assert.equal(await page.getAttribute(".toast", "role"), "alert");
  await page.clock.runFor(5000);
  assert.equal(await page.evaluate(async () => !!(await import("/js/notices.js")).toastThrottled("That value isn't valid. Enter numbers only; no deliverable will be generated until it's fixed", true)), false);
  await page.clock.runFor(1500);
  assert.equal(await page.evaluate(async () => !!(await import("/js/notices.js")).toastThrottled("That value isn't valid. Enter numbers only; no deliverable will be generated until it's fixed", true)), true);
  // An error notice is gone after 4600 ms, a normal one after 2800 ms.
  await page.clock.runFor(4700);
  assert.equal(await page.locator(".toast").count(), 0);
  await page.evaluate(async () => (await import("/js/notices.js")).toast("Saved: x"));
  await page.clock.runFor(2700);
  assert.equal(await page.locator(".toast").count(), 1);
  await page.clock.runFor(200);
  assert.equal(await page.locator(".toast").count(), 0);
});

test("toastAction: Undo runs the action once and reports success or the failure text", async () => {
  const texts = await page.evaluate(async () => {
    const { toastAction } = await import("/js/notices.js");
    const out = [];
    let runs = 0;
    toastAction("Project log deleted", "Undo", async () => { runs++; });
    const b = document.querySelector(".toast-action");
    b.click(); b.click();
    await new Promise((r) => setTimeout(r, 0));
    out.push(document.querySelector(".toast-text").textContent, runs);
    toastAction("Template deleted", "Undo", async () => { throw new Error("Could not write to local storage"); });
    document.querySelector(".toast-action").click();
    await new Promise((r) => setTimeout(r, 0));
    out.push(document.querySelector(".toast-text").textContent);
    return out;
  });
  assert.deepEqual(texts, ["Restored", 1, "Restore failed: Could not write to local storage"]);
});

test("step view: one input step gives Step 1 / 2 at 50.0%; Next into review is refused while invalid", async () => {
  const r = await page.evaluate(async () => {
    const { CVComponentFlowView } = await import("/js/flow_view.js");
    document.getElementById("app").innerHTML = `
      <div class="calc-page">
        <div class="step-heading"><b class="step-name"></b><span class="step-count"></span>
          <div class="step-progress"><div class="step-bar"></div></div></div>
        <div class="figures-area"><section class="fig-section">main</section><section class="fig-section">aux</section></div>
        <div class="input-area"><div class="mode-select"></div>
          <section class="input-step" data-step-name="Dimensions &amp; Shop Allowances"></section>
          <details class="quick-fill"></details><details class="project-info"></details></div>
        <div class="results-area"><section class="result-section">keys</section><section class="action-section"></section></div>
        <nav><button class="flow-back">Back</button><button class="flow-next">Next</button></nav>
      </div>`;
    let step = 0;
    let problem = { title: "Parameters are incomplete", message: "Header requires a valid number (e.g. 12.5 or 12 3/8); complete them to generate drawings and deliverable files." };
    const errors = [];
    const flow = CVComponentFlowView.create(() => step, (s) => (step = s), null, () => problem, (p) => errors.push(p.title + ": " + p.message));
    flow.apply();
    const q = (s) => document.querySelector(s);
    const snap = () => ({
      name: q(".step-name").textContent, count: q(".step-count").textContent, pct: q(".step-bar").dataset.pct,
      next: q(".flow-next").hidden ? null : q(".flow-next").textContent, back: !q(".flow-back").hidden,
      inputs: !q(".input-area").hidden, results: !q(".results-area").hidden, project: !q(".project-info").hidden,
      aux: !q(".aux-figures").hidden, complete: !q(".complete-results").hidden && q(".complete-results").open,
    });
    const first = snap();
    const refused = flow.move(1);
    const afterRefusal = snap();
    problem = null;
    const accepted = flow.move(1);
    const review = snap();
    flow.apply(); // gathering happens once
    const gathered = document.querySelectorAll(".complete-results").length + document.querySelectorAll(".aux-figures").length;
    return { first, refused, afterRefusal, errors, accepted, review, gathered };
  });
  assert.deepEqual(r.first, { name: "Dimensions & Shop Allowances", count: "Step 1 / 2", pct: "50.0%", next: "Review & Export", back: false, inputs: true, results: false, project: true, aux: true, complete: false });
  assert.equal(r.refused, false);
  assert.deepEqual(r.afterRefusal, r.first);
  assert.match(r.errors[0], /^Parameters are incomplete: /);
  assert.equal(r.accepted, true);
  assert.deepEqual(r.review, { name: "Review & Export", count: "Step 2 / 2", pct: "100.0%", next: null, back: true, inputs: false, results: true, project: false, aux: false, complete: true });
  assert.equal(r.gathered, 2);
});

test("hit test: the nearest hot spot within 24 px wins, the first on ties, nothing 30 px away", async () => {
  const r = await page.evaluate(async () => {
    const fi = await import("/js/figure_inspect.js");
    document.getElementById("app").innerHTML =
      '<div style="width:400px"><svg id="f" viewBox="0 0 200 100" width="400" height="200" style="display:block"></svg></div>';
    const svg = document.getElementById("f");
    svg.dataset.hotId = "t";
    fi.registerHotSpots("t", [
      { t: "A", segs: [[0, 10, 200, 10]], rows: [["Length", "12.5"]] },
      { t: "B", segs: [[0, 30, 200, 30]], rows: [["Flat angle (deg)", "45.0"]] },
      { t: "C", pts: [[150, 80]], rows: [] },
    ]);
    const box = svg.getBoundingClientRect();
    const at = (x, y) => fi.hitTest(svg, box.left + x * 2, box.top + y * 2)?.t ?? null;
    const out = {
      onA: at(50, 11), tie: at(50, 20), nearB: at(50, 28), point: at(155, 80),
      far: at(50, 55), // 25 units = 50 px from B, 25 from point? no: far from all
      edge: fi.hitTest(svg, box.left + 100, box.top + 60 + 24) ? "hit" : null, // B line at y=60px, 24 px below
      beyond: fi.hitTest(svg, box.left + 100, box.top + 60 + 30) ? "hit" : null,
      px: fi.pixelSize(svg),
    };
    const spot = fi.hitTest(svg, box.left + 100, box.top + 60);
    fi.highlight(svg, spot);
    out.hl = svg.querySelectorAll(".hot-hl line").length;
    out.hlWidth = Number(svg.querySelector(".hot-hl line").getAttribute("stroke-width"));
    fi.setUnitSource(() => "in");
    const host = document.createElement("div");
    document.body.append(host);
    fi.showPop(host, spot, svg);
    out.card = host.querySelector(".hot-card-rows dd").textContent;
    host.querySelector(".hot-card-close").click();
    out.cleared = [host.hidden, svg.querySelectorAll(".hot-hl").length];
    return out;
  });
  assert.equal(r.onA, "A");
  assert.equal(r.tie, "A");
  assert.equal(r.nearB, "B");
  assert.equal(r.point, "C");
  assert.equal(r.far, null);
  assert.equal(r.edge, "hit");
  assert.equal(r.beyond, null);
  assert.equal(r.px, 0.5);
  assert.equal(r.hl, 1);
  assert.equal(r.hlWidth, 3.5);
  assert.equal(r.card, "45.0°");
  assert.deepEqual(r.cleared, [true, 0]);
});

test("hot spots: only the drawings on the page are kept, at most about 120, and the page says which they are", async () => {
  const r = await page.evaluate(async () => {
    const fi = await import("/js/figure_inspect.js");
    const reports = [];
    fi.setShownReporter((ids) => reports.push(ids));
    document.getElementById("app").innerHTML = '<svg id="kept" viewBox="0 0 10 10"></svg><svg id="live" viewBox="0 0 10 10"></svg>';
    const kept = document.getElementById("kept");
    kept.dataset.hotId = "g1";
    fi.registerHotSpots("g1", [{ t: "Kept", segs: [[0, 5, 10, 5]] }]);
    const live = document.getElementById("live");
    for (let i = 2; i <= 10000; i++) {
      live.dataset.hotId = "g" + i;
      fi.registerHotSpots("g" + i, [{ t: "Line " + i, segs: [[0, 1, 10, 1]] }]);
      fi.shownChanged();
    }
    await new Promise((res) => requestAnimationFrame(() => requestAnimationFrame(res)));
    return {
      count: fi.hotSpotCount(),
      kept: fi.hotSpotsOf(kept).map((s) => s.t),
      live: fi.hotSpotsOf(live).map((s) => s.t),
      reports: reports.length,
      shown: reports[reports.length - 1],
    };
  });
  assert.ok(r.count <= 120, `${r.count} drawings kept`);
  assert.deepEqual(r.kept, ["Kept"]);
  assert.deepEqual(r.live, ["Line 10000"]);
  assert.equal(r.reports, 1, "one report per frame, however many drawings were mounted in it");
  assert.deepEqual(r.shown, ["g1", "g10000"]);
});

test("patching: nodes of the same tag and class take the new texts and attributes, others are replaced", async () => {
  const out = await page.evaluate(async () => {
    const { patchNode } = await import("/js/dom_patch.js");
    const { el } = await import("/js/dom.js");
    const build = (rows, { cls = "row", open = false, extra = null } = {}) =>
      el(
        "section",
        { class: "sec", "data-n": String(rows.length) },
        el("details", { class: "t", open }, el("summary", { text: "Table" })),
        el("ol", null, rows.map((r) => el("li", { class: cls }, el("b", { text: r })))),
        extra,
      );
    const cases = [];
    const run = (name, from, to, opts, userOpen) => {
      const live = build(from);
      document.body.append(live);
      if (userOpen) live.querySelector("details").open = true;
      const firstRow = live.querySelector("li");
      const result = patchNode(live, build(to, opts));
      cases.push([
        name,
        result === live,
        live.querySelector("li") === firstRow,
        [...live.querySelectorAll("li")].map((li) => li.textContent).join(","),
        live.dataset.n,
        live.querySelector("details").open,
        live.querySelectorAll(".extra").length,
      ]);
      live.remove();
    };
    run("texts change in place", ["1", "2"], ["1", "3"]);
    run("a row more is appended", ["1"], ["1", "2"]);
    run("a row less is removed", ["1", "2"], ["1"]);
    run("another class replaces the row", ["1"], ["1"], { cls: "row done" });
    run("the user's open table stays open", ["1"], ["1"], {}, true);
    run("a new node is taken over", ["1"], ["1"], { extra: el("p", { class: "extra", text: "x" }) });
    // An svg keeps its element when only coordinates differ.
    const svgOf = (d) => new DOMParser().parseFromString(`<svg xmlns="http://www.w3.org/2000/svg"><path d="${d}"/><text>${d}</text></svg>`, "image/svg+xml").documentElement;
    const live = document.importNode(svgOf("M0 0L1 1"), true);
    document.body.append(live);
    const path = live.querySelector("path");
    patchNode(live, document.importNode(svgOf("M0 0L2 2"), true));
    cases.push(["svg path", live.querySelector("path") === path, path.getAttribute("d"), live.querySelector("text").textContent]);
    return cases;
  });
  assert.deepEqual(out, [
    ["texts change in place", true, true, "1,3", "2", false, 0],
    ["a row more is appended", true, true, "1,2", "2", false, 0],
    ["a row less is removed", true, true, "1", "1", false, 0],
    ["another class replaces the row", true, false, "1", "1", false, 0],
    ["the user's open table stays open", true, true, "1", "1", true, 0],
    ["a new node is taken over", true, true, "1", "1", false, 1],
    ["svg path", true, "M0 0L2 2", "M0 0L2 2"],
  ]);
});

test("rotation: dragging down lowers the elevation to 0.10, dragging up raises it to 0.52", async () => {
  const r = await page.evaluate(async () => {
    const { dragAngles, clampElevation } = await import("/js/figure_inspect.js");
    const s = { yaw: -0.62, el: 0.3 };
    return [dragAngles(s, 0, 10), dragAngles(s, 0, 5000), dragAngles(s, 0, -5000), dragAngles(s, 100, 0),
      [NaN, Infinity, -Infinity, undefined, "x"].map(clampElevation)];
  });
  assert.deepEqual(r[4], [0.3, 0.3, 0.3, 0.3, 0.3]);
  assert.ok(Math.abs(r[0].el - 0.25) < 1e-12);
  assert.equal(r[1].el, 0.1);
  assert.equal(r[2].el, 0.52);
  assert.ok(Math.abs(r[3].yaw - (-0.62 + 1.1)) < 1e-12);
});

test("full-screen zoom stays within 0.6 and 16 and keeps the point under the cursor", async () => {
  const r = await page.evaluate(async () => {
    const { zoomAround, cardSide } = await import("/js/fullscreen.js");
    const base = { w: 200, h: 100, cx: 100, cy: 50 };
    let z = { s: 1, ox: 0, oy: 0 };
    for (let i = 0; i < 20; i++) z = zoomAround(base, z, 1.5, 0.5, 0.5);
    const maxS = z.s;
    for (let i = 0; i < 40; i++) z = zoomAround(base, z, 1 / 1.5, 0.5, 0.5);
    const minS = z.s;
    // zooming at the left quarter keeps drawing x = 50 under it
    const k = zoomAround(base, { s: 1, ox: 0, oy: 0 }, 2, 0.25, 0.5);
    const vw = base.w / k.s;
    const x = base.cx + k.ox - vw / 2 + 0.25 * vw;
    return { maxS, minS, x, sides: [cardSide(800, 400, 100, 10), cardSide(800, 400, 700, 10), cardSide(400, 800, 10, 700), cardSide(400, 800, 10, 10)] };
  });
  assert.equal(r.maxS, 16);
  assert.equal(r.minS, 0.6);
  assert.ok(Math.abs(r.x - 50) < 1e-9);
  assert.deepEqual(r.sides, ["right", "left", "top", ""]);
});

test("export registry: required inputs, missing formats and unknown ids fail with their sentences", async () => {
  const r = await page.evaluate(async () => {
    const { CVExportFormats: F } = await import("/js/export_formats.js");
    const msg = async (fn) => { try { await fn(); return "ok"; } catch (e) { return e.message; } };
    const exporter = { dxf: async () => ({ data: "0\nEOF\n" }), svg: async () => ({}) };
    return {
      noGeo: await msg(() => F.generate("component-dxf", { exporter })),
      noFile: await msg(() => F.file("nesting-program")),
      unknown: await msg(() => F.get("zip")),
      empty: await msg(() => F.generate("component-svg", { exporter, geometry: {} })),
      ok: await F.generate("component-dxf", { exporter, geometry: {}, config: {} }),
      program: F.file("nesting-program", { extension: "nc", mime: "text/plain" }),
      componentProgram: F.file("component-program", { extension: "txt", mime: "text/plain" }),
      noProgram: await msg(() => F.file("component-program")),
      manual: F.list("component", "MANUAL").map((e) => e.id),
      cnc: F.list("component", "AUTO").map((e) => e.label),
      frozen: Object.isFrozen(F.get("component-pdf")),
    };
  });
  assert.equal(r.noGeo, "Format is missing generation parameter: component-dxf/geometry");
  assert.equal(r.noFile, "Machine program is missing its actual file format");
  assert.equal(r.unknown, "Unknown export format: zip");
  assert.equal(r.empty, "Format did not produce a file: component-svg");
  assert.deepEqual(r.ok, { extension: "dxf", mime: "application/dxf", data: "0\nEOF\n" });
  assert.deepEqual(r.program, { extension: "nc", mime: "text/plain" });
  assert.deepEqual(r.manual, ["component-pdf"]);
  assert.deepEqual(r.componentProgram, { extension: "txt", mime: "text/plain" });
  assert.equal(r.noProgram, "Machine program is missing its actual file format");
  assert.deepEqual(r.cnc, ["Flat Pattern DXF", "Drawing SVG", "Work Order PDF", "CNC Machine Program"]);
  assert.equal(r.frozen, true);
});

test("file delivery: native save, cancel and failure through the bridge; a download without it", async () => {
  const r = await page.evaluate(async () => {
    const { CVFileDelivery: D, bytesB64 } = await import("/js/file_delivery.js");
    const out = {};
    const calls = [];
    window.CVDesktop = { saveFile: async (name, bytes, mime) => { calls.push([name, bytes.slice(0, 3), mime]); return "/home/u/x.dxf"; } };
    out.saved = await D.save("x.dxf", "application/dxf", "0\nS");
    out.calls = calls;
    window.CVDesktop = { saveFile: async () => null };
    out.cancelled = await D.save("x.dxf", "application/dxf", "0");
    window.CVDesktop = { saveFile: async () => { throw "Invalid file name"; } };
    out.failed = await D.save("x.dxf", "application/dxf", "0");
    delete window.CVDesktop;
    out.download = await D.save("y.svg", "image/svg+xml", "<svg/>");
    out.messages = [D.message(out.saved, "x.dxf"), D.message(out.download, "y.svg"), D.message({ ok: true, delivery: "native-saved" }, "z.pdf")];
    out.b64 = bytesB64(new Uint8Array([0, 255, 65]));
    const big = new Uint8Array(70000).fill(66);
    out.bigOk = atob(bytesB64(big)).length === 70000;
    out.share = [D.canShare(), await D.share("a", "b", "c")];
    return out;
  });
  assert.deepEqual(r.saved, { ok: true, delivery: "native-saved", path: "/home/u/x.dxf" });
  assert.deepEqual(r.calls, [["x.dxf", [48, 10, 83], "application/dxf"]]);
  assert.deepEqual(r.cancelled, { ok: false, delivery: "cancelled", err: "Save cancelled" });
  assert.deepEqual(r.failed, { ok: false, delivery: "failed", err: "Invalid file name" });
  assert.deepEqual(r.download, { ok: true, delivery: "browser-download", name: "y.svg" });
  assert.deepEqual(r.messages, ["Saved: /home/u/x.dxf", "Handed to browser to download: y.svg", "Saved: z.pdf"]);
  assert.equal(r.b64, "AP9B");
  assert.equal(r.bigOk, true);
  assert.deepEqual(r.share, [false, { ok: false, err: "no-bridge" }]);
});

test("outside text stays text: figures lose active content, tips keep only bold and line breaks", async () => {
  const r = await page.evaluate(async () => {
    const { svgFromText, richText, el } = await import("/js/dom.js");
    window.__hit = 0;
    const svg = svgFromText('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10" onload="window.__hit++"><script>window.__hit++</script><a href="javascript:window.__hit++"><rect width="5" height="5" onclick="window.__hit++"/></a><foreignObject><div xmlns="http://www.w3.org/1999/xhtml">x</div></foreignObject><text>&lt;b&gt;</text></svg>');
    document.body.append(svg);
    svg.querySelector("rect").dispatchEvent(new MouseEvent("click", { bubbles: true }));
    const tip = document.createElement("p");
    tip.append(richText('<b>Seam</b> first<br><img src=x onerror="window.__hit++">done'));
    document.body.append(tip);
    const note = el("span", { text: '<img src=x onerror="window.__hit++">' });
    document.body.append(note);
    // Anything that slipped through would have run by the time an image of our own has failed to load.
    await new Promise((res) => {
      const probe = document.createElement("img");
      probe.addEventListener("error", () => requestAnimationFrame(res));
      probe.src = "/no-such-image.png";
    });
    return {
      hit: window.__hit,
      scripts: svg.querySelectorAll("script, foreignObject").length,
      attrs: [svg.getAttribute("onload"), svg.querySelector("a").getAttribute("href")],
      tipTags: Array.from(tip.querySelectorAll("*"), (n) => n.tagName),
      tipText: tip.textContent,
      noteTags: note.children.length,
      bad: svgFromText("<div>not svg</div>"),
      // Markup that leaves the svg element (an HTML element closes it) or text around it: not a figure.
      breakout: svgFromText('<svg xmlns="http://www.w3.org/2000/svg"><p><img src=x onerror="window.__hit++"></p></svg>'),
      around: svgFromText('x<svg xmlns="http://www.w3.org/2000/svg"></svg>'),
      // Mixed-case SVG names survive the parse.
      names: (() => {
        const s = svgFromText('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 2"><defs><linearGradient id="g"/></defs><use xlink:href="#g" xmlns:xlink="http://www.w3.org/1999/xlink"/></svg>');
        return [s.getAttribute("viewBox"), s.querySelector("linearGradient") !== null, s.querySelector("use").getAttributeNS("http://www.w3.org/1999/xlink", "href")];
      })(),
    };
  });
  assert.equal(r.hit, 0);
  assert.equal(r.scripts, 0);
  assert.deepEqual(r.attrs, [null, null]);
  assert.deepEqual(r.tipTags, ["B", "BR"]);
  assert.equal(r.tipText, 'Seam first<img src=x onerror="window.__hit++">done');
  assert.equal(r.noteTags, 0);
  assert.equal(r.bad, null);
  assert.equal(r.breakout, null);
  assert.equal(r.around, null);
  assert.deepEqual(r.names, ["0 0 4 2", true, "#g"]);
});

test("a figure loses an event attribute in every place an attribute name can begin, and keeps what is inert", async () => {
  const NS = 'xmlns="http://www.w3.org/2000/svg"';
  const cases = [
    ["after a slash", `<svg ${NS} viewBox="0 0 1 1"/onload="window.__hit++"><rect width="1"/></svg>`],
    ["after a closing quote", `<svg ${NS}><rect width="1"onclick="window.__hit++"/></svg>`],
    ["after a tab, in capitals", `<svg ${NS}><rect\tONCLICK="window.__hit++" width="1"/></svg>`],
    ["an address in capitals", `<svg ${NS}><a HREF="javascript:window.__hit++"><rect width="1"/></a></svg>`],
    ["a drawing with nothing active", `<svg ${NS} viewBox="0 0 4 2"><path d="M0 0L4 2" stroke="red"/><text x="1" y="1">Cut width 5</text></svg>`],
  ];
  const attrs = await page.evaluate(async (list) => {
    const { svgFromText } = await import("/js/dom.js");
    return list.map(([what, text]) => {
      const svg = svgFromText(text);
      return [what, [svg, ...svg.querySelectorAll("*")].map((n) => `${n.localName}[${[...n.attributes].map((a) => a.name).join(" ")}]`).join(" ")];
    });
  }, cases);
  assert.deepEqual(attrs, [
    ["after a slash", "svg[xmlns viewBox] rect[width]"],
    ["after a closing quote", "svg[xmlns] rect[width]"],
    ["after a tab, in capitals", "svg[xmlns] rect[width]"],
    ["an address in capitals", "svg[xmlns] a[] rect[width]"],
    ["a drawing with nothing active", "svg[xmlns viewBox] path[d stroke] text[x y]"],
  ]);
});

test("Escape closes the full-screen view first, then the task panel; focus returns to the opener", async () => {
  const r = await page.evaluate(async () => {
    const { installEscape, registerEscapeLayer } = await import("/js/keyboard.js");
    const { CVPanelHost } = await import("/js/panel_host.js");
    const fs = await import("/js/fullscreen.js");
    document.getElementById("app").innerHTML = '<button id="opener">open</button><button id="other">o</button>';
    const host = CVPanelHost.create(() => {}, () => {});
    installEscape();
    registerEscapeLayer(0, fs.fullscreenOpen, fs.closeFullscreen);
    registerEscapeLayer(1, () => !!host.current(), () => host.close());
    const opener = document.getElementById("opener");
    opener.focus();
    host.open("Settings", document.createTextNode("s"));
    const first = host.current();
    host.open("Export drawing", document.createTextNode("e")); // replaces, keeps the first focus target
    const replaced = !first.isConnected && host.current().querySelector(".panel-title").textContent;
    fs.openFullscreen({ name: "Flat pattern", is3d: false, angles: () => ({}), render: async () => null, mount: () => null, commit: () => {} });
    const second = fs.openFullscreen({ name: "x", is3d: false, angles: () => ({}), render: async () => null, mount: () => null, commit: () => {} });
    const esc = () => document.activeElement.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    esc();
    const afterOne = [fs.fullscreenOpen(), !!host.current()];
    esc();
    const afterTwo = [fs.fullscreenOpen(), !!host.current(), document.activeElement.id];
    return { replaced, second, afterOne, afterTwo };
  });
  assert.equal(r.replaced, "Export drawing");
  assert.equal(r.second, null);
  assert.deepEqual(r.afterOne, [false, true]);
  assert.deepEqual(r.afterTwo, [false, false, "opener"]);
});

test("keyboard trap: Tab wraps from the last control to the first and back", async () => {
  const r = await page.evaluate(async () => {
    const { CVPanelHost } = await import("/js/panel_host.js");
    const host = CVPanelHost.create(() => {}, () => {});
    const body = document.createElement("div");
    body.innerHTML = '<input id="a"><button id="b">b</button><button id="c" disabled>c</button>';
    host.open("Save as Template", body);
    return true;
  });
  assert.ok(r);
  await page.focus("#b");
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.className || document.activeElement.id), "panel-close");
  await page.keyboard.press("Shift+Tab");
  assert.equal(await page.evaluate(() => document.activeElement.id), "b");
  await page.evaluate(async () => document.querySelector(".panel-close").click());
});

test("navigation: the desktop sidebar stays when a view is chosen; the drawer elsewhere closes first", async () => {
  const r = await page.evaluate(async () => {
    const { CVNavShell } = await import("/js/nav_shell.js");
    const run = async (desktop) => {
      const seen = [];
      const model = () => ({ view: "calc", mode: "AUTO", modeName: "CNC / Auto Mode", version: "3.22.4", accountStatus: "Sign In / Register" });
      const nav = CVNavShell.create(model, () => seen.push("before"), () => desktop, (v) => seen.push("view:" + v + ":" + nav.isOpen()),
        (m) => seen.push("mode:" + m), () => {}, () => {}, () => seen.push("afterClose"), () => {});
      nav.open();
      if (desktop) nav.asSidebar();
      const drawer = nav.element().querySelector(".nav-drawer");
      const info = {
        role: drawer.getAttribute("role"),
        active: drawer.querySelector(".nav-item.active").dataset.view,
        current: drawer.querySelector('[aria-current="page"]').dataset.view,
        pressed: drawer.querySelector('.nav-mode[aria-pressed="true"]').dataset.mode,
      };
      drawer.querySelector('[data-view="log"]').click();
      info.openAfter = nav.isOpen();
      nav.close();
      info.openAfterClose = nav.isOpen();
      nav.close(true);
      info.seen = seen;
      return info;
    };
    return { desktop: await run(true), drawer: await run(false) };
  });
  assert.deepEqual(r.desktop, {
    role: "navigation", active: "home", current: "home", pressed: "AUTO",
    openAfter: true, openAfterClose: true, seen: ["before", "view:log:true", "afterClose"],
  });
  assert.deepEqual(r.drawer, {
    role: "dialog", active: "home", current: "home", pressed: "AUTO",
    openAfter: false, openAfterClose: false, seen: ["before", "afterClose", "view:log:false"],
  });
});
