// Project Log and Templates: the list pages and the rows they share with the home page.
import { el } from "./dom.js";
import { call } from "./channel.js";
import { ctx } from "./context.js";
import { toast, toastAction, errorText } from "./notices.js";

// Row: { id, kind: "record"|"template", heading, conflict, when, line1, line2, text (note or name),
//        search, canOpen }
export function rowNode(row) {
  const isRec = row.kind === "record";
  const box = el("input", {
    type: "text",
    class: isRec ? "row-note" : "row-name",
    placeholder: isRec ? "Note: line no., section, crew…" : "Template name",
    "aria-label": isRec ? "Record note" : "Template name",
    value: row.text || "",
  });
  const node = el(
    "article",
    { class: "row", dataset: { id: row.id, kind: row.kind } },
    el(
      "div",
      { class: "row-head" },
      el("b", { class: "row-title", text: row.heading + (row.conflict ? " · Conflict copy" : "") }),
      row.when ? el("span", { class: "row-when", text: row.when }) : null,
    ),
    el("div", { class: "row-line", text: row.line1 || "" }),
    row.line2 ? el("div", { class: "row-line row-meta", text: row.line2 }) : null,
    box,
    el(
      "div",
      { class: "row-actions" },
      row.canOpen ? el("button", { type: "button", class: "btn btn-small row-open", text: "Open" }) : null,
      el("button", { type: "button", class: "btn btn-small btn-danger row-delete", text: "Delete" }),
    ),
  );
  node.dataset.search = String(row.search || "").toLowerCase();
  box.addEventListener("input", () => {
    if (isRec) node.dataset.search = String(row.search || "").toLowerCase() + " " + box.value.toLowerCase();
    const value = box.value;
    // The engine keeps the text at once; writing it out is the page's 400 ms debounce. Nothing is redrawn,
    // so the caret stays where it is.
    call(isRec ? "records.note" : "templates.name", isRec ? { id: row.id, note: value } : { id: row.id, name: value })
      .then(() => ctx.saveSoon())
      .catch((e) => toast(errorText(e), true));
  });
  node.querySelector(".row-open")?.addEventListener("click", () => openRow(row));
  node.querySelector(".row-delete").addEventListener("click", () => deleteRow(row));
  return node;
}

async function openRow(row) {
  try {
    const r = await call(row.kind === "record" ? "records.open" : "templates.open", { id: row.id });
    if (!r || !r.key) return;
    ctx.setState(r.state);
    await ctx.go("calc", r.key);
    if (r.notice) toast(r.notice);
  } catch (e) {
    toast(errorText(e), true);
  }
}

async function deleteRow(row) {
  const kind = row.kind;
  let r;
  try {
    r = await call(kind === "record" ? "records.delete" : "templates.delete", { id: row.id });
  } catch (e) {
    toast(errorText(e), true);
    return;
  }
  await ctx.redraw();
  toastAction(r.notice || (kind === "record" ? "Project log deleted" : "Template deleted"), "Undo", async () => {
    await call(kind === "record" ? "records.undo" : "templates.undo", { token: r.token, id: row.id });
    await ctx.redraw();
  });
}

function searchBox(label, placeholder, list) {
  const box = el("input", { type: "search", class: "search", "aria-label": label, placeholder });
  box.addEventListener("input", () => {
    const q = box.value.trim().toLowerCase();
    for (const r of list.querySelectorAll(".row")) r.hidden = q !== "" && !r.dataset.search.includes(q);
  });
  return box;
}

export async function listPage(view) {
  const isLog = view === "log";
  const data = await call("page.list", { view });
  const rows = data.rows || [];
  const list = el("div", { class: "rows" });
  for (const r of rows) list.append(rowNode(r));
  const count = "Recent on this device: " + rows.length + (isLog ? " entries" : "");
  const empty = isLog
    ? "No records yet."
    : 'No templates yet. After a calculation, tap "Save as Template" at the bottom of the page and enter a recognizable name (e.g. "Boiler 3 8in elbow").';
  return el(
    "section",
    { class: "list-page" },
    el("p", { class: "list-count", text: count }),
    isLog
      ? searchBox("Search project records", "Search parts, parameters, units or notes", list)
      : searchBox("Search templates", "Search templates, parts, parameters or units", list),
    rows.length ? list : el("p", { class: "empty", text: empty }),
  );
}
