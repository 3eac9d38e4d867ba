// The nesting preview on step ②: the sheet and its parts in millimetres (y up), dragged with one finger or
// the mouse. Every intermediate position is tested by the engine's placement check; a refused one is drawn in
// red dashes and snaps back on release. Only the dragged part's drawing moves during a gesture; the layout
// changes once, on release, so each completed move is one undo step.
import { svgEl } from "./dom.js";
import { call } from "./channel.js";

export const PREVIEW_HEIGHT = 320;
export const MOVE_FILTER_MM = 0.25;
export const TAP_PX = 8;
export const DOUBLE_TAP_MS = 360;
export const DOUBLE_TAP_PX = 28;

const NS = "http://www.w3.org/2000/svg";

// One decimal, as the status texts show positions.
export const one = (v) => (Math.round(v * 10) / 10).toFixed(1);

function roundTenth(v) {
  const r = Math.round(v * 10) / 10;
  return Number.isInteger(r) ? String(r) : r.toFixed(1);
}

// The placed parts' overall box, or null without parts.
export function netBox(parts) {
  if (!parts.length) return null;
  const b = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
  for (const p of parts) {
    b.minX = Math.min(b.minX, p.box.minX);
    b.minY = Math.min(b.minY, p.box.minY);
    b.maxX = Math.max(b.maxX, p.box.maxX);
    b.maxY = Math.max(b.maxY, p.box.maxY);
  }
  return b;
}

// The preview's view box in sheet millimetres (x, y of the lower-left corner, width, height).
export function previewBox(view) {
  const sheet = view.sheet;
  const b = netBox(view.parts);
  const bw = b ? b.maxX - b.minX : 0;
  const bh = b ? b.maxY - b.minY : 0;
  const span = Math.max(120, sheet.width, ...(b ? [bw, 0.35 * bh] : []));
  const margin = b ? Math.max(36, 0.095 * span) : 0;
  const left = Math.min(0, b ? b.minX : 0) - margin;
  const bottom = Math.min(0, b ? b.minY : 0) - margin;
  const width = Math.max(sheet.width, b ? b.maxX : 0) - left;
  const height = Math.max(sheet.height, b ? b.maxY : 0) - bottom;
  const pad = 0.025 * Math.max(width, height);
  return { x: left - pad, y: bottom - pad, w: width + 2 * pad, h: height + 2 * pad, span, net: b };
}

// Dimension lines of the placed parts' overall box ("Net Length", "Net Width").
export function dimensionLines(group, net, span, textBase) {
  if (!net || !(net.maxX - net.minX > 0) || !(net.maxY - net.minY > 0)) return;
  const off = Math.max(18, 0.035 * span);
  const tick = 0.38 * off;
  const size = Math.max(textBase.min, textBase.k * span);
  const x = Math.min(0, net.minX) - off;
  const y = Math.min(0, net.minY) - off;
  const line = (x1, y1, x2, y2) => group.append(svgEl("line", { x1, y1, x2, y2, class: "np-dim" }));
  line(x, net.minY, x, net.maxY);
  line(x - tick, net.minY, x + tick, net.minY);
  line(x - tick, net.maxY, x + tick, net.maxY);
  line(net.minX, y, net.maxX, y);
  line(net.minX, y - tick, net.minX, y + tick);
  line(net.maxX, y - tick, net.maxX, y + tick);
  // Texts are drawn upright: their group undoes the y flip.
  const cy = (net.minY + net.maxY) / 2;
  const lx = x - 0.55 * size;
  const t1 = svgEl("text", { x: lx, y: -cy, class: "np-dim-text", "font-size": size, transform: `scale(1,-1) rotate(-90 ${lx} ${-cy})`, "text-anchor": "middle" });
  t1.textContent = "Net Length " + roundTenth(net.maxY - net.minY);
  const cx = (net.minX + net.maxX) / 2;
  const ty = y - 1.05 * size;
  const t2 = svgEl("text", { x: cx, y: -ty, class: "np-dim-text", "font-size": size, transform: "scale(1,-1)", "text-anchor": "middle" });
  t2.textContent = "Net Width " + roundTenth(net.maxX - net.minX);
  group.append(t1, t2);
}

