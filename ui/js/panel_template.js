// "Save as Template" panel.
import { el } from "./dom.js";
import { call } from "./channel.js";
import { ctx } from "./context.js";
import { toast, errorText, showNotices } from "./notices.js";
import { monthDay } from "./names.js";

export function defaultTemplateName(m) {
  const mode = m.modes && m.modes.length ? m.modes.find((x) => x.id === m.mode) : null;
  return m.name + (mode ? "-" + mode.title : "") + " " + monthDay();
}

export async function openTemplatePanel() {
  const m = ctx.model;
  if (!m) return;
  let def = defaultTemplateName(m);
  try {
    def = await call("templates.defaultName", { key: ctx.cur });
  } catch {
    // the page's own rule gives the same text
  }
  const box = el("input", { type: "text", class: "tpl-name", "aria-label": "Template name", value: def });
  const save = el("button", { type: "button", class: "btn btn-primary tpl-save", text: "Save template" });
  const run = async () => {
    const name = box.value.trim() || def;
    try {
      const r = await call("templates.save", { key: ctx.cur, name });
      if (r && r.ok === false) {
        showNotices(r.notices);
        return;
      }
      ctx.panels.close();
      showNotices(r.notices);
    } catch (e) {
      toast(errorText(e), true);
    }
  };
  save.addEventListener("click", run);
  box.addEventListener("keydown", (ev) => {
    if (ev.key === "Enter") {
      ev.preventDefault();
      run();
    }
  });
  ctx.panels.open(
    "Save as Template",
    el(
      "div",
      { class: "tpl-panel" },
      el("label", { class: "field-label", text: "Template name" }),
      box,
      el("p", { text: "Shape, parameters and units are saved together; tap the template name next time to restore it as-is." }),
      save,
      el("p", { class: "muted", text: "saved on this device, works offline" }),
    ),
  );
  box.focus();
  box.select();
}
