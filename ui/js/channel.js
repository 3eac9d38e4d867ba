// The page's single way to the engine. Calls are sent one after another, so an edit always reaches the
// engine before the refresh that depends on it. invoke.js (the channel itself) is loaded lazily so that
// the modules that only need the DOM can be tested on their own.
let impl = null;
let now = null; // the channel's variant that answers before it returns, where there is one
let tail = Promise.resolve();
let open = 0; // calls sent or waiting to be sent, not yet answered

async function load() {
  if (impl) return;
  const channel = await import("./invoke.js");
  if (impl) return; // a stand-in came meanwhile
  impl = channel.invoke;
  now = channel.invokeNow;
}

export function call(name, args) {
  open++;
  const run = async () => {
    await load();
    return impl(name, args || {});
  };
  const p = tail.then(run, run);
  const done = () => {
    open--;
  };
  tail = p.then(done, done);
  return p;
}

// A call whose reply the caller applies within the task that made it, where that is possible: nothing else
// is on its way to the engine (it would have to come first) and the engine is free. Chromium holds back
// every task of the page after a keystroke until the next frame has been drawn, the reply of an ordinary
// call among them, so a keystroke's reply awaited the ordinary way misses that frame; one that is there
// before the keystroke's task ends is painted with it. Otherwise this is an ordinary call.
export function callNow(name, args) {
  if (!now || open > 0) return call(name, args);
  try {
    return Promise.resolve(now(name, args || {}));
  } catch (e) {
    // Busy: nothing ran, and the call waits its turn like any other.
    return e && e.name === "EngineBusy" ? call(name, args) : Promise.reject(e);
  }
}

// Tests and benchmarks replace the channel with a stand-in (and, optionally, its answer-at-once variant:
// without one every call goes the ordinary way).
export function useChannel(fn, fnNow = null) {
  impl = fn;
  now = fnNow;
}
