// The deferred start-up module: creates the desktop bridge where the host offers one, then, once the page
// has run its first pass and painted, tells the program that the page is up (app.ready).
import { installDesktopBridge, applyShellFlag } from "/js/desktop_bridge.js";
import { invoke } from "/js/invoke.js";

installDesktopBridge();
applyShellFlag();

function reportReady() {
  requestAnimationFrame(() => {
    invoke("app.ready", { shell: document.documentElement.getAttribute("data-shell") ?? "browser" }).catch((e) =>
      console.warn(`Start-up report failed: ${e}`),
    );
  });
}

if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", reportReady, { once: true });
else reportReady();
