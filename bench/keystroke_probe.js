// The in-page half of the keystroke benchmarks (the browser's and the desktop window's): run as a script in
// the component page, it times every keystroke from its keydown (or, where nothing can press real keys, from
// the synthesised input event) to the first frame after the page applied the engine's reply, and splits that
// time into its parts:
//   queue  keystroke until the refresh request leaves
//   trip   the request until its reply has arrived and been read (JSON included)
//   engine the engine's own part of the trip (the Server-Timing of serve mode; 0 where there is none)
//   apply  the reply until the page has patched figures and results (data-refreshed moved on)
//   frame  that until the next display frame begins
// and says how many replies were there before the keystroke's task ended ("in task").
// window.__keystrokeProbe.samples() returns one object per keystroke.
(() => {
  if (window.__keystrokeProbe) return;
  const samples = [];
  let pending = null; // the keystroke being timed
  let trips = []; // refresh requests since the keystroke: [sent, answered, engine]

  // The refresh sent after the keystroke, timed: `send` is the channel's ordinary call or (sync) its
  // answer-at-once variant.
  function timed(send, sync) {
    return (name, args) => {
      if (name !== "component.refresh" || !pending) return send(name, args);
      const trip = { sent: performance.now(), answered: 0, engine: 0, bytes: 0, sync };
      trips.push(trip);
      const answered = (reply) => {
        trip.answered = performance.now();
        const entry = performance.getEntriesByType("resource").filter((e) => e.name.endsWith("/ipc/component.refresh")).at(-1);
        const timing = entry && entry.serverTiming && entry.serverTiming.find((t) => t.name === "engine");
        trip.engine = timing ? timing.duration : 0;
        trip.bytes = entry ? entry.encodedBodySize : 0;
        performance.clearResourceTimings();
        return reply;
      };
      return sync ? answered(send(name, args)) : send(name, args).then(answered);
    };
  }

  async function wrapChannel() {
    const { useChannel } = await import("/js/channel.js");
    const { invoke, invokeNow } = await import("/js/invoke.js");
    useChannel(timed(invoke, false), invokeNow && timed(invokeNow, true));
  }

  function begin(at) {
    pending = { at };
    trips = [];
  }

  function watch(page) {
    new MutationObserver(() => {
      if (!pending || !trips.length || !trips.at(-1).answered) return;
      const k = pending;
      const trip = trips.at(-1);
      const applied = performance.now();
      pending = null;
      requestAnimationFrame(() => {
        const frame = performance.now();
        samples.push({
          total: frame - k.at,
          queue: trips[0].sent - k.at,
          trip: trip.answered - trip.sent,
          engine: trip.engine,
          apply: applied - trip.answered,
          frame: frame - applied,
          bytes: trip.bytes,
          requests: trips.length,
          inTask: trip.sync ? 1 : 0,
        });
      });
    }).observe(page, { attributes: true, attributeFilter: ["data-refreshed"] });
  }

  document.addEventListener("keydown", (e) => begin(e.timeStamp), true);

  window.__keystrokeProbe = {
    // Starts watching the component page now on screen (the page's channel is wrapped again: the page may
    // have set its own since).
    async arm() {
      await wrapChannel();
      samples.length = 0;
      watch(document.querySelector(".calc-page"));
    },
    samples: () => samples.slice(),
    // The table of a run: rows of {key, label, samples, errors}, one line per fitting (medians of the parts)
    // and the whole run's median and p90 last; `summary` gets {median, p90, count}.
    report(rows, heading, summary = {}) {
      const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(q * sorted.length) - 1))];
      const median = (values) => quantile([...values].sort((a, b) => a - b), 0.5);
      const ms = (v) => v.toFixed(1).padStart(6);
      const parts = ["queue", "trip", "engine", "apply", "frame"];
      const lines = [heading, `fitting  median     p90 | ${parts.map((p) => p.padStart(6)).join(" ")} | reply KB  in task  field`];
      const all = [];
      for (const r of rows) {
        const totals = r.samples.map((s) => s.total).sort((a, b) => a - b);
        all.push(...totals);
        const kb = median(r.samples.map((s) => s.bytes || 0)) / 1024;
        const inTask = r.samples.filter((s) => s.inTask).length / r.samples.length;
        lines.push(
          `${r.key.padEnd(7)} ${ms(quantile(totals, 0.5))}  ${ms(quantile(totals, 0.9))} | ${parts.map((p) => ms(median(r.samples.map((s) => s[p])))).join(" ")} | ${kb.toFixed(1).padStart(8)}  ${(inTask * 100).toFixed(0).padStart(6)}%  ${r.label}${r.errors ? " (error shown)" : ""}`,
        );
      }
      all.sort((a, b) => a - b);
      Object.assign(summary, { median: quantile(all, 0.5), p90: quantile(all, 0.9), count: all.length });
      lines.push(`all     ${ms(summary.median)}  ${ms(summary.p90)}   (${all.length} keystrokes; min ${all[0].toFixed(1)}, max ${all.at(-1).toFixed(1)})`);
      return lines.join("\n");
    },
    // For hosts without real key input: puts `text` into `box` as typing would and times it the same way.
    typeSynthetic(box, text) {
      begin(performance.now());
      box.value = text;
      box.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: "insertText", data: text.slice(-1) }));
    },
  };
})();
