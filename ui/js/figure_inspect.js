// Inspecting figures: hit test against the drawing's hot spots, highlight, the dimension card, tap
// detection and the 3D rotation drag.
import { el, svgEl } from "./dom.js";

export const HIT_PX = 24;
export const TAP_MS = 500;
export const TAP_MOVE_PX = 10;
export const EL_MIN = 0.1;
export const EL_MAX = 0.52;
export const YAW_PER_PX = 0.011;
export const EL_PER_PX = 0.005;

// Hot spots are kept per drawing id; a drawing's svg carries its id in data-hot-id. Every redraw and every
// frame of a 3D drag brings a new drawing, so only the drawings still on the page are kept (and at most about
// HOT_LIMIT of them), and the engine is told which those are, so it can let the others go as well.
export const HOT_LIMIT = 120;
const HOT = new Map();

function shownIds() {
  return new Set([...document.querySelectorAll("svg[data-hot-id]")].map((s) => s.dataset.hotId));
}

// A drawing that came without its hot spots (the typing refresh leaves them in the engine) is registered
// with none: the first tap on it asks `loadHot(id)` for them.
let loadHot = null;
export function setHotLoader(load) {
  loadHot = load;
}

export function registerHotSpots(id, spots) {
  const key = String(id);
  HOT.delete(key);
  HOT.set(key, Array.isArray(spots) ? spots : spots === undefined || spots === null ? null : []);
  if (HOT.size <= HOT_LIMIT) return;
  const shown = shownIds();
  for (const old of HOT.keys()) {
    if (HOT.size <= HOT_LIMIT) break;
    if (old !== key && !shown.has(old)) HOT.delete(old);
  }
}

export function hotSpotCount() {
  return HOT.size;
}

// Tells `report(ids)` which drawings are on the page, once per frame however many were mounted in it.
let reportShown = null;
let reportQueued = false;
export function setShownReporter(report) {
  reportShown = report;
}

export function shownChanged() {
  if (!reportShown || reportQueued) return;
  reportQueued = true;
  requestAnimationFrame(() => {
    reportQueued = false;
    reportShown([...shownIds()]);
  });
}

export function hotSpotsOf(svg) {
  return (svg && HOT.get(svg.dataset.hotId || "")) || [];
}

// Calls `then()` once the hot spots of `svg` are known: at once when they came with the drawing, after the
// engine's answer when they were left out of it. A drawing replaced meanwhile keeps the spots of its own id.
export function withHotSpots(svg, then) {
  const id = (svg && svg.dataset.hotId) || "";
  if (HOT.get(id) !== null || !loadHot) return then();
  loadHot(id).then(
    (spots) => {
      if (HOT.has(id) && HOT.get(id) === null) HOT.set(id, Array.isArray(spots) ? spots : []);
      then();
    },
    (e) => console.warn("hot spots not loaded", e),
  );
}

export const EL_DEFAULT = 0.3;

// A non-finite elevation would make every later drag NaN as well: it falls back to the initial view.
export function clampElevation(e) {
  if (!Number.isFinite(e)) return EL_DEFAULT;
  return Math.min(EL_MAX, Math.max(EL_MIN, e));
}

// Dragging down lowers the view (the elevation falls towards 0.10), dragging up raises it towards 0.52.
export function dragAngles(start, dx, dy) {
  return { yaw: start.yaw + YAW_PER_PX * dx, el: clampElevation(start.el - EL_PER_PX * dy) };
}

function segDistance(px, py, x1, y1, x2, y2) {
  const dx = x2 - x1;
  const dy = y2 - y1;
  const len2 = dx * dx + dy * dy;
  if (len2 === 0) return Math.hypot(px - x1, py - y1);
  const t = Math.max(0, Math.min(1, ((px - x1) * dx + (py - y1) * dy) / len2));
  return Math.hypot(px - (x1 + t * dx), py - (y1 + t * dy));
}

