// The page's main program: start-up, the four views, the title bar, saving, settings and the crash screen.
import { el, clear } from "./dom.js";
import { call } from "./channel.js";
import { ctx, unitName } from "./context.js";
import { isDesktopShell } from "./desktop_bridge.js";
import { toast, removeToast, errorText, showNotices } from "./notices.js";
import { CVPanelHost } from "./panel_host.js";
import { CVNavShell } from "./nav_shell.js";
import { installEscape, registerEscapeLayer } from "./keyboard.js";
import { accountLabel, loadAccount, openAccount } from "./account_panel.js";
import { cloudSoon, onCloudSynced, startCloud } from "./cloud_page.js";
import { createRenderSchedule } from "./render_schedule.js";
import { fullscreenOpen, closeFullscreen } from "./fullscreen.js";
import { setUnitSource, setShownReporter } from "./figure_inspect.js";
import { homePage } from "./page_home.js";
import { lanSection } from "./panel_lan.js";
import { listPage } from "./page_lists.js";
import { componentPage, refreshComponent } from "./page_component.js";
import { rememberPlace, followHistory, placeOf } from "./page_address.js";
import { withState, SETTINGS_CHANGED } from "./setting_states.js";
import { unitControl } from "./unit_control.js";
import { nestingPage, nestingTitle, nestingBack } from "./page_nesting.js";

const SAVE_DEBOUNCE_MS = 400;
const FOOTER = "From Field Dimensions to 1:1 Flat Patterns · Built for North American Shops";

let saveTimer = 0;
let saveWarned = false;

function applyRootAttributes() {
  const root = document.documentElement;
  const st = ctx.st || {};
  root.dataset.big = st.big ? "1" : "0";
  if (st.theme) root.dataset.theme = st.theme;
  else root.removeAttribute("data-theme");
  if (isDesktopShell()) root.dataset.shell = "desktop";
  else root.removeAttribute("data-shell");
}

ctx.setState = (st) => {
  if (st) ctx.st = st;
  applyRootAttributes();
};

async function reloadState() {
  ctx.setState(await call("page.state", {}));
}
ctx.reloadState = reloadState;

async function saveNow() {
  clearTimeout(saveTimer);
  saveTimer = 0;
  try {
    const r = await call("app.save", {});
    cloudSoon();
    return !r || r.ok !== false;
  } catch {
    return false;
  }
}

ctx.saveNow = saveNow;
// Typing saves 400 ms after the last edit; the engine words the one-time warning of a failing save.
ctx.saveSoon = () => {
  clearTimeout(saveTimer);
  saveTimer = setTimeout(async () => {
    saveTimer = 0;
    try {
      const r = await call("app.save", { debounced: true });
      showNotices(r && r.notices);
      cloudSoon();
    } catch (e) {
      toast(errorText(e), true);
    }
  }, SAVE_DEBOUNCE_MS);
};

// ---- title bar ---------------------------------------------------------------------------------------

function titleOf() {
  const v = ctx.view;
  if (v === "log") return { title: "Project Log", sub: "" };
  if (v === "tpl") return { title: "Templates", sub: "" };
  if (v === "calc" && ctx.model) return { title: ctx.model.name, sub: ctx.model.desc };
  if (v === "nest") return nestingTitle();
  return { title: "Fitting Library", sub: "Select a fitting to start" };
}

// The title bar is drawn again after the switch; the choice keeps the keyboard focus it had.
async function pickUnitInTitle(u) {
  const hadFocus = !!document.activeElement?.closest?.(".tb-units");
  await switchUnit(u);
  if (hadFocus) document.querySelector('.tb-units [aria-checked="true"]')?.focus();
}

function titleBar() {
  const st = ctx.st || {};
  const t = titleOf();
  const back = el("button", { type: "button", class: "tb-back", "aria-label": "Back", text: "‹", hidden: ctx.view === "home" });
  back.addEventListener("click", () => goBack());
  const menu = el("button", { type: "button", class: "tb-menu", "aria-label": "Open menu", text: "☰" });
  menu.addEventListener("click", () => {
    if (ctx.nav.isSidebar()) return;
    ctx.nav.open();
  });
  const big = el("button", { type: "button", class: "tb-big", id: "btn-big", hidden: true, text: "A+" });
  big.addEventListener("click", () => setting({ big: st.big ? 0 : 1 }));
  const theme = el("button", { type: "button", class: "tb-theme", id: "btn-theme", hidden: true, text: "◐" });
  theme.addEventListener("click", () => {
    const effective = st.theme || (matchMedia("(prefers-color-scheme: dark)").matches ? "dark" : "light");
    setting({ theme: effective === "dark" ? "light" : "dark" });
  });
  const unit = el("button", { type: "button", class: "tb-unit", id: "btn-unit", hidden: true, text: unitName().toUpperCase() });
  unit.addEventListener("click", () => switchUnit());
  return el(
    "header",
    { class: "titlebar" },
    back,
    menu,
    el("div", { class: "tb-titles" }, el("h1", { class: "tb-title", text: t.title }), t.sub ? el("div", { class: "tb-sub", text: t.sub }) : null),
    el("span", { class: "tb-badge", "aria-label": "Current " + (st.modeName || ""), text: st.modeShort || "" }),
    unitControl(st.unit | 0, pickUnitInTitle, "tb-units"),
    big,
    theme,
    unit,
  );
}

