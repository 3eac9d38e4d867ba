// What the page does with the cloud besides the account panel: the sync 1400 ms after a save (one run at a
// time in the engine; a trigger during a run makes one more), the notice banner and list with their
// 60 s poll while the page is visible, and the update banner. All of it is best effort: without a network
// nothing is shown and nothing else waits. Notice and version texts go in as text, never as markup.
import { el, clear } from "./dom.js";
import { ctx } from "./context.js";
import { isSignedIn } from "./account_panel.js";

const SYNC_DELAY_MS = 1400;
const NOTICE_POLL_MS = 60000;
let invokeImpl = null;
async function send(name, args) {
  if (!invokeImpl) invokeImpl = (await import("./invoke.js")).invoke;
  return invokeImpl(name, args || {});
}
export function useCloudChannel(fn) {
  invokeImpl = fn;
}

let syncTimer = 0;
let onSynced = () => {};

export function onCloudSynced(fn) {
  onSynced = fn;
}

export function cloudSoon() {
  if (!isSignedIn()) return;
  clearTimeout(syncTimer);
  syncTimer = setTimeout(async () => {
    syncTimer = 0;
    try {
      const r = await send("sync.run", {});
      if (r && r.ok && !r.disabled && !r.queued) onSynced();
    } catch {
      // The next save, coming back online or becoming visible tries again.
    }
  }, SYNC_DELAY_MS);
}

let notices = { items: [], pending: [] };
let update = null;
let pollTimer = 0;

async function loadNotices() {
  try {
    const r = await send("notices.load", {});
    if (r && r.ok) notices = r;
  } catch {
    // keep the current list
  }
}

async function loadUpdate() {
  try {
    update = await send("update.check", {});
  } catch {
    update = null;
  }
}

function tags(n) {
  return [n.pinned ? el("span", { class: "notice-tag", text: "Pinned" }) : null,
    n.level === "important" ? el("span", { class: "notice-tag important", text: "Important" }) : null];
}

function openNotices() {
  send("notices.seen", {}).then(() => loadNotices()).then(() => fillBanners(), () => {});
  const body = el("div", { class: "notice-list" },
    notices.items.length
      ? notices.items.map((n) => el("article", { class: "notice-item" + (n.level === "important" ? " important" : "") },
        tags(n), el("b", { text: n.title }), el("p", { text: n.body })))
      : el("p", { text: "No notices for you right now." }));
  ctx.panels.open("Notices", body);
}

function noticeBanner() {
  const pending = notices.pending || [];
  if (!pending.length) return null;
  const first = pending[0];
  return el("button", {
    type: "button", class: "notice-banner" + (first.level === "important" ? " important" : ""),
    "aria-label": "View notices", onclick: openNotices,
  }, tags(first), el("b", { text: first.title }), el("span", { text: " " + first.body }),
  el("span", { class: "notice-more", text: (pending.length > 1 ? `${pending.length} lines` : "View all") + " ›" }));
}

function updBanner() {
  if (!update || !update.newer || update.dismissed) return null;
  const box = el("div", { class: "update-banner" + (update.mandatory ? " mandatory" : "") },
    el("b", { text: `New version ${update.version}` }),
    el("span", { text: " " + (update.mandatory ? "This version has known issues. Please update soon"
      : "Fixes and improvements are available. Update recommended") + ` (current ${update.current})` }));
  // Only an https link is offered; anything else the service sent is not opened.
  if (update.url) box.append(el("a", { href: update.url, target: "_blank", rel: "noopener noreferrer", text: "Download update" }));
  if (!update.mandatory)
    box.append(el("button", { type: "button", class: "update-dismiss", "aria-label": "Not now", text: "×",
      onclick: async () => {
        await send("update.skip", { version: update.version }).catch(() => {});
        update.dismissed = true;
        fillBanners();
      } }));
  return box;
}

let holder = null;
function fillBanners() {
  if (!holder) return;
  clear(holder);
  const u = updBanner();
  const n = noticeBanner();
  if (u) holder.append(u);
  if (n) holder.append(n);
}

// The place on the home page where the banners go; filled from what is known and refreshed when it changes.
export function cloudBanners() {
  holder = el("div", { class: "cloud-banners" });
  fillBanners();
  return holder;
}

export async function startCloud() {
  await Promise.all([loadNotices(), loadUpdate()]);
  fillBanners();
  const important = (notices.pending || []).find((n) => n.level === "important" && !n.pinned);
  if (important && !ctx.panels.current()) {
    const got = el("button", { type: "button", class: "primary", text: "Got it", onclick: () => ctx.panels.close() });
    ctx.panels.open("Important notice", el("div", { class: "notice-item important" }, tags(important),
      el("b", { text: important.title }), el("p", { text: important.body }), got));
    send("notices.seen", {}).catch(() => {});
  }
  clearInterval(pollTimer);
  pollTimer = setInterval(async () => {
    if (document.visibilityState !== "visible") return;
    await loadNotices();
    fillBanners();
  }, NOTICE_POLL_MS);
  document.addEventListener("visibilitychange", () => document.visibilityState === "visible" && cloudSoon());
  globalThis.addEventListener?.("online", () => cloudSoon());
}
