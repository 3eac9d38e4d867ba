// The nesting page ("Manufacturing nesting · mm 1:1"): a panel in steps — ① material and nesting rules,
// ② place and verify, ③ output files, ④ machine and material, ⑤ cutting parameters — plus the tools and import
// screens. The engine's nesting session does every change; this page shows its view and sends intents.
// Automatic nesting runs in the engine off the request: the page polls its progress and can cancel it.
import { el, clear } from "./dom.js";
import { call } from "./channel.js";
import { ctx } from "./context.js";
import { toast, errorText, showNotices } from "./notices.js";
import { CVFileDelivery, bytesB64 } from "./file_delivery.js";
import { createPreview, one } from "./nesting_preview.js";
import { openCanvas, closeCanvas, canvasOpen, updateCanvas } from "./nesting_canvas.js";
import { typedOf } from "./panel_machine.js";
import { applyViewDelta, changedMembers } from "./nesting_view_delta.js";

const PROGRESS_POLL_MS = 120;

const STOCK_PRESETS = [
  [914.4, 2438.4, `36" × 96" (3' × 8' US Jacketing Sheet · 914.4 × 2438.4 mm)`],
  [914.4, 3048, `36" × 120" (3' × 10' US Coil Cut · 914.4 × 3048 mm)`],
  [1219.2, 2438.4, `48" × 96" (4' × 8' US Standard Sheet · 1219.2 × 2438.4 mm)`],
  [1219.2, 3048, `48" × 120" (4' × 10' US Standard Sheet · 1219.2 × 3048 mm)`],
  [1524, 3048, `60" × 120" (5' × 10' US Wide Sheet · 1524 × 3048 mm)`],
  [1000, 2000, "1000 × 2000 mm (Metric 1m × 2m)"],
  [1220, 2440, `1220 × 2440 mm (Metric 4' × 8')`],
  [1250, 2500, "1250 × 2500 mm (Metric Standard)"],
  [1500, 3000, "1500 × 3000 mm (Metric 1.5m × 3m)"],
  [1500, 6000, "1500 × 6000 mm (Metric Large Table)"],
  [2000, 4000, "2000 × 4000 mm (Metric 2m × 4m)"],
  [1000, 6000, "1000 × 6000 mm (Metric Coil)"],
];

const STEP_NAMES = { 1: "Material size", 2: "Arrange and check", 3: "Choose deliverables" };
const PROGRESS_TEXT = {
  4: "Step 4 / 5 · Select machine and material",
  5: "Step 5 / 5 · Check cutting parameters",
  tools: "Advanced tools · Use as needed",
  import: "Import shapes or project · Use as needed",
};
const BACK_OF = { 2: "1", 3: "2", 4: "3", 5: "4", tools: "2", import: "tools" };

// What the page holds between redraws: the engine's last view, the import review, the running nesting.
const page = {
  view: null,
  review: null,
  running: null,
  root: null,
  preview: null,
  alert: "",
  status: "",
  warn: false,
  returnTo: null,
  opening: null, // the start question, when the engine asked one
  drawn: null, // the view and the page's own state the page root was drawn from
};

function setView(v) {
  if (!v) return;
  page.view = v;
  showNotices(v.notices);
}

function say(text, isError = false) {
  page.alert = isError ? text : "";
  page.status = text;
  page.warn = isError;
  toast(text, isError);
  paintLines();
}

function paintLines() {
  if (!page.root) return;
  const alert = page.root.querySelector(".np-alert");
  const status = page.root.querySelector(".np-status-line");
  if (alert) alert.textContent = page.alert;
  if (status) {
    status.textContent = page.status;
    status.classList.toggle("warn", page.warn);
  }
}

// One engine request with the page's failure handling: the error is shown, the layout is unchanged. The
// request names the view the page holds, and the reply then carries only what changed since; requests go one
// after another, so each names the view the previous reply left.
let requests = Promise.resolve();

function request(name, args) {
  const run = () => send(name, args);
  const p = requests.then(run, run);
  requests = p.catch(() => {});
  return p;
}

async function send(name, args) {
  try {
    const since = page.view && page.view.revision;
    const r = await call(name, since ? { ...args, since } : args);
    if (r && r.viewDelta) {
      r.view = applyViewDelta(page.view, r.viewDelta) || (await call("nesting.view", {})).view;
      delete r.viewDelta;
    }
    if (r && r.view) setView(r.view);
    return r;
  } catch (e) {
    say(errorText(e), true);
    return null;
  }
}

async function act(type, args) {
  const r = await request("nesting.act", { type, args });
  if (!r) return null;
  if (r.running) return await followNesting();
  redraw();
  return r;
}

// Polls a running nesting until the engine has taken its result into the session.
async function followNesting() {
  page.running = { msLeft: null };
  redraw();
  for (;;) {
    await new Promise((res) => setTimeout(res, PROGRESS_POLL_MS));
    let r;
    try {
      r = await call("nesting.progress", {});
    } catch (e) {
      page.running = null;
      say(errorText(e), true);
      redraw();
      return null;
    }
    if (r.running) {
      page.running = r;
      paintProgress();
      continue;
    }
    page.running = null;
    setView(r.view);
    if (r.error) say(r.error, true);
    else if (r.report) {
      toast(r.report.notice, r.report.warn);
      page.status = r.report.status;
      page.warn = false;
    }
    redraw();
    return r;
  }
}

