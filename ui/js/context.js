// The page's own state (what is on screen) and the hooks the view modules share. The application state
// itself lives in the engine: `st`, `model` and `result` are its replies as last received, never edited here.
// Every shared member is declared below; the object is sealed, so a module cannot add one on the side.
export const ctx = Object.seal({
  st: null, // state view from the engine (unit, theme, mode, project …), as page.state last replied
  view: "home", // the view on screen: home, log, tpl or calc
  cur: null, // component key on the "calc" view
  step: 0, // input step on screen; the last stage is "Review & Export"
  returnView: "home", // the list the component page returns to
  nestFrom: null, // the component the nesting page was opened from; its address names it so a reload finds the job
  model: null, // component page model, as component.open replied; roll and view angles as component.view replied
  result: null, // the open component's result, as component.open or component.refresh last replied
  panels: null,
  nav: null,
  flow: null,
  schedule: null,
  // set by app.js
  draw: async () => {},
  redraw: async () => {},
  refresh: async () => {},
  go: async () => {},
  saveSoon: () => {},
  saveNow: async () => true,
  setState: () => {},
  reloadState: async () => {},
  // set by the component page once its nodes are in the document (figure bindings, step view)
  afterBuild: null,
});

export function unitName() {
  return (ctx.st && ctx.st.unitName) || "in";
}
