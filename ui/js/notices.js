// One notice at a time. Errors are announced assertively and stay longer.
import { el, clear } from "./dom.js";

const NORMAL_MS = 2800;
const ERROR_MS = 4600;
const ACTION_MS = 7000;
const THROTTLE_MS = 6000;

let host = null;
let timer = 0;
const lastShown = new Map();

function region() {
  if (!host || !host.isConnected) {
    host = el("div", { class: "toast-host", id: "toast-host" });
    document.body.append(host);
  }
  return host;
}

export function removeToast() {
  clearTimeout(timer);
  timer = 0;
  if (host) clear(host);
}

function show(text, isError, ms, extra) {
  removeToast();
  const box = el(
    "div",
    {
      class: "toast" + (isError ? " toast-error" : ""),
      role: isError ? "alert" : "status",
      "aria-live": isError ? "assertive" : "polite",
    },
    el("span", { class: "toast-text", text }),
    extra,
  );
  region().append(box);
  timer = setTimeout(() => {
    if (box.isConnected) box.remove();
  }, ms);
  return box;
}

export function toast(text, isError = false) {
  lastShown.set(String(text), Date.now());
  return show(String(text), !!isError, isError ? ERROR_MS : NORMAL_MS);
}

export function toastThrottled(text, isError = false) {
  const at = lastShown.get(String(text));
  if (at !== undefined && Date.now() - at < THROTTLE_MS) return null;
  return toast(text, isError);
}

// A notice with one button (Undo). The action may return a promise; its failure text is shown.
export function toastAction(text, label, action) {
  const button = el("button", { type: "button", class: "toast-action", text: label });
  button.addEventListener("click", async () => {
    button.disabled = true;
    try {
      await action();
      toast("Restored");
    } catch (e) {
      toast("Restore failed: " + errorText(e), true);
    }
  });
  lastShown.set(String(text), Date.now());
  return show(String(text), false, ACTION_MS, button);
}

export function errorText(e) {
  if (e === undefined || e === null) return "";
  if (typeof e === "string") return e;
  return e.message || String(e);
}

// Shows the notices an engine operation returned ({text, kind}); the last one stays on screen.
export function showNotices(notices) {
  for (const n of notices || []) toast(n.text, n.kind === "error");
}
