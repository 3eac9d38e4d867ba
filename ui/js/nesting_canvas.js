// "Adjust nesting full screen": the sheet on a canvas of its own for touch screens and fine work. One finger
// drags a part (snapping to sheet and part edges) or pans; two fingers zoom, and turn a held part; the
// keyboard moves, turns, mirrors and deletes the selection. Every completed gesture is one session action.
// It also plays the machine program's trial run on the sheet.
import { el, svgEl, clear } from "./dom.js";
import { call } from "./channel.js";
import { trapKeys } from "./keyboard.js";
import { drawSheet, patchSheet, toSheet, placementTester, dimensionLines, partInBox, netBox, sameBox, writeAttrs, writeProps, MOVE_FILTER_MM, one } from "./nesting_preview.js";

export const K_MIN = 0.05;
export const K_MAX = 30;
export const SNAP_PX = 10;
const DEFAULT_SIZE = { w: 360, h: 420 };
const HINT =
  "Drag a part with one finger to move it · drag empty space to pan · pinch with two fingers to zoom · hold a part with two fingers to rotate it. Overlapping parts or parts off the sheet snap back automatically. After selecting a part, use 'Duplicate', 'Delete selected' or 'Optimize TXT' below; 'TXT cut dry run' previews the machine program in order, showing start point, rapid travel, smoothness and total time.";

export const clampK = (k) => Math.min(K_MAX, Math.max(K_MIN, k));

// The drawing bounds: the sheet with every placed part's box and the origin, widened on the left and bottom.
export function canvasBounds(view) {
  const b = { minX: 0, minY: 0, maxX: view.sheet.width, maxY: view.sheet.height };
  for (const p of view.parts) {
    b.minX = Math.min(b.minX, p.box.minX);
    b.minY = Math.min(b.minY, p.box.minY);
    b.maxX = Math.max(b.maxX, p.box.maxX);
    b.maxY = Math.max(b.maxY, p.box.maxY);
  }
  if (view.parts.length) {
    const ext = 0.08 * Math.max(100, b.maxX - b.minX, b.maxY - b.minY);
    b.minX -= ext;
    b.minY -= ext;
  }
  return b;
}

export function fitView(bounds, size) {
  const w = bounds.maxX - bounds.minX;
  const h = bounds.maxY - bounds.minY;
  const pad = 0.06 * Math.max(w, h);
  const k = clampK(Math.min(size.w / (w + 2 * pad), size.h / (h + 2 * pad)));
  const x = (size.w - w * k) / 2 - bounds.minX * k;
  const y = (size.h + h * k) / 2 + bounds.minY * k;
  return { k, x, y };
}

// Snap targets along one axis: the offset that puts the part's matching edge on each target, nearest within
// the catch distance wins (first of equals).
export function snapAxis(raw, zeroBox, targets, catchMm) {
  let best = null;
  for (const t of targets) {
    const offset = t.at - zeroBox[t.edge];
    const dist = Math.abs(offset - raw);
    if (dist <= catchMm && (!best || dist < best.dist)) best = { offset, dist, label: t.label, line: t.at };
  }
  return best;
}

