// The page's single way to the engine. Calls are sent one after another, so an edit always reaches the
// engine before the refresh that depends on it. invoke.js (the channel itself) is loaded lazily so that
// the modules that only need the DOM can be tested on their own.
let impl = null;
let tail = Promise.resolve();

export function call(name, args) {
  const run = async () => {
    if (!impl) impl = (await import("./invoke.js")).invoke;
    return impl(name, args || {});
  };
  const p = tail.then(run, run);
  tail = p.catch(() => {});
  return p;
}

// Tests replace the channel with a stand-in.
export function useChannel(fn) {
  impl = fn;
}
