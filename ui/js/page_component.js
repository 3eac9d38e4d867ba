// The component page: figures, input steps, results and actions, redrawn in place while the user types.
import { el, clear, richText, svgFromText } from "./dom.js";
import { call, callNow } from "./channel.js";
import { ctx } from "./context.js";
import { toast, toastThrottled, errorText, showNotices } from "./notices.js";
import { CVComponentFlowView } from "./flow_view.js";
import { attachTap, attachRotate, registerHotSpots, setHotLoader, shownChanged } from "./figure_inspect.js";
import { patchNode } from "./dom_patch.js";
import { openFullscreen, fullscreenOpen } from "./fullscreen.js";
import { rememberPlace } from "./page_address.js";
import { projectNameBox, savedLine } from "./record_save.js";
import { keyRowMarks, sizeDrawingLabels } from "./drawing_marks.js";
import { showFieldAdvice, errorLiveLine, keepLastDrawing, figureError, drawingCurrent, showExamples, examplesNote } from "./input_advice.js";
import { openDrawingPanel, openWorkOrderPanel } from "./panels_export.js";
import { openTemplatePanel } from "./panel_template.js";
import { openMachinePanel } from "./panel_machine.js";
import { openNesting } from "./page_nesting.js";
import { openWorkgroupPanel } from "./panel_workgroup.js";

const INVALID_VALUE = "That value isn't valid. Enter numbers only; no deliverable will be generated until it's fixed";
const ROLL_MS = 650;

let typed = {}; // values typed since the last refresh: id -> text
let rolling = null;

// The roll and the view angles are the engine's: the page takes them from component.view's reply (for the
// page of the component the request was about) instead of keeping its own copy. Until the reply is in, a new
// drag starts where the last one ended.
let sentAngles = null;

function viewAngles() {
  return { ...(sentAngles || ctx.model.rot) };
}

async function setView(args) {
  const key = ctx.cur;
  const sent = args.yaw === undefined ? null : { yaw: args.yaw, el: args.el };
  if (sent) sentAngles = sent;
  try {
    const r = await call("component.view", { key, ...args });
    if (ctx.model && ctx.model.key === key && r) {
      if (r.rot) ctx.model.rot = r.rot;
      if (typeof r.tau === "number") ctx.model.tau = r.tau;
    }
  } catch (e) {
    toast(errorText(e), true);
  } finally {
    if (sent && sentAngles === sent) sentAngles = null;
  }
}

function problemOf(r) {
  if (!r) return null;
  return r.err || r.note || null;
}

// ---- figures -----------------------------------------------------------------------------------------

setHotLoader(async (id) => (await call("figure.hot", { id })).hot);

// The figure each shown svg was made from, so a reply that says a figure is kept can take it over.
const MOUNTED = new WeakMap();

// The svg element of a figure, with its id and revision on it and its hot spots registered (or left to be
// asked for when the figure came without them).
function figureSvg(fig) {
  if (!fig || !fig.svg) return null;
  const svg = svgFromText(fig.svg);
  if (!svg) return null;
  const id = fig.id || "fig-" + Math.random().toString(36).slice(2, 9);
  svg.dataset.hotId = id;
  if (fig.rev) svg.dataset.rev = fig.rev;
  registerHotSpots(id, "hot" in fig ? fig.hot || [] : null);
  MOUNTED.set(svg, fig);
  return svg;
}

// Puts a figure's SVG into a box and registers its hot spots; returns the svg element.
export function mountFigure(box, fig) {
  clear(box);
  const svg = figureSvg(fig);
  if (!svg) return null;
  box.append(svg);
  if (box.isConnected) sizeDrawingLabels(box.parentElement || box);
  shownChanged();
  return svg;
}

// Brings the drawing in a box up to `fig`. A tap card about the old drawing goes with it.
function patchFigure(box, fig) {
  const live = box.querySelector(":scope > svg");
  const next = figureSvg(fig);
  if (!live || !next) return mountFigure(box, fig);
  // The svg is replaced whole: patching its elements one by one measured slower (a keystroke moves nearly
  // every line of a drawing), while the section around it, its tools and listeners stay.
  const sameId = live.dataset.hotId === next.dataset.hotId;
  live.replaceWith(next);
  if (!sameId) shownChanged();
  const card = box.parentElement && box.parentElement.querySelector(":scope > .hot-card-slot");
  if (card && !card.hidden) {
    card.hidden = true;
    card.replaceChildren();
  }
  return next;
}