export function snapTargets(view, id, spacing) {
  const s = view.sheet;
  const xs = [
    { at: 0, edge: "minX", label: "Snap to sheet left edge" },
    { at: s.width, edge: "maxX", label: "Snap to sheet right edge" },
    { at: s.width / 2, edge: "cx", label: "Center horizontally on sheet" },
  ];
  const ys = [
    { at: 0, edge: "minY", label: "Snap to sheet bottom edge" },
    { at: s.height, edge: "maxY", label: "Snap to sheet top edge" },
    { at: s.height / 2, edge: "cy", label: "Center vertically on sheet" },
  ];
  for (const p of view.parts) {
    if (p.id === id) continue;
    const b = p.box;
    xs.push(
      { at: b.minX, edge: "minX", label: "Align with " + p.id + " left edge" },
      { at: b.maxX, edge: "maxX", label: "Align with " + p.id + " right edge" },
      { at: (b.minX + b.maxX) / 2, edge: "cx", label: "Align with " + p.id + " horizontal centerline" },
      { at: b.maxX + spacing, edge: "minX", label: "Next to " + p.id + " with " + spacing + "mm" },
      { at: b.minX - spacing, edge: "maxX", label: "Next to " + p.id + " with " + spacing + "mm" },
    );
    ys.push(
      { at: b.minY, edge: "minY", label: "Align with " + p.id + " bottom edge" },
      { at: b.maxY, edge: "maxY", label: "Align with " + p.id + " top edge" },
      { at: (b.minY + b.maxY) / 2, edge: "cy", label: "Align with " + p.id + " vertical centerline aligned" },
      { at: b.maxY + spacing, edge: "minY", label: "Next to " + p.id + " with " + spacing + "mm" },
      { at: b.minY - spacing, edge: "maxY", label: "Next to " + p.id + " with " + spacing + "mm" },
    );
  }
  return { xs, ys };
}

function zeroBoxOf(p) {
  const b = { minX: p.box.minX - p.dx, maxX: p.box.maxX - p.dx, minY: p.box.minY - p.dy, maxY: p.box.maxY - p.dy };
  b.cx = (b.minX + b.maxX) / 2;
  b.cy = (b.minY + b.maxY) / 2;
  return b;
}

let open = null;
const CANVAS_STROKES = { strokeSelected: 2.4, stroke: 1.2, hitPx: 26 };

export function canvasOpen() {
  return !!open;
}

export function closeCanvas() {
  if (open) open.close();
}

export function updateCanvas(view) {
  if (open) open.update(view);
}