function paintProgress() {
  const box = page.root && page.root.querySelector(".np-progress");
  if (!box || !page.running) return;
  const r = page.running;
  const left = r.msLeft === null || r.msLeft === undefined ? "" : " · " + (r.msLeft / 1000).toFixed(1) + " s left of the budget";
  const best = r.placed ? " · " + r.placed + " pcs placed, best utilization " + (r.utilization * 100).toFixed(1) + "%" : "";
  box.querySelector(".np-progress-text").textContent = "Nesting…" + best + left;
}

async function cancelNesting() {
  await request("nesting.cancel", {});
  say("Automatic nesting was cancelled; the layout is as it was");
}

// ---- opening ----

export async function openNesting({ intent = "", returnTo = null } = {}) {
  page.returnTo = returnTo || page.returnTo;
  ctx.nestFrom = page.returnTo && page.returnTo.view === "calc" ? page.returnTo.key : null;
  page.review = null;
  const r = await call("nesting.open", intent ? { intent } : {});
  if (r.ask) {
    page.opening = r.ask;
    return;
  }
  page.opening = null;
  setView(r.view);
  showNotices(r.notices);
}

export async function openExternal(name, bytes) {
  const r = await call("nesting.importDxf", { name, bytes });
  page.opening = null;
  page.returnTo = { view: "home" };
  ctx.nestFrom = null;
  setView(r.view);
  page.review = r.review || null;
  showNotices(r.notices);
}

export async function nestingBack() {
  await request("nesting.save", {});
  const to = page.returnTo || { view: "home" };
  page.view = null;
  ctx.go(to.view, to.key);
}

// ---- the page ----

function stepTitle(step) {
  if (STEP_NAMES[step]) return "Step " + step + " / 3 · " + STEP_NAMES[step];
  return PROGRESS_TEXT[step] || "";
}

function button(text, cls, fn, attrs = {}) {
  const b = el("button", { type: "button", class: "btn " + cls, text, ...attrs });
  b.addEventListener("click", () => fn(b));
  return b;
}

function numberField(id, label, value) {
  const input = el("input", { id, class: "np-input", type: "text", inputmode: "decimal", value: String(value) });
  return { input, node: el("div", { class: "np-field" }, el("label", { for: id, text: label }), input) };
}

async function goStep(step) {
  await request("nesting.page", { step });
  redraw();
}

async function leaveStepOne(root) {
  const w = Number(root.querySelector("#np-width").value);
  const h = Number(root.querySelector("#np-height").value);
  const gapText = root.querySelector("#np-gap").value.trim();
  const gap = Number(gapText);
  if (gapText === "" || !Number.isFinite(gap) || gap < 0) {
    say("Part spacing must be a number of mm greater than or equal to 0", true);
    return;
  }
  if (!(w > 0) || !(h > 0)) {
    say("Sheet width and height must both be greater than 0", true);
    return;
  }
  const v = page.view;
  if (!v.autoRan && (v.parts.length || v.tray.length)) {
    const r = await act("auto", { stock: { width: w, height: h } });
    if (!r || r.error) return;
  }
  await goStep("2");
}

function stepOne(v) {
  const presets = el(
    "select",
    { id: "np-preset", class: "np-input", "aria-label": "Standard US & Metric Stock Sizes (click to fill Width × Length)" },
    el("option", { value: "", text: "Select standard sheet / coil size…" }),
    STOCK_PRESETS.map(([w, h, label]) => el("option", { value: w + "x" + h, text: label })),
  );
  const width = numberField("np-width", "Sheet width", v.sheet.width);
  const height = numberField("np-height", "Sheet length", v.sheet.height);
  const gap = numberField("np-gap", "Part spacing (mm)", v.gap);
  const setStock = async (w, h) => {
    if (!(w > 0) || !(h > 0)) {
      say("Sheet width and height must both be greater than 0 (material spec)", true);
      return;
    }
    const r = await act("stock", { stock: { width: w, height: h } });
    if (r) page.status = "Material size: " + w + " × " + h + " mm";
    redraw();
  };
  presets.addEventListener("change", () => {
    if (!presets.value) return;
    const [w, h] = presets.value.split("x").map(Number);
    setStock(w, h);
  });
  width.input.addEventListener("change", () => setStock(Number(width.input.value), Number(height.input.value)));
  height.input.addEventListener("change", () => setStock(Number(width.input.value), Number(height.input.value)));
  gap.input.addEventListener("change", () => {
    const t = gap.input.value.trim();
    const n = Number(t);
    if (t === "" || !Number.isFinite(n) || n < 0) {
      say("Part spacing must be a number of mm greater than or equal to 0", true);
      return;
    }
    act("gap", { gap: n });
  });
  const rotate = el("input", { type: "checkbox", id: "np-rotate", checked: v.rotate });
  rotate.addEventListener("change", () => request("nesting.page", { rotate: rotate.checked }));
  return el(
    "section",
    { class: "np-step np-step-1" },
    el("h3", { text: "① Material and nesting rules" }),
    el("label", { class: "np-field", for: "np-preset", text: "Standard US & Metric Stock Sizes (click to fill Width × Length)" }),
    presets,
    width.node,
    height.node,
    gap.node,
    el(
      "div",
      { class: "np-check" },
      rotate,
      el("label", { for: "np-rotate", text: "Allow 90° rotation in auto nesting" }),
      el("span", { class: "muted", text: "Rotation usually packs tighter; turn off to keep the sample's current orientation" }),
    ),
  );
}

