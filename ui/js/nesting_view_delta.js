// The nesting page's copy of the engine's view, kept up to date from the replies' deltas: a reply names the
// view it was computed against (`base`) and carries only the members and parts that changed. Members and
// parts that did not change keep their objects, so the page can tell what to draw again by identity.

// The view after `delta`, or null when `view` is not the one the delta was computed against.
export function applyViewDelta(view, delta) {
  if (!view || !delta || view.revision !== delta.base) return null;
  const next = { ...view, ...delta.set, revision: delta.revision, notices: delta.notices || [] };
  for (const key of delta.unset || []) delete next[key];
  if (delta.parts) {
    const byId = new Map(view.parts.map((p) => [p.id, p]));
    for (const p of delta.parts.put) byId.set(p.id, p);
    next.parts = delta.parts.order.map((id) => byId.get(id));
  }
  return next;
}

// The members whose values are not the same objects in the two views (the one-shot notices left out).
export function changedMembers(before, after) {
  const out = new Set();
  for (const key of new Set([...Object.keys(before), ...Object.keys(after)]))
    if (key !== "notices" && key !== "revision" && before[key] !== after[key]) out.add(key);
  return out;
}