// What the page shows of each figure, for the engine to leave out what has not changed.
function heldFigures(page) {
  const have = {};
  for (const which of ["main", "second"]) {
    const svg = page.querySelector(`.fig-box[data-fig="${which}"] > svg`);
    if (svg && svg.dataset.rev && svg.dataset.hotId) have[which] = { id: svg.dataset.hotId, rev: svg.dataset.rev };
  }
  const machine = page.querySelector(".machine-box > svg");
  if (machine && machine.dataset.rev) have.machine = { rev: machine.dataset.rev };
  return have;
}

// Fills in the figures a reply says are kept from the ones on the page and returns their names; null when
// the page no longer shows one of them (a rotation frame replaced it meanwhile): that reply cannot be shown.
function takeKept(page, r) {
  const kept = new Set();
  for (const which of ["main", "second"]) {
    const fig = r.figs && r.figs[which];
    if (!fig || !fig.kept) continue;
    const svg = page.querySelector(`.fig-box[data-fig="${which}"] > svg`);
    const shown = svg && MOUNTED.get(svg);
    if (!shown || shown.id !== fig.id || shown.rev !== fig.rev) return null;
    r.figs[which] = shown;
    kept.add(which);
  }
  if (r.machine && r.machine.kept) {
    const svg = page.querySelector(".machine-box > svg");
    if (!svg || svg.dataset.rev !== r.machine.rev) return null;
    r.machine = { rev: r.machine.rev, shown: svg };
  }
  return kept;
}

function legend(items) {
  return el("div", { class: "fig-legend" }, items.map((t) => el("span", { class: "legend-item", text: t })));
}

function figureSection(which, fig, r) {
  const main = which === "main";
  const in3d = main && r.solid && ctx.model.tau > 0.5;
  const box = el("div", { class: "fig-box", dataset: { fig: which } });
  const card = el("div", { class: "hot-card-slot", hidden: true });
  mountFigure(box, fig);
  const tools = el("div", { class: "fig-tools" });
  if (main && r.solid) {
    const roll = el("button", {
      type: "button",
      class: "btn btn-small fig-roll",
      "aria-label": in3d ? "Flatten" : "Roll to 3D",
      text: in3d ? "Flatten" : "3D Fold",
    });
    roll.addEventListener("click", () => rollFigure());
    tools.append(roll);
    if (in3d) {
      const reset = el("button", { type: "button", class: "btn btn-small fig-reset", "aria-label": "Reset view", text: "Reset" });
      reset.addEventListener("click", async () => {
        await setView({ resetAngles: true });
        ctx.redraw();
      });
      tools.append(reset);
    }
  }
  const full = el("button", { type: "button", class: "btn btn-small fig-full", text: "Full screen" });
  full.addEventListener("click", () => zoom(which));
  tools.append(full);
  const title = main ? (in3d ? "3D Preview" : "2D Flat Pattern") : fig.name || "Top view";
  const section = el(
    "section",
    { class: "fig-section", dataset: { fig: which } },
    el("div", { class: "fig-head" }, el("h3", { class: "fig-title", text: title }), tools),
    box,
    card,
  );
  if (main) {
    section.append(
      in3d
        ? legend(["Formed 3D Shape", "Seam Edge", "Drag to rotate 3D view"])
        : legend(["Cut Profile", "Callouts", (r.figName || "Flat pattern") + " · Tap any line to inspect"]),
    );
    const scaled = !in3d && fig.scaled;
    if (scaled) section.append(el("p", { class: "fig-scaled", text: scaled + ". Dimensions shown on the drawing are actual sizes" }));
  } else {
    section.append(legend(["Flat outline", "Dimensions", "Tap a line to see its size"]));
  }
  return section;
}

function machineSvg(machine) {
  if (machine.shown) return machine.shown;
  const svg = svgFromText(machine.svg);
  if (svg && machine.rev) svg.dataset.rev = machine.rev;
  return svg;
}

function machineSection(r) {
  const section = el("section", { class: "fig-section machine-outline" }, el("h3", { class: "fig-title", text: "Machine outline · mm" }));
  if (r.machine && (r.machine.svg || r.machine.shown)) {
    const box = el("div", { class: "fig-box machine-box", role: "img", "aria-label": "Machine geometry, units in millimeters" });
    const svg = machineSvg(r.machine);
    if (svg) box.append(svg);
    section.append(
      box,
      legend(["CUT solid = cut", "BEND dashed = bend reference only"]),
      el("p", {
        class: "fig-note",
        text: "Shows the net outline of the unified geometry; nesting, shared edges and kerf compensation must be confirmed in automated nesting. Screen zoom is not real-world scale.",
      }),
    );
  } else {
    section.append(
      el("div", { class: "alert", role: "alert", text: "This part has no standalone machine geometry, so a cutting preview is not available." }),
    );
  }
  return section;
}

function figuresArea(r) {
  const area = el("div", { class: "figures-area" });
  fillFigures(area, r);
  return area;
}

