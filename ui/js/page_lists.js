// Project Log and Templates: the list pages and the rows they share with the home page.
import { el } from "./dom.js";
import { call } from "./channel.js";
import { ctx } from "./context.js";
import { toast, toastAction, errorText, showNotices } from "./notices.js";

// Row (engine's list texts): { id, heading, time | date, line, summary, note | name, canOpen, search }.
export function rowNode(row) {
  const isRec = row.name === undefined;
  const kind = isRec ? "record" : "template";
  const box = el("input", {
    type: "text",
    class: isRec ? "row-note" : "row-name",
    placeholder: isRec ? "Note: line no., section, crew…" : "Template name",
    "aria-label": isRec ? "Record note" : "Template name",
    value: (isRec ? row.note : row.name) || "",
  });
  const when = isRec ? row.time : row.date;
  const node = el(
    "article",
    { class: "row", dataset: { id: row.id, kind } },
    el("div", { class: "row-head" }, el("b", { class: "row-title", text: row.heading }), when ? el("span", { class: "row-when", text: when }) : null),
    el("div", { class: "row-line", text: row.line || "" }),
    row.summary ? el("div", { class: "row-line row-meta", text: row.summary }) : null,
    box,
    el(
      "div",
      { class: "row-actions" },
      row.canOpen ? el("button", { type: "button", class: "btn btn-small row-open", text: "Open" }) : null,
      el("button", { type: "button", class: "btn btn-small btn-danger row-delete", text: "Delete" }),
    ),
  );
  row = { ...row, kind };
  node.dataset.search = String(row.search || "").toLowerCase();
  box.addEventListener("input", () => {
    if (isRec) node.dataset.search = String(row.search || "").toLowerCase() + " " + box.value.toLowerCase();
    const value = box.value;
    // The engine keeps the text at once; writing it out is the page's 400 ms debounce. Nothing is redrawn,
    // so the caret stays where it is.
    call(isRec ? "records.setNote" : "templates.setName", isRec ? { id: row.id, note: value } : { id: row.id, name: value })
      .then((r) => {
        showNotices(r && r.notices);
        ctx.saveSoon();
      })
      .catch((e) => toast(errorText(e), true));
  });
  node.querySelector(".row-open")?.addEventListener("click", () => openRow(row));
  node.querySelector(".row-delete").addEventListener("click", () => deleteRow(row));
  return node;
}

async function openRow(row) {
  try {
    const r = await call(row.kind === "record" ? "records.open" : "templates.open", { id: row.id });
    if (!r.ok || !r.data || !r.data.cur) {
      showNotices(r.notices);
      return;
    }
    await ctx.reloadState();
    await ctx.go("calc", r.data.cur);
    showNotices(r.notices);
  } catch (e) {
    toast(errorText(e), true);
  }
}

async function deleteRow(row) {
  const area = row.kind === "record" ? "records" : "templates";
  let r;
  try {
    r = await call(area + ".delete", { id: row.id });
  } catch (e) {
    toast(errorText(e), true);
    return;
  }
  if (!r.ok) {
    showNotices(r.notices);
    return;
  }
  await ctx.redraw();
  const notice = (r.notices && r.notices[0] && r.notices[0].text) || (row.kind === "record" ? "Project log deleted" : "Template deleted");
  toastAction(notice, "Undo", async () => {
    const u = await call(area + ".undo", { token: r.data.undo });
    if (!u.ok) throw new Error(((u.notices && u.notices[0] && u.notices[0].text) || "Restore failed: Could not write to local storage").replace(/^Restore failed: /, ""));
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
  const count = "Recent on this device: " + rows.length + (isLog ? (rows.length === 1 ? " entry" : " entries") : "");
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
