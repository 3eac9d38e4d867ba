// Saving a project record from the component page: the project name is offered right where the record is
// saved (the project block of the inputs is folded away by then), and what was saved stays in view with a
// way to it, instead of a button that says "Saved" for a moment.
import { el } from "./dom.js";
import { call } from "./channel.js";
import { ctx } from "./context.js";
import { toast, errorText } from "./notices.js";

// The project box beside the save button; the same project name as the input step's block.
export function projectNameBox() {
  const name = (ctx.model && ctx.model.project && ctx.model.project.projectName) || "";
  const box = el("input", { type: "text", id: "save-project", class: "save-project", maxlength: 120, placeholder: "Project / Line / Area", value: name });
  box.addEventListener("input", async () => {
    try {
      await call("project.set", { projectName: box.value });
      if (ctx.model && ctx.model.project) ctx.model.project.projectName = box.value;
      const other = document.getElementById("in-project");
      if (other && other !== box) other.value = box.value;
      ctx.saveSoon();
    } catch (e) {
      toast(errorText(e), true);
    }
  });
  return el("div", { class: "save-project-field" }, el("label", { class: "field-label", for: "save-project", text: "Project / Line" }), box);
}

// Opens the Project Log with the saved record brought into view and marked.
async function showRecord(id) {
  await ctx.go("log");
  const row = document.querySelector(`.row[data-kind="record"][data-id="${CSS.escape(id)}"]`);
  if (!row) return;
  row.classList.add("just-saved");
  row.scrollIntoView({ block: "center" });
  row.querySelector(".row-note")?.focus();
}

// "Saved to the Project Log: …" with the record's own heading and line, and the way to it.
export function savedLine(section, data) {
  section.querySelector(".saved-record")?.remove();
  if (!data || !data.row) return;
  const open = el("button", { type: "button", class: "link saved-open", text: "Show in Project Log" });
  open.addEventListener("click", () => showRecord(data.id));
  const row = data.row;
  const line = el(
    "p",
    { class: "saved-record", role: "status" },
    el("b", { text: "Saved to the Project Log: " }),
    row.heading + (row.time ? " · " + row.time : ""),
    el("br"),
    el("span", { class: "saved-line", text: [row.line, row.summary].filter(Boolean).join(" · ") }),
    " ",
    open,
  );
  section.querySelector(".main-actions")?.after(line);
  line.scrollIntoView({ block: "nearest" });
}