// Whether two boxes (or none) are the same.
export const sameBox = (a, b) => a === b || (!!a && !!b && a.minX === b.minX && a.minY === b.minY && a.maxX === b.maxX && a.maxY === b.maxY);

// Attributes and properties written only where they differ: a write invalidates the node's style and layout
// even when the value stays, which across a full sheet's nodes adds up to much of a frame.
export function writeAttrs(node, attrs) {
  for (const [k, v] of Object.entries(attrs)) if (node.getAttribute(k) !== String(v)) node.setAttribute(k, v);
}

export function writeProps(node, props) {
  for (const [k, v] of Object.entries(props)) if (node[k] !== v) node[k] = v;
}

const PART_STROKES = { strokeSelected: 2, stroke: 1, hitPx: 0 };

// The marks of a part that follow the view's selection, picks and the sheet-boundary report.
function markPart(node, p, view, opts, marks) {
  const selected = p.id === view.selected;
  node.classList.toggle("np-selected", selected);
  node.classList.toggle("np-picked", marks.picked.has(p.id));
  node.classList.toggle("np-outside", marks.outside.has(p.id));
  node.lastChild.setAttribute("stroke-width", selected ? opts.strokeSelected : opts.stroke);
}

function marksOf(view) {
  return { selected: view.selected, picked: new Set(view.picked || []), outside: new Set(view.outside || []) };
}

// Whether a part's marks read the same in both: a node whose marks did not change is not touched, since
// every class or attribute written invalidates its style even when the value stays.
function sameMarks(id, a, b) {
  return (a.selected === id) === (b.selected === id) && a.picked.has(id) === b.picked.has(id) && a.outside.has(id) === b.outside.has(id);
}

function partNode(p, view, opts, marks) {
  const pg = svgEl("g", { class: "np-part", "data-id": p.id });
  if (opts.hitPx) pg.append(svgEl("path", { d: p.d, class: "np-hit", "stroke-width": opts.hitPx, "vector-effect": "non-scaling-stroke" }));
  pg.append(svgEl("path", { d: p.d, class: "np-outline", "vector-effect": "non-scaling-stroke" }));
  markPart(pg, p, view, opts, marks);
  return pg;
}

function kerfLayer(view) {
  const layer = svgEl("g", { class: "np-kerfs" });
  for (const d of view.kerfPaths || []) layer.append(svgEl("path", { d, class: "np-kerf", "vector-effect": "non-scaling-stroke" }));
  return layer;
}

// Draws the sheet and the parts into `svg` (already sized); returns the flipped group the parts live in.
export function drawSheet(svg, view, box, options = {}) {
  const opts = { ...PART_STROKES, ...options };
  while (svg.firstChild) svg.removeChild(svg.firstChild);
  svg.setAttribute("viewBox", `${box.x} ${-(box.y + box.h)} ${box.w} ${box.h}`);
  const g = svgEl("g", { class: "np-flip", transform: "scale(1,-1)" });
  g.append(svgEl("rect", { x: 0, y: 0, width: view.sheet.width, height: view.sheet.height, class: "np-sheet" }));
  const parts = svgEl("g", { class: "np-parts" });
  const marks = marksOf(view);
  for (const p of view.parts) parts.append(partNode(p, view, opts, marks));
  g.append(parts, kerfLayer(view));
  svg.append(g);
  return g;
}