async function setting(change) {
  try {
    const r = await call("settings.set", change);
    showNotices(r.notices);
    await reloadState();
    window.dispatchEvent(new Event(SETTINGS_CHANGED));
  } catch (e) {
    toast(errorText(e), true);
  }
  draw({ keepScroll: true });
}

// To the unit chosen, or the next one (in → mm → cm → in); every stored length is converted by the engine,
// which also words the outcome.
async function switchUnit(unit = ((ctx.st.unit | 0) + 1) % 3) {
  try {
    const r = await call("settings.unit", { unit });
    await reloadState();
    if (r.ok === false) {
      showNotices(r.notices);
      return;
    }
    await draw({ keepScroll: true });
    showNotices(r.notices);
  } catch (e) {
    toast(errorText(e), true);
  }
}

async function setManufacturingMode(mode) {
  const want = String(mode).toUpperCase() === "AUTO" ? "AUTO" : "MANUAL";
  if (ctx.st && ctx.st.manufacturingMode === want && ctx.st.modeChosen) return;
  try {
    const r = await call("app.setMode", { mode: want });
    showNotices(r.notices);
    await reloadState();
  } catch (e) {
    toast(errorText(e), true);
    return;
  }
  draw({ keepScroll: true });
}

// ---- views -------------------------------------------------------------------------------------------

async function go(view, key, step = 0, fromAddress = false) {
  const entering = view === "calc" && ctx.view !== "calc";
  if (entering) ctx.returnView = ctx.view === "log" || ctx.view === "tpl" ? ctx.view : "home";
  ctx.view = view;
  ctx.cur = view === "calc" ? key : null;
  ctx.step = step;
  ctx.model = null;
  await draw({ opening: view === "calc", fromAddress });
  window.scrollTo(0, 0);
  if (view === "calc") ctx.saveSoon();
}

function goBack() {
  if (ctx.view === "nest") {
    nestingBack();
    return;
  }
  if (ctx.view === "calc" && ctx.step > 0) {
    ctx.flow.move(-1);
    return;
  }
  if (ctx.view === "calc") {
    go(ctx.returnView || "home");
    return;
  }
  go("home");
}

ctx.go = go;

// Back and Forward: another step of the fitting on screen is a move of its step view, anything else opens.
async function showPlace(p) {
  if (p.view === "calc" && ctx.view === "calc" && p.cur === ctx.cur && ctx.flow) {
    ctx.flow.move(p.step - ctx.step);
    rememberPlace({ replace: true });
    return;
  }
  await go(p.view, p.cur, p.step, true);
}

function crashScreen(main, name, e) {
  clear(main);
  const home = el("button", { type: "button", class: "btn", text: "Back to home" });
  home.addEventListener("click", () => go("home"));
  main.append(
    el(
      "div",
      { class: "crash", role: "alert" },
      el("h2", { text: "This page could not be opened" }),
      el("p", { text: `"${name}" failed to render: ${errorText(e)}` }),
      el("p", { text: "Send a screenshot to support; go back home and use another part—other modules are unaffected." }),
      home,
    ),
  );
}

let drawSeq = 0;

async function draw(opts = {}) {
  const seq = ++drawSeq;
  ctx.schedule.cancel();
  applyRootAttributes();
  const app = document.getElementById("app");
  const scroll = opts.keepScroll ? window.scrollY : 0;
  let content;
  try {
    if (ctx.view === "calc") content = await componentPage(ctx.cur, opts);
    else if (ctx.view === "log" || ctx.view === "tpl") content = await listPage(ctx.view);
    else if (ctx.view === "nest") content = await nestingPage(opts);
    else content = await homePage();
  } catch (e) {
    if (seq !== drawSeq) return;
    const bar = titleBar();
    clear(app);
    const main = el("main", { class: "main", id: "main" });
    app.append(bar, main, el("footer", { class: "footer", text: FOOTER }));
    crashScreen(main, ctx.view === "calc" ? (ctx.model && ctx.model.name) || ctx.cur || "Component" : "Home", e);
    return;
  }
  if (seq !== drawSeq) return;
  const main = el("main", { class: "main", id: "main" }, content);
  clear(app);
  app.append(titleBar(), main, el("footer", { class: "footer", text: FOOTER }));
  if (ctx.view === "calc") {
    try {
      ctx.afterBuild && ctx.afterBuild();
    } catch (e) {
      // A failing figure binding leaves the page usable without inspection.
      console.warn("figure binding failed", e);
    }
  }
  if (ctx.nav) ctx.nav.markActive();
  rememberPlace({ replace: !!opts.fromAddress });
  if (opts.keepScroll) window.scrollTo(0, scroll);
  document.documentElement.dataset.ready = "1";
}