// Everything of the figure sections besides the drawings themselves: while it stays the same, a refresh puts
// the new drawings into the sections on the page instead of building the sections again.
function figureFrame(r) {
  if (r.note || r.err || !r.figs) return "";
  const main = r.figs.main;
  const second = r.figs.second;
  return JSON.stringify([
    main ? [r.solid, r.solid && ctx.model.tau > 0.5, main.scaled || "", r.figName || ""] : null,
    second ? [second.name || ""] : null,
    ctx.st.manufacturingMode === "AUTO" ? Boolean(r.machine && (r.machine.svg || r.machine.shown)) : null,
  ]);
}

function updateFigures(page, figs, r, kept) {
  const frame = figureFrame(r);
  if (!frame || figs.dataset.frame !== frame) {
    fillFigures(figs, r);
    return;
  }
  for (const which of ["main", "second"]) {
    const box = page.querySelector(`.fig-box[data-fig="${which}"]`);
    if (r.figs[which] && box && !kept.has(which)) patchFigure(box, r.figs[which]);
  }
  const machineBox = page.querySelector(".machine-box");
  if (machineBox && r.machine && !r.machine.shown) {
    const next = machineSvg(r.machine);
    if (next) machineBox.replaceChildren(next);
  }
  showExamples(figs, r);
}

function fillFigures(area, r) {
  if (keepLastDrawing(area, r)) {
    // The drawing kept through an error is built anew, marks and all, with the next good reply.
    area.dataset.frame = "";
    return;
  }
  clear(area);
  drawingCurrent(area);
  area.dataset.frame = figureFrame(r);
  if (r.note) return;
  if (r.err) {
    const alert = figureError(r);
    if (alert) area.append(alert);
    return;
  }
  if (r.figs && r.figs.main) area.append(figureSection("main", r.figs.main, r));
  if (r.figs && r.figs.second) area.append(figureSection("second", r.figs.second, r));
  if (ctx.st.manufacturingMode === "AUTO") area.append(machineSection(r));
  showExamples(area, r);
}

async function renderFigure(which, tau, angles) {
  const args = { key: ctx.cur, which, tau };
  if (angles) Object.assign(args, { yaw: angles.yaw, el: angles.el });
  return call("component.figure", args);
}

function bindFigures() {
  const page = document.querySelector(".calc-page");
  if (!page || !ctx.result || !ctx.result.valid) return;
  const mainBox = page.querySelector('.fig-box[data-fig="main"]');
  const mainCard = page.querySelector('.fig-section[data-fig="main"] .hot-card-slot');
  if (mainBox) {
    if (ctx.result.solid && ctx.model.tau > 0.5) {
      attachRotate(
        mainBox,
        viewAngles,
        async (a) => {
          const fig = await renderFigure("main", 1, a);
          mountFigure(mainBox, fig);
          mainBox.dataset.el = String(a.el);
          mainBox.dataset.yaw = String(a.yaw);
        },
        (a) => setView({ yaw: a.yaw, el: a.el, save: true }),
      );
    } else attachTap(mainBox, mainCard);
  }
  const second = page.querySelector('.fig-box[data-fig="second"]');
  if (second) attachTap(second, page.querySelector('.fig-section[data-fig="second"] .hot-card-slot'));
}

// Animates the roll between the flat pattern and the formed shape, then stores the new roll value.
function rollFigure() {
  if (rolling || !ctx.result || !ctx.result.valid) return;
  const page = document.querySelector(".calc-page");
  const box = page && page.querySelector('.fig-box[data-fig="main"]');
  if (!box) return;
  const from = ctx.model.tau;
  const to = from > 0.5 ? 0 : 1;
  const title = page.querySelector('.fig-section[data-fig="main"] .fig-title');
  const roll = page.querySelector(".fig-roll");
  title.textContent = to === 1 ? "3D model" : "Flat pattern";
  roll.textContent = to === 1 ? "Flatten" : "3D";
  const t0 = performance.now();
  rolling = { to };
  const stepFrame = async () => {
    const k = Math.min(1, (performance.now() - t0) / ROLL_MS);
    const tau = from + (to - from) * k;
    try {
      mountFigure(box, await renderFigure("main", tau, viewAngles()));
    } catch {
      // the final redraw below shows any error
    }
    if (k < 1) requestAnimationFrame(stepFrame);
    else {
      rolling = null;
      await setView({ tau: to });
      ctx.redraw();
    }
  };
  requestAnimationFrame(stepFrame);
}

