// Settings: tablets on the shop's network (`plyforge serve --lan`, or the desktop window's own switch).
// Shows the start address for the next device with its QR code, and the connected devices with a way to
// disconnect each. A host that can start and stop its listener says so ("switchable"); one without any
// answers no such command, and the section stays away.
import { el, clear } from "./dom.js";
import { call } from "./channel.js";
import { errorText } from "./notices.js";

const SVG = "http://www.w3.org/2000/svg";

// The QR modules as one path of unit squares, with the four-module quiet zone a camera needs.
export function qrSvg(rows, label) {
  const n = rows.length;
  const svg = document.createElementNS(SVG, "svg");
  svg.setAttribute("viewBox", `-4 -4 ${n + 8} ${n + 8}`);
  svg.setAttribute("class", "lan-qr");
  svg.setAttribute("role", "img");
  svg.setAttribute("aria-label", label);
  svg.setAttribute("shape-rendering", "crispEdges");
  const bg = document.createElementNS(SVG, "rect");
  for (const [k, v] of Object.entries({ x: -4, y: -4, width: n + 8, height: n + 8, fill: "#fff" })) bg.setAttribute(k, v);
  let d = "";
  rows.forEach((row, y) => {
    for (let x = 0; x < row.length; x++) if (row[x] === "1") d += `M${x} ${y}h1v1h-1z`;
  });
  const path = document.createElementNS(SVG, "path");
  path.setAttribute("d", d);
  path.setAttribute("fill", "#000");
  svg.append(bg, path);
  return svg;
}

function timeText(ms) {
  return new Date(ms).toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" });
}

// While the section is on the page the list follows the devices as they connect.
const REFRESH_MS = 2000;

function lanSwitch(box, state, reload) {
  const input = el("input", { type: "checkbox", class: "lan-switch" });
  input.checked = !!state.lan;
  input.addEventListener("change", async () => {
    input.disabled = true;
    try {
      await call("lan.listen", { on: input.checked });
    } catch (e) {
      await reload();
      box.append(el("p", { class: "lan-error", role: "alert", text: errorText(e) }));
      return;
    }
    await reload();
  });
  return el("label", { class: "lan-switch-row" }, input, el("span", { text: "Let tablets on the shop's network open Plyforge OS" }));
}

function render(box, state, reload) {
  clear(box);
  if (state.switchable) box.append(lanSwitch(box, state, reload));
  if (!state.lan && state.switchable) {
    box.append(el("p", { class: "lan-off", text: "Off: nothing on the network can reach this machine." }));
    return;
  }
  if (!state.lan) {
    box.append(el("p", { text: "Start plyforge serve with --lan to let a tablet on the shop's network open this page." }));
    return;
  }
  for (const s of state.startUrls) {
    box.append(
      el("p", { text: "Next device: scan the code with the tablet's camera, or open this address once:" }),
      qrSvg(s.qr, "QR code of the start address for the next device"),
      el("p", { class: "lan-url", text: s.url }),
    );
  }
  const list = el("ul", { class: "lan-devices", "aria-label": "Connected devices" });
  for (const d of state.devices) {
    const off = el("button", { type: "button", class: "btn", text: "Disconnect", "aria-label": `Disconnect ${d.address}` });
    off.addEventListener("click", async () => {
      off.disabled = true;
      try {
        await call("lan.disconnect", { id: d.id });
      } catch (e) {
        box.append(el("p", { class: "lan-error", role: "alert", text: errorText(e) }));
      }
      await reload();
    });
    list.append(
      el("li", { dataset: { device: d.id } }, el("span", { text: `${d.address} · ${d.userAgent || "unknown browser"} · since ${timeText(d.connectedMs)}` }), off),
    );
  }
  box.append(state.devices.length ? list : el("p", { class: "lan-none", text: "No device is connected." }));
}

// The settings section, or null when this host has no network listener.
export async function lanSection() {
  let state;
  try {
    state = await call("lan.devices", {});
  } catch {
    return null;
  }
  const box = el("div", { class: "lan-body" });
  // What a redraw would change: the switch, the devices and the start addresses (not when each was last seen).
  const keyOf = (st) => JSON.stringify([st.lan, st.devices.map((d) => d.id), st.startUrls.map((u) => u.url)]);
  let shown = "";
  const show = (next) => {
    shown = keyOf(next);
    render(box, next, reload);
  };
  const reload = async () => {
    try {
      show(await call("lan.devices", {}));
    } catch (e) {
      clear(box);
      box.append(el("p", { class: "lan-error", role: "alert", text: errorText(e) }));
    }
  };
  show(state);
  const section = el("details", { class: "lan", open: (state.lan && state.devices.length > 0) || !!state.switchable }, el("summary", { text: "Tablets on the shop's network" }), box);
  // Redrawn only when something changed, so a pending click or the focus is not thrown away for nothing.
  const timer = setInterval(async () => {
    if (!section.isConnected) {
      clearInterval(timer);
      return;
    }
    if (!section.open || box.querySelector(":disabled")) return;
    try {
      const next = await call("lan.devices", {});
      if (keyOf(next) !== shown && section.isConnected) show(next);
    } catch {
      // The next tick tries again; a lasting failure shows when the user acts.
    }
  }, REFRESH_MS);
  return section;
}