// Brings the parts drawn from `before` to `view` in the group drawSheet returned: only the parts whose
// record changed are drawn again (the view keeps the objects of unchanged ones), the others keep their
// nodes and follow the order and the marks; a gesture's offset left on a part is taken off.
export function patchSheet(g, before, view, options = {}) {
  const opts = { ...PART_STROKES, ...options };
  const layer = g.querySelector(":scope > .np-parts");
  const old = new Map(before.parts.map((p) => [p.id, p]));
  const nodes = new Map([...layer.children].map((n) => [n.getAttribute("data-id"), n]));
  const marks = marksOf(view);
  const oldMarks = marksOf(before);
  let at = layer.firstChild;
  for (const p of view.parts) {
    let node = nodes.get(p.id);
    nodes.delete(p.id);
    if (!node || old.get(p.id) !== p) {
      const fresh = partNode(p, view, opts, marks);
      if (node) {
        if (node === at) at = fresh;
        node.replaceWith(fresh);
      }
      node = fresh;
    } else {
      if (node.hasAttribute("transform")) node.removeAttribute("transform");
      if (node.classList.contains("np-refused")) node.classList.remove("np-refused");
      if (!sameMarks(p.id, oldMarks, marks)) markPart(node, p, view, opts, marks);
    }
    if (node !== at) layer.insertBefore(node, at);
    at = node.nextSibling;
  }
  for (const gone of nodes.values()) gone.remove();
  if (before.kerfPaths !== view.kerfPaths) g.querySelector(":scope > .np-kerfs").replaceWith(kerfLayer(view));
}

// Screen point → sheet millimetres through the flipped group's transform.
export function toSheet(group, clientX, clientY) {
  const m = group.getScreenCTM();
  if (!m) return { x: 0, y: 0 };
  const pt = new DOMPoint(clientX, clientY).matrixTransform(m.inverse());
  return { x: pt.x, y: pt.y };
}

// The part whose box grown by 2 mm holds the point, the smallest such box winning: outlines drawn from
// open segments have no fill to hit.
export function partInBox(view, at) {
  let best = null;
  for (const p of view.parts) {
    const b = p.box;
    if (at.x < b.minX - 2 || at.x > b.maxX + 2 || at.y < b.minY - 2 || at.y > b.maxY + 2) continue;
    const area = (b.maxX - b.minX + 4) * (b.maxY - b.minY + 4);
    if (!best || area < best.area) best = { id: p.id, area };
  }
  return best && best.id;
}

// Placement tests while dragging: one request in flight, the newest position waiting behind it.
export function placementTester(onResult) {
  let busy = false;
  let next = null;
  let generation = 0;
  const run = async () => {
    if (busy || !next) return;
    busy = true;
    const job = next;
    next = null;
    const gen = generation;
    let res;
    try {
      res = await call("nesting.check", job);
    } catch (e) {
      res = { ok: false, reason: e.message || String(e) };
    }
    busy = false;
    if (gen === generation) onResult(job, res);
    run();
  };
  return {
    test(job) {
      next = job;
      run();
    },
    reset() {
      generation++;
      next = null;
    },
    idle: () => !busy && !next,
  };
}

