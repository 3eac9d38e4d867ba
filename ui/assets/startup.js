// The deferred start-up module: creates the desktop bridge where the host offers one, then, once the main
// program has drawn its first page (it sets data-ready on the root element) and the frame is painted,
// tells the program that the page is up (app.ready).
import { installDesktopBridge, applyShellFlag } from "/js/desktop_bridge.js";
import { invoke } from "/js/invoke.js";

installDesktopBridge();
applyShellFlag();

const root = document.documentElement;

// Nothing here asks the keyring: the device key is read (and made) only when the account needs it, so a
// locked or missing keyring never holds the start or opens a prompt nobody asked for.
function reportReady() {
  const bridge = globalThis.CVDesktop;
  requestAnimationFrame(() => {
    invoke("app.ready", { shell: root.getAttribute("data-shell") ?? "browser", bridge: Boolean(bridge) })
      .then(() => {
        // Only now may the page reach for the keyring and the network (the account, notices, sync).
        globalThis.__plyforgeStarted = true;
        globalThis.dispatchEvent(new Event("plyforge-started"));
      })
      .catch((e) => console.warn(`Start-up report failed: ${e}`));
  });
}

if (root.dataset.ready) reportReady();
else {
  const watch = new MutationObserver(() => {
    if (!root.dataset.ready) return;
    watch.disconnect();
    reportReady();
  });
  watch.observe(root, { attributes: true, attributeFilter: ["data-ready"] });
}