// A selection made on a drawing that already shows it: the engine is told, and the page's view follows
// without being drawn again (a drag may be starting on the part).
function selectQuietly(id) {
  page.view = { ...page.view, selected: id };
  request("nesting.page", { selected: id });
}

async function selectPart(id) {
  await request("nesting.page", { selected: id });
  redraw();
}

// The preview of step ② (and of the tools screen, where it shows the split line): drags, taps and picks go to
// the engine.
function sheetPreview(v) {
  const preview = createPreview({
    status: (text, warn) => {
      page.status = text;
      page.warn = warn;
      paintLines();
    },
    select: (id, node) => {
      for (const n of preview.node.querySelectorAll(".np-selected")) n.classList.remove("np-selected");
      node.classList.add("np-selected");
      selectQuietly(id);
    },
    move: async (id, dx, dy) => {
      const r = await act("move", { id, dx, dy });
      if (r) say("Moved " + id + ": X " + one(dx) + " / Y " + one(dy));
      else redraw();
    },
    openFull: () => openFull(),
    pickMode: () => !!(page.view && page.view.pickMode),
    togglePick: async (id) => {
      await request("nesting.page", { togglePick: id });
      redraw();
    },
    gap: () => page.view.gap,
  });
  page.preview = preview;
  preview.render(v);
  return preview;
}

function stepTwo(v) {
  const preview = sheetPreview(v);
  const tray = el(
    "details",
    { class: "np-tray", open: v.tray.length > 0 },
    el("summary", { text: "Waiting parts " + v.tray.length + " pending · click to manage" }),
    v.tray.map((p) =>
      el(
        "div",
        { class: "np-tray-row", dataset: { id: p.id } },
        el("span", { text: p.label || p.id }),
        el("span", { class: "muted", text: p.id }),
        button("Place on sheet", "np-place", async () => {
          const r = await act("tray-place", { id: p.id });
          if (r && r.result) say(r.result.placed ? "Placed on sheet" : "Still does not fit; the part stays in the pending parts tray", !r.result.placed);
        }),
        button("Delete", "np-tray-delete", () => act("delete", { id: p.id })),
      ),
    ),
  );
  const cut = el(
    "details",
    { class: "np-cut-order" },
    el("summary", { text: "Cut order · Box-select shared edges" }),
    el("p", { class: "muted", text: "The numbers of this list, of the drawing and of the program's PATH lines are the same." }),
    cutOrderSwitch(v),
    cutOrderList(v),
  );
  return el(
    "section",
    { class: "np-step np-step-2" },
    el("h3", { text: "② Place and verify" }),
    preview.node,
    tray,
    actionButtons(v),
    libraryBox(v),
    el("p", { class: "muted", text: "Auto-nested by material spec. Double-tap the sheet above for full screen; drag a part with one finger—overlaps or off-sheet moves snap back. Changes autosave." }),
    cut,
    button("More tools", "link np-more", () => goStep("tools"), { "aria-label": "More tools: Batch, cut and import projects" }),
  );
}

// Whether the selected sheet part belongs to a component set (its whole set can then be deleted).
function selectedInSet(v) {
  const selected = v.parts.find((p) => p.id === v.selected);
  return !!(selected && selected.set);
}

function actionButtons(v) {
  return el(
    "div",
    { class: "np-actions" },
    button("Adjust nesting full screen", "np-full", () => openFull()),
    button("Undo last step", "np-undo", () => undo()),
    button("Rotate 90°", "np-rotate-btn", () => rotateSelected()),
    button("Mirror", "np-mirror", () => mirrorSelected()),
    button("Delete selected pieces on the sheet", "np-delete", () => deleteSelected()),
    selectedInSet(v) ? button("Delete the selected whole set", "np-delete-set", () => deleteSet()) : null,
  );
}

