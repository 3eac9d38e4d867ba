// The page side of the bridge in plain Node: CVDesktop is made only where the host injected its invoke
// function, is frozen, maps each member to its host command, and waitDesktopBridge polls for it only in the
// desktop shell. Timings are shortened through the options; nothing here measures speed.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  installDesktopBridge,
  waitDesktopBridge,
  isDesktopShell,
  DESKTOP_HOST_NAME,
} from "../../ui/js/desktop_bridge.js";

function fakeHost() {
  const calls = [];
  return {
    calls,
    host: Object.freeze({
      apiBase: "https://cloud.example.test",
      invoke: async (name, args) => {
        calls.push([name, args]);
        return name === "secure_get" ? null : `${name}-ok`;
      },
    }),
  };
}

test("no bridge without the host's invoke function", () => {
  const scope = {};
  assert.equal(installDesktopBridge(scope), null);
  assert.equal(scope.CVDesktop, undefined);
  assert.equal(installDesktopBridge({ __plyforgeHost: { invoke: "not a function" } }), null);
});

test("the bridge is frozen, fixed and maps every member to its command", async () => {
  const { host, calls } = fakeHost();
  const scope = { __plyforgeHost: host };
  const bridge = installDesktopBridge(scope);
  assert.ok(Object.isFrozen(bridge));
  assert.equal(installDesktopBridge(scope), bridge, "made once");
  assert.throws(() => {
    "use strict";
    scope.CVDesktop = {};
  });
  assert.equal(scope.CVDesktop, bridge);
  assert.deepEqual(Object.keys(bridge).sort(), [
    "apiBase", "deviceIdV2", "devicePublicKey", "saveFile", "secureDelete", "secureGet", "secureSet",
    "signDeviceChallenge",
  ]);
  assert.equal(bridge.apiBase(), "https://cloud.example.test");
  assert.equal(await bridge.secureGet("member"), null);
  await bridge.secureSet("member", "v");
  await bridge.secureDelete("member");
  await bridge.deviceIdV2();
  await bridge.devicePublicKey();
  await bridge.signDeviceChallenge("m");
  await bridge.saveFile("part.dxf", new Uint8Array([0, 255]), "application/dxf");
  assert.deepEqual(calls, [
    ["secure_get", { key: "member" }],
    ["secure_set", { key: "member", value: "v" }],
    ["secure_delete", { key: "member" }],
    ["device_id_v2", {}],
    ["device_public_key", {}],
    ["sign_device_challenge", { message: "m" }],
    ["save_file", { name: "part.dxf", bytes: [0, 255], mime: "application/dxf" }],
  ]);
});

test("waitDesktopBridge: at once outside the shell, polling inside it", async () => {
  const plain = { location: { hostname: "127.0.0.1" } };
  assert.equal(await waitDesktopBridge({ scope: plain }), null);
  assert.equal(isDesktopShell(), false);

  const { host } = fakeHost();
  const late = { location: { hostname: DESKTOP_HOST_NAME } };
  setTimeout(() => {
    late.__plyforgeHost = host;
    installDesktopBridge(late);
  }, 60);
  const found = await waitDesktopBridge({ timeoutMs: 2000, stepMs: 10, scope: late });
  assert.ok(found && typeof found.secureGet === "function", "a bridge that comes late is still found");

  const never = { location: { hostname: DESKTOP_HOST_NAME } };
  assert.equal(await waitDesktopBridge({ timeoutMs: 120, stepMs: 10, scope: never }), null, "gives up, signed out");

  const ready = { CVDesktop: found, location: { hostname: "elsewhere" } };
  assert.equal(await waitDesktopBridge({ scope: ready }), found);
});