// The preview with its drag gesture. `hooks`: status(text, warn), select(id), move(id, dx, dy) → Promise,
// openFull(), pickMode() → bool, togglePick(id), gap() → mm.
export function createPreview(hooks) {
  const svg = document.createElementNS(NS, "svg");
  svg.setAttribute("class", "np-preview");
  svg.setAttribute("role", "img");
  svg.setAttribute("aria-label", "Nesting preview");
  svg.style.height = PREVIEW_HEIGHT + "px";
  let view = null;
  let group = null;
  let drag = null;
  let lastTap = null;

  const tester = placementTester((job, res) => {
    if (!drag || drag.id !== job.id) return;
    drag.tested = { dx: job.dx, dy: job.dy, ok: res.ok, reason: res.reason };
    paintDrag();
  });

  function paintDrag() {
    const node = drag.node;
    const t = drag.tested;
    node.setAttribute("transform", `translate(${drag.dx - drag.start.dx} ${drag.dy - drag.start.dy})`);
    const refused = t && t.dx === drag.dx && t.dy === drag.dy ? !t.ok : drag.refused;
    drag.refused = refused;
    node.classList.toggle("np-refused", !!refused);
    if (refused)
      hooks.status("This position is not allowed: " + (t.reason || "overlaps or is off the sheet") + "; release to return to the original position", true);
    else hooks.status("Drag " + drag.id + ": X " + one(drag.dx) + " / Y " + one(drag.dy) + " (release to place)", false);
  }

  let box = null;
  let split = null; // the drawn split line
  let splitLine = null; // { x, y, angle } in sheet millimetres, or none

  function render(v) {
    view = v;
    box = previewBox(v);
    group = drawSheet(svg, v, box);
    group.append(dimensions());
    drawNumbers();
    split = null;
    drawSplit();
  }

  function dimensions() {
    const g = svgEl("g", { class: "np-dims" });
    dimensionLines(g, box.net, box.span, { min: 14, k: 0.036 });
    return g;
  }

  const numberSize = () => Math.max(5, 0.014 * Math.min(box.w, box.h));

  // The cut-order numbers are drawn on a canvas laid over the drawing: hundreds of SVG texts cost a full
  // sheet's undo most of its frame in style and layout when they move, while the canvas is one repaint. It
  // is hidden from assistive tools, which read the same numbers in the cut-order list; what it drew stays on
  // the node (`drawnNumbers`: the text size in millimetres and each text's origin in CSS pixels of the
  // canvas) for those that check it.
  const numbersCanvas = document.createElement("canvas");
  numbersCanvas.className = "np-numbers";
  numbersCanvas.setAttribute("aria-hidden", "true");
  let canvasSize = null; // { w, h } in CSS pixels and the device pixel ratio the canvas was sized for

  function drawNumbers() {
    const ctx = numbersCanvas.getContext("2d");
    const drawn = { sizeMm: 0, at: [] };
    numbersCanvas.drawnNumbers = drawn;
    if (!canvasSize) return;
    const { w, h, ratio } = canvasSize;
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    ctx.clearRect(0, 0, w, h);
    if (!view || !box) return;
    // The view box fitted and centred as the drawing's own (xMidYMid meet), the sheet's y flipped.
    const scale = Math.min(w / box.w, h / box.h);
    const left = (w - box.w * scale) / 2 - box.x * scale;
    const top = (h - box.h * scale) / 2 + (box.y + box.h) * scale;
    const size = numberSize();
    const style = getComputedStyle(numbersCanvas);
    ctx.font = `${size * scale}px ${style.fontFamily}`;
    ctx.fillStyle = style.color;
    drawn.sizeMm = size;
    // A number stands upright half a text size right of and above its path's start.
    for (const n of view.cutNumbers || []) {
      const text = String(n.n);
      const x = left + (n.x + size / 2) * scale;
      const y = top - (n.y + size / 2) * scale;
      ctx.fillText(text, x, y);
      drawn.at.push({ text, x, y });
    }
  }

  // The canvas follows the drawing's size; sizing it clears it, so it is drawn again.
  new ResizeObserver(([entry]) => {
    const ratio = window.devicePixelRatio || 1;
    const { width: w, height: h } = entry.contentRect;
    Object.assign(numbersCanvas.style, { left: svg.clientLeft + "px", top: svg.clientTop + "px", width: w + "px", height: h + "px" });
    numbersCanvas.width = Math.round(w * ratio);
    numbersCanvas.height = Math.round(h * ratio);
    canvasSize = { w, h, ratio };
    drawNumbers();
  }).observe(svg);

  // The drawing brought to `v` in place: the parts that changed, the numbers and dimensions when theirs
  // did. A change of the drawn area (the sheet, or parts beyond it) draws everything again.
  function patch(v) {
    if (!view || drag) return render(v);
    const next = previewBox(v);
    const same = ["x", "y", "w", "h", "span"].every((k) => next[k] === box[k]) && v.sheet.width === view.sheet.width && v.sheet.height === view.sheet.height;
    if (!same) return render(v);
    const before = view;
    const net = box.net;
    view = v;
    box = next;
    patchSheet(group, before, v);
    if (!sameBox(net, box.net)) group.querySelector(":scope > .np-dims").replaceWith(dimensions());
    if (before.cutNumbers !== v.cutNumbers) drawNumbers();
    if (split && split !== group.lastChild) group.append(split);
  }

  // Only the split line is replaced while its fields are edited; the parts stay as drawn.
  function showSplit(line) {
    splitLine = line;
    drawSplit();
  }

  function drawSplit() {
    split?.remove();
    split = null;
    if (!splitLine || !group) return;
    const line = splitLine;
    const a = (line.angle * Math.PI) / 180;
    const L = 2 * (box.w + box.h);
    split = svgEl("line", {
      x1: line.x - L * Math.cos(a),
      y1: line.y - L * Math.sin(a),
      x2: line.x + L * Math.cos(a),
      y2: line.y + L * Math.sin(a),
      class: "np-split",
      "vector-effect": "non-scaling-stroke",
    });
    group.append(split);
  }

  svg.addEventListener("pointerdown", (ev) => {
    if (!view) return;
    const hit = ev.target.closest && ev.target.closest(".np-part");
    const id = hit ? hit.dataset.id : partInBox(view, toSheet(group, ev.clientX, ev.clientY));
    const node = id && group.querySelector(`.np-part[data-id="${CSS.escape(id)}"]`);
    if (!node) return;
    const part = view.parts.find((p) => p.id === id);
    if (!part) return;
    ev.preventDefault();
    svg.setPointerCapture(ev.pointerId);
    if (!hooks.pickMode()) hooks.select(id, node);
    const at = toSheet(group, ev.clientX, ev.clientY);
    drag = {
      id,
      node,
      pointer: ev.pointerId,
      press: at,
      screen: { x: ev.clientX, y: ev.clientY },
      start: { dx: part.dx, dy: part.dy },
      dx: part.dx,
      dy: part.dy,
      last: { dx: part.dx, dy: part.dy },
      tested: null,
      refused: false,
    };
  });

  svg.addEventListener("pointermove", (ev) => {
    if (!drag || ev.pointerId !== drag.pointer) return;
    const at = toSheet(group, ev.clientX, ev.clientY);
    const dx = drag.start.dx + (at.x - drag.press.x);
    const dy = drag.start.dy + (at.y - drag.press.y);
    if (Math.hypot(dx - drag.last.dx, dy - drag.last.dy) < MOVE_FILTER_MM) return;
    drag.last = { dx, dy };
    drag.dx = dx;
    drag.dy = dy;
    paintDrag();
    tester.test({ id: drag.id, dx, dy, gap: hooks.gap() });
  });

  const finish = async (ev, cancelled) => {
    if (!drag || ev.pointerId !== drag.pointer) return;
    const d = drag;
    drag = null;
    tester.reset();
    const moved = Math.hypot(ev.clientX - d.screen.x, ev.clientY - d.screen.y);
    if (cancelled) {
      d.node.removeAttribute("transform");
      d.node.classList.remove("np-refused");
      return;
    }
    if (moved <= TAP_PX) {
      d.node.removeAttribute("transform");
      if (hooks.pickMode()) {
        hooks.togglePick(d.id);
        return;
      }
      const now = performance.now();
      if (lastTap && now - lastTap.t <= DOUBLE_TAP_MS && Math.hypot(ev.clientX - lastTap.x, ev.clientY - lastTap.y) <= DOUBLE_TAP_PX) {
        lastTap = null;
        hooks.openFull();
      } else lastTap = { t: now, x: ev.clientX, y: ev.clientY };
      return;
    }
    // The last position must have been tested and passed; a position still untested is tested now.
    let ok = d.tested && d.tested.dx === d.dx && d.tested.dy === d.dy ? d.tested.ok : null;
    if (ok === null) {
      try {
        ok = (await call("nesting.check", { id: d.id, dx: d.dx, dy: d.dy, gap: hooks.gap() })).ok;
      } catch {
        ok = false;
      }
    }
    if (!ok) {
      d.node.removeAttribute("transform");
      d.node.classList.remove("np-refused");
      hooks.status("", false);
      return;
    }
    await hooks.move(d.id, d.dx, d.dy);
  };
  svg.addEventListener("pointerup", (ev) => finish(ev, false));
  svg.addEventListener("pointercancel", (ev) => finish(ev, true));
  // Double tap on the empty sheet opens the full screen too.
  svg.addEventListener("dblclick", (ev) => {
    if (!(ev.target.closest && ev.target.closest(".np-part"))) hooks.openFull();
  });

  const stage = document.createElement("div");
  stage.className = "np-preview-stage";
  stage.append(svg, numbersCanvas);
  return { node: stage, render, patch, showSplit, dragging: () => !!drag };
}