// The workgroup library: add whole sets of a workgroup's components to the sheet.
function libraryBox(v) {
  const lib = v.library || { groups: [], rows: [] };
  const choice = el(
    "select",
    { id: "np-group", class: "np-input", "aria-label": "Select work group" },
    el("option", { value: "", text: "Select work group…" }),
    lib.groups.map((g) => el("option", { value: g.id, text: g.text, selected: g.id === lib.groupId })),
  );
  choice.addEventListener("change", async () => {
    const r = await request("workgroups.select", { groupId: choice.value });
    if (r) {
      page.view.library = r.library;
      redraw();
    }
  });
  const rows = lib.rows.map((row) => {
    const planned = el("input", { type: "text", class: "np-input np-planned", inputmode: "numeric", placeholder: "Not set", value: row.planned ?? "", "aria-label": "Planned sets" });
    planned.addEventListener("change", async () => {
      const r = await request("workgroups.plan", { groupId: lib.groupId, itemId: row.id, plannedSets: planned.value });
      if (r) {
        page.view.library = r.library;
        redraw();
      }
    });
    return el(
      "div",
      { class: "np-lib-row", dataset: { id: row.id } },
      el("b", { text: row.label }),
      el("span", { class: "muted", text: row.detail }),
      el("span", { class: "np-lib-progress", text: row.progress }),
      planned,
      button(row.button, "np-lib-add", () => addSets(lib.groupId, row), { disabled: row.count < 1 }),
      button("Delete", "np-lib-delete", async () => {
        if (!(await confirmBox("Remove \"" + row.label + "\" from the work group? Parts already added to the sheet will be kept."))) return;
        const r = await request("workgroups.remove", { groupId: lib.groupId, itemId: row.id });
        if (r) {
          page.view.library = r.library;
          redraw();
        }
      }),
    );
  });
  return el("section", { class: "np-library" }, el("h4", { text: "Work group library" }), choice, lib.hint ? el("p", { class: "muted", text: lib.hint }) : null, rows);
}

async function addSets(groupId, row) {
  const r = await act("add-sets", { groupId, itemId: row.id });
  if (!r || !r.result) return;
  const ids = r.result.ids || [];
  const unplaced = ((r.result.nest && r.result.nest.unplaced) || []).filter((id) => ids.includes(id));
  say(
    "Added " + r.result.sets + " set(s) of \"" + row.label + "\", " + ids.length + " piece(s) total; " +
      (unplaced.length ? unplaced.length + " piece(s) did not fit and were left in the pending parts tray" : "All placed on the sheet"),
  );
}

function cutOrderSwitch(v) {
  const pick = el("input", { type: "checkbox", id: "np-pick", checked: v.pickMode });
  pick.addEventListener("change", async () => {
    await request("nesting.page", { pickMode: pick.checked });
    redraw();
  });
  const n = (v.picked || []).length;
  return el(
    "div",
    { class: "np-check" },
    pick,
    el("label", { for: "np-pick", text: "Box-select shared edges (multi-select)" }),
    button("Shared-edge nesting (" + n + " parts)", "np-share", () => shareEdges()),
    button("Clear", "np-clear-picks", async () => {
      await request("nesting.page", { clearPicks: true });
      redraw();
    }),
  );
}

// The cut-order list. Its rows are brought up to date in place (fillCutList): after a change most rows keep
// their shape and only their numbers change, so a full sheet's list is not built again.
function cutOrderList(v) {
  const ol = el("ol", { class: "np-cut-list" });
  ol.addEventListener("click", (e) => {
    const b = e.target.closest("button[data-move]");
    if (!b || b.disabled) return;
    const seq = (page.view.partSequence || []).slice();
    const at = seq.indexOf(b.closest("li").dataset.part);
    const d = Number(b.dataset.move);
    [seq[at], seq[at + d]] = [seq[at + d], seq[at]];
    act("cut-order", { order: seq });
  });
  fillCutList(ol, v);
  return ol;
}

function cutRow(first) {
  const li = el("li", { dataset: { shape: first ? "first" : "row" } }, document.createTextNode(""));
  if (first)
    li.append(
      el("button", { type: "button", class: "btn np-up", text: "Move up", dataset: { move: "-1" } }),
      el("button", { type: "button", class: "btn np-down", text: "Move down", dataset: { move: "1" } }),
    );
  return li;
}

// Only what differs is written: a row's text, part and buttons are left alone when they already read right,
// so an undo that renumbers a few rows of a full sheet's list touches those rows only. `drawn`, the view the
// list was filled from, lets the rows it shares with `v` (the same objects, in the same places, with the
// same part sequence) be passed over unread.
function fillCutList(ol, v, drawn = null) {
  const seq = v.partSequence || [];
  const place = new Map();
  seq.forEach((id, i) => place.has(id) || place.set(id, i));
  const rows = v.cutRows || [];
  const held = drawn && drawn.partSequence === v.partSequence ? drawn.cutRows || [] : [];
  const set = (node, key, value) => {
    if (node[key] !== value) node[key] = value;
  };
  rows.forEach((row, i) => {
    if (held[i] === row && ol.children[i]) return;
    let li = ol.children[i];
    if (!li || li.dataset.shape !== (row.first ? "first" : "row")) {
      const fresh = cutRow(row.first);
      if (li) li.replaceWith(fresh);
      else ol.append(fresh);
      li = fresh;
    }
    set(li.firstChild, "data", row.text);
    set(li.dataset, "part", row.partId);
    if (row.first) {
      const at = place.has(row.partId) ? place.get(row.partId) : -1;
      const [up, down] = li.children;
      set(up, "disabled", at <= 0);
      set(down, "disabled", at < 0 || at >= seq.length - 1);
    }
  });
  while (ol.children.length > rows.length) ol.lastChild.remove();
}

