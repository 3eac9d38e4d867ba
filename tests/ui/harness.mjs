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
