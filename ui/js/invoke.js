// invoke(name, args): POST the JSON arguments to <origin>/ipc/<name>; resolves with the JSON result and
// rejects with the engine's error sentence.
export async function invoke(name, args) {
  let res;
  try {
    res = await fetch("/ipc/" + encodeURIComponent(name), {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(args ?? {}),
      credentials: "same-origin",
    });
  } catch (e) {
    throw new Error("The application engine is not reachable.");
  }
  const text = await res.text();
  let body = null;
  try {
    body = text ? JSON.parse(text) : null;
  } catch {
    body = null;
  }
  if (!res.ok) throw new Error((body && body.error) || `The command ${name} failed (HTTP ${res.status}).`);
  return body;
}
