// Shared set-up of the browser suite: Debian's chromium driven by playwright-core (never a downloaded
// browser), and the page's own files served from the source tree for the module tests.
import { chromium } from "playwright-core";
import { existsSync, readFileSync, mkdirSync } from "node:fs";
import { execFileSync } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const HERE = path.dirname(fileURLToPath(import.meta.url));
export const ROOT = path.resolve(HERE, "../..");
export const UI = path.join(ROOT, "ui");
export const ARTIFACTS = path.join(HERE, "artifacts");
mkdirSync(ARTIFACTS, { recursive: true });

export function chromiumPath() {
  if (process.env.PF_CHROMIUM) return process.env.PF_CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      const p = execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
      if (p) return p;
    } catch {
      // not on PATH
    }
  }
  if (existsSync("/usr/bin/chromium")) return "/usr/bin/chromium";
  throw new Error("Chromium was not found on PATH; install Debian's chromium package or set PF_CHROMIUM.");
}

export async function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: [
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

const TYPES = { ".js": "text/javascript", ".css": "text/css", ".html": "text/html", ".svg": "image/svg+xml" };

// A page whose origin serves ui/ from disk, for testing the page modules on their own.
export async function modulePage(browser, viewport = { width: 1280, height: 800 }) {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  await page.route("http://pf.test/**", (route) => {
    const url = new URL(route.request().url());
    if (url.pathname === "/blank.html") {
      return route.fulfill({ status: 200, contentType: "text/html", body: '<!doctype html><html><head><link rel="stylesheet" href="/css/app.css"></head><body><div id="app"></div></body></html>' });
    }
    const file = path.join(UI, path.normalize(url.pathname).replace(/^([/\\])+/, ""));
    if (!file.startsWith(UI) || !existsSync(file)) return route.fulfill({ status: 404, body: "" });
    return route.fulfill({ status: 200, contentType: TYPES[path.extname(file)] || "application/octet-stream", body: readFileSync(file) });
  });
  await page.goto("http://pf.test/blank.html");
  return { context, page };
}

// `plyforge serve` on a fresh data folder; resolves with the start address (which carries the run's token).
// Its start has a deadline of its own, so a server that never comes up fails the journey that needed it instead
// of running into the suite's timeout.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import os from "node:os";

export const SERVE_START_MS = Number(process.env.PF_SERVE_START_MS) || 30_000;
const SERVE_STOP_MS = 10_000;

export function plyforgePath() {
  const p = process.env.PF_PLYFORGE || path.join(ROOT, "build/default/cli/plyforge");
  if (!existsSync(p)) throw new Error(`The plyforge program was not found at ${p}; build it first or set PF_PLYFORGE.`);
  return p;
}

function ended(child) {
  return child.exitCode !== null || child.signalCode !== null;
}

// Stops the server by its process id: SIGTERM, and SIGKILL when it does not end in time.
async function stopChild(child) {
  if (ended(child)) return;
  const done = new Promise((r) => child.once("exit", r));
  child.kill("SIGTERM");
  let timer;
  const late = new Promise((r) => (timer = setTimeout(() => r("late"), SERVE_STOP_MS)));
  if ((await Promise.race([done, late])) === "late") {
    child.kill("SIGKILL");
    await done;
  }
  clearTimeout(timer);
}

// `dataDir` starts a second program on another one's data folder (which that one still owns and removes).
export async function startServe(extraArgs = [], { startMs = SERVE_START_MS, dataDir: shared } = {}) {
  const dataDir = shared || mkdtempSync(path.join(os.tmpdir(), "pf-ui-"));
  const removeDir = () => shared || rmSync(dataDir, { recursive: true, force: true });
  const child = spawn(plyforgePath(), ["serve", "--data-dir", dataDir, ...extraArgs], {
    stdio: ["ignore", "pipe", "pipe"],
    env: { ...process.env, PLYFORGE_DATA_DIR: dataDir },
  });
  let out = "";
  let err = "";
  child.stderr.on("data", (d) => (err += d));
  let timer;
  try {
    const url = await new Promise((resolve, reject) => {
      timer = setTimeout(
        () => reject(new Error(`plyforge serve printed no address within ${startMs} ms: ${err || out || "(no output)"}`)),
        startMs,
      );
      child.stdout.on("data", (d) => {
        out += d;
        const m = out.match(/(http:\/\/127\.0\.0\.1:\d+\/\S*)/);
        if (m) resolve(m[1]);
      });
      child.on("error", (e) => reject(new Error(`plyforge serve could not be started: ${e.message}`)));
      child.on("exit", (code, signal) => reject(new Error(`plyforge serve ended (${code ?? signal}) before serving: ${err || out}`)));
    });
    return {
      url,
      pid: child.pid,
      origin: new URL(url).origin,
      dataDir,
      stderr: () => err,
      stdout: () => out,
      async stop() {
        await stopChild(child);
        removeDir();
      },
    };
  } catch (e) {
    await stopChild(child);
    removeDir();
    throw e;
  } finally {
    clearTimeout(timer);
  }
}

// A fresh page of a journey's or benchmark's server, past the first-time prompt (manual layout), with a
// fitting's page open and its flat pattern drawn.
export async function openFittingPage(page, url, key) {
  await page.goto(url);
  await page.waitForSelector("html[data-ready='1']");
  await page.click('.mode-prompt .mode-choice[data-mode="manual"]');
  await page.waitForFunction(() => document.querySelector(".tb-badge")?.textContent === "Manual");
  await page.click(`.lib-item[data-key="${key}"]`);
  await page.waitForSelector('.fig-box[data-fig="main"] svg');
}