function zoom(which) {
  if (fullscreenOpen() || !ctx.result || ctx.result.err) return;
  const fig = ctx.result.figs && ctx.result.figs[which];
  if (!fig) return;
  const is3d = which === "main" && ctx.result.solid && ctx.model.tau > 0.5;
  openFullscreen({
    name: which === "main" ? ctx.result.figName || "Flat pattern" : fig.name || "Top view",
    is3d,
    angles: viewAngles,
    render: (a) => renderFigure(which, is3d ? 1 : 0, is3d ? a : null),
    mount: (box, f) => mountFigure(box, f),
    commit: (a) => setView(a ? { yaw: a.yaw, el: a.el, save: true } : { save: true }),
    onClose: () => {
      if (is3d) ctx.refresh();
    },
  });
}

// ---- inputs ------------------------------------------------------------------------------------------

function fieldNote(wrap, problem) {
  let note = wrap.querySelector(".field-problem");
  const input = wrap.querySelector("input, select");
  if (problem) {
    if (!note) {
      note = el("div", { class: "field-problem", role: "alert" });
      wrap.append(note);
    }
    note.textContent = problem;
    input && input.setAttribute("aria-invalid", "true");
    wrap.classList.add("invalid");
  } else {
    if (note) note.remove();
    input && input.removeAttribute("aria-invalid");
    wrap.classList.remove("invalid");
  }
}

// What a number box takes: a decimal or a fraction, and on a length a unit mark (in, ", mm, cm) that the
// engine converts. Empty is left to the engine, which names the field.
const NUMBER_TEXT = String.raw`[+-]?(?:\d+(?:\.\d*)?|\.\d+)(?:[eE][+-]?\d+)?|[+-]?(?:\d+(?:\s+|-))?\d+\s*/\s*\d+`;
const NUMBER_ENTRY = new RegExp(`^\\s*(?:${NUMBER_TEXT})\\s*$`);
const LENGTH_ENTRY = new RegExp(`^\\s*(?:${NUMBER_TEXT})\\s*(?:in|"|''|mm|cm)?\\s*$`, "i");

function numberEntry(text, length) {
  return text.trim() === "" || (length ? LENGTH_ENTRY : NUMBER_ENTRY).test(text);
}

async function setValue(id, value) {
  try {
    const r = await call("component.set", { key: ctx.cur, id, value });
    ctx.saveSoon();
    return r;
  } catch (e) {
    toast(errorText(e), true);
    return null;
  }
}

function fieldNode(f) {
  const labelId = "lbl-" + f.id;
  const label = el(
    "label",
    { class: "field-label", for: "in-" + f.id, id: labelId },
    el("span", { text: f.label }),
    f.unitHint ? el("span", { class: "field-unit", text: f.unitHint }) : null,
    f.hint && !String(f.hint).startsWith("sel:") ? el("span", { class: "field-hint", text: f.hint }) : null,
  );
  const wrap = el("div", { class: "field", dataset: { id: f.id, kind: f.kind } });
  if (f.kind === "choice" && f.tabs) {
    const tabs = el("div", { class: "seam-tabs", role: "tablist", "aria-labelledby": labelId });
    for (const o of f.options) {
      const t = el("button", { type: "button", role: "tab", class: "seam-tab", "aria-selected": String(o.value === f.raw), text: o.label });
      t.addEventListener("click", async () => {
        await setValue(f.id, o.value);
        ctx.schedule.redrawSoon();
      });
      tabs.append(t);
    }
    wrap.append(el("div", { class: "field-label", id: labelId, text: f.label }), tabs);
    return wrap;
  }
  if (f.kind === "choice") {
    const sel = el("select", { id: "in-" + f.id, class: "field-select" });
    for (const o of f.options) sel.append(el("option", { value: o.value, text: o.label, selected: o.value === f.raw }));
    sel.addEventListener("change", async () => {
      await setValue(f.id, sel.value);
      ctx.schedule.redrawSoon();
    });
    wrap.append(label, sel);
    return wrap;
  }
  // In inches a length takes free text (fractions); elsewhere the box is for numbers. It is a text box all the
  // same: a number box hides what it refuses, so the engine would go on with the last readable keystroke.
  const numeric = f.kind !== "text" && !(f.kind === "length" && ctx.st.unit === 0);
  const input = el("input", {
    id: "in-" + f.id,
    class: "field-input",
    type: "text",
    inputmode: numeric ? "decimal" : undefined,
    placeholder: f.def === undefined || f.def === null ? "" : String(f.def),
    required: f.kind !== "text",
    autocomplete: "off",
    spellcheck: "false",
  });
  input.value = f.stored ? String(f.raw ?? "") : "";
  input.addEventListener("input", () => {
    // The text is kept and sent all the same: the engine marks the field and refuses every deliverable.
    if (numeric && !numberEntry(input.value, f.kind === "length")) toastThrottled(INVALID_VALUE, true);
    // Typed values wait in `typed` while a refresh is in flight, so the next one carries them all.
    typed[f.id] = input.value;
    ctx.saveSoon();
    ctx.schedule.refreshSoon();
  });
  wrap.append(label, input);
  if (f.problem) fieldNote(wrap, f.problem);
  return wrap;
}

