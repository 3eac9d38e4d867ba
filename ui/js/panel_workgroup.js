// "Add to workgroup": the open component frozen with its cut pieces into a named workgroup, with the sets
// planned for the order. The engine validates and stores the workgroups; this panel only collects the choice.
import { el } from "./dom.js";
import { call } from "./channel.js";
import { ctx } from "./context.js";
import { toast, errorText } from "./notices.js";

const NEW_GROUP = "";

export async function openWorkgroupPanel() {
  let list;
  try {
    list = await call("workgroups.list", {});
  } catch (e) {
    toast("Workgroup storage check failed: " + errorText(e), true);
    return;
  }
  const choice = el(
    "select",
    { id: "wg-group", class: "wg-input" },
    el("option", { value: NEW_GROUP, text: "New work group" }),
    list.groups.map((g) => el("option", { value: g.id, text: g.name, selected: g.id === list.selected })),
  );
  const name = el("input", { id: "wg-name", class: "wg-input", type: "text", maxlength: "60", placeholder: "e.g. Today's galvanized sheet order" });
  const nameRow = el("div", { class: "wg-name-row" }, el("label", { for: "wg-name", class: "field-label", text: "New work group name" }), name);
  const planned = el("input", { id: "wg-planned", class: "wg-input", type: "text", inputmode: "numeric", value: "1" });
  const save = el("button", { type: "button", class: "btn btn-primary wg-save", text: "Add to work group" });
  const showName = () => (nameRow.hidden = choice.value !== NEW_GROUP);
  choice.addEventListener("change", showName);
  showName();
  save.addEventListener("click", async () => {
    save.disabled = true;
    save.textContent = "Saving…";
    try {
      const r = await call("workgroups.addCurrent", { groupId: choice.value, name: name.value, plannedSets: planned.value });
      ctx.panels.close();
      toast(r.message);
    } catch (e) {
      toast(errorText(e), true);
      save.disabled = false;
      save.textContent = "Add to work group";
    }
  });
  ctx.panels.open(
    "Add to workgroup",
    el(
      "div",
      { class: "wg-panel" },
      el("p", { text: (ctx.model ? ctx.model.name + ". " : "") + "After saving, you can add it repeatedly from the nesting component library; the current flat pattern size is saved with the shape." }),
      el("label", { for: "wg-group", class: "field-label", text: "Choose work group" }),
      choice,
      nameRow,
      el("label", { for: "wg-planned", class: "field-label", text: "Planned sets to produce" }),
      planned,
      save,
    ),
  );
  choice.focus();
}
