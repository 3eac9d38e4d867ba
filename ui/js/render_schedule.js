// Coalesced re-rendering: many edits within one display frame cause one run. A full redraw that is
// already pending is never downgraded to a refresh by a later call (the refresh would leave the page
// that needed rebuilding stale); a later redraw upgrades a pending refresh.

export const FALLBACK_MS = 60;

export function createRenderSchedule(runRefresh, runRedraw, frame) {
  const schedule =
    frame ||
    ((fn) => (typeof requestAnimationFrame === "function" ? requestAnimationFrame(fn) : setTimeout(fn, FALLBACK_MS)));
  let wanted = null; // null | "refresh" | "redraw"
  let queued = false;

  function run() {
    queued = false;
    const kind = wanted;
    wanted = null;
    if (kind === "redraw") runRedraw();
    else if (kind === "refresh") runRefresh();
  }

  function want(kind) {
    if (kind === "redraw" || wanted === null) wanted = kind;
    if (queued) return;
    queued = true;
    schedule(run);
  }

  return {
    refreshSoon: () => want("refresh"),
    redrawSoon: () => want("redraw"),
    pending: () => wanted,
    // A synchronous full draw makes whatever was pending unnecessary.
    cancel: () => {
      wanted = null;
    },
  };
}
