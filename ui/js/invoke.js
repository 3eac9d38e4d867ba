// The page's one door to the engine and the host: invoke(name, args) POSTs the argument record to
// <origin>/ipc/<name> and resolves with the JSON result, or rejects with the error sentence (a string)
// that the page shows as it stands.
export async function invoke(name, args = {}) {
  let response;
  try {
    response = await fetch(`/ipc/${encodeURIComponent(name)}`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(args ?? {}),
      credentials: "same-origin",
      cache: "no-store",
    });
  } catch {
    throw `The command "${name}" could not reach the program.`;
  }
  const text = await response.text();
  let body;
  try {
    body = text === "" ? null : JSON.parse(text);
  } catch {
    throw `The command "${name}" answered with something that is not JSON.`;
  }
  if (!response.ok) {
    throw body && typeof body.error === "string" ? body.error : `The command "${name}" failed (status ${response.status}).`;
  }
  return body;
}
