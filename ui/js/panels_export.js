// The two export panels of a component page: the single-fitting drawing (DXF / SVG) and the work order PDF.
import { el } from "./dom.js";
import { call } from "./channel.js";
import { ctx } from "./context.js";
import { toast, errorText } from "./notices.js";
import { CVExportFormats } from "./export_formats.js";
import { CVFileDelivery, b64Bytes } from "./file_delivery.js";
import { safeName, monthDay, workOrderFileName } from "./names.js";

const LAYER_COLORS = { cut: "#0B2E66", bend: "#C62828", roll: "#12805C", ctr: "#8CA0B3", mark: "var(--ink-3)" };

// Engine-side exporters: the panel's choice of exporter ("auto" for CNC, "manual" otherwise) and geometry
// variant ("full" or "cut") travel as handles; the engine builds the file from the current result.
function exporterFor(kind, key) {
  return {
    kind,
    dxf: async (geometry, config) => {
      const r = await call("export.drawing", { key, format: "dxf", exporter: kind, variant: geometry.variant, dxfUnit: config.dxfUnit });
      return { data: r.data };
    },
    svg: async (geometry) => {
      const r = await call("export.drawing", { key, format: "svg", exporter: kind, variant: geometry.variant });
      return { data: r.data };
    },
  };
}

function entitiesText(n) {
  return n + (n === 1 ? " entity" : " entities");
}

// "107 cut lines, 3 bend lines": the layers that have lines, cut always first.
function countsText(c) {
  const line = (n, layer) => `${n} ${layer} ${n === 1 ? "line" : "lines"}`;
  const parts = [line(c.cut, "cut")];
  for (const [key, layer] of [["bend", "bend"], ["roll", "roll"], ["ctr", "centerline"]]) if (c[key]) parts.push(line(c[key], layer));
  return " (" + parts.join(", ") + ")";
}

export async function openDrawingPanel() {
  const key = ctx.cur;
  if (!key || !ctx.model) {
    toast("Select a component first", true);
    return;
  }
  let info;
  try {
    info = await call("export.drawingInfo", { key });
  } catch (e) {
    toast(errorText(e), true);
    return;
  }
  const st = ctx.st;
  const unit = st.unitName;
  const def = safeName(ctx.model.name + "-drawing-" + monthDay(), ".dxf");
  const nameBox = el("input", { type: "text", class: "exp-name", id: "exp-name", value: def, "aria-label": "File Name" });
  const unitSel = el(
    "select",
    { class: "exp-unit", id: "exp-unit" },
    el("option", { value: "in", text: "Inches ($INSUNITS=1 · North America CAD)", selected: unit === "in" }),
    el("option", { value: "mm", text: "Millimeters ($INSUNITS=4 · Metric 1:1)", selected: unit !== "in" }),
  );
  const cutOnly = el("input", { type: "checkbox", class: "exp-cut-only", id: "exp-cut-only", role: "switch" });
  const saveDxf = el("button", { type: "button", class: "btn btn-primary exp-dxf", text: "Save DXF" });
  const saveSvg = el("button", { type: "button", class: "btn exp-svg", text: "Save SVG" });
  const f = info.facts;
  // Every text of the panel speaks of the unit the file will be written in, which the user may change here.
  const factsBox = el("b");
  const scaleBadge = el("span", { class: "badge exp-scale" });
  const noteLine = el("p", { class: "exp-note muted" });
  const showUnit = () => {
    const inches = unitSel.value === "in";
    factsBox.textContent = inches ? f.widthIn + " × " + f.heightIn + " in" : f.width + " × " + f.height + " mm";
    scaleBadge.textContent = "1:1 " + unitSel.value;
    noteLine.textContent =
      "Choose a location in the system Save As dialog" +
      " · Current units: " + unit + ". File exported at 1:1 " + unitSel.value +
      (!inches && unit !== "mm" ? " (values ×" + info.mmPerUnit + ")" : "") + ".";
  };
  unitSel.addEventListener("change", showUnit);
  showUnit();

  const choice = () => {
    const cut = cutOnly.checked;
    return {
      exporter: exporterFor(cut ? "auto" : info.exporter, key),
      geometry: { variant: cut ? "cut" : "full" },
      config: { dxfUnit: unitSel.value },
      counts: cut ? info.counts.cut : info.counts.full,
      name: safeName(nameBox.value.trim(), ".dxf") || def,
    };
  };

  saveDxf.addEventListener("click", async () => {
    const c = choice();
    let res;
    try {
      const out = await CVExportFormats.generate("component-dxf", c);
      const name = c.name + "." + out.extension;
      res = await CVFileDelivery.save(name, out.mime, out.data);
      if (res.ok) toast(CVFileDelivery.message(res, name) + countsText(c.counts));
      else toast("Export failed: " + res.err, true);
    } catch (e) {
      toast("Export failed: " + errorText(e), true);
    }
  });
  saveSvg.addEventListener("click", async () => {
    const c = choice();
    try {
      const out = await CVExportFormats.generate("component-svg", c);
      const name = c.name + "." + out.extension;
      const res = await CVFileDelivery.save(name, out.mime, out.data);
      if (res.ok) toast(CVFileDelivery.message(res, name));
      else toast("SVG export failed: " + (res.err || "File not saved"), true);
    } catch (e) {
      toast("SVG export failed: " + (errorText(e) || "File not saved"), true);
    }
  });

  const layerLines = info.layers.map((l) =>
    el(
      "li",
      { class: "layer-line" },
      el("span", { class: "swatch", style: { background: LAYER_COLORS[l.key] || "currentColor" } }),
      el("b", { text: l.name }),
      " ",
      el("span", { text: l.desc }),
      " ",
      el("span", { class: "layer-count", text: entitiesText(info.counts.full[l.key]) }),
    ),
  );
  const body = el(
    "div",
    { class: "export-panel" },
    el(
      "div",
      { class: "exp-summary" },
      el("p", null, el("b", { text: ctx.model.name }), " ", el("span", { text: info.caption || "" })),
      el("p", { class: "exp-facts" }, factsBox, " bounding box · " + f.pieces + " pcs · " + f.holes + " holes"),
      el("p", { class: "badges" }, scaleBadge, el("span", { class: "badge", text: "DXF R12 / SVG" })),
    ),
    el("label", { class: "field-label", for: "exp-name", text: "File Name" }),
    nameBox,
    el("label", { class: "field-label", for: "exp-unit", text: "DXF CAD Units ($INSUNITS)" }),
    unitSel,
    el(
      "label",
      { class: "switch-row", for: "exp-cut-only" },
      cutOnly,
      el("span", null, el("b", { text: "Export CUT Layer Only" }), el("small", { text: "For CNC / plasma software that reads only CUT" })),
    ),
    el("div", { class: "exp-buttons" }, saveDxf, saveSvg),
    noteLine,
    el(
      "details",
      { class: "exp-layers" },
      el("summary", { text: "View layers & format notes" }),
      el("ul", null, layerLines),
      el("p", {
        text: "Single-part drawings can be imported into CAD; machine cutting uses only CUT, and BEND must be set as a reference / non-machining layer. After nesting, export the full-sheet DXF.",
      }),
    ),
  );
  ctx.panels.open("Export drawing", body);
}

