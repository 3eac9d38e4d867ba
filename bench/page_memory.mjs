// The page's memory over a long session: Debian's chromium (headless, through the browser suite's
// playwright-core) opens a fresh `plyforge serve`, shows the tee page and redraws its results and figures again
// and again, as typing does. Every 1000 redraws it collects garbage and prints the page's JavaScript heap, its
// DOM nodes, the drawings whose hot spots the page keeps and the resident memory of the serving program.
// Run: node bench/page_memory.mjs [redraws]   (default 10000; PF_PLYFORGE names another program)
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const { launch, startServe, openFittingPage } = await import(path.join(ROOT, "tests/ui/harness.mjs"));

const REDRAWS = Math.max(1000, Number(process.argv[2]) || 10000);
const STEP = 1000;

function residentKb(pid) {
  const m = readFileSync(`/proc/${pid}/status`, "utf8").match(/^VmRSS:\s+(\d+) kB/m);
  return m ? Number(m[1]) : NaN;
}

const serve = await startServe();
const browser = await launch();
try {
  const page = await browser.newPage({ viewport: { width: 1440, height: 920 } });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  await openFittingPage(page, serve.url, "t1");

  const sample = async (done) => {
    await cdp.send("HeapProfiler.collectGarbage");
    const { metrics } = await cdp.send("Performance.getMetrics");
    const metric = (name) => metrics.find((m) => m.name === name)?.value ?? NaN;
    // A build whose page does not count its hot spots (an older one, for comparison) prints NaN there.
    const hot = await page.evaluate(async () => (await import("/js/figure_inspect.js")).hotSpotCount?.() ?? NaN);
    return { done, heapMb: metric("JSHeapUsedSize") / 1048576, nodes: metric("Nodes"), hot, serveMb: residentKb(serve.pid) / 1024 };
  };
  const rows = [await sample(0)];
  for (let done = 0; done < REDRAWS; done += STEP) {
    // The same redraw typing causes: the results and both figures are drawn again from the engine's reply.
    await page.evaluate(async (n) => {
      const { ctx } = await import("/js/context.js");
      for (let i = 0; i < n; i++) await ctx.refresh();
    }, STEP);
    rows.push(await sample(done + STEP));
  }
  console.log(`tee page in chromium, ${REDRAWS} redraws (garbage collected before each sample):`);
  console.log("  redraws   JS heap MB   DOM nodes   drawings with hot spots   serve RSS MB");
  for (const r of rows)
    console.log(
      `  ${String(r.done).padStart(7)}   ${r.heapMb.toFixed(2).padStart(10)}   ${String(r.nodes).padStart(9)}   ${String(r.hot).padStart(23)}   ${r.serveMb.toFixed(1).padStart(12)}`,
    );
} finally {
  await browser.close();
  await serve.stop();
}