// The solved triangle's other values stand in its empty boxes (as placeholders: they are never stored),
// except in the box being typed into.
function syncTriInputs(page, r) {
  const shown = (r && r.triShown) || {};
  for (const box of page.querySelectorAll('.field[data-id^="v7_"] input')) {
    const id = box.id.slice(3);
    box.placeholder = box.value === "" && document.activeElement !== box ? shown[id] || "" : "";
  }
}

// The triangle solver's "Clear" empties all six of its fields at once.
function triangleActions(m) {
  if (!m.triangle) return null;
  const clearButton = el("button", { type: "button", class: "btn tri-clear", text: "Clear" });
  clearButton.addEventListener("click", async () => {
    typed = {};
    try {
      await call("component.triangleClear", { key: ctx.cur });
      ctx.saveSoon();
    } catch (e) {
      toast(errorText(e), true);
    }
    ctx.redraw();
  });
  return el("div", { class: "tri-actions" }, clearButton);
}

function modeSelect(m) {
  if (!m.modes || !m.modes.length) return null;
  const sel = el("select", { id: "in-mode", class: "field-select" });
  for (const o of m.modes) sel.append(el("option", { value: o.id, text: o.sub ? o.title + " · " + o.sub : o.title, selected: o.id === m.mode }));
  sel.addEventListener("change", async () => {
    try {
      await call("component.mode", { key: ctx.cur, mode: sel.value });
    } catch (e) {
      toast(errorText(e), true);
    }
    ctx.redraw();
  });
  return el("div", { class: "mode-select field" }, el("label", { class: "field-label", for: "in-mode", text: "Fitting Configuration" }), sel);
}

function stepsNodes(m) {
  return m.steps.map((s) =>
    el(
      "section",
      { class: "input-step", dataset: { stepName: s.name } },
      el("div", { class: "group-head" }, el("h3", { text: s.name }), el("span", { class: "group-unit", text: "Unit: " + ctx.st.unitName })),
      s.fields.map(fieldNode),
    ),
  );
}

function quickFill(m) {
  const q = m.quickFill;
  if (!q || !q.targets || !q.targets.length) return null;
  // Fields are named by their labels; the internal id only tells apart two fields that share one.
  const shared = (t) => q.targets.filter((o) => o.label === t.label).length > 1;
  const target = el("select", { class: "qf-target", "aria-label": "Target Field" }, q.targets.map((t) => el("option", { value: t.id, text: shared(t) ? `${t.label} (${t.id})` : t.label })));
  const nps = el("select", { class: "qf-nps", "aria-label": "Nominal Pipe Size (NPS)" }, q.nps.map((n, i) => el("option", { value: String(i), text: `${n.name} NPS (OD ${n.od}")`, selected: n.od === 4.5 })));
  const ins = el("select", { class: "qf-ins", "aria-label": "Insulation Thickness" }, q.ins.map((t, i) => el("option", { value: String(i), text: `${t.in}" (${t.mm} mm)`, selected: t.in === 2 })));
  const apply = el("button", { type: "button", class: "btn qf-apply", text: "Apply Circumference" });
  apply.addEventListener("click", async () => {
    try {
      const r = await call("quickfill.apply", { key: ctx.cur, id: target.value, nps: Number(nps.value), ins: Number(ins.value) });
      const box = document.getElementById("in-" + target.value);
      if (box) box.value = r.value;
      ctx.saveSoon();
      toast(r.notice);
      ctx.schedule.refreshSoon();
    } catch (e) {
      toast(errorText(e), true);
    }
  });
  return el(
    "details",
    { class: "quick-fill" },
    el("summary", null, el("b", { text: "US Pipe & Insulation Quick-Fill (NPS / ASTM C585)" }), el("span", { class: "sum-sub", text: q.subtitle })),
    el("label", { class: "field-label", text: "Target Field" }), target,
    el("label", { class: "field-label", text: "Nominal Pipe Size (NPS)" }), nps,
    el("label", { class: "field-label", text: "Insulation Thickness" }), ins,
    apply,
  );
}

