// The home page: DXF import entry, the component library, and the Templates and Project Log sections.
import { el } from "./dom.js";
import { call } from "./channel.js";
import { ctx } from "./context.js";
import { toast, errorText } from "./notices.js";
import { rowNode } from "./page_lists.js";
import { bytesB64 } from "./file_delivery.js";
import { openExternal } from "./page_nesting.js";
import { cloudBanners } from "./cloud_page.js";

const DXF_ACCEPT = ".dxf,application/dxf,application/x-dxf,application/octet-stream";

function importSection() {
  const input = el("input", { type: "file", accept: DXF_ACCEPT, hidden: true, class: "dxf-file" });
  input.addEventListener("change", async () => {
    const file = input.files && input.files[0];
    input.value = "";
    if (!file) return;
    try {
      // The engine gets the file's bytes and name only; it never opens a path chosen by the page.
      const bytes = new Uint8Array(await file.arrayBuffer());
      await openExternal(file.name, bytesB64(bytes));
      await ctx.go("nest");
    } catch (e) {
      toast(errorText(e), true);
    }
  });
  const item = el(
    "button",
    { type: "button", class: "lib-item import-item", "aria-label": "Import external file: choose a DXF file" },
    el("span", { class: "lib-icon icon-dxf", "aria-hidden": "true", text: "DXF" }),
    el("span", { class: "lib-text" }, el("b", { text: "Import External DXF" }), el("span", { class: "lib-sub", text: "DXF R12 (in / mm) · Direct to CNC Nesting" })),
  );
  item.addEventListener("click", () => input.click());
  return el(
    "section",
    { class: "lib-cat" },
    el("h2", { class: "lib-head" }, el("span", { class: "lib-index", text: "DXF" }), el("span", { text: "Import External DXF" })),
    el("div", { class: "lib-grid" }, item),
    input,
  );
}

function library(cats) {
  return cats.map((cat, i) =>
    el(
      "section",
      { class: "lib-cat", dataset: { cat: cat.key } },
      el(
        "h2",
        { class: "lib-head" },
        el("span", { class: "lib-index", text: String(i + 1).padStart(2, "0") }),
        el("span", { text: cat.title }),
        el("span", { class: "lib-count", text: String(cat.items.length) }),
      ),
      el(
        "div",
        { class: "lib-grid" },
        cat.items.map((c) => {
          // The engine says which families are built; the others open to a statement, and say so here first.
          const soon = c.available === false;
          const b = el(
            "button",
            { type: "button", class: "lib-item" + (soon ? " lib-soon" : ""), title: c.name + " · " + c.desc, dataset: { key: c.key } },
            el("span", { class: "lib-icon icon-" + c.icon, "aria-hidden": "true" }),
            el(
              "span",
              { class: "lib-text" },
              el("b", { text: c.name }),
              el("span", { class: "lib-sub", text: c.desc }),
              soon ? el("span", { class: "lib-soon-mark", text: "Not available yet" }) : null,
            ),
          );
          b.addEventListener("click", () => ctx.go("calc", c.key));
          return b;
        }),
      ),
    ),
  );
}

function savedSection(title, rows, count, view, emptyText, linkFrom) {
  const head = el("h2", { class: "saved-head" }, el("span", { text: title }), el("span", { class: "lib-count", text: String(count) }));
  if (count >= linkFrom) {
    const link = el("button", { type: "button", class: "link view-all", text: "View all " + count });
    link.addEventListener("click", () => ctx.go(view));
    head.append(link);
  }
  return el(
    "section",
    { class: "saved", dataset: { view } },
    head,
    rows.length ? el("div", { class: "rows" }, rows.slice(0, 3).map(rowNode)) : el("p", { class: "empty", text: emptyText }),
  );
}

export async function homePage() {
  const data = await call("page.home", {});
  return el(
    "div",
    { class: "home" },
    cloudBanners(),
    importSection(),
    library(data.cats || []),
    savedSection("Templates", data.templates || [], data.tplCount ?? (data.templates || []).length, "tpl",
      "Save frequently used fitting parameters as templates for one-tap reuse.", 1),
    savedSection("Project Log", data.log || [], data.logCount ?? (data.log || []).length, "log",
      'No saved project records yet. After calculating a fitting, tap "Save Project Record" at the bottom.', 4),
  );
}
