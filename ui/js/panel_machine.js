// "Send to Machine": the open component's cut pieces as a machine program, with the machine and process
// inputs it is written with and the trial run of exactly that program. Every change of an input is sent
// whole to the engine, which validates the rebuilt configuration before it stores or says anything.
import { el, clear, append } from "./dom.js";
import { call } from "./channel.js";
import { ctx } from "./context.js";
import { toast, errorText, showNotices } from "./notices.js";
import { CVExportFormats } from "./export_formats.js";
import { CVFileDelivery } from "./file_delivery.js";
import { safeName, monthDay } from "./names.js";

const UNITS = [
  ["mm", "Metric (G21 · mm / mm/min)"],
  ["in", "US Imperial (G20 · Inches / IPM)"],
];
const ARC_MODES = [
  ["", "Select (required for Hypertherm)"],
  ["relative", "Relative to center"],
  ["absolute", "Absolute center"],
];
const EXTENSIONS = [
  ["txt", "TXT"],
  ["nc", "NC"],
  ["gcode", "G-code"],
];
const OPEN_PATHS = [
  ["reject", "Stop output and confirm how to handle it first"],
  ["centerline", "Explicitly keep the original centerline, no offset"],
];

function select(id, choices, value) {
  return el(
    "select",
    { id, class: "mach-input" },
    choices.map(([v, label]) => el("option", { value: v, text: label, selected: v === value })),
  );
}

function numberBox(id, value) {
  return el("input", { id, class: "mach-input", type: "text", inputmode: "decimal", value: value ?? "" });
}

function labelled(id, text, input) {
  return [el("label", { class: "field-label", for: id, text }), input];
}

// What the inputs of a configuration show (the engine's machineInputsFor) as the typed values it takes back.
export function typedOf(shown, cornerChosen) {
  const c = shown.config;
  const t = {
    postprocessor: c.postprocessor,
    programUnit: c.programUnit || "mm",
    startCorner: cornerChosen ? shown.corner : "",
    laserSource: c.laserSource || "",
    material: c.material,
    fileExtension: c.fileExtension,
    openPathPolicy: c.openPathPolicy,
    thickness: String(c.thickness),
    kerf: String(c.kerf),
    speed: String(c.speed),
    arcCenterMode: c.arcCenterMode || "",
    power: c.power === undefined ? "" : String(c.power),
    powerMaximum: c.powerMaximum === undefined ? "" : String(c.powerMaximum),
  };
  for (const k of ["customName", "customInit", "customOn", "customOff", "customEnd"]) t[k] = shown[k];
  return t;
}

// The component's program as the export registry's generator sees it.
function machineFor(key) {
  return {
    program: async () => {
      const r = await call("machine.program", { key });
      return { data: r.data, extension: r.extension, mime: r.mime, paths: r.paths };
    },
  };
}