function projectInfo(m) {
  const p = m.project;
  if (!p) return null;
  const summary = el("span", { class: "sum-sub project-summary", text: p.summary });
  const name = el("input", { type: "text", id: "in-project", maxlength: 120, placeholder: "Project / Line / Area", value: p.projectName || "" });
  const material = el("select", { id: "in-material" }, p.materials.map((o) => el("option", { value: o.value, text: o.label, selected: o.value === p.material })));
  const gauge = el("select", { id: "in-gauge" }, p.gauges.map((o) => el("option", { value: o.value, text: o.label, selected: o.value === p.gauge })));
  const send = async (change) => {
    try {
      const r = await call("project.set", change);
      summary.textContent = r.summary;
      ctx.saveSoon();
    } catch (e) {
      toast(errorText(e), true);
    }
  };
  name.addEventListener("input", () => send({ projectName: name.value }));
  material.addEventListener("change", () => send({ material: material.value }));
  gauge.addEventListener("change", () => send({ gauge: gauge.value }));
  return el(
    "details",
    { class: "project-info" },
    el("summary", null, el("b", { text: "Project & US Gauge Info" }), summary),
    el("label", { class: "field-label", for: "in-project", text: "Project / Line" }), name,
    el("label", { class: "field-label", for: "in-material", text: "Material" }), material,
    el("label", { class: "field-label", for: "in-gauge", text: "US Gauge / Jacketing Thickness" }), gauge,
  );
}

// ---- results -----------------------------------------------------------------------------------------

function liveLine(node, r) {
  clear(node);
  const p = problemOf(r);
  if (r.note) node.append(el("b", { text: r.note.title }), ": ", r.note.message);
  else if (p) errorLiveLine(node, r);
  else if (r.live && r.live.length) {
    r.live.forEach((item, i) => {
      if (i) node.append("  ");
      node.append(el("span", { class: "live-label", text: item.name + " " }), el("b", { text: item.value }));
    });
  } else node.append("Pattern Updated");
}

function valueText(row) {
  let t = String(row.value ?? "");
  if (row.unit) t += row.unit === "°" ? "°" : " " + row.unit;
  if (row.frac) t += " (" + row.frac + ")";
  return t;
}

function checkable(node, rowKey, done) {
  node.classList.toggle("done", !!done);
  node.setAttribute("role", "button");
  node.setAttribute("tabindex", "0");
  node.setAttribute("aria-pressed", done ? "true" : "false");
  const toggle = async () => {
    try {
      const r = await call("component.check", { key: ctx.cur, row: rowKey });
      node.classList.toggle("done", !!r.done);
      node.setAttribute("aria-pressed", r.done ? "true" : "false");
      ctx.saveSoon();
    } catch (e) {
      toast(errorText(e), true);
    }
  };
  node.addEventListener("click", toggle);
  node.addEventListener("keydown", (ev) => {
    if (ev.key === "Enter" || ev.key === " ") {
      ev.preventDefault();
      toggle();
    }
  });
  return node;
}

function resultSections(r) {
  const out = [];
  if (r.key && r.key.length) {
    out.push(
      el(
        "section",
        { class: "result-section key-dims" },
        el("div", { class: "sec-head" }, el("h3", { text: "Key Dimensions" }), el("span", { class: "sec-sub", text: "Tap a row to check off" })),
        examplesNote(r),
        el(
          "ol",
          { class: "key-rows" },
          r.key.map((row, i) =>
            checkable(
              el(
                "li",
                { class: "key-row" + (row.hl ? " hl" : "") },
                ...keyRowMarks(i, row),
                el("span", { class: "key-name" }, el("span", { text: row.name }), row.desc ? el("small", { text: row.desc }) : null),
                el("span", { class: "key-value", text: valueText(row) }),
              ),
              "k" + i,
              row.done,
            ),
          ),
        ),
      ),
    );
  }
  if (r.list && r.list.length) {
    out.push(
      el(
        "section",
        { class: "result-section cut-list" },
        el("div", { class: "sec-head" }, el("h3", { text: "Cut List & Ordinates" }), el("span", { class: "sec-sub", text: r.list.length + " items" })),
        el(
          "ol",
          { class: "list-rows" },
          r.list.map((row, i) =>
            checkable(
              el(
                "li",
                { class: "list-row" },
                el("span", { class: "key-name" }, el("span", { text: row.label }), row.detail ? el("small", { text: row.detail }) : null),
                el("span", { class: "key-value", text: row.value + (row.value !== "" ? " " + ctx.st.unitName : "") }),
                row.value2 ? el("span", { class: "key-value2", text: row.value2 }) : null,
              ),
              "l" + i,
              row.done,
            ),
          ),
        ),
      ),
    );
  }
  for (const t of r.tables || []) {
    const hl = new Set([].concat(t.hl ?? []));
    out.push(
      el(
        "details",
        { class: "result-section table-section", open: !!t.open },
        el("summary", { text: t.title || "All data" }),
        el(
          "div",
          { class: "table-wrap" },
          el(
            "table",
            null,
            el("thead", null, el("tr", null, (t.head || []).map((h) => el("th", { text: h })))),
            el("tbody", null, (t.rows || []).map((row, i) => el("tr", { class: hl.has(i) ? "hl" : "" }, row.map((c) => el("td", { text: c }))))),
          ),
        ),
      ),
    );
  }
  if (r.tip) out.push(el("section", { class: "result-section tip" }, el("p", null, richText(r.tip))));
  return out;
}

