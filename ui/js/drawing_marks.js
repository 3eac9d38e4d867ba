// The page and the drawing speak one numbering: a key row shows the callout mark of the dimension it is,
// drawn like the drawing's own disc, while the row's place in the list stays a plain small number. Large
// Text enlarges the drawing's labels too, each label (a text with its callout disc) around its own middle,
// so the drawing's lines keep their scale.
import { el } from "./dom.js";
import { ctx } from "./context.js";

export function keyRowMarks(index, row) {
  const marks = [el("span", { class: "row-no", text: String(index + 1) })];
  if (row.callout) marks.push(el("span", { class: "callout-mark", role: "img", "aria-label": "Callout " + row.callout, text: String(row.callout) }));
  return marks;
}

const BIG_LABELS = 1.3;

// A label is a text, with the disc and number of its callout when it has one (they stand right before it).
const tag = (n) => (n ? n.tagName.toLowerCase() : "");

function labelUnits(svg) {
  const units = [];
  for (const t of svg.querySelectorAll("text")) {
    const prev = t.previousElementSibling;
    if (tag(prev) === "circle") continue; // a callout's number, taken with the label after it
    const disc = tag(prev) === "text" && tag(prev.previousElementSibling) === "circle" ? prev.previousElementSibling : null;
    units.push(disc ? [disc, prev, t] : [t]);
  }
  return units;
}

function scaleUnit(unit, k) {
  for (const n of unit) n.removeAttribute("transform");
  if (k === 1) return;
  let box = null;
  for (const n of unit) {
    const b = n.getBBox();
    box = box ? { x0: Math.min(box.x0, b.x), y0: Math.min(box.y0, b.y), x1: Math.max(box.x1, b.x + b.width), y1: Math.max(box.y1, b.y + b.height) } : { x0: b.x, y0: b.y, x1: b.x + b.width, y1: b.y + b.height };
  }
  const cx = (box.x0 + box.x1) / 2;
  const cy = (box.y0 + box.y1) / 2;
  for (const n of unit) n.setAttribute("transform", `translate(${cx} ${cy}) scale(${k}) translate(${-cx} ${-cy})`);
}

// Applies the Large Text setting to the labels of every drawing under `root` that is on screen. A drawing
// notes the scale its labels stand at (none: as the engine drew them), so one that already has it is left
// alone: measuring the labels makes the browser lay the drawing out there and then, in every keystroke.
export function sizeDrawingLabels(root) {
  const k = ctx.st && ctx.st.big ? BIG_LABELS : 1;
  for (const svg of root.querySelectorAll(".fig-box svg")) {
    if (!svg.isConnected || (svg.dataset.labelScale || "1") === String(k)) continue;
    for (const unit of labelUnits(svg)) scaleUnit(unit, k);
    svg.dataset.labelScale = String(k);
  }
}