async function shareEdges() {
  const ids = page.view.picked || [];
  if (ids.length < 2) {
    say('First box-select at least two parts on the sheet (turn on "Box-select shared edges" above)', true);
    return;
  }
  const r = await act("share-edges", { ids });
  if (r) say("Snapped " + r.result.count + " parts together on shared edges: " + ids.join(", ") + "; common-line cutting turned on");
}

function stepThree(v) {
  const shared = el("input", { type: "checkbox", id: "np-shared", checked: v.commonEdge });
  shared.addEventListener("change", () => act("common-edge", { enabled: shared.checked }));
  return el(
    "section",
    { class: "np-step np-step-3" },
    el("h3", { text: "③ Choose output files" }),
    button("Nested Sheet DXF · For CAD / CAM software", "np-export-dxf", () => exportFile("dxf")),
    button("CNC Machine Program · Configure machine & feed", "np-export-program", () => goStep("4")),
    button("Nesting Project JSON · Save to resume later", "np-export-project", () => exportFile("project")),
    el(
      "div",
      { class: "np-check" },
      shared,
      el("label", { for: "np-shared", text: "Shared-edge cutting" }),
      el("span", { class: "muted", text: "When on, DXF and machine files both use the shared-edge path." }),
    ),
  );
}

async function machineStep(step) {
  const body = el("section", { class: "np-step np-step-" + step });
  let info;
  try {
    info = await call("machine.info", {});
  } catch (e) {
    body.append(el("p", { class: "warn", text: errorText(e) }));
    return body;
  }
  const c = info.inputs.config;
  if (step === "4") {
    const post = el(
      "select",
      { id: "np-post", class: "np-input" },
      info.postprocessors.map((p) => el("option", { value: p.key, text: p.name, selected: p.key === c.postprocessor })),
    );
    const material = el(
      "select",
      { id: "np-material", class: "np-input" },
      [
        ["galvanized", "Galvanized"],
        ["304", "304 Stainless"],
        ["aluminum", "Aluminum"],
      ].map(([k, l]) => el("option", { value: k, text: l, selected: k === c.material })),
    );
    const thick = numberField("np-thickness", "Plate thickness (mm)", c.thickness);
    const shownCorner = typedOf(info.inputs, !!info.cornerChosen).startCorner || info.inputs.corner;
    const corner = el(
      "select",
      { id: "np-corner", class: "np-input" },
      info.corners.map((k) => el("option", { value: k.key, text: k.label, selected: k.key === shownCorner })),
    );
    corner.addEventListener("change", () => chooseCorner(corner.value));
    const apply = () =>
      configure(info, {
        postprocessor: post.value,
        material: material.value,
        thickness: thick.input.value,
      });
    post.addEventListener("change", apply);
    material.addEventListener("change", apply);
    thick.input.addEventListener("change", apply);
    body.append(
      el("h3", { text: "④ Machine and material" }),
      el("label", { for: "np-post", text: "Machine post-processor" }),
      post,
      el("label", { for: "np-material", text: "Material" }),
      material,
      thick.node,
      el("label", { for: "np-corner", text: "TXT Cut start / machine origin" }),
      corner,
    );
  } else {
    const kerf = numberField("np-kerf", "Kerf width (mm; machine path offset is half the width)", c.kerf);
    const speed = numberField("np-speed", "General XY cutting speed (mm/min)", c.speed);
    const apply = () => configure(info, { kerf: kerf.input.value, speed: speed.input.value });
    kerf.input.addEventListener("change", apply);
    speed.input.addEventListener("change", apply);
    body.append(
      el("h3", { text: "⑤ Cutting parameters" }),
      kerf.node,
      speed.node,
      button("Check and generate machine program", "btn-primary np-export-program-now", () => exportFile("program")),
      button("TXT cut dry run", "np-trial", () => openFull({ trial: true })),
    );
  }
  return body;
}

// The machine inputs are validated and stored by the engine, then given to the job.
async function configure(info, change) {
  const typed = { ...typedOf(info.inputs, !!info.cornerChosen), ...change };
  const r = await request("machine.configure", { inputs: typed });
  if (!r) return;
  showNotices(r.notices);
  if (r.ok === false) return;
  await act("machine", { fromApp: true });
}

// The engine remembers the corner, clears a manual cut order and gives the job the configuration.
async function chooseCorner(corner) {
  const r = await request("nesting.startCorner", { corner });
  if (!r) return;
  const said = (r.notices || [])[0];
  if (said) say(said.text, said.kind === "error");
  redraw();
}

// The split fields as typed, kept across redraws so that the line stays where the user put it.
const SPLIT_DEFAULTS = { x: "750", y: "1500", angle: "90" };

