// The desktop window's keystroke run, in the page after bench/keystroke_probe.js: WebKitGTK under Xvfb takes
// no key presses from the benchmark, so each keystroke is the probe's synthesised input event (the same
// handler and the same refresh as a key press; the window's own key handling is left out). For every fitting
// (or those in window.__keystrokeKeys) the first length box of the first input step takes its default with a
// decimal point, then alternately a "1" more and one less. The page title says "done" or "error:" and the
// reason; window.__keystrokeResult then holds the probe's table and a last line "@<median> <p90>".
(async () => {
  const KEYSTROKES = window.__keystrokeCount || 40;
  const WARM_UP = 4;
  const until = async (test, what, ms = 30000) => {
    const end = performance.now() + ms;
    for (;;) {
      const v = test();
      if (v) return v;
      if (performance.now() > end) throw new Error("never came: " + what);
      await new Promise((r) => requestAnimationFrame(() => r()));
    }
  };
  const refreshed = () => Number(document.querySelector(".calc-page")?.dataset.refreshed || 0);
  // A key press reaches the page as a task of its own at any moment of a frame; each synthesised one is sent
  // the same way (straight after `until`, it would start inside a frame's callbacks, always at its beginning).
  const asKeyPress = () => new Promise((r) => setTimeout(r, Math.random() * 16.7));
  try {
    await until(() => document.querySelector("html[data-ready='1'] #app"), "the page");
    document.querySelector('.mode-prompt .mode-choice[data-mode="manual"]')?.click();
    await until(() => document.querySelector(".lib-item[data-key]"), "the fittings");
    const keys = window.__keystrokeKeys || [...document.querySelectorAll(".lib-item[data-key]")].map((i) => i.dataset.key);
    const { ctx } = await import("/js/context.js");
    const out = [];
    for (const key of keys) {
      await ctx.go("home");
      (await until(() => document.querySelector(`.lib-item[data-key="${key}"]`), key)).click();
      const page = await until(() => document.querySelector(`.calc-page[data-key="${key}"]`), key + "'s page");
      if (page.classList.contains("unavailable")) continue;
      const box =
        page.querySelector('.input-step:first-of-type .field[data-kind="length"] input.field-input') ||
        page.querySelector(".input-step:first-of-type input.field-input");
      const start = (box.value || box.placeholder || "1").replace(/^(\d+)$/, "$1.");
      box.focus();
      let n = refreshed();
      window.__keystrokeProbe.typeSynthetic(box, start);
      await until(() => refreshed() > n, key + "'s first refresh");
      await window.__keystrokeProbe.arm();
      for (let i = 0; i < KEYSTROKES + WARM_UP; i++) {
        const k = window.__keystrokeProbe.samples().length;
        await asKeyPress();
        window.__keystrokeProbe.typeSynthetic(box, i % 2 === 0 ? start + "1" : start);
        await until(() => window.__keystrokeProbe.samples().length > k, key + "'s keystroke " + i);
      }
      const label = document.querySelector(`label[for="${box.id}"] span`)?.textContent || box.id;
      out.push({ key, label, samples: window.__keystrokeProbe.samples().slice(WARM_UP), errors: page.querySelectorAll(".figures-area .alert-error").length });
    }
    const summary = {};
    const table = window.__keystrokeProbe.report(out, `keystroke to repainted page in the desktop window (synthesised input events), ${KEYSTROKES} per fitting, ms:`, summary);
    window.__keystrokeResult = `${table}\n@${summary.median} ${summary.p90}`;
    document.title = "done";
  } catch (e) {
    document.title = "error:" + e.message;
  }
})();
