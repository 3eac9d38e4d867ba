// The settings tiles say what they are set to, not only what they do: Large Text on or off, the theme in
// use (and whether it follows the system), the unit. Each tile's state line is refreshed after a change.
import { el } from "./dom.js";
import { ctx } from "./context.js";

export const SETTINGS_CHANGED = "plyforge-settings";

const STATES = {
  big: () => {
    const on = !!(ctx.st && ctx.st.big);
    return { text: on ? "On" : "Off", pressed: on };
  },
  theme: () => {
    const stored = (ctx.st && ctx.st.theme) || "";
    const effective = stored || (matchMedia("(prefers-color-scheme: dark)").matches ? "dark" : "light");
    const name = effective === "dark" ? "Dark" : "Light";
    return { text: stored ? name : name + " · follows system" };
  },
};

function paint(tile, kind) {
  const s = STATES[kind]();
  tile.querySelector(".set-state").textContent = s.text;
  if (s.pressed !== undefined) tile.setAttribute("aria-pressed", String(s.pressed));
}

// Adds the state line to a tile and keeps it current while the tile is on screen.
export function withState(tile, kind) {
  tile.append(el("span", { class: "set-state" }));
  paint(tile, kind);
  const onChange = () => {
    if (!tile.isConnected) {
      window.removeEventListener(SETTINGS_CHANGED, onChange);
      return;
    }
    paint(tile, kind);
  };
  window.addEventListener(SETTINGS_CHANGED, onChange);
  return tile;
}
