// Measurements the layout journeys take inside the page (each function is sent to the page on its own, so they
// share no helper): the boxes of the controls a finger has to hit, and
// the text boxes that a cramped layout pushes into one another.

// Runs in the page. Returns the controls inside `rootSelector` whose hit box is smaller than `min` px either
// way; a checkbox or radio counts with the label that wraps it, since tapping the label ticks it.
export function smallControls([rootSelector, min]) {
  // Everything a user can press, type into or open. Drawing hot spots inside an SVG are picked by the nearest
  // line, not by their box, so the drawing's own shapes are not controls here.
  const CONTROLS =
    'a[href], button, input:not([type="hidden"]), select, textarea, summary, [role="button"], [role="tab"], [role="switch"], [tabindex]:not([tabindex="-1"])';
  const roots = [...document.querySelectorAll(rootSelector)];
  const out = [];
  const shown = (n) => {
    const r = n.getBoundingClientRect();
    if (r.width === 0 || r.height === 0 || r.right <= 0 || r.left >= innerWidth) return false;
    for (let e = n; e && e.nodeType === 1; e = e.parentElement) {
      const cs = getComputedStyle(e);
      if (cs.visibility === "hidden" || cs.display === "none" || Number(cs.opacity) === 0) return false;
      const up = e.parentElement;
      if (up && up.tagName === "DETAILS" && !up.open && e.tagName !== "SUMMARY") return false;
    }
    return true;
  };
  for (const root of roots)
    for (const n of root.querySelectorAll(CONTROLS)) {
      if (n.closest("svg") || !shown(n)) continue;
      const hit = (n.type === "checkbox" || n.type === "radio") && n.closest("label") ? n.closest("label") : n;
      const r = hit.getBoundingClientRect();
      if (r.width < min - 0.5 || r.height < min - 0.5) {
        const name = (n.getAttribute("aria-label") || n.textContent || n.id || n.className || n.tagName).trim().slice(0, 40);
        out.push(`${n.tagName.toLowerCase()}.${String(n.className).split(" ")[0]} "${name}" ${Math.round(r.width)}×${Math.round(r.height)}`);
      }
    }
  return out;
}

// Runs in the page. Returns pairs of text runs inside `rootSelector` whose boxes overlap by more than a pixel
// each way. A text box is clipped by every ancestor that clips its overflow, so an ellipsis title only counts
// as far as it is drawn; text inside drawings and choice lists is left out.
export function overlappingTexts(rootSelector) {
  const boxes = [];
  const clipOf = (el) => {
    let c = { left: -Infinity, top: -Infinity, right: Infinity, bottom: Infinity };
    for (let e = el; e && e.nodeType === 1; e = e.parentElement) {
      const cs = getComputedStyle(e);
      if (cs.overflowX !== "visible" || cs.overflowY !== "visible") {
        const r = e.getBoundingClientRect();
        c = { left: Math.max(c.left, r.left), top: Math.max(c.top, r.top), right: Math.min(c.right, r.right), bottom: Math.min(c.bottom, r.bottom) };
      }
    }
    return c;
  };
  // A closed disclosure keeps its content laid out where it was last shown, but draws only its summary.
  const visible = (el) => {
    for (let e = el; e && e.nodeType === 1; e = e.parentElement) {
      const cs = getComputedStyle(e);
      if (cs.visibility === "hidden" || cs.display === "none" || Number(cs.opacity) === 0) return false;
      const up = e.parentElement;
      if (up && up.tagName === "DETAILS" && !up.open && e.tagName !== "SUMMARY") return false;
    }
    return true;
  };
  for (const root of document.querySelectorAll(rootSelector)) {
    const walk = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (let t = walk.nextNode(); t; t = walk.nextNode()) {
      const host = t.parentElement;
      if (!t.textContent.trim() || !host || host.closest("svg, select, option, script, style") || !visible(host)) continue;
      const range = document.createRange();
      range.selectNodeContents(t);
      const clip = clipOf(host);
      for (const r of range.getClientRects()) {
        const b = { left: Math.max(r.left, clip.left), top: Math.max(r.top, clip.top), right: Math.min(r.right, clip.right), bottom: Math.min(r.bottom, clip.bottom) };
        if (b.right - b.left < 1 || b.bottom - b.top < 1) continue;
        boxes.push({ ...b, text: t.textContent.trim().slice(0, 30), node: t });
      }
    }
  }
  const out = [];
  for (let i = 0; i < boxes.length; i++)
    for (let j = i + 1; j < boxes.length; j++) {
      const a = boxes[i];
      const b = boxes[j];
      if (a.node === b.node) continue;
      const w = Math.min(a.right, b.right) - Math.max(a.left, b.left);
      const h = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
      if (w > 1 && h > 1) out.push(`"${a.text}" overlaps "${b.text}" (${Math.round(w)}×${Math.round(h)} px)`);
    }
  return out;
}