function actionSection(r) {
  if (!r.valid) return el("section", { class: "action-section", hidden: true });
  const cnc = ctx.st.manufacturingMode === "AUTO";
  const btn = (text, cls, fn) => {
    const b = el("button", { type: "button", class: "btn " + cls, text });
    b.addEventListener("click", fn);
    return b;
  };
  const saveRecord = btn("Save Project Record", "act-record", async (ev) => {
    const b = ev.currentTarget;
    let ok = false;
    let label = "Not saved";
    try {
      const res = await call("records.add", { key: ctx.cur });
      ok = res && res.ok !== false;
      label = (res.data && res.data.button) || (ok ? "Saved" : "Not saved");
      showNotices(res.notices);
      if (ok) savedLine(b.closest(".action-section"), res.data);
    } catch (e) {
      toast(errorText(e), true);
    }
    b.textContent = label;
    setTimeout(() => (b.textContent = "Save Project Record"), 1400);
  });
  const saveTpl = btn("Save as Template", "act-template", () => openTemplatePanel());
  const workOrder = btn(r.woLabel || "Work Order PDF", "act-workorder", () => openWorkOrderPanel());
  const more = el("details", { class: "more-actions" }, el("summary", { text: "More Save & Export Options" }));
  const main = el("div", { class: "main-actions" });
  if (cnc && r.hasFigure) {
    main.append(
      // A refresh keeps these buttons and updates ctx.result: they read the result when pressed.
      btn("Nest Fitting & Generate CNC Toolpath", "btn-primary act-nest", () => startNesting(ctx.result)),
      btn("Add Fitting to Workgroup", "act-workgroup", () =>
        ctx.result.manufacturingError ? toast(ctx.result.manufacturingError, true) : openWorkgroupPanel(),
      ),
      btn("Send to Machine", "act-machine", () => openMachinePanel()),
    );
    more.append(btn("Single-Fitting CAD (DXF / SVG)", "act-drawing", () => openDrawingPanel()), projectNameBox(), saveRecord, saveTpl, workOrder);
  } else {
    saveRecord.classList.add("btn-primary");
    main.append(projectNameBox(), saveRecord);
    more.append(saveTpl, workOrder);
  }
  return el(
    "section",
    { class: "action-section" },
    main,
    more,
    el("p", {
      class: "tip-line",
      text: cnc
        ? "For production, nest first, then export a full-sheet DXF or machine program; single-part DXF is for external CAD only."
        : "For manual cutting, use the on-screen drawing and dimensions; you can save a record, and the job sheet PDF can be printed for the shop floor.",
    }),
    el("p", { class: "tip-line", text: "Generated 100% offline on your device." }),
  );
}

async function startNesting(r) {
  if (r.manufacturingError) {
    toast(r.manufacturingError, true);
    return;
  }
  const key = ctx.cur;
  try {
    await openNesting({ returnTo: { view: "calc", key } });
  } catch (e) {
    toast(errorText(e), true);
    return;
  }
  await ctx.go("nest");
}

function resultsArea(r) {
  const area = el("div", { class: "results-area" });
  fillResults(area, r);
  return area;
}

function resultNodes(r) {
  return [...(!r.err && !r.note ? resultSections(r) : []), actionSection(r)];
}

function fillResults(area, r) {
  clear(area);
  area.append(...resultNodes(r));
}

// Patches the result sections where they are (the flow view has gathered them into its blocks) when the
// reply has the same sections; rows keep their nodes and take the new texts. Otherwise they are built anew.
function updateResults(area, r) {
  const next = resultNodes(r);
  const live = Array.from(area.querySelectorAll(".result-section, .action-section"));
  const same = live.length === next.length && live.every((n, i) => n.nodeName === next[i].nodeName && n.className === next[i].className);
  if (!same) {
    fillResults(area, r);
    return;
  }
  live.forEach((n, i) => patchNode(n, next[i]));
}

// ---- page assembly -----------------------------------------------------------------------------------

