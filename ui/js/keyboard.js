// Keyboard rules shared by the drawer, the task panels and the full-screen view.

function focusables(box) {
  const sel = 'a[href], button, input, select, textarea, summary, [tabindex]:not([tabindex="-1"])';
  return Array.from(box.querySelectorAll(sel)).filter(
    (n) => !n.disabled && n.getClientRects().length > 0 && getComputedStyle(n).visibility !== "hidden",
  );
}

// Escape closes; Tab on the last control goes to the first, Shift+Tab on the first to the last.
// Returns the function that removes the trap.
// Escape itself is handled once for the whole page (escapeAnywhere), which knows which layer is on top.
export function trapKeys(box) {
  const onKey = (ev) => {
    if (ev.key !== "Tab") return;
    const list = focusables(box);
    if (!list.length) return;
    const first = list[0];
    const last = list[list.length - 1];
    if (ev.shiftKey && (document.activeElement === first || !box.contains(document.activeElement))) {
      ev.preventDefault();
      last.focus();
    } else if (!ev.shiftKey && (document.activeElement === last || !box.contains(document.activeElement))) {
      ev.preventDefault();
      first.focus();
    }
  };
  box.addEventListener("keydown", onKey);
  return () => box.removeEventListener("keydown", onKey);
}

const layers = [];

// Escape anywhere: the layers are asked in priority order (full-screen view, task panel, account panel,
// navigation); the first one that is open closes and nothing else happens.
export function registerEscapeLayer(priority, isOpen, close) {
  layers.push({ priority, isOpen, close });
  layers.sort((a, b) => a.priority - b.priority);
}

export function escapeAnywhere() {
  for (const layer of layers) {
    if (layer.isOpen()) {
      layer.close();
      return true;
    }
  }
  return false;
}

let installed = false;
export function installEscape() {
  if (installed) return;
  installed = true;
  document.addEventListener("keydown", (ev) => {
    if (ev.key !== "Escape" || ev.defaultPrevented) return;
    if (escapeAnywhere()) ev.preventDefault();
  });
}