// hooks: view() → current view; act(type, args) → Promise<view|null>; undo(); rerun(); optimize(); tray();
// select(id); notice(text, isError); closed().
export function openCanvas(hooks) {
  if (open) return open;
  let view = hooks.view();
  if (!view.parts.length && !view.tray.length) {
    hooks.notice("Add flat patterns before nesting", true);
    return null;
  }
  const stats = el("span", { class: "nc-stats" });
  const snapHint = el("span", { class: "nc-snap", "aria-live": "polite" });
  const back = el("button", { type: "button", class: "btn nc-back", text: "Back" });
  const undoBtn = el("button", { type: "button", class: "btn nc-undo", text: "Undo" });
  const svg = svgEl("svg", { class: "nc-svg", role: "application", "aria-label": "Nesting canvas", tabindex: "0" });
  const stage = el("div", { class: "nc-stage" }, svg);
  const report = el("div", { class: "nc-report", hidden: true, "aria-live": "polite" });
  const btn = (text, cls, fn) => {
    const b = el("button", { type: "button", class: "btn " + cls, text });
    b.addEventListener("click", async () => {
      stopTrial();
      await fn();
    });
    return b;
  };
  const buttons = {
    rerun: btn("Re-run auto nesting", "nc-rerun", () => hooks.rerun()),
    fit: btn("Fit to screen", "nc-fit", () => fit()),
    rotate: btn("Rotate 90°", "nc-rotate", () => rotateSelected()),
    mirror: btn("Mirror", "nc-mirror", () => mirrorSelected()),
    duplicate: btn("Duplicate", "nc-duplicate", () => commit("duplicate", { id: view.selected, gap: view.gap })),
    del: btn("Delete selected", "nc-delete", () => deleteSelected()),
    optimize: btn("Optimize TXT", "nc-optimize", () => hooks.optimize()),
    trial: btn("TXT cut dry run", "nc-trial", () => startTrial()),
    tray: btn("Waiting parts 0", "nc-tray", () => {
      close();
      hooks.tray();
    }),
  };
  const box = el(
    "div",
    { class: "nc-overlay", role: "dialog", "aria-modal": "true", "aria-label": "Adjust nesting full screen" },
    el("div", { class: "nc-top" }, back, stats, snapHint, undoBtn),
    el("p", { class: "nc-hint", text: HINT }),
    stage,
    report,
    el("div", { class: "nc-buttons" }, Object.values(buttons)),
  );
  document.body.append(box);
  const untrap = trapKeys(box);
  let t = { k: 1, x: 0, y: 0 };
  let group = null;
  let guides = null;
  const pointers = new Map();
  let gesture = null;
  let trial = null;

  const size = () => {
    const r = stage.getBoundingClientRect();
    return r.width > 0 && r.height > 0 ? { w: r.width, h: r.height } : DEFAULT_SIZE;
  };
  // The stage's size as last laid out: measured when fitting (open, resize) and kept up to date by the
  // observer, so that drawing after a change never forces the browser to lay the page out first.
  let stageSize = null;
  const watcher = new ResizeObserver(([entry]) => {
    const r = entry.contentRect;
    if (r.width > 0 && r.height > 0) stageSize = { w: r.width, h: r.height };
  });
  watcher.observe(stage);

  // What the svg shows: the view and the stage size it was drawn for, and how many times it was drawn.
  let drawn = null;
  let draws = 0;
  // The marks around the parts (the bounds, the selection's box, the dimension lines), kept between draws.
  let around = null;

  // Draws the view; on the same sheet and stage only the parts that changed are drawn again (patchSheet),
  // and of the marks around them only those that changed are written.
  function render() {
    const s = stageSize || (stageSize = size());
    const b = canvasBounds(view);
    const same = drawn && group && group.isConnected && drawn.w === s.w && drawn.h === s.h && drawn.view.sheet.width === view.sheet.width && drawn.view.sheet.height === view.sheet.height;
    if (same) patchSheet(group, drawn.view, view, CANVAS_STROKES);
    else {
      svg.setAttribute("width", s.w);
      svg.setAttribute("height", s.h);
      group = drawSheet(svg, view, { x: 0, y: 0, w: s.w, h: s.h }, CANVAS_STROKES);
      svg.setAttribute("viewBox", `0 0 ${s.w} ${s.h}`);
      around = {
        bounds: svgEl("rect", { class: "nc-bounds", "vector-effect": "non-scaling-stroke" }),
        selBox: svgEl("rect", { class: "nc-sel-box", "vector-effect": "non-scaling-stroke" }),
        dims: svgEl("g", { class: "np-dims" }),
        net: null,
      };
      guides = svgEl("g", { class: "nc-guides" });
      group.prepend(around.bounds);
      group.append(around.dims, guides);
    }
    drawn = { view, w: s.w, h: s.h };
    draws++;
    box.dataset.undo = String(view.undoSteps);
    writeAttrs(group, { transform: `matrix(${t.k} 0 0 ${-t.k} ${t.x} ${t.y})` });
    writeAttrs(around.bounds, { x: b.minX, y: b.minY, width: b.maxX - b.minX, height: b.maxY - b.minY });
    const sel = view.parts.find((p) => p.id === view.selected);
    if (sel) {
      writeAttrs(around.selBox, { x: sel.box.minX, y: sel.box.minY, width: sel.box.maxX - sel.box.minX, height: sel.box.maxY - sel.box.minY });
      if (!around.selBox.isConnected) around.dims.before(around.selBox);
    } else around.selBox.remove();
    const net = netBox(view.parts);
    if (!sameBox(net, around.net)) {
      clear(around.dims);
      if (net) dimensionLines(around.dims, net, Math.max(120, view.sheet.width, net.maxX - net.minX, 0.35 * (net.maxY - net.minY)), { min: 16, k: 0.038 });
      around.net = net;
    }
    clear(guides);
    writeProps(stats, {
      textContent: "Sheet " + view.sheet.width + "×" + view.sheet.height + " · Nested " + view.onSheet + " parts · Utilization " + (view.utilization * 100).toFixed(1) + "%",
    });
    const noSel = !sel;
    for (const button of [buttons.rotate, buttons.mirror, buttons.duplicate, buttons.del]) writeProps(button, { disabled: noSel });
    writeProps(buttons.tray, { hidden: !view.tray.length, textContent: "Waiting parts " + view.tray.length });
  }

  // After an action or an undo: the page's own redraw has usually drawn its result already (updateCanvas);
  // the drawing is done again only when it has not, so that a refused or failed one still snaps back.
  function renderUnlessDrawnSince(count) {
    if (draws === count || drawn.view !== view) render();
  }

  function fit() {
    stageSize = size();
    t = fitView(canvasBounds(view), stageSize);
    render();
  }

  async function commit(type, args, okText) {
    const count = draws;
    const v = await hooks.act(type, args);
    if (v) {
      view = v;
      if (okText) snapHint.textContent = okText;
    }
    renderUnlessDrawnSince(count);
    return v;
  }

  function rotateSelected() {
    const p = view.parts.find((q) => q.id === view.selected);
    if (p) return commit("rotate", { id: p.id, angle: p.angle + 90 });
  }
  function mirrorSelected() {
    if (view.selected) return commit("mirror", { id: view.selected, axis: "x" });
  }
  function deleteSelected() {
    const id = view.selected;
    if (id) return commit("delete", { id }, "Deleted " + id);
  }

  async function arrow(dxMm, dyMm) {
    const p = view.parts.find((q) => q.id === view.selected);
    if (!p) return;
    const dx = p.dx + dxMm;
    const dy = p.dy + dyMm;
    let res;
    try {
      res = await call("nesting.check", { id: p.id, dx, dy, gap: view.gap });
    } catch (e) {
      res = { ok: false, reason: e.message };
    }
    if (!res.ok) {
      hooks.notice(res.reason || "Overlaps or goes outside the sheet after moving", true);
      return;
    }
    await commit("move", { id: p.id, dx, dy }, "Moved " + p.id + ": X " + one(dx) + " / Y " + one(dy));
  }

  const tester = placementTester((job, res) => {
    if (!gesture || gesture.id !== job.id) return;
    gesture.tested = { ...job, ok: res.ok, reason: res.reason };
    paintGesture();
  });

  function paintGesture() {
    const g = gesture;
    if (!g || !g.node) return;
    const p = g.part;
    if (g.rotating) {
      const c = { x: (p.box.minX + p.box.maxX) / 2, y: (p.box.minY + p.box.maxY) / 2 };
      // The drawing turns about the box centre: the pose `rotate` commits and the check tests.
      g.node.setAttribute("transform", `rotate(${g.angle - p.angle} ${c.x} ${c.y})`);
    } else g.node.setAttribute("transform", `translate(${g.dx - p.dx} ${g.dy - p.dy})`);
    const tested = g.tested && (g.rotating ? g.tested.angle === g.angle : g.tested.dx === g.dx && g.tested.dy === g.dy);
    if (tested) g.refused = !g.tested.ok;
    g.node.classList.toggle("np-refused", !!g.refused);
    snapHint.classList.toggle("warn", !!g.refused);
    if (g.refused)
      snapHint.textContent =
        (g.tested && g.tested.reason) || (g.rotating ? "This angle is not allowed; release to return to the original angle" : "This position is not allowed; release to return to the original position");
    else snapHint.textContent = g.snapText || "";
  }

  function partAt(ev) {
    const hit = ev.target.closest && ev.target.closest(".np-part");
    if (hit) return hit.dataset.id;
    if (pointers.size > 1) return null;
    return partInBox(view, toSheet(group, ev.clientX, ev.clientY));
  }

  function twoFinger() {
    const [a, b] = [...pointers.values()];
    return {
      dist: Math.max(1, Math.hypot(b.x - a.x, b.y - a.y)),
      angle: (Math.atan2(b.y - a.y, b.x - a.x) * 180) / Math.PI,
      mid: { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 },
    };
  }

  svg.addEventListener("pointerdown", (ev) => {
    if (trial) return;
    ev.preventDefault();
    svg.setPointerCapture(ev.pointerId);
    const rect = svg.getBoundingClientRect();
    pointers.set(ev.pointerId, { x: ev.clientX - rect.left, y: ev.clientY - rect.top });
    if (pointers.size === 1) {
      const id = partAt(ev);
      const part = id && view.parts.find((p) => p.id === id);
      if (part) {
        if (view.selected !== id) {
          view = { ...view, selected: id };
          hooks.select(id);
          render();
        }
        const node = group.querySelector(`.np-part[data-id="${CSS.escape(id)}"]`);
        gesture = {
          kind: "drag",
          id,
          part,
          node,
          pointer: ev.pointerId,
          press: toSheet(group, ev.clientX, ev.clientY),
          screen: { x: ev.clientX, y: ev.clientY },
          dx: part.dx,
          dy: part.dy,
          last: { dx: part.dx, dy: part.dy },
          zero: zeroBoxOf(part),
          targets: snapTargets(view, id, view.gap),
          angle: part.angle,
        };
      } else gesture = { kind: "pan", pointer: ev.pointerId, screen: { x: ev.clientX, y: ev.clientY }, t0: { ...t } };
    } else if (pointers.size === 2) {
      const held = gesture && gesture.kind === "drag" ? gesture : null;
      if (held) {
        held.node.removeAttribute("transform");
        tester.reset();
      }
      const f = twoFinger();
      gesture = {
        kind: "pinch",
        start: f,
        t0: { ...t },
        id: held && held.id,
        part: held && held.part,
        node: held && held.node,
        rotating: !!held,
        angle: held ? held.part.angle : 0,
      };
    }
  });

  svg.addEventListener("pointermove", (ev) => {
    if (!pointers.has(ev.pointerId) || !gesture) return;
    const rect = svg.getBoundingClientRect();
    pointers.set(ev.pointerId, { x: ev.clientX - rect.left, y: ev.clientY - rect.top });
    const g = gesture;
    if (g.kind === "pan" && ev.pointerId === g.pointer) {
      t = { k: g.t0.k, x: g.t0.x + ev.clientX - g.screen.x, y: g.t0.y + ev.clientY - g.screen.y };
      group.setAttribute("transform", `matrix(${t.k} 0 0 ${-t.k} ${t.x} ${t.y})`);
    } else if (g.kind === "drag" && ev.pointerId === g.pointer) {
      const at = toSheet(group, ev.clientX, ev.clientY);
      let dx = g.part.dx + (at.x - g.press.x);
      let dy = g.part.dy + (at.y - g.press.y);
      const catchMm = Math.max(0.05, SNAP_PX / Math.max(0.05, t.k));
      const sx = snapAxis(dx, g.zero, g.targets.xs, catchMm);
      const sy = snapAxis(dy, g.zero, g.targets.ys, catchMm);
      clear(guides);
      const labels = [];
      if (sx) {
        dx = sx.offset;
        labels.push(sx.label);
        guides.append(svgEl("line", { x1: sx.line, y1: 0, x2: sx.line, y2: view.sheet.height, class: "nc-guide", "vector-effect": "non-scaling-stroke" }));
      }
      if (sy) {
        dy = sy.offset;
        labels.push(sy.label);
        guides.append(svgEl("line", { x1: 0, y1: sy.line, x2: view.sheet.width, y2: sy.line, class: "nc-guide", "vector-effect": "non-scaling-stroke" }));
      }
      g.snapText = labels.join(" · ");
      if (Math.hypot(dx - g.last.dx, dy - g.last.dy) < MOVE_FILTER_MM) return;
      g.last = { dx, dy };
      g.dx = dx;
      g.dy = dy;
      paintGesture();
      tester.test({ id: g.id, dx, dy, gap: view.gap });
    } else if (g.kind === "pinch" && pointers.size === 2) {
      const f = twoFinger();
      const k = clampK(g.t0.k * (f.dist / g.start.dist));
      // The point between the fingers stays where it was.
      const ux = (g.start.mid.x - g.t0.x) / g.t0.k;
      const uy = (g.start.mid.y - g.t0.y) / g.t0.k;
      t = { k, x: f.mid.x - ux * k, y: f.mid.y - uy * k };
      group.setAttribute("transform", `matrix(${t.k} 0 0 ${-t.k} ${t.x} ${t.y})`);
      if (g.rotating) {
        g.angle = g.part.angle - (f.angle - g.start.angle);
        paintGesture();
        tester.test({ id: g.id, dx: g.part.dx, dy: g.part.dy, angle: g.angle, gap: view.gap });
      }
    }
  });

  const release = async (ev, cancelled) => {
    if (!pointers.has(ev.pointerId)) return;
    pointers.delete(ev.pointerId);
    const g = gesture;
    if (!g) return;
    if (g.kind === "pinch") {
      if (pointers.size > 0) return; // the gesture ends with the last finger
      gesture = null;
      tester.reset();
      clear(guides);
      const change = ((g.angle - (g.part ? g.part.angle : 0)) % 360 + 360) % 360;
      if (!g.rotating || cancelled || Math.min(change, 360 - change) < 0.5) {
        render();
        return;
      }
      let ok = g.tested && g.tested.angle === g.angle ? g.tested.ok : null;
      if (ok === null) ok = (await call("nesting.check", { id: g.id, dx: g.part.dx, dy: g.part.dy, angle: g.angle, gap: view.gap }).catch(() => ({ ok: false }))).ok;
      if (!ok) {
        render();
        return;
      }
      const shown = Math.round((((g.angle % 360) + 360) % 360));
      await commit("rotate", { id: g.id, angle: g.angle }, "Rotated " + g.id + ": " + shown + "°");
      return;
    }
    if (ev.pointerId !== g.pointer) return;
    gesture = null;
    tester.reset();
    clear(guides);
    if (g.kind === "pan") return;
    const screenMove = Math.hypot(ev.clientX - g.screen.x, ev.clientY - g.screen.y);
    if (cancelled || screenMove < 4 || (Math.abs(g.dx - g.part.dx) < 0.01 && Math.abs(g.dy - g.part.dy) < 0.01)) {
      render();
      return;
    }
    let ok = g.tested && g.tested.dx === g.dx && g.tested.dy === g.dy ? g.tested.ok : null;
    if (ok === null) ok = (await call("nesting.check", { id: g.id, dx: g.dx, dy: g.dy, gap: view.gap }).catch(() => ({ ok: false }))).ok;
    if (!ok) {
      render();
      return;
    }
    await commit("move", { id: g.id, dx: g.dx, dy: g.dy }, "Moved " + g.id);
  };
  svg.addEventListener("pointerup", (ev) => release(ev, false));
  svg.addEventListener("pointercancel", (ev) => release(ev, true));
  svg.addEventListener("wheel", (ev) => {
    ev.preventDefault();
    const rect = svg.getBoundingClientRect();
    const mx = ev.clientX - rect.left;
    const my = ev.clientY - rect.top;
    const k = clampK(t.k * Math.exp(-ev.deltaY / 500));
    t = { k, x: mx - ((mx - t.x) / t.k) * k, y: my - ((my - t.y) / t.k) * k };
    group.setAttribute("transform", `matrix(${t.k} 0 0 ${-t.k} ${t.x} ${t.y})`);
  }, { passive: false });

  // ---- the trial run played on the sheet ----
  async function startTrial() {
    let run;
    try {
      run = await call("nesting.trial", {});
    } catch (e) {
      hooks.notice(e.message || String(e), true);
      return;
    }
    clear(report);
    report.hidden = false;
    report.append(el("h3", { text: run.title }), ...(run.lines || []).map((l) => el("p", { text: l })));
    const layer = svgEl("g", { class: "nc-trial" });
    group.append(layer);
    const head = svgEl("circle", { r: 4 / t.k, class: "nc-torch" });
    layer.append(head);
    const total = run.legs.reduce((s, l) => s + l.duration, 0) || 1;
    const playMs = Math.min(8000, Math.max(1500, total * 20));
    const started = performance.now();
    let shown = 0;
    trial = { layer, frame: 0, done: false };
    box.dataset.trial = "playing";
    const step = (now) => {
      if (!trial) return;
      const elapsed = ((now - started) / playMs) * total;
      let acc = 0;
      for (let i = 0; i < run.legs.length; i++) {
        const leg = run.legs[i];
        if (acc + leg.duration >= elapsed || i === run.legs.length - 1) {
          const f = Math.min(1, Math.max(0, (elapsed - acc) / (leg.duration || 1)));
          head.setAttribute("cx", leg.from[0] + (leg.to[0] - leg.from[0]) * f);
          head.setAttribute("cy", leg.from[1] + (leg.to[1] - leg.from[1]) * f);
          while (shown < i) {
            const done = run.legs[shown++];
            if (done.cut) for (const d of done.d) layer.append(svgEl("path", { d, class: "nc-cut-done", "vector-effect": "non-scaling-stroke" }));
            else layer.append(svgEl("line", { x1: done.from[0], y1: done.from[1], x2: done.to[0], y2: done.to[1], class: "nc-rapid", "vector-effect": "non-scaling-stroke" }));
          }
          break;
        }
        acc += leg.duration;
      }
      if (elapsed >= total) {
        box.dataset.trial = "done";
        trial.done = true;
        return;
      }
      trial.frame = requestAnimationFrame(step);
    };
    trial.frame = requestAnimationFrame(step);
  }

  function stopTrial() {
    if (!trial) return;
    cancelAnimationFrame(trial.frame);
    trial.layer.remove();
    trial = null;
    report.hidden = true;
    delete box.dataset.trial;
  }

  // ---- keyboard ----
  const onKey = async (ev) => {
    const typing = ev.target && /^(INPUT|TEXTAREA|SELECT)$/.test(ev.target.tagName);
    if (typing) return;
    if (ev.key === "Escape") {
      ev.preventDefault();
      ev.stopPropagation();
      if (trial) stopTrial();
      else close();
      return;
    }
    if (trial) return;
    if ((ev.ctrlKey || ev.metaKey) && (ev.key === "z" || ev.key === "Z")) {
      ev.preventDefault();
      await undoOnce();
      return;
    }
    if (ev.key === "0") {
      fit();
      return;
    }
    if (!view.parts.some((p) => p.id === view.selected)) return;
    const stepMm = ev.shiftKey ? 10 : 1;
    const moves = { ArrowLeft: [-stepMm, 0], ArrowRight: [stepMm, 0], ArrowUp: [0, stepMm], ArrowDown: [0, -stepMm] };
    if (moves[ev.key]) {
      ev.preventDefault();
      await arrow(...moves[ev.key]);
    } else if (ev.key === "r" || ev.key === "R") await rotateSelected();
    else if (ev.key === "m" || ev.key === "M") await mirrorSelected();
    else if (ev.key === "Delete" || ev.key === "Backspace") {
      ev.preventDefault();
      await deleteSelected();
    }
  };
  box.addEventListener("keydown", onKey, true);

  const onResize = () => {
    if (!trial) fit();
  };
  window.addEventListener("resize", onResize);

  function close() {
    stopTrial();
    watcher.disconnect();
    window.removeEventListener("resize", onResize);
    untrap();
    box.remove();
    open = null;
    hooks.closed();
  }
  back.addEventListener("click", () => close());
  async function undoOnce() {
    const count = draws;
    const v = await hooks.undo();
    if (v) view = v;
    renderUnlessDrawnSince(count);
  }
  undoBtn.addEventListener("click", () => {
    stopTrial();
    return undoOnce();
  });

  open = {
    close,
    startTrial,
    update(v) {
      view = v;
      render();
    },
  };
  fit();
  svg.focus();
  return open;
}
