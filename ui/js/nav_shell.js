// CVNavShell: the navigation drawer, turned into a persistent sidebar in the desktop shell.
import { el, nextFrame } from "./dom.js";
import { trapKeys } from "./keyboard.js";

const CLOSE_MS = 210;

export const CVNavShell = {
  create(model, beforeOpen, isDesktop, onView, onMode, onSettings, onAccount, afterClose, escape) {
    let root = null;
    let sidebar = false;
    let untrap = null;
    let returnTo = null;
    let parts = null;

    function viewItem(view, caption) {
      return el("button", { type: "button", class: "nav-item", dataset: { view }, text: caption });
    }

    function modeButton(mode, caption, sub) {
      return el(
        "button",
        { type: "button", class: "nav-mode", dataset: { mode }, "aria-pressed": "false" },
        el("span", { class: "nav-mode-cap", text: caption }),
        el("span", { class: "nav-mode-sub", text: sub }),
      );
    }

    function build() {
      const m = model();
      const closeBtn = el("button", { type: "button", class: "nav-close", "aria-label": "Close menu", text: "×" });
      const status = el("span", { class: "nav-sub nav-account-status", text: m.accountStatus });
      const account = el(
        "button",
        { type: "button", class: "nav-item nav-account", dataset: { act: "account" } },
        el("span", { text: "Account" }),
        status,
      );
      const modeName = el("span", { class: "nav-mode-name", text: m.modeName });
      const drawer = el(
        "div",
        { class: "nav-drawer", role: "dialog", "aria-modal": "true", "aria-label": "Main Menu" },
        el(
          "div",
          { class: "nav-head" },
          m.brand ? el("img", { class: "nav-brand", src: m.brand, alt: "" }) : el("span", { class: "nav-brand-mark", text: "◆" }),
          el("b", { text: "Plyforge OS" }),
          closeBtn,
        ),
        el(
          "div",
          { class: "nav-group", role: "group", "aria-label": "Workspace navigation" },
          el("div", { class: "nav-group-title", text: "Workspace" }),
          viewItem("home", "Fitting Library"),
          viewItem("log", "Project Log"),
          viewItem("tpl", "Templates"),
        ),
        el(
          "div",
          { class: "nav-group", role: "group", "aria-label": "Account & Settings" },
          el("div", { class: "nav-group-title", text: "Account & Settings" }),
          account,
          el("button", { type: "button", class: "nav-item", dataset: { act: "settings" }, text: "Settings" }),
        ),
        el(
          "div",
          { class: "nav-modes", role: "group", "aria-label": "Fabrication Mode" },
          el("div", { class: "nav-group-title" }, "Fabrication Mode", " ", modeName),
          modeButton("MANUAL", "Manual", "Shears / Hand Layout"),
          modeButton("AUTO", "CNC / Auto", "Plasma / Laser / Nesting"),
        ),
        el("div", { class: "nav-foot" }, el("span", { text: "Plyforge OS" }), el("span", { text: "v" + m.version })),
      );
      const backdrop = el("div", { class: "nav-backdrop" });
      const wrap = el("div", { class: "nav-root" }, backdrop, drawer);
      backdrop.addEventListener("click", () => close());
      closeBtn.addEventListener("click", () => close());
      drawer.addEventListener("click", (ev) => {
        const item = ev.target.closest("button");
        if (!item || !drawer.contains(item)) return;
        if (item.dataset.view) {
          close();
          onView(item.dataset.view);
        } else if (item.dataset.mode) {
          onMode(item.dataset.mode);
        } else if (item.dataset.act === "settings") {
          close();
          setTimeout(() => onSettings(), CLOSE_MS);
        } else if (item.dataset.act === "account") {
          close();
          setTimeout(() => onAccount(), CLOSE_MS);
        }
      });
      parts = { drawer, status, modeName, closeBtn };
      return wrap;
    }

    function isOpen() {
      return !!root;
    }

    function open() {
      if (root) return;
      if (beforeOpen) beforeOpen();
      returnTo = document.activeElement;
      root = build();
      document.body.append(root);
      if (!isDesktop()) {
        const main = document.getElementById("app");
        if (main) main.setAttribute("aria-hidden", "true");
        untrap = trapKeys(parts.drawer);
      }
      markActive();
      const opened = root;
      nextFrame(() => {
        if (root !== opened) return;
        opened.classList.add("open");
        if (!sidebar) parts.closeBtn.focus();
      });
    }

    function close(force) {
      if (!root) return;
      if (sidebar && !force) {
        refreshStatus();
        return;
      }
      const was = root;
      root = null;
      sidebar = false;
      was.classList.remove("open");
      if (untrap) untrap();
      untrap = null;
      const main = document.getElementById("app");
      if (main) main.removeAttribute("aria-hidden");
      setTimeout(() => was.remove(), CLOSE_MS);
      if (returnTo && returnTo.isConnected) returnTo.focus();
      if (afterClose) afterClose();
    }

    // The desktop keeps the navigation as a landmark beside the page instead of a modal drawer.
    function asSidebar() {
      if (!root) return;
      sidebar = true;
      root.classList.add("nav-sidebar", "open");
      parts.drawer.setAttribute("role", "navigation");
      parts.drawer.removeAttribute("aria-modal");
      if (untrap) untrap();
      untrap = null;
      const main = document.getElementById("app");
      if (main) main.removeAttribute("aria-hidden");
    }

    function refreshStatus() {
      if (parts) parts.status.textContent = model().accountStatus;
    }

    function markActive() {
      if (!root || !parts) return;
      const m = model();
      const view = m.view === "calc" ? "home" : m.view;
      for (const b of parts.drawer.querySelectorAll("[data-view]")) {
        const on = b.dataset.view === view;
        b.classList.toggle("active", on);
        if (on) b.setAttribute("aria-current", "page");
        else b.removeAttribute("aria-current");
      }
      for (const b of parts.drawer.querySelectorAll("[data-mode]")) {
        b.setAttribute("aria-pressed", b.dataset.mode === m.mode ? "true" : "false");
      }
      parts.modeName.textContent = m.modeName;
    }

    return {
      element: () => root,
      open,
      close,
      asSidebar,
      refreshStatus,
      markActive,
      isOpen,
      isSidebar: () => sidebar,
      escape,
    };
  },
};
