// CVComponentFlowView: the component page as input steps followed by "Review & Export".
import { el } from "./dom.js";

export const EXPORT_STAGE = "Review & Export";

// Every refresh applies the view again; a text or width written anew, even the same one, makes the browser
// lay the page out again, so only changes are written.
function setText(node, text) {
  if (node && node.textContent !== text) node.textContent = text;
}

export const CVComponentFlowView = {
  // getStep/setStep read and write the page's step; escape scrolls to the top after a move; validate returns
  // the current result's error or pending note ({title, message}) or nothing; showError shows a notice.
  create(getStep, setStep, escape, validate, showError) {
    function root() {
      return document.querySelector(".calc-page");
    }

    function stages() {
      const page = root();
      if (!page) return [];
      const inputs = Array.from(page.querySelectorAll(".input-step")).map((s) => ({
        name: s.dataset.stepName,
        kind: "input",
        node: s,
      }));
      return [...inputs, { name: EXPORT_STAGE, kind: "export", node: page.querySelector(".results-area") }];
    }

    function clampStep(list) {
      const n = list.length;
      const s = Math.max(0, Math.min(n - 1, getStep() | 0));
      if (s !== getStep()) setStep(s);
      return s;
    }

    // Auxiliary figures and the complete results are gathered once into collapsible blocks.
    function gather(page) {
      const figs = page.querySelector(".figures-area");
      if (figs && !figs.querySelector(".aux-figures")) {
        const sections = Array.from(figs.querySelectorAll(":scope > .fig-section")).slice(1);
        if (sections.length) {
          const aux = el("details", { class: "aux-figures" }, el("summary", { text: "View Auxiliary Drawings" }));
          for (const s of sections) aux.append(s);
          figs.append(aux);
        }
      }
      const results = page.querySelector(".results-area");
      if (results && !results.querySelector(".complete-results")) {
        const sections = Array.from(results.querySelectorAll(":scope > .result-section")).filter(
          (s) => !s.classList.contains("action-section"),
        );
        if (sections.length) {
          const block = el(
            "details",
            { class: "complete-results" },
            el("summary", { text: "Complete Dimensions, Cut List & Ordinate Tables" }),
          );
          for (const s of sections) block.append(s);
          const action = results.querySelector(":scope > .action-section");
          results.insertBefore(block, action);
        }
      }
    }

    function apply() {
      const page = root();
      if (!page) return;
      gather(page);
      const list = stages();
      const step = clampStep(list);
      const stage = list[step];
      const onInput = stage.kind === "input";
      const lastInput = step === list.length - 2;
      const show = (node, on) => node && node.hidden !== !on && (node.hidden = !on);
      show(page.querySelector(".input-area"), onInput);
      show(page.querySelector(".figures-area"), true);
      show(page.querySelector(".results-area"), !onInput);
      list.forEach((s, i) => s.kind === "input" && show(s.node, i === step));
      show(page.querySelector(".mode-select"), step === 0);
      show(page.querySelector(".quick-fill"), onInput);
      show(page.querySelector(".project-info"), onInput && lastInput);
      show(page.querySelector(".aux-figures"), onInput && lastInput);
      const complete = page.querySelector(".complete-results");
      if (complete) {
        show(complete, !onInput);
        if (complete.open !== !onInput) complete.open = !onInput;
      }
      const heading = page.querySelector(".step-heading");
      if (heading) {
        const pct = (((step + 1) / list.length) * 100).toFixed(1) + "%";
        setText(heading.querySelector(".step-name"), stage.name);
        setText(heading.querySelector(".step-count"), `Step ${step + 1} / ${list.length}`);
        const bar = heading.querySelector(".step-bar");
        if (bar.dataset.pct !== pct) {
          bar.style.width = pct;
          bar.dataset.pct = pct;
        }
        heading.querySelector(".step-progress").setAttribute("aria-valuenow", String(((step + 1) / list.length) * 100));
      }
      const back = page.querySelector(".flow-back");
      const next = page.querySelector(".flow-next");
      show(back, step !== 0);
      if (next) {
        show(next, step !== list.length - 1);
        setText(next, list[step + 1] && list[step + 1].kind === "export" ? EXPORT_STAGE : "Next");
      }
    }

    function move(delta) {
      const list = stages();
      const step = clampStep(list);
      const target = Math.max(0, Math.min(list.length - 1, step + delta));
      if (target > step && list[target].kind === "export") {
        const problem = validate();
        if (problem) {
          showError(problem);
          return false;
        }
      }
      setStep(target);
      apply();
      if (escape) escape();
      return true;
    }

    return { stages, apply, move };
  },
};
