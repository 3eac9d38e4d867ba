// The display unit as a labelled choice of three (in | mm | cm), in the title bar and in Settings: it shows
// the unit in use and the others it can become, so nobody has to guess what a tap on "IN" does next.
import { el } from "./dom.js";

export const UNITS = ["in", "mm", "cm"];

// `current` is the unit's index; `pick(index)` switches to another one. Arrow keys move the choice, as in
// any radio group.
export function unitControl(current, pick, extraClass = "") {
  const label = el("span", { class: "unit-seg-label", text: "Unit" });
  const group = el("div", { class: ("unit-seg " + extraClass).trim(), role: "radiogroup", "aria-label": "Unit" }, label);
  const options = UNITS.map((u, i) => {
    const on = i === current;
    const b = el("button", { type: "button", class: "unit-seg-opt", role: "radio", "aria-checked": String(on), tabindex: on ? "0" : "-1", dataset: { unit: u }, text: u });
    b.addEventListener("click", () => {
      if (i !== current) pick(i);
    });
    return b;
  });
  group.addEventListener("keydown", (ev) => {
    const step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[ev.key];
    if (!step) return;
    ev.preventDefault();
    const next = (current + step + UNITS.length) % UNITS.length;
    options[next].focus();
    pick(next);
  });
  group.append(...options);
  return group;
}