ctx.draw = draw;
ctx.redraw = () => draw({ keepScroll: true });
ctx.refresh = () => refreshComponent();

// ---- another window's changes -------------------------------------------------------------------------

// Another window (or another program on the same data) may add, edit or delete records and templates. The
// engine notices that from the database and merges; the lists on screen are drawn again, but never under a
// note or name box that has the focus: its text and caret stay until the focus leaves it.
const STORE_CHECK_MS = 2000;
const EDIT_BOX = ".row-note, .row-name";
let storeChecking = false;
let revisionSeen = null; // the engine counts the merges of another copy's lists
let redrawAfterEdit = false;

const inEditBox = () => !!document.activeElement?.matches?.(EDIT_BOX);
const showsLists = () => ctx.view === "home" || ctx.view === "log" || ctx.view === "tpl";

async function checkStore() {
  if (storeChecking) return;
  storeChecking = true;
  try {
    const r = (await call("app.refresh", {})) || {};
    // A merge may also have come in with one of this page's own saves, so the count is what tells.
    const changed = r.changed || (revisionSeen !== null && r.revision !== revisionSeen);
    revisionSeen = r.revision;
    if (!changed || !showsLists()) return;
    if (inEditBox()) {
      redrawAfterEdit = true;
      document.documentElement.dataset.listsStale = "1";
    } else await draw({ keepScroll: true });
  } catch (e) {
    console.warn("another window's changes could not be read", e);
  } finally {
    storeChecking = false;
  }
}

function watchStore() {
  window.addEventListener("focus", () => checkStore());
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "visible") checkStore();
  });
  setInterval(() => {
    if (document.visibilityState !== "hidden") checkStore();
  }, STORE_CHECK_MS);
  document.addEventListener("focusout", (ev) => {
    if (!redrawAfterEdit || !ev.target.matches?.(EDIT_BOX)) return;
    // The focus lands after focusout; moving on to the next note box is still editing.
    setTimeout(() => {
      if (!redrawAfterEdit || inEditBox()) return;
      redrawAfterEdit = false;
      delete document.documentElement.dataset.listsStale;
      if (showsLists()) draw({ keepScroll: true });
    });
  });
}

// ---- settings and first-time prompt --------------------------------------------------------------------

function settingsPanel() {
  const st = ctx.st || {};
  const press = (id) => () => {
    document.getElementById(id)?.click();
  };
  const unitBtn = el("button", { type: "button", class: "set-btn" }, el("b", { class: "set-unit", text: unitName().toUpperCase() }), el("span", { text: "Switch Unit" }));
  let units = null;
  const showUnit = () => {
    unitBtn.querySelector(".set-unit").textContent = unitName().toUpperCase();
    const now = unitControl(ctx.st.unit | 0, pickUnit, "set-units");
    if (units) units.replaceWith(now);
    units = now;
  };
  const pickUnit = async (u) => {
    await switchUnit(u);
    showUnit();
  };
  unitBtn.addEventListener("click", () => pickUnit());
  showUnit();
  const bigBtn = withState(el("button", { type: "button", class: "set-btn" }, el("b", { text: "A+" }), el("span", { text: "Large Text" })), "big");
  bigBtn.addEventListener("click", press("btn-big"));
  const themeBtn = withState(el("button", { type: "button", class: "set-btn" }, el("b", { text: "◐" }), el("span", { text: "Light / Dark" })), "theme");
  themeBtn.addEventListener("click", press("btn-theme"));
  const body = el("div", { class: "settings" }, el("div", { class: "set-row" }, bigBtn, themeBtn, unitBtn), units);
  if (st.signedIn) {
    body.append(
      el("details", { class: "sync" }, el("summary", { text: "Cloud Sync" }), el("div", { class: "sync-status", text: "Loading…" })),
    );
  } else {
    const sign = el("button", { type: "button", class: "btn", text: "Sign In / Register" });
    sign.addEventListener("click", () => {
      ctx.panels.close();
      toast("Sign-in is not available in this build yet.");
    });
    body.append(sign);
  }
  // Large Text and the theme redraw the title bar, so the menu button that opened Settings is a new one by
  // the time the panel closes.
  ctx.panels.open("Settings", body, { returnFocus: () => document.querySelector(".tb-menu") });
  lanSection().then((section) => section && body.isConnected && body.append(section));
}

