// The page's address names what is on screen, so the browser's (or the tablet's) Back and Forward move within
// the application and a fitting's page can be bookmarked: "?screen=t1&step=2" is the second step of t1,
// "?screen=log" and "?screen=tpl" the two lists, "?screen=nest&from=t1" the nesting page opened from t1, "/" the
// fitting library. `screen` with a component key is also what the engine reads at start; the rest only matters to
// the page (the nesting page starts the engine on its `from` component, whose job it nests).
import { ctx } from "./context.js";

const LISTS = new Set(["log", "tpl", "nest"]);

export function addressOf({ view, cur, step, from }) {
  const q = new URLSearchParams();
  if (view === "calc" && cur) {
    q.set("screen", cur);
    if (step > 0) q.set("step", String(step + 1));
  } else if (LISTS.has(view)) {
    q.set("screen", view);
    if (view === "nest" && from) q.set("from", from);
  }
  const s = q.toString();
  return s ? "/?" + s : "/";
}

// The place an address names; a step below 1 or not a number is the first.
export function placeOf(search) {
  const q = new URLSearchParams(search);
  const screen = q.get("screen");
  if (screen === "nest") return { view: screen, cur: null, step: 0, from: q.get("from") || null };
  if (LISTS.has(screen)) return { view: screen, cur: null, step: 0 };
  if (screen) return { view: "calc", cur: screen, step: Math.max(0, (parseInt(q.get("step"), 10) || 1) - 1) };
  return { view: "home", cur: null, step: 0 };
}

const here = () => ({ view: ctx.view, cur: ctx.cur, step: ctx.step | 0, from: ctx.view === "nest" ? ctx.nestFrom : null });

// A new history entry when the user moved somewhere else; `replace` corrects the current one instead (an
// address that named a step or a fitting that is not there).
export function rememberPlace({ replace = false } = {}) {
  const place = here();
  const url = addressOf(place);
  if (url === addressOf(placeOf(location.search))) return;
  if (replace) history.replaceState(place, "", url);
  else history.pushState(place, "", url);
}

// `show(place)` brings a place back when the user goes Back or Forward.
export function followHistory(show) {
  window.addEventListener("popstate", () => show(placeOf(location.search)));
}
