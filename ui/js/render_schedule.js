// Re-rendering starts as soon as it is asked for: waiting for a display frame before asking the engine
// costs the user a frame per keystroke, and the browser paints the applied reply at its next frame anyway.
// Asks made while a run is still in flight are coalesced into one run after it, so fast typing never
// queues a request per keystroke and the run that follows sees every value typed meanwhile. A full
// redraw that is pending is never downgraded to a refresh by a later ask (the refresh would leave the
// page that needed rebuilding stale); a later redraw upgrades a pending refresh.

export function createRenderSchedule(runRefresh, runRedraw) {
  let wanted = null; // null | "refresh" | "redraw"
  let busy = false; // a run is queued or in flight

  async function drain() {
    // A microtask first, so asks made together in one handler still cost a single run.
    await null;
    while (wanted) {
      const kind = wanted;
      wanted = null;
      try {
        await (kind === "redraw" ? runRedraw() : runRefresh());
      } catch (e) {
        console.error(`page ${kind} failed`, e);
      }
    }
    busy = false;
  }

  function want(kind) {
    if (kind === "redraw" || wanted === null) wanted = kind;
    if (busy) return;
    busy = true;
    drain();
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
