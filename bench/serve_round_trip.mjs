// The empty channel round trip of serve mode as the page sees it: Debian's chromium (headless, through the
// browser suite's playwright-core) opens a `plyforge serve` on a fresh data folder and awaits 1000 app.ping
// calls one after another; prints the median. Run: node bench/serve_round_trip.mjs
import path from "node:path";
import { fileURLToPath } from "node:url";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const { launch, startServe } = await import(path.join(ROOT, "tests/ui/harness.mjs"));

const serve = await startServe();
const browser = await launch();
try {
  const page = await browser.newPage();
  await page.goto(serve.url);
  const [ms, spread] = await page.evaluate(async () => {
    const times = [];
    for (let i = 0; i < 1000; i++) {
      const t0 = performance.now();
      const r = await fetch("/ipc/app.ping", { method: "POST", body: "{}" });
      await r.json();
      times.push(performance.now() - t0);
    }
    times.sort((a, b) => a - b);
    return [times[500], [times[0], times[100], times[900], times[999]].map((t) => t.toFixed(3)).join(" / ")];
  });
  console.log(`serve mode, empty channel round trip in chromium: median of 1000 = ${ms.toFixed(3)} ms`);
  console.log(`(min / p10 / p90 / max: ${spread} ms)`);
} finally {
  await browser.close();
  await serve.stop();
}