export async function openMachinePanel() {
  const key = ctx.cur;
  const model = ctx.model;
  if (!key || !model) {
    toast("Select a component first", true);
    return;
  }
  let info;
  try {
    info = await call("machine.info", {});
  } catch (e) {
    toast(errorText(e), true);
    return;
  }
  let cornerChosen = !!info.cornerChosen;
  let typed = typedOf(info.inputs, cornerChosen);

  const fields = el("div", { class: "mach-fields" });
  const note = el("p", { class: "mach-note muted" });
  const report = el("section", { class: "mach-report", "aria-live": "polite" });
  const rapid = numberBox("mach-rapid", "12000");
  const pierce = numberBox("mach-pierce", "0.5");

  const draw = () => {
    clear(fields);
    const post = select(
      "mach-post",
      info.postprocessors.map((p) => [p.key, p.name]),
      typed.postprocessor,
    );
    const corner = select(
      "mach-corner",
      info.corners.map((c) => [c.key, c.label]),
      typed.startCorner || info.inputs.corner,
    );
    const laser = typed.postprocessor.startsWith("laser-");
    const inputs = {
      postprocessor: post,
      programUnit: select("mach-unit", UNITS, typed.programUnit),
      startCorner: corner,
      kerf: numberBox("mach-kerf", typed.kerf),
      speed: numberBox("mach-speed", typed.speed),
      arcCenterMode: select("mach-arc", ARC_MODES, typed.arcCenterMode),
      fileExtension: select("mach-ext", EXTENSIONS, typed.fileExtension),
    };
    if (Number(typed.kerf) > 0) inputs.openPathPolicy = select("mach-open", OPEN_PATHS, typed.openPathPolicy);
    if (laser) {
      inputs.power = numberBox("mach-power", typed.power);
      inputs.powerMaximum = numberBox("mach-power-max", typed.powerMaximum);
    }
    const labels = {
      postprocessor: "Machine post-processor",
      programUnit: "CNC Program Units (G20 / G21)",
      startCorner: "TXT Cut start / machine origin",
      kerf: "Kerf width (mm; machine path offset is half the width)",
      speed: "General XY cutting speed (mm/min)",
      arcCenterMode: "Arc I/J mode (must match the controller)",
      fileExtension: "Machine file extension (CypCut is fixed to DXF)",
      openPathPolicy: "Open cut line with non-zero kerf",
      power: "Laser S power value",
      powerMaximum: "Controller S power limit",
    };
    for (const [name, input] of Object.entries(inputs)) {
      fields.append(...labelled(input.id, labels[name], input));
      input.addEventListener("change", async () => {
        const next = { ...typed, [name]: input.value };
        if (name === "startCorner") cornerChosen = true;
        if (!cornerChosen) next.startCorner = "";
        try {
          const res = await call("machine.configure", { inputs: next });
          showNotices(res.notices);
          if (res.ok === false) {
            draw(); // back to what is stored
            return;
          }
          info = res.info;
          typed = typedOf(info.inputs, cornerChosen);
          clear(report);
        } catch (e) {
          toast(errorText(e), true);
        }
        draw();
      });
    }
    if (typed.postprocessor === "plasma-cam-std")
      inputs.programUnit.after(
        el("p", { class: "field-hint mach-unit-note", text: "The common standard TXT program is always written in millimeters (0.1 mm steps); choose millimeters for it." }),
      );
    if (Number(typed.kerf) > 0)
      inputs.kerf.after(
        el("p", {
          class: "field-hint mach-kerf-note",
          text: "Closed outer contours are offset outward by half the kerf; holes are offset inward by half the kerf. Full circles keep their arcs; other curves are approximated by polylines with error ≤0.01mm. Common-line cutting and non-zero kerf cannot be used together. Output is rejected if a part is too narrow or a hole disappears or splits.",
        }),
      );
    const chosen = info.postprocessors.find((p) => p.key === typed.postprocessor);
    note.textContent = (chosen && chosen.note) || "";
  };

  const saveBtn = el("button", { type: "button", class: "btn btn-primary mach-save", text: "Save Machine Program" });
  const trialBtn = el("button", { type: "button", class: "btn mach-trial", text: "Trial Run" });
  saveBtn.addEventListener("click", async () => {
    try {
      const out = await CVExportFormats.generate("component-program", { machine: machineFor(key) });
      const name = safeName(model.name + "-program-" + monthDay(), "." + out.extension) + "." + out.extension;
      const res = await CVFileDelivery.save(name, out.mime, out.data);
      if (res.ok) toast(CVFileDelivery.message(res, name));
      else if (res.delivery !== "cancelled") toast("Export failed: " + res.err, true);
    } catch (e) {
      toast("Export failed: " + errorText(e), true);
    }
  });
  trialBtn.addEventListener("click", async () => {
    clear(report);
    const pierceText = pierce.value.trim();
    try {
      const run = await call("machine.trial", {
        key,
        rapid: Number(rapid.value),
        pierce: pierceText === "" ? 0 : Number(pierceText),
      });
      append(
        report,
        [el("h3", { class: "mach-report-title" }, run.title + " ", el("span", { class: "badge badge-" + run.level, text: run.verdict })),
        run.lines.map((line) => el("p", { class: "mach-report-line", text: line })),
        run.speedNote ? el("p", { class: "mach-report-line", text: run.speedNote }) : null,
        el(
          "details",
          { class: "mach-order" },
          el("summary", { text: "Cut order · " + run.count + " cuts (expand to review each)" }),
          el("ul", null, run.order.map((row) => el("li", { text: row }))),
        )],
      );
    } catch (e) {
      report.append(el("p", { class: "alert alert-error", role: "alert", text: errorText(e) }));
    }
  });

  // Machine and material templates, kept offline on this device.
  const templates = el("div", { class: "mach-templates" });
  const drawTemplates = () => {
    clear(templates);
    const name = el("input", { type: "text", id: "mach-tpl-name", class: "mach-input", maxlength: "80", "aria-label": "Template name" });
    const list = select("mach-tpl-list", [["", "Select a template"], ...info.templates.map((t) => [t.id, t.name])], "");
    const act = async (args) => {
      try {
        const res = await call("machine.templates", args);
        showNotices(res.notices);
        info = res.info;
        typed = typedOf(info.inputs, cornerChosen || !!info.cornerChosen);
        clear(report);
      } catch (e) {
        toast(errorText(e), true);
      }
      draw();
      drawTemplates();
    };
    const save = el("button", { type: "button", class: "btn mach-tpl-save", text: "Save Template" });
    const load = el("button", { type: "button", class: "btn mach-tpl-load", text: "Load" });
    const del = el("button", { type: "button", class: "btn mach-tpl-delete", text: "Delete" });
    save.addEventListener("click", () => act({ action: "save", name: name.value, inputs: typed }));
    load.addEventListener("click", () => act({ action: "load", id: list.value }));
    del.addEventListener("click", () => act({ action: "delete", id: list.value }));
    append(templates, [
      ...labelled("mach-tpl-name", "Template name", name),
      el("div", { class: "exp-buttons" }, save),
      ...labelled("mach-tpl-list", "Saved templates", list),
      el("div", { class: "exp-buttons" }, load, del),
    ]);
  };

  draw();
  drawTemplates();
  const body = el(
    "div",
    { class: "machine-panel" },
    el("p", null, el("b", { text: model.name }), " ", el("span", { class: "muted", text: "Cut pieces of this fitting, 1:1 mm" })),
    fields,
    note,
    el("div", { class: "exp-buttons" }, saveBtn, trialBtn),
    ...labelled("mach-rapid", "Rapid speed", rapid),
    ...labelled("mach-pierce", "Pierce time per cut", pierce),
    report,
    el("details", { class: "mach-template-box" }, el("summary", { text: "Machine and material templates (saved offline on this device)" }), templates),
  );
  ctx.panels.open("Send to Machine", body);
}
