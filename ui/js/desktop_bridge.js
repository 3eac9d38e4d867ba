// The page's side of the desktop host: the frozen bridge object CVDesktop (only where the desktop host has
// injected its invoke function, never in a plain browser), the desktop-shell flag and waitDesktopBridge.

// The fixed local host name the desktop window serves the page from; no network host has it.
export const DESKTOP_HOST_NAME = "plyforge.localhost";

export function isDesktopShell() {
  return Boolean(globalThis.CVDesktop) || globalThis.location?.hostname === DESKTOP_HOST_NAME;
}

// Sets or clears data-shell="desktop" on the root element; the layout keys on it. Call on every redraw.
export function applyShellFlag(doc = globalThis.document) {
  const root = doc?.documentElement;
  if (!root) return;
  if (isDesktopShell()) root.setAttribute("data-shell", "desktop");
  else if (root.getAttribute("data-shell") === "desktop") root.removeAttribute("data-shell");
}

export function createDesktopBridge(host) {
  const call = (name, args) => host.invoke(name, args ?? {});
  return Object.freeze({
    apiBase: () => host.apiBase,
    deviceIdV2: () => call("device_id_v2"),
    devicePublicKey: () => call("device_public_key"),
    signDeviceChallenge: (message) => call("sign_device_challenge", { message }),
    secureGet: (key) => call("secure_get", { key }),
    secureSet: (key, value) => call("secure_set", { key, value }),
    secureDelete: (key) => call("secure_delete", { key }),
    saveFile: (name, bytes, mime) => call("save_file", { name, bytes: Array.from(bytes ?? []), mime }),
  });
}

// Creates CVDesktop once, when the host's invoke function is there. Returns the bridge or null.
export function installDesktopBridge(scope = globalThis) {
  if (scope.CVDesktop) return scope.CVDesktop;
  const host = scope.__plyforgeHost;
  if (!host || typeof host.invoke !== "function") return null;
  Object.defineProperty(scope, "CVDesktop", {
    value: createDesktopBridge(host),
    writable: false,
    configurable: false,
    enumerable: true,
  });
  return scope.CVDesktop;
}

// Resolves with CVDesktop as soon as it exists; outside the desktop shell at once with null; in the shell
// after polling every stepMs for at most timeoutMs, with the bridge or null.
export function waitDesktopBridge({ timeoutMs = 1500, stepMs = 40, scope = globalThis } = {}) {
  if (scope.CVDesktop) return Promise.resolve(scope.CVDesktop);
  if (!(scope.location?.hostname === DESKTOP_HOST_NAME)) return Promise.resolve(null);
  return new Promise((resolve) => {
    const started = Date.now();
    const timer = setInterval(() => {
      if (scope.CVDesktop || Date.now() - started >= timeoutMs) {
        clearInterval(timer);
        resolve(scope.CVDesktop ?? null);
      }
    }, stepMs);
  });
}