function segmentsOf(spot) {
  return spot.segs || spot.segments || [];
}

function pointsOf(spot) {
  return spot.pts || spot.points || [];
}

function coords(seg) {
  // [x1, y1, x2, y2] or [[x1, y1], [x2, y2]] or {x1, y1, x2, y2}
  if (Array.isArray(seg) && seg.length === 4) return seg;
  if (Array.isArray(seg) && seg.length === 2) return [seg[0][0] ?? seg[0].x, seg[0][1] ?? seg[0].y, seg[1][0] ?? seg[1].x, seg[1][1] ?? seg[1].y];
  return [seg.x1, seg.y1, seg.x2, seg.y2];
}

function pt(p) {
  return Array.isArray(p) ? p : [p.x, p.y];
}

// Nearest hot spot to a point in drawing units; the first registered wins ties.
export function nearestSpot(spots, x, y) {
  let best = null;
  let bestD = Infinity;
  for (const spot of spots) {
    let d = Infinity;
    for (const s of segmentsOf(spot)) {
      const [x1, y1, x2, y2] = coords(s);
      d = Math.min(d, segDistance(x, y, x1, y1, x2, y2));
    }
    for (const p of pointsOf(spot)) {
      const [px, py] = pt(p);
      d = Math.min(d, Math.hypot(x - px, y - py));
    }
    if (d < bestD) {
      bestD = d;
      best = spot;
    }
  }
  return { spot: best, distance: bestD };
}

function screenMatrix(svg) {
  const m = svg.getScreenCTM();
  if (!m) return null;
  return m;
}

export function pixelSize(svg) {
  const m = screenMatrix(svg);
  if (!m) return 1;
  const len = Math.hypot(m.a, m.b);
  return len > 0 ? 1 / len : 1;
}

// The hot spot under a screen (client) point, or null.
export function hitTest(svg, x, y) {
  const spots = hotSpotsOf(svg);
  if (!spots.length) return null;
  const m = screenMatrix(svg);
  if (!m) return null;
  const inv = m.inverse();
  const p = new DOMPoint(x, y).matrixTransform(inv);
  const px = pixelSize(svg);
  const { spot, distance } = nearestSpot(spots, p.x, p.y);
  return spot && distance <= HIT_PX * px ? spot : null;
}

export function highlight(svg, spot) {
  if (!svg) return;
  for (const old of svg.querySelectorAll(".hot-hl")) old.remove();
  if (!spot) return;
  const px = pixelSize(svg);
  const g = svgEl("g", { class: "hot-hl", "pointer-events": "none" });
  for (const s of segmentsOf(spot)) {
    const [x1, y1, x2, y2] = coords(s);
    g.append(
      svgEl("line", {
        x1, y1, x2, y2,
        stroke: "var(--accent-2)",
        "stroke-opacity": 0.5,
        "stroke-width": 7 * px,
        "stroke-linecap": "round",
      }),
    );
  }
  for (const p of pointsOf(spot)) {
    const [cx, cy] = pt(p);
    g.append(svgEl("circle", { cx, cy, r: 12 * px, fill: "var(--accent-2)", "fill-opacity": 0.22 }));
  }
  svg.append(g);
}

let unitText = () => "";
export function setUnitSource(fn) {
  unitText = fn;
}

export function isAngleRow(name, value) {
  return /angle|\(deg\)|degree/i.test(String(name)) && !/°\s*$/.test(String(value));
}

function rowUnit(name, value) {
  if (/°\s*$/.test(String(value))) return "";
  return isAngleRow(name, value) ? "°" : " " + unitText();
}

