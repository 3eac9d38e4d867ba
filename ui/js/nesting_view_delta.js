// The nesting page's copy of the engine's view, kept up to date from the replies' deltas: a reply names the
// view it was computed against (`base`) and carries only the members and parts that changed. Members and
// parts that did not change keep their objects, so the page can tell what to draw again by identity.

// The view after `delta`, or null when `view` is not the one the delta was computed against.
export function applyViewDelta(view, delta) {
  if (!view || !delta || view.revision !== delta.base) return null;
  const next = { ...view, ...delta.set, revision: delta.revision, notices: delta.notices || [] };
  for (const key of delta.unset || []) delete next[key];
  for (const [key, runs] of Object.entries(delta.runs || {})) next[key] = renumbered(view[key], runs);
  if (delta.parts) {
    const byId = new Map(view.parts.map((p) => [p.id, p]));
    for (const p of delta.parts.put) byId.set(p.id, p);
    next.parts = delta.parts.order.map((id) => byId.get(id));
  }
  return next;
}

// A list numbered by place from runs of the held list and new rows: a row that moved gets its new number (and
// its text the number in front); a row that kept its place keeps its object.
function renumbered(held, runs) {
  const out = [];
  for (const run of runs) {
    if (!Array.isArray(run)) {
      out.push(run);
      continue;
    }
    const [from, count] = run;
    for (let k = 0; k < count; k++) {
      const row = held[from + k];
      const n = out.length + 1;
      if (row.n === n) out.push(row);
      else out.push(row.text === undefined ? { ...row, n } : { ...row, n, text: n + row.text.slice(String(row.n).length) });
    }
  }
  return out;
}

// The members whose values are not the same objects in the two views (the one-shot notices left out).
export function changedMembers(before, after) {
  const out = new Set();
  for (const key of new Set([...Object.keys(before), ...Object.keys(after)]))
    if (key !== "notices" && key !== "revision" && before[key] !== after[key]) out.add(key);
  return out;
}
