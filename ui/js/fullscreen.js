// Full-screen figure view with zoom, pan, pinch, double-tap reset and the same inspection as the page.
import { el, clear, nextFrame } from "./dom.js";
import {
  TAP_MS,
  TAP_MOVE_PX,
  dragAngles,
  highlight,
  hitTest,
  showPop,
} from "./figure_inspect.js";

export const ZOOM_MIN = 0.6;
export const ZOOM_MAX = 16;
const DOUBLE_TAP_MS = 300;
const TOOLS_HIDE_MS = 3500;
const HINT_FADE_MS = 3200;
const HINTS = {
  touch: {
    solid: "Drag with one finger to rotate · pinch to zoom",
    flat: "Pinch to zoom · drag with one finger · tap a line for its dimension · double-tap to reset",
  },
  mouse: {
    solid: "Drag to rotate · scroll to zoom",
    flat: "Scroll to zoom · drag to pan · click a line for its dimension · double-click to reset",
  },
};

// The hint speaks of the input device in use: fingers on a touch screen, the mouse on a PC.
export function hintText(is3d, touch) {
  const h = touch ? HINTS.touch : HINTS.mouse;
  return is3d ? h.solid : h.flat;
}

// Zooming in enlarges the geometry, not the words: the label layer (the groups that hold the drawing's
// texts, with their callout marks) is drawn smaller by the same factor, so labels stay at reading size.
// Zooming out below the fitted view shrinks them with the drawing as before.
const LABEL_SIZES = { text: ["font-size", "stroke-width"], circle: ["r", "stroke-width"] };

function labelParts(svg) {
  const groups = new Set(Array.from(svg.querySelectorAll("text"), (t) => t.parentElement));
  const parts = [];
  for (const g of groups)
    for (const n of g.children) {
      const names = LABEL_SIZES[n.tagName.toLowerCase()];
      if (!names) continue;
      const sizes = names.map((a) => [a, parseFloat(n.getAttribute(a))]).filter(([, v]) => Number.isFinite(v));
      if (sizes.length) parts.push({ node: n, sizes });
    }
  return parts;
}

function sizeLabels(parts, s) {
  const k = 1 / Math.max(1, s);
  for (const { node, sizes } of parts) for (const [a, v] of sizes) node.setAttribute(a, String(v * k));
}

let current = null;

export function fullscreenOpen() {
  return !!current;
}

export function closeFullscreen() {
  if (current) current.close();
}

export function clampZoom(s) {
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, s));
}

// Which side of the box the card takes for a tap at (x, y) inside a box of (w, h).
export function cardSide(w, h, x, y) {
  if (w > 1.15 * h) return x < w / 2 ? "right" : "left";
  if (y > h / 2) return "top";
  return "";
}

// The zoom record after zooming by f around the box-relative point (u, v) in [0, 1]: the drawing point under
// that point stays under it.
export function zoomAround(base, zoom, f, u, v) {
  const s = clampZoom(zoom.s * f);
  const vw = base.w / zoom.s;
  const vh = base.h / zoom.s;
  const dx = base.cx + zoom.ox - vw / 2 + u * vw;
  const dy = base.cy + zoom.oy - vh / 2 + v * vh;
  const nw = base.w / s;
  const nh = base.h / s;
  return { s, ox: dx - u * nw + nw / 2 - base.cx, oy: dy - v * nh + nh / 2 - base.cy };
}

