// The page's own state (what is on screen) and the hooks the view modules share. The application state
// itself lives in the engine; `st` is the part of it the page needs to draw, as last reported.
export const ctx = {
  st: null, // state view from the engine (unit, theme, mode, project …)
  view: "home",
  cur: null, // component key on the "calc" view
  step: 0,
  returnView: "home",
  model: null, // component page model
  valid: false,
  panels: null,
  nav: null,
  flow: null,
  schedule: null,
  // filled by app.js
  draw: () => {},
  redraw: () => {},
  refresh: () => {},
  go: () => {},
  saveSoon: () => {},
  saveNow: async () => true,
  setState: () => {},
};

export function unitName() {
  return (ctx.st && ctx.st.unitName) || "in";
}