function toolsScreen(v) {
  const preview = sheetPreview(v);
  const copies = numberField("np-batch-count", "Copies to add (excluding original)", 5);
  const columns = numberField("np-batch-columns", "Columns per row (including original)", 3);
  const stepX = numberField("np-batch-x", "X step (mm)", 200);
  const stepY = numberField("np-batch-y", "Y step (mm)", 200);
  page.split ??= { ...SPLIT_DEFAULTS };
  const sx = numberField("np-split-x", "Split line passes through X (mm)", page.split.x);
  const sy = numberField("np-split-y", "Split line passes through Y (mm)", page.split.y);
  const sa = numberField("np-split-angle", "Split line direction (°)", page.split.angle);
  const num = (f) => (f.input.value.trim() === "" ? NaN : Number(f.input.value));
  // The line follows every keystroke; it is drawn only while all three fields hold numbers.
  const showSplit = () => {
    page.split = { x: sx.input.value, y: sy.input.value, angle: sa.input.value };
    const line = { x: num(sx), y: num(sy), angle: num(sa) };
    preview.showSplit(Object.values(line).every(Number.isFinite) ? line : null);
  };
  for (const f of [sx, sy, sa]) f.input.addEventListener("input", showSplit);
  showSplit();
  return el(
    "section",
    { class: "np-step np-tools" },
    preview.node,
    el("h3", { text: "Batch manufacturing" }),
    copies.node,
    columns.node,
    stepX.node,
    stepY.node,
    button("Generate batch part groups", "np-batch", () =>
      act("batch", { id: page.view.selected, options: { count: num(copies), columns: num(columns), stepX: num(stepX), stepY: num(stepY) } }),
    ),
    el("h3", { text: "Geometric split: divide into two groups by a line" }),
    el("p", { class: "muted", text: "Enter a point on the line in sheet coordinates and a direction angle: 0° is horizontal, 90° is vertical. Closed outlines get the cut edge closed off and keep their holes; open lines are only split. This changes the cut shapes and can be undone. The dashed line in the preview is the split line." }),
    sx.node,
    sy.node,
    sa.node,
    button("Split current part group along line", "np-split", () => act("split", { id: page.view.selected, line: { x: num(sx), y: num(sy), angle: num(sa) } })),
    button("Import DXF / nesting project", "link np-import-link", () => goStep("import"), { "aria-label": "Import DXF / nesting project: Append shapes or restore a saved project" }),
  );
}

function importScreen(v) {
  const dxf = el("input", { type: "file", id: "np-append-dxf", accept: ".dxf" });
  const project = el("input", { type: "file", id: "np-open-project", accept: ".json,application/json" });
  let picked = null;
  dxf.addEventListener("change", async () => {
    const file = dxf.files && dxf.files[0];
    if (!file) return;
    const bytes = bytesB64(new Uint8Array(await file.arrayBuffer()));
    picked = { name: file.name, bytes };
    const r = await request("nesting.reviewDxf", picked);
    if (r) {
      page.review = r;
      page.review.bytes = bytes;
      redraw();
    }
  });
  project.addEventListener("change", async () => {
    const file = project.files && project.files[0];
    if (!file) return;
    const text = await file.text();
    const r = await act("import-project", { text });
    if (r) say("Nesting project opened: source unknown. After checking the preview, you can add it to the current full assembly if needed; overlapping cutting paths will be blocked, but non-overlapping duplicates still need manual checking.");
  });
  const box = el(
    "section",
    { class: "np-step np-import" },
    el("label", { for: "np-append-dxf", text: "Append DXF R12 (mm)" }),
    dxf,
    el("label", { for: "np-open-project", text: "Open nesting project (replaces current nesting, can be undone)" }),
    project,
  );
  if (!v.external)
    box.append(
      button("Add 1 set of the current full component", "np-add-set", async () => {
        const r = await act("add-current", {});
        if (r) say("Added 1 set of the current full component");
      }),
    );
  if (page.review) box.append(reviewBox(page.review));
  return box;
}

function reviewBox(review) {
  const choices = [
    ["", "Select purpose"],
    ["CUT", "Cut"],
    ["BEND", "Bend reference"],
    ["CENTER", "Center reference"],
    ["MARK", "Mark reference"],
    ["IGNORE", "Ignore"],
  ];
  const selects = review.layers.map((l, i) =>
    el(
      "div",
      { class: "np-field" },
      el("label", { for: "np-layer-" + i, text: l.text }),
      el("select", { id: "np-layer-" + i, class: "np-input np-layer", dataset: { layer: l.layer } }, choices.map(([v, t]) => el("option", { value: v, text: t, selected: v === l.preset }))),
    ),
  );
  const confirmScale = el("input", { type: "checkbox", id: "np-confirm-scale" });
  const box = el(
    "div",
    { class: "np-review" },
    el("p", { class: "np-source-note", text: review.note }),
    el("p", { class: "muted", text: "Confirm each layer's purpose before adding to the nesting. Only CUT goes into the machine cutting path; unknown layers are not treated as cut lines automatically. Imported coordinates are treated as mm 1:1." }),
    review.warnings ? el("p", { class: "warn", text: review.warnings }) : null,
    selects,
    review.unitsDeclared
      ? null
      : el(
          "div",
          { class: "np-check" },
          confirmScale,
          el("label", { for: "np-confirm-scale", text: "Confirm original drawing size" }),
          el("span", { class: "muted", text: "The file does not declare mm units. Measure a known dimension first and confirm 1 drawing unit = 1 mm." }),
        ),
    button("Confirm layers and add", "btn-primary np-review-add", async () => {
      const layerMap = {};
      for (const s of box.querySelectorAll(".np-layer")) layerMap[s.dataset.layer] = s.value || "IGNORE";
      const r = await request("nesting.addDxf", { name: review.name, bytes: review.bytes, layerMap, confirmedScale: confirmScale.checked });
      if (!r) return;
      page.review = null;
      showNotices(r.notices);
      if (r.running) await followNesting();
      else redraw();
    }),
    button("Cancel import", "np-review-cancel", () => {
      page.review = null;
      redraw();
    }),
  );
  return box;
}