function modePrompt() {
  const choice = (mode, title, sub) => {
    const b = el("button", { type: "button", class: "mode-choice", dataset: { mode } }, el("b", { text: title }), el("span", { text: sub }));
    b.addEventListener("click", async () => {
      ctx.panels.close();
      await setManufacturingMode(mode);
    });
    return b;
  };
  const manual = choice("manual", "Manual Layout", "Field layout, hand shears & manual cutting");
  const body = el(
    "div",
    { class: "mode-prompt" },
    el("div", { class: "eyebrow", text: "FIRST-TIME SETUP" }),
    el("h3", { text: "How are you cutting today?" }),
    el("p", { text: "You can switch anytime in the sidebar; geometric formulas stay identical while outputs adapt to hand layout or CNC cutting." }),
    el("div", { class: "mode-choices" }, manual, choice("auto", "CNC / Automated", "Plasma, fiber laser & CNC nesting")),
  );
  ctx.panels.open("Select Fabrication Mode", body);
  manual.focus();
}

// ---- start-up ----------------------------------------------------------------------------------------

function navModel() {
  const st = ctx.st || {};
  return {
    brand: "",
    view: ctx.view,
    mode: st.manufacturingMode || "MANUAL",
    modeName: st.modeName || "",
    version: st.version || "",
    accountStatus: accountLabel(),
  };
}

export async function start() {
  installEscape();
  ctx.schedule = createRenderSchedule(
    () => ctx.refresh(),
    () => ctx.redraw(),
  );
  setUnitSource(() => (ctx.st && ctx.st.unitName) || "");
  setShownReporter((ids) => call("figure.shown", { ids }).catch((e) => console.warn("shown drawings not reported", e)));
  ctx.panels = CVPanelHost.create(() => {}, () => {});
  ctx.nav = CVNavShell.create(
    navModel,
    () => removeToast(),
    isDesktopShell,
    (view) => go(view),
    (mode) => setManufacturingMode(mode),
    () => settingsPanel(),
    () => openAccount((listsChanged) => {
      ctx.nav.refreshStatus();
      if (listsChanged) ctx.redraw();
    }),
    () => {},
    () => {},
  );
  registerEscapeLayer(0, fullscreenOpen, closeFullscreen);
  registerEscapeLayer(1, () => !!ctx.panels.current(), () => ctx.panels.close());
  registerEscapeLayer(3, () => ctx.nav.isOpen() && !ctx.nav.isSidebar(), () => ctx.nav.close());
  registerEscapeLayer(4, () => ctx.nav.isSidebar(), () => ctx.nav.refreshStatus());

  const params = new URLSearchParams(location.search);
  const place = placeOf(location.search);
  const args = { start: true };
  // The nesting page nests its `from` component's job, so the engine opens that component under it.
  const screen = place.view === "nest" ? place.from : params.get("screen");
  if (screen) args.screen = screen;
  if (params.get("solid")) args.solid = params.get("solid") === "1";
  try {
    ctx.setState(await call("page.state", args));
  } catch (e) {
    const app = document.getElementById("app");
    clear(app);
    const main = el("main", { class: "main" });
    app.append(main);
    crashScreen(main, "Home", e);
    document.documentElement.dataset.ready = "1";
    return;
  }
  if (place.view === "nest" && place.from && ctx.st.cur === place.from) {
    ctx.view = "nest";
    ctx.nestFrom = place.from;
  } else if (ctx.st.view === "calc" && ctx.st.cur) {
    ctx.view = "calc";
    ctx.cur = ctx.st.cur;
    if (place.cur === ctx.cur) ctx.step = place.step;
  } else if (place.view !== "calc" && place.view !== "nest") ctx.view = place.view;
  if (isDesktopShell()) {
    ctx.nav.open();
    ctx.nav.asSidebar();
  }
  await draw({ opening: ctx.view === "calc", fromAddress: true });
  followHistory(showPlace);
  watchStore();
  showNotices(ctx.st.notices);
  if (!ctx.st.modeChosen && !ctx.panels.current()) modePrompt();
  // The account and the service come after the page: neither the keyring nor the network holds the start.
  onCloudSynced(() => ["home", "log", "tpl"].includes(ctx.view) && ctx.redraw());
  const afterStart = () => {
    loadAccount(() => ctx.nav.refreshStatus()).then((signedIn) => signedIn && cloudSoon());
    startCloud().catch(() => {});
  };
  if (globalThis.__plyforgeStarted) afterStart();
  else globalThis.addEventListener("plyforge-started", afterStart, { once: true });
}

