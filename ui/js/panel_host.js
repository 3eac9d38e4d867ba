// CVPanelHost: one modal task panel at a time. The element that had the focus before the first panel of a
// chain was opened gets it back when the last one closes.
import { el, nextFrame } from "./dom.js";
import { trapKeys } from "./keyboard.js";

export const CVPanelHost = {
  create(escape, onChange) {
    let open = null; // { root, dialog, untrap, returnTo }

    function close() {
      if (!open) return;
      const was = open;
      open = null;
      if (onChange) onChange(null);
      was.dialog.dispatchEvent(new CustomEvent("panel-dispose"));
      was.untrap();
      was.root.remove();
      // Give the focus back unless a new panel was opened by a dispose handler meanwhile; when the page was
      // redrawn under the panel, to the element that took the place of the one that opened it.
      if (open) return;
      const target = was.returnTo && was.returnTo.isConnected ? was.returnTo : was.returnFocus?.();
      if (target) target.focus();
    }

    // opts.returnFocus: where the focus goes when the element that had it is gone by the time of closing.
    function openPanel(title, content, opts = {}) {
      const returnTo = open ? open.returnTo : document.activeElement;
      const returnFocus = open && !opts.returnFocus ? open.returnFocus : opts.returnFocus;
      if (open) {
        const was = open;
        open = null;
        was.dialog.dispatchEvent(new CustomEvent("panel-dispose"));
        was.untrap();
        was.root.remove();
      }
      const closeBtn = el("button", { type: "button", class: "panel-close", "aria-label": "Close", text: "×" });
      const titleId = "panel-title-" + Math.random().toString(36).slice(2, 8);
      const dialog = el(
        "div",
        { class: "panel", role: "dialog", "aria-modal": "true", "aria-labelledby": titleId },
        el("div", { class: "panel-head" }, el("h2", { class: "panel-title", id: titleId, text: title }), closeBtn),
        el("div", { class: "panel-body" }, content),
      );
      const root = el("div", { class: "panel-backdrop" }, dialog);
      root.addEventListener("click", (ev) => {
        if (ev.target === root) close();
      });
      closeBtn.addEventListener("click", () => close());
      document.body.append(root);
      const record = { root, dialog, untrap: trapKeys(dialog), returnTo, returnFocus };
      open = record;
      if (onChange) onChange(dialog);
      nextFrame(() => {
        if (open === record && !dialog.contains(document.activeElement)) closeBtn.focus();
      });
      return dialog;
    }

    return {
      open: openPanel,
      close,
      current: () => (open ? open.dialog : null),
      escape,
    };
  },
};