// The card: close button, title, rows of name and value with unit.
export function showPop(host, spot, svg, side) {
  if (!host) return;
  host.replaceChildren();
  host.hidden = !spot;
  host.className = "hot-card-slot" + (side ? " side-" + side : "");
  if (!spot) return;
  const close = el("button", { type: "button", class: "hot-card-close", "aria-label": "Close", text: "×" });
  close.addEventListener("click", () => {
    showPop(host, null, svg);
    highlight(svg, null);
  });
  const rows = spot.rows || [];
  const card = el(
    "div",
    { class: "hot-card", role: "status" },
    close,
    el("b", { class: "hot-card-title", text: spot.t ?? spot.title ?? "" }),
    rows.length
      ? el(
          "dl",
          { class: "hot-card-rows" },
          rows.map((r) => {
            const name = Array.isArray(r) ? r[0] : r.name;
            const value = Array.isArray(r) ? r[1] : r.value;
            return [el("dt", { text: name }), el("dd", { text: String(value) + rowUnit(name, value) })];
          }),
        )
      : null,
  );
  host.append(card);
}

// Tap = pointer up within 500 ms of going down, having moved at most 10 px in total. Anything else is left
// to the page so that scrolling over a figure keeps working.
export function tapDetector(onTap) {
  let down = null;
  return {
    down(ev) {
      down = { id: ev.pointerId, t: ev.timeStamp, x: ev.clientX, y: ev.clientY, moved: 0 };
    },
    move(ev) {
      if (!down || ev.pointerId !== down.id) return;
      down.moved += Math.hypot(ev.clientX - down.x, ev.clientY - down.y);
      down.x = ev.clientX;
      down.y = ev.clientY;
    },
    up(ev) {
      if (!down || ev.pointerId !== down.id) return;
      const d = down;
      down = null;
      d.moved += Math.hypot(ev.clientX - d.x, ev.clientY - d.y);
      if (ev.timeStamp - d.t <= TAP_MS && d.moved <= TAP_MOVE_PX) onTap(ev);
    },
    cancel() {
      down = null;
    },
  };
}

export function attachTap(box, host) {
  if (!box || box.dataset.tapBound) return;
  box.dataset.tapBound = "1";
  const tap = tapDetector((ev) => {
    const svg = box.querySelector("svg");
    if (!svg) return;
    const { clientX, clientY } = ev;
    withHotSpots(svg, () => {
      if (!svg.isConnected) return;
      const spot = hitTest(svg, clientX, clientY);
      highlight(svg, spot);
      showPop(host, spot, svg);
    });
  });
  box.addEventListener("pointerdown", (ev) => tap.down(ev));
  box.addEventListener("pointermove", (ev) => tap.move(ev));
  box.addEventListener("pointerup", (ev) => tap.up(ev));
  box.addEventListener("pointercancel", () => tap.cancel());
}

// Rotation drag: `angles()` gives the current view angles, `render(angles)` repaints (at most once per
// frame), `commit(angles)` stores and saves them when the pointer is released.
export function attachRotate(box, angles, render, commit) {
  if (!box || box.dataset.rotateBound) return;
  box.dataset.rotateBound = "1";
  box.classList.add("grab");
  let drag = null;
  let queued = false;
  let latest = null;
  const paint = () => {
    queued = false;
    if (latest) render(latest);
  };
  box.addEventListener("pointerdown", (ev) => {
    if (ev.button !== undefined && ev.button > 0) return;
    drag = { id: ev.pointerId, x: ev.clientX, y: ev.clientY, start: { ...angles() } };
    latest = { ...drag.start };
    box.setPointerCapture?.(ev.pointerId);
    box.classList.add("grabbing");
  });
  box.addEventListener("pointermove", (ev) => {
    if (!drag || ev.pointerId !== drag.id) return;
    latest = dragAngles(drag.start, ev.clientX - drag.x, ev.clientY - drag.y);
    if (!queued) {
      queued = true;
      requestAnimationFrame(paint);
    }
  });
  const end = (ev) => {
    if (!drag || ev.pointerId !== drag.id) return;
    drag = null;
    box.classList.remove("grabbing");
    if (latest) commit(latest);
  };
  box.addEventListener("pointerup", end);
  box.addEventListener("pointercancel", end);
}