// ---- actions ----

async function undo() {
  const r = await request("nesting.undo", {});
  if (r && !r.undone) say("Nothing to undo");
  redraw();
  return r && r.view;
}

function selectedPart() {
  const v = page.view;
  return v && v.parts.find((p) => p.id === v.selected);
}

async function rotateSelected() {
  const p = selectedPart();
  if (!p) return say("Import a part first", true);
  const r = await act("rotate", { id: p.id, angle: p.angle + 90 });
  if (r) say("Rotated " + p.id + ": " + Math.round((((p.angle + 90) % 360) + 360) % 360) + "°");
}

async function mirrorSelected() {
  const p = selectedPart();
  if (!p) return say("Import a part first", true);
  await act("mirror", { id: p.id, axis: "x" });
}

async function deleteSelected() {
  const p = selectedPart();
  if (!p) return say("Select a part on the sheet first", true);
  const r = await act("delete", { id: p.id });
  if (r) say("Deleted " + p.id);
}

async function deleteSet() {
  const p = selectedPart();
  if (!p) return say("Select a part on the sheet first", true);
  const r = await act("delete-component", { id: p.id });
  if (r) say("Deleted the whole assembly, " + r.result.removed + " pcs");
}

// In-page question with "Continue" and "Cancel"; Escape cancels.
function confirmBox(text) {
  return new Promise((resolve) => {
    const ok = el("button", { type: "button", class: "btn btn-primary", text: "Continue" });
    const no = el("button", { type: "button", class: "btn", text: "Cancel" });
    const box = el("div", { class: "np-dialog", role: "dialog", "aria-modal": "true" }, el("p", { text }), ok, no);
    const done = (v) => {
      box.remove();
      resolve(v);
    };
    ok.addEventListener("click", () => done(true));
    no.addEventListener("click", () => done(false));
    box.addEventListener("keydown", (e) => {
      if (e.key === "Escape") {
        e.stopPropagation();
        done(false);
      }
    });
    document.body.append(box);
    ok.focus();
  });
}

async function exportFile(format) {
  let r = await request("nesting.export", { format });
  if (!r) return;
  if (r.ask) {
    for (const q of r.ask) if (!(await confirmBox(q))) return;
    r = await request("nesting.export", { format, confirmed: true });
    if (!r) return;
  }
  if (r.notice) toast(r.notice);
  const saved = await CVFileDelivery.save(r.name, r.mime, r.data);
  if (!saved.ok) {
    if (saved.delivery !== "cancelled") say("File not saved: " + (saved.err || "Unknown error"), true);
    return;
  }
  say(CVFileDelivery.message(saved, r.name) + ". Machine files must still be checked and dry-run.");
}

function openFull({ trial = false } = {}) {
  if (!page.view) return;
  const c = openCanvas({
    view: () => page.view,
    act: async (type, args) => {
      const r = await act(type, args);
      return r ? page.view : null;
    },
    undo: async () => undo(),
    rerun: async () => {
      await act("auto", { stock: page.view.sheet });
      return page.view;
    },
    optimize: async () => {
      const r = await request("nesting.optimize", {});
      if (!r) return;
      toast(r.notice, !r.ok);
      page.status = r.status;
      page.warn = !r.ok;
      redraw();
    },
    tray: () => {
      goStep("2");
    },
    select: (id) => selectQuietly(id),
    notice: (text, err) => say(text, err),
    closed: async () => {
      await request("nesting.save", {});
      redraw();
    },
  });
  if (c && trial) c.startTrial();
}

// ---- drawing ----

function redraw() {
  // The page behind the full screen is brought up to date once the full screen closes.
  if (canvasOpen() && page.view) return updateCanvas(page.view);
  if (!page.root || !page.root.isConnected) return;
  if (patchStepTwo(page.root)) return;
  const fresh = nestingContent();
  page.root.replaceWith(fresh);
  page.root = fresh;
}

// What step ② draws besides the members patchStepTwo brings up to date; a change of one of these (or of the
// page's own state) draws the page again.
const STEP_TWO_WHOLE = new Set(["step", "tray", "library", "pickMode", "sheet", "external"]);

function drawnState() {
  return { running: !!page.running, opening: page.opening, review: page.review };
}