// opts: { name, is3d, render(angles) -> Promise<figure>, mount(box, figure) -> svg, angles(), commit(angles) }
export function openFullscreen(opts) {
  if (current) return null;
  const opener = document.activeElement;
  const closeBtn = el("button", { type: "button", class: "fs-close", "aria-label": "Exit full screen", text: "×" });
  const outBtn = el("button", { type: "button", class: "fs-tool", "aria-label": "Zoom out", text: "−" });
  const inBtn = el("button", { type: "button", class: "fs-tool", "aria-label": "Zoom in", text: "+" });
  const resetBtn = el("button", { type: "button", class: "fs-tool", text: "Reset" });
  const toolbar = el(
    "div",
    { class: "fs-toolbar" },
    closeBtn,
    el("span", { class: "fs-name", text: opts.name || "Flat pattern" }),
    outBtn,
    inBtn,
    resetBtn,
  );
  // The handle stands where the toolbar's last tools are, so it is there only while the toolbar is hidden.
  const handle = el("button", { type: "button", class: "fs-handle", "aria-label": "Show tools", text: "⋯", hidden: true });
  const touch = matchMedia("(pointer: coarse)").matches;
  const hint = el("div", { class: "fs-hint", dataset: { device: touch ? "touch" : "mouse" }, text: hintText(!!opts.is3d, touch) });
  const box = el("div", { class: "fs-box" });
  const card = el("div", { class: "hot-card-slot", hidden: true });
  const dialog = el(
    "div",
    { class: "fs-view", role: "dialog", "aria-modal": "true", "aria-label": "View drawing full screen" },
    toolbar,
    handle,
    box,
    card,
    hint,
  );
  document.body.append(dialog);
  document.documentElement.classList.add("no-scroll");

  let base = null;
  let zoom = { s: 1, ox: 0, oy: 0 };
  let svg = null;
  let labels = [];
  let selected = null;
  let angles = opts.is3d ? { ...opts.angles() } : null;
  let painting = false;
  let again = false;
  let closed = false;
  let toolsTimer = 0;
  const timers = [];

  function publishToolbar() {
    dialog.style.setProperty("--fs-toolbar-h", toolbar.getBoundingClientRect().height + "px");
  }

  function showTools() {
    toolbar.classList.remove("hidden");
    handle.hidden = true;
    clearTimeout(toolsTimer);
    toolsTimer = setTimeout(() => {
      toolbar.classList.add("hidden");
      handle.hidden = false;
    }, TOOLS_HIDE_MS);
  }

  function applyView() {
    if (!svg || !base) return;
    const w = base.w / zoom.s;
    const h = base.h / zoom.s;
    svg.setAttribute("viewBox", `${base.cx + zoom.ox - w / 2} ${base.cy + zoom.oy - h / 2} ${w} ${h}`);
    sizeLabels(labels, zoom.s);
    dialog.dataset.zoom = String(zoom.s);
  }

  async function paint(first) {
    if (painting) {
      again = true;
      return;
    }
    painting = true;
    try {
      const figure = await opts.render(angles);
      if (closed || !figure) return;
      clear(box);
      svg = opts.mount(box, figure);
      if (!svg) return;
      svg.removeAttribute("width");
      svg.removeAttribute("height");
      labels = labelParts(svg);
      const vb = (svg.getAttribute("viewBox") || "0 0 100 100").split(/[\s,]+/).map(Number);
      const rect = box.getBoundingClientRect();
      let [x, y, w, h] = vb;
      const aspect = rect.width > 0 && rect.height > 0 ? rect.width / rect.height : w / h;
      const cx = x + w / 2;
      const cy = y + h / 2;
      if (w / h < aspect) w = h * aspect;
      else h = w / aspect;
      base = { w, h, cx, cy };
      if (first) zoom = { s: 1, ox: 0, oy: 0 };
      applyView();
      if (selected) highlight(svg, selected);
    } finally {
      painting = false;
      if (again && !closed) {
        again = false;
        paint(false);
      }
    }
  }

  function zoomBy(f, clientX, clientY) {
    if (!base) return;
    const rect = box.getBoundingClientRect();
    const u = clientX === undefined ? 0.5 : (clientX - rect.left) / rect.width;
    const v = clientY === undefined ? 0.5 : (clientY - rect.top) / rect.height;
    zoom = zoomAround(base, zoom, f, u, v);
    applyView();
  }

  function reset() {
    zoom = { s: 1, ox: 0, oy: 0 };
    applyView();
  }

  inBtn.addEventListener("click", () => (showTools(), zoomBy(1.5)));
  outBtn.addEventListener("click", () => (showTools(), zoomBy(1 / 1.5)));
  resetBtn.addEventListener("click", () => (showTools(), reset()));
  handle.addEventListener("click", () => {
    showTools();
    closeBtn.focus();
  });
  closeBtn.addEventListener("click", () => close());
  box.addEventListener(
    "wheel",
    (ev) => {
      ev.preventDefault();
      const notches = Math.max(1, Math.round(Math.abs(ev.deltaY) / 100));
      zoomBy(Math.pow(1.15, ev.deltaY < 0 ? notches : -notches), ev.clientX, ev.clientY);
    },
    { passive: false },
  );

  const pointers = new Map();
  let gesture = null;
  let lastTap = 0;

  function startGesture() {
    const pts = Array.from(pointers.values());
    const rect = box.getBoundingClientRect();
    if (pts.length >= 2) {
      const [a, b] = pts;
      gesture = {
        kind: "pinch",
        s0: zoom.s,
        d0: Math.hypot(a.x - b.x, a.y - b.y) || 1,
        mid: { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 },
        zoom0: { ...zoom },
        rect,
      };
    } else if (pts.length === 1) {
      gesture = { kind: "one", x: pts[0].x, y: pts[0].y, zoom0: { ...zoom }, angles0: angles ? { ...angles } : null, rect };
    } else gesture = null;
  }

  box.addEventListener("pointerdown", (ev) => {
    box.setPointerCapture?.(ev.pointerId);
    pointers.set(ev.pointerId, { x: ev.clientX, y: ev.clientY, t: ev.timeStamp, x0: ev.clientX, y0: ev.clientY, moved: 0 });
    startGesture();
  });
  box.addEventListener("pointermove", (ev) => {
    const p = pointers.get(ev.pointerId);
    if (!p || !gesture || !base) return;
    p.moved += Math.hypot(ev.clientX - p.x, ev.clientY - p.y);
    p.x = ev.clientX;
    p.y = ev.clientY;
    const rect = gesture.rect;
    if (gesture.kind === "pinch") {
      const [a, b] = Array.from(pointers.values());
      const d = Math.hypot(a.x - b.x, a.y - b.y) || 1;
      const mid = { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
      // Drawing point under the starting midpoint, at the starting zoom.
      const z0 = gesture.zoom0;
      const u0 = (gesture.mid.x - rect.left) / rect.width;
      const v0 = (gesture.mid.y - rect.top) / rect.height;
      const px = base.cx + z0.ox - base.w / z0.s / 2 + u0 * (base.w / z0.s);
      const py = base.cy + z0.oy - base.h / z0.s / 2 + v0 * (base.h / z0.s);
      const s = clampZoom((gesture.s0 * d) / gesture.d0);
      const u = (mid.x - rect.left) / rect.width;
      const v = (mid.y - rect.top) / rect.height;
      const nw = base.w / s;
      const nh = base.h / s;
      zoom = { s, ox: px - u * nw + nw / 2 - base.cx, oy: py - v * nh + nh / 2 - base.cy };
      applyView();
    } else if (gesture.kind === "one") {
      const dx = p.x - gesture.x;
      const dy = p.y - gesture.y;
      if (opts.is3d) {
        angles = dragAngles(gesture.angles0, dx, dy);
        dialog.dataset.el = String(angles.el);
        paint(false);
      } else {
        const scale = base.w / zoom.s / rect.width;
        zoom = { s: zoom.s, ox: gesture.zoom0.ox - dx * scale, oy: gesture.zoom0.oy - dy * (base.h / zoom.s / rect.height) };
        applyView();
      }
    }
  });

  function pointerEnd(ev, cancelled) {
    const p = pointers.get(ev.pointerId);
    if (!p) return;
    const wasSingle = pointers.size === 1;
    pointers.delete(ev.pointerId);
    if (!cancelled && wasSingle && ev.timeStamp - p.t <= TAP_MS && p.moved < TAP_MOVE_PX) onTap(ev);
    if (pointers.size === 0) {
      gesture = null;
      if (angles) opts.commit(angles);
      else opts.commit(null);
    } else startGesture();
  }
  box.addEventListener("pointerup", (ev) => pointerEnd(ev, false));
  box.addEventListener("pointercancel", (ev) => pointerEnd(ev, true));

  function onTap(ev) {
    const now = ev.timeStamp;
    if (now - lastTap <= DOUBLE_TAP_MS) {
      lastTap = 0;
      reset();
      return;
    }
    lastTap = now;
    if (opts.is3d || !svg) return;
    const spot = hitTest(svg, ev.clientX, ev.clientY);
    selected = spot;
    highlight(svg, spot);
    const rect = box.getBoundingClientRect();
    showPop(card, spot, svg, spot ? cardSide(rect.width, rect.height, ev.clientX - rect.left, ev.clientY - rect.top) : "");
  }

  function onResize() {
    publishToolbar();
    selected = null;
    showPop(card, null, svg);
    if (svg) highlight(svg, null);
    paint(false);
  }
  window.addEventListener("resize", onResize);

  function close() {
    if (closed) return;
    closed = true;
    current = null;
    window.removeEventListener("resize", onResize);
    clearTimeout(toolsTimer);
    for (const t of timers) clearTimeout(t);
    document.documentElement.classList.remove("no-scroll");
    dialog.remove();
    if (opener && opener.isConnected) opener.focus();
    if (opts.onClose) opts.onClose();
  }

  current = { close, dialog, state: () => ({ zoom: { ...zoom }, base: base && { ...base }, angles }) };
  closeBtn.focus();
  publishToolbar();
  showTools();
  timers.push(setTimeout(() => hint.classList.add("faded"), HINT_FADE_MS));
  // First paint after two display frames or 90 ms, whichever comes first.
  let painted = false;
  const first = () => {
    if (painted || closed) return;
    painted = true;
    paint(true);
  };
  nextFrame(() => nextFrame(first));
  timers.push(setTimeout(first, 90));
  return current;
}

export function fullscreenState() {
  return current ? current.state() : null;
}

