// What the fitter is told about the values a result rests on, each thing once and where it belongs: an
// error beside the field it is about (with the field's own label), a warning beside a value far outside the
// fitting's usual sizes, the example values the figures and key rows were made from, and the last good
// drawing kept, greyed and marked "not updated", while the inputs do not compute.
import { el, clear } from "./dom.js";
import { ctx } from "./context.js";

const advice = (r) => (r && r.advice) || { examples: [], exampleLine: "", warnings: {}, errorField: null, errorExamples: "" };

function fieldWrap(page, id) {
  return id ? page.querySelector(`.field[data-id="${CSS.escape(id)}"]`) : null;
}

function modelField(id) {
  for (const s of (ctx.model && ctx.model.steps) || []) for (const f of s.fields) if (f.id === id) return f;
  return null;
}

// The error's field, when the page has it among its inputs: the message goes there and nowhere else.
export function errorFieldOf(r) {
  if (!r || !r.err) return null;
  const id = advice(r).errorField;
  return modelField(id) ? id : null;
}

function note(wrap, cls, role, content) {
  let n = wrap.querySelector(":scope > ." + cls);
  if (!content) {
    if (n) n.remove();
    return null;
  }
  if (!n) {
    n = el("div", { class: cls, role });
    wrap.append(n);
  }
  clear(n);
  n.append(...content);
  return n;
}

// One message per field: its own reading problem first (the engine's error is then about the same text),
// else the result's error when it is about this field, else a range warning.
export function showFieldAdvice(page, r) {
  const a = advice(r);
  const errorField = errorFieldOf(r);
  for (const wrap of page.querySelectorAll(".input-area .field[data-id]")) {
    const id = wrap.dataset.id;
    const input = wrap.querySelector("input, select");
    const ownProblem = !!wrap.querySelector(":scope > .field-problem");
    const error =
      !ownProblem && id === errorField
        ? [el("b", { text: r.err.title + ": " }), r.err.message, a.errorExamples ? " " + a.errorExamples : ""]
        : null;
    note(wrap, "field-error", "alert", error);
    const warning = !ownProblem && !error && a.warnings[id] ? [a.warnings[id]] : null;
    note(wrap, "field-warn", "status", warning);
    wrap.classList.toggle("result-error", !!error);
    wrap.classList.toggle("warned", !!warning);
    if (input && !ownProblem) {
      if (error) input.setAttribute("aria-invalid", "true");
      else input.removeAttribute("aria-invalid");
    }
  }
}

// Moves the step view to the field's step and puts the caret in it.
function goToField(id) {
  const page = document.querySelector(".calc-page");
  const wrap = page && fieldWrap(page, id);
  if (!wrap || !ctx.flow) return;
  const steps = [...page.querySelectorAll(".input-step")];
  const index = steps.findIndex((s) => s.contains(wrap));
  if (index >= 0 && index !== ctx.step) ctx.flow.move(index - ctx.step);
  wrap.querySelector("input, select")?.focus();
}

// The live line of a result that did not compute: the message itself stands beside its field (or, for an
// error about no one field, above the kept drawing), so the line only says the drawing is behind and where.
export function errorLiveLine(node, r) {
  const id = errorFieldOf(r);
  node.append(el("b", { text: "Not updated" }));
  if (!id) return;
  const go = el("button", { type: "button", class: "link live-goto", text: modelField(id).label });
  go.addEventListener("click", () => goToField(id));
  node.append(" · fix ", go);
}

// The figures area keeps its last good drawing through an error, greyed, marked and out of reach of taps
// (its lines no longer match the inputs); false when there was none to keep.
export function keepLastDrawing(area, r) {
  if (!r.err || !area.querySelector(".fig-box svg")) return false;
  area.classList.add("stale");
  for (const head of area.querySelectorAll(".fig-head"))
    if (!head.querySelector(".stale-mark")) head.querySelector(".fig-title")?.after(el("span", { class: "stale-mark", text: "not updated" }));
  for (const b of area.querySelectorAll(".fig-tools button")) b.disabled = true;
  for (const card of area.querySelectorAll(".hot-card-slot")) card.hidden = true;
  area.querySelector(":scope > .alert-error")?.remove();
  area.querySelector(":scope > .example-note")?.remove();
  if (!errorFieldOf(r)) area.prepend(errorAlert(r));
  return true;
}

// The error in the figures area: only for an error about no one field, which has no field to stand by.
export function figureError(r) {
  return errorFieldOf(r) ? null : errorAlert(r);
}

function errorAlert(r) {
  return el("div", { class: "alert alert-error", role: "alert" }, el("b", { text: r.err.title }), " ", r.err.message);
}

export function drawingCurrent(area) {
  area.classList.remove("stale");
  for (const mark of area.querySelectorAll(".stale-mark")) mark.remove();
  for (const b of area.querySelectorAll(".fig-tools button")) b.disabled = false;
  area.querySelector(":scope > .alert-error")?.remove();
}

// "Using example values for: …" over the figures while any field stands on its example.
export function showExamples(area, r) {
  const line = r && !r.err && !r.note ? advice(r).exampleLine : "";
  let n = area.querySelector(":scope > .example-note");
  if (!line) {
    if (n) n.remove();
    return;
  }
  if (!n) {
    n = el("p", { class: "example-note", role: "note" });
    area.prepend(n);
  }
  n.textContent = line;
}

// The same line in the Key Dimensions head.
export function examplesNote(r) {
  const line = advice(r).exampleLine;
  return line ? el("p", { class: "example-note", role: "note", text: line }) : null;
}