// Brings step ② up to date in place when only parts, marks and texts changed — an undo or an edit on a full
// sheet then redraws the parts that changed instead of the whole page. Returns false when it cannot.
function patchStepTwo(root) {
  const d = page.drawn;
  const v = page.view;
  if (!d || !v || d.view === v || v.step !== "2" || d.view.step !== "2") return false;
  const now = drawnState();
  if (Object.keys(now).some((k) => now[k] !== d.state[k])) return false;
  const changed = changedMembers(d.view, v);
  if ([...changed].some((k) => STEP_TWO_WHOLE.has(k))) return false;
  if (!page.preview || !root.contains(page.preview.node) || page.preview.dragging()) return false;
  page.preview.patch(v);
  Object.assign(root.dataset, { parts: String(v.parts.length), tray: String(v.tray.length), undo: String(v.undoSteps) });
  const swap = (sel, node) => root.querySelector(sel)?.replaceWith(node);
  if (changed.has("status")) root.querySelector(".np-status").textContent = v.status;
  if (changed.has("summary")) swap(".np-summary", summaryBox(v));
  if (changed.has("saveState") || changed.has("saveText")) swap(".np-save", saveLine(v));
  if (changed.has("cutRows") || changed.has("partSequence")) fillCutList(root.querySelector(".np-cut-list"), v, d.view);
  if (changed.has("picked")) swap(".np-cut-order .np-check", cutOrderSwitch(v));
  if (selectedInSet(d.view) !== selectedInSet(v)) swap(".np-actions", actionButtons(v));
  paintLines();
  page.drawn = { view: v, state: now };
  return true;
}

function summaryBox(v) {
  return el("div", { class: "np-summary" }, (v.summary || []).map((s) => el("p", { text: s })));
}

function saveLine(v) {
  return el(
    "div",
    { class: "np-save", dataset: { state: v.saveState || "none" } },
    el("span", { class: "np-save-text", text: v.saveText }),
    v.saveState === "failed" ? button("Retry autosave", "np-retry", () => request("nesting.save", {}).then(redraw)) : null,
  );
}

function startQuestion(ask) {
  return el(
    "section",
    { class: "np-start", role: "dialog", "aria-label": ask.title },
    el("h3", { text: ask.title }),
    el("p", { text: ask.text }),
    ask.buttons.map((b) =>
      button(b.label, "np-start-" + b.intent, async () => {
        try {
          await openNesting({ intent: b.intent });
        } catch (e) {
          say(errorText(e), true);
        }
        redraw();
      }),
    ),
  );
}

function nestingContent() {
  const v = page.view;
  if (page.opening) return el("div", { class: "np-page" }, startQuestion(page.opening));
  if (!v) return el("div", { class: "np-page" }, el("p", { class: "warn", text: page.alert || "Nesting is not open" }));
  const step = v.step;
  const head = el(
    "div",
    { class: "np-head" },
    BACK_OF[step] ? button("‹ Back", "np-back", () => goStep(BACK_OF[step])) : null,
    el("span", { class: "np-progress-line", text: stepTitle(step) }),
  );
  let body;
  if (step === "1") body = stepOne(v);
  else if (step === "2") body = stepTwo(v);
  else if (step === "3") body = stepThree(v);
  else if (step === "4" || step === "5") {
    body = el("div", { class: "np-machine-host" });
    machineStep(step).then((n) => body.replaceWith(n));
  } else if (step === "tools") body = toolsScreen(v);
  else body = importScreen(v);
  const nextOf = { 1: ["Arrange and check", (root) => leaveStepOne(root)], 2: ["Choose deliverables", () => goStep("3")], 4: ["Check cutting parameters", () => goStep("5")] };
  const next = nextOf[step] ? button("Next: " + nextOf[step][0], "btn-primary np-next", () => nextOf[step][1](page.root)) : null;
  const save = saveLine(v);
  const progress = page.running
    ? el("div", { class: "np-progress", role: "status" }, el("span", { class: "np-progress-text", text: "Nesting…" }), button("Cancel", "np-cancel", () => cancelNesting()))
    : null;
  const root = el(
    "div",
    { class: "np-page", dataset: { step, parts: String(v.parts.length), tray: String(v.tray.length), undo: String(v.undoSteps) } },
    head,
    el("p", { class: "np-alert", role: "alert", text: page.alert }),
    progress,
    body,
    next,
    el("p", { class: "np-status-line" + (page.warn ? " warn" : ""), "aria-live": "polite", text: page.status }),
    el("p", { class: "np-status", text: v.status }),
    summaryBox(v),
    save,
  );
  page.drawn = { view: v, state: drawnState() };
  return root;
}

export async function nestingPage() {
  // A reload or a bookmark lands here with nothing open in the page: open it the way the component page does,
  // so a job in progress is offered through the start question instead of "Nesting is not open".
  if (!page.view && !page.opening) {
    try {
      await openNesting({ returnTo: ctx.nestFrom ? { view: "calc", key: ctx.nestFrom } : null });
    } catch (e) {
      page.alert = errorText(e);
    }
  }
  const root = nestingContent();
  page.root = root;
  if (page.running) paintProgress();
  return root;
}

export function nestingTitle() {
  return { title: "Manufacturing nesting · mm 1:1", sub: page.view && page.view.external ? page.view.fileName : "" };
}

export function closeNestingOverlays() {
  closeCanvas();
}