export async function openWorkOrderPanel() {
  const key = ctx.cur;
  const m = ctx.model;
  if (!key || !m) {
    toast("Select a component first", true);
    return;
  }
  let proposal;
  try {
    proposal = await call("workorder.next", { key });
  } catch (e) {
    toast(errorText(e), true);
    return;
  }
  if (proposal.invalid) {
    toast("Fix the parameters as prompted first, then create the work order", true);
    return;
  }
  const number = el("input", { type: "text", class: "wo-number", id: "wo-number", value: proposal.number });
  const noteBox = el("input", { type: "text", class: "wo-note", id: "wo-note", placeholder: "e.g. Unit 3 Steam Header Jacketing" });
  const quantity = el("input", { type: "text", class: "wo-quantity", id: "wo-quantity", inputmode: "numeric", value: "1" });
  const save = el("button", { type: "button", class: "btn btn-primary wo-save", text: "Save PDF" });
  const body = el(
    "div",
    { class: "wo-panel" },
    el(
      "div",
      { class: "exp-summary" },
      el("p", null, el("b", { text: m.name }), " ", el("span", { text: 'US Letter (8.5" × 11") Work Order PDF' })),
      el("p", { class: "muted", text: "Flat pattern, key dimensions & cut list on one shop sheet · Offline PDF" }),
    ),
    el("label", { class: "field-label", for: "wo-number", text: "Work Order No." }),
    number,
    el("label", { class: "field-label", for: "wo-note", text: "Line / Location Note (Optional)" }),
    noteBox,
    el("label", { class: "field-label", for: "wo-quantity", text: "Quantity (fittings to make)" }),
    quantity,
    save,
    el("p", { class: "muted", text: "Choose a location in the system Save As dialog · After saving, use the work order number." }),
    el(
      "details",
      null,
      el("summary", { text: "Work Order Format & Contents" }),
      el("p", { text: 'US Letter portrait (8.5" × 11"): scaled flat pattern, numbered callouts, key dimensions, cut list, inputs, and shop sign-off block.' }),
    ),
  );
  const panel = ctx.panels.open("Export US Letter Work Order PDF", body);
  save.addEventListener("click", async () => {
    const no = number.value.trim() || proposal.number;
    const lineNote = noteBox.value.trim();
    save.disabled = true;
    save.textContent = "Generating…";
    const stillCurrent = () => ctx.panels.current() === panel && ctx.cur === key;
    try {
      let out;
      try {
        out = await CVExportFormats.generate("component-pdf", {
          makePdf: async () => b64Bytes((await call("workorder.pdf", { key, number: no, note: lineNote, quantity: quantity.value })).pdf),
        });
      } catch (e) {
        if (stillCurrent()) toast("Generation failed: " + errorText(e), true);
        return;
      }
      if (!stillCurrent()) return;
      const name = workOrderFileName(m, no) + "." + out.extension;
      const res = await CVFileDelivery.save(name, out.mime, out.data);
      if (res.delivery === "cancelled") {
        toast("Save canceled. You can retry on this page");
        return;
      }
      if (!res.ok) {
        toast("Save failed: " + res.err, true);
        return;
      }
      try {
        await call("workorder.commit", { number: no });
      } catch (e) {
        toast(errorText(e), true);
      }
      ctx.panels.close();
      toast(CVFileDelivery.message(res, name));
    } finally {
      save.disabled = false;
      save.textContent = "Save PDF";
    }
  });
}
