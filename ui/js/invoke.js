// invoke(name, args): POST the JSON arguments to <origin>/ipc/<name>; resolves with the JSON result and
// rejects with the engine's error sentence. invokeNow(name, args) is the same call answered before it
// returns (see channel.js for when the page may wait so).
const UNREACHABLE = "The application engine is not reachable.";

function commandUrl(name) {
  return "/ipc/" + encodeURIComponent(name);
}

function bodyOf(text) {
  try {
    return text ? JSON.parse(text) : null;
  } catch {
    return null;
  }
}

function replyOf(name, status, text) {
  const body = bodyOf(text);
  if (status < 200 || status > 299) throw new Error((body && body.error) || `The command ${name} failed (HTTP ${status}).`);
  return body;
}

export async function invoke(name, args) {
  let res;
  try {
    res = await fetch(commandUrl(name), {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(args ?? {}),
      credentials: "same-origin",
    });
  } catch (e) {
    throw new Error(UNREACHABLE);
  }
  return replyOf(name, res.status, await res.text());
}

// The host answers a call sent with this header at once: with the result when the engine is free, or with
// 503 when another command holds it (the page then sends the call the ordinary way and does not block).
export const NOW_HEADER = "X-Plyforge-Now";

// Thrown by invokeNow when the engine was busy and nothing ran.
export class EngineBusy extends Error {
  name = "EngineBusy";
}

// A synchronous request: the page's script waits for the reply, so what it does with it happens within the
// task that called.
export function invokeNow(name, args) {
  const req = new XMLHttpRequest();
  req.open("POST", commandUrl(name), false);
  req.setRequestHeader("Content-Type", "application/json");
  req.setRequestHeader(NOW_HEADER, "1");
  try {
    req.send(JSON.stringify(args ?? {}));
  } catch {
    throw new Error(UNREACHABLE);
  }
  if (req.status === 503) throw new EngineBusy(bodyOf(req.responseText)?.error || `The engine was busy with another command when ${name} came.`);
  return replyOf(name, req.status, req.responseText);
}
