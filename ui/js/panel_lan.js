// Settings: tablets on the shop's network (`plyforge serve --lan`). Shows the start address for the next
// device with its QR code, and the connected devices with a way to disconnect each. Hosts without a network
// listener (the desktop window today) answer no such command, and the section stays away.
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

function render(box, state, reload) {
  clear(box);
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
  const reload = async () => {
    try {
      render(box, await call("lan.devices", {}), reload);
    } catch (e) {
      clear(box);
      box.append(el("p", { class: "lan-error", role: "alert", text: errorText(e) }));
    }
  };
  render(box, state, reload);
  return el("details", { class: "lan", open: state.lan && state.devices.length > 0 }, el("summary", { text: "Tablets on the shop's network" }), box);
}