export async function componentPage(key, opts = {}) {
  const set = typed;
  typed = {};
  if (Object.keys(set).length) await call("component.refresh", { key, set });
  const m = await call("component.open", { key, enter: !!opts.opening });
  ctx.model = m;
  ctx.result = m.result || null;
  if (m.unavailable) {
    // A fitting whose computation is not built yet opens to a clear statement, never to a blank page.
    ctx.afterBuild = null;
    const home = el("button", { type: "button", class: "btn", text: "Back to home" });
    home.addEventListener("click", () => ctx.go("home"));
    return el(
      "div",
      { class: "calc-page unavailable" },
      el("div", { class: "alert alert-error", role: "alert" }, el("b", { text: m.unavailable.title }), " ", m.unavailable.message),
      home,
    );
  }
  const live = ctx.result;
  const next = el("button", { type: "button", class: "btn btn-primary flow-next", text: "Next" });
  const back = el("button", { type: "button", class: "btn flow-back", text: "Back" });
  const liveNode = el("div", { class: "live-line", "aria-live": "polite" });
  liveLine(liveNode, live);
  const page = el(
    "div",
    { class: "calc-page", dataset: { key } },
    el(
      "div",
      { class: "step-heading", role: "status", "aria-live": "polite" },
      el("b", { class: "step-name" }),
      el("span", { class: "step-count" }),
      el("div", { class: "step-progress", role: "progressbar", "aria-valuemin": "0", "aria-valuemax": "100" }, el("div", { class: "step-bar" })),
    ),
    figuresArea(live),
    el("div", { class: "input-area" }, liveNode, modeSelect(m), stepsNodes(m), triangleActions(m), quickFill(m), projectInfo(m)),
    resultsArea(live),
    el("nav", { class: "flow-nav", "aria-label": "Steps" }, back, next),
  );
  back.addEventListener("click", () => ctx.flow.move(-1));
  next.addEventListener("click", async () => {
    const stages = ctx.flow.stages();
    if (stages[ctx.step + 1] && stages[ctx.step + 1].kind === "export") await refreshComponent();
    ctx.flow.move(1);
  });
  if (!ctx.flow) {
    ctx.flow = CVComponentFlowView.create(
      () => ctx.step,
      (s) => (ctx.step = s),
      () => {
        window.scrollTo(0, 0);
        document.getElementById("main")?.scrollTo?.(0, 0);
        rememberPlace();
      },
      () => (ctx.result && !ctx.result.valid ? problemOf(ctx.result) : null),
      (p) => toast(p.title + ": " + p.message, true),
    );
  }
  ctx.afterBuild = () => {
    ctx.flow.apply();
    showFieldAdvice(page, ctx.result);
    sizeDrawingLabels(page);
    bindFigures();
    if (m.triangle) syncTriInputs(page, ctx.result);
  };
  return page;
}

// Updates the live line, figures and results only; the input boxes (and the caret in them) stay.
export async function refreshComponent() {
  const page = document.querySelector(".calc-page");
  if (!page || !ctx.cur) return;
  const results = page.querySelector(".results-area");
  if (!results) {
    await ctx.redraw();
    return;
  }
  const set = typed;
  typed = {};
  let r;
  try {
    // Answered within the keystroke's task where it can be, so the frame after the keystroke shows its reply.
    r = await callNow("component.refresh", { key: ctx.cur, set, have: heldFigures(page), lazyHot: true });
  } catch (e) {
    toast(errorText(e), true);
    return;
  }
  if (!document.body.contains(page)) return;
  for (const [id, problem] of Object.entries(r.problems || {})) {
    const wrap = page.querySelector(`.field[data-id="${CSS.escape(id)}"]`);
    if (wrap) fieldNote(wrap, problem || "");
  }
  // Values the engine deleted (a fourth triangle value pushes out the oldest) leave their boxes too.
  for (const id of r.cleared || []) {
    const box = page.querySelector(`#in-${CSS.escape(id)}`);
    if (box) box.value = "";
  }
  const kept = takeKept(page, r);
  if (!kept) {
    // Another drawing took the place of one the reply left out: ask again for what the page shows now.
    ctx.schedule.refreshSoon();
    return;
  }
  ctx.result = r;
  showFieldAdvice(page, r);
  if (ctx.model && ctx.model.triangle) syncTriInputs(page, r);
  liveLine(page.querySelector(".live-line"), r);
  const figs = page.querySelector(".figures-area");
  const aux = figs.querySelector(".aux-figures");
  const auxOpen = aux && aux.open;
  updateFigures(page, figs, r, kept);
  // Complete results and auxiliary drawings are gathered again by the flow view.
  updateResults(results, r);
  ctx.flow.apply();
  const newAux = figs.querySelector(".aux-figures");
  if (newAux && auxOpen) newAux.open = true;
  try {
    bindFigures();
  } catch (e) {
    console.warn("figure binding failed", e);
  }
  sizeDrawingLabels(page);
  page.dataset.refreshed = String((Number(page.dataset.refreshed) || 0) + 1);
}

