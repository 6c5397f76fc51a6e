// The game's windows as a page in Chromium shows them, for the browser desktop of the tests: reads
// the page's DOM through Chromium's DevTools protocol (playwright-core's connectOverCDP) and answers
// each request line on standard input with one JSON line on standard output. Geometry and focus
// only: what the page looks like is read from the X server's screen, and all input is real X input.
//
//   node page_windows.mjs MODULES PORT_FILE
// MODULES: the node_modules folder holding playwright-core; PORT_FILE: the DevToolsActivePort file
// Chromium writes into its profile (its port on the first line, the browser's path on the second).
import fs from "node:fs";
import path from "node:path";
import readline from "node:readline";
import { pathToFileURL } from "node:url";

const [modules, portFile] = process.argv.slice(2);
const { chromium } = await import(pathToFileURL(path.join(modules, "playwright-core", "index.mjs")).href);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
let browser = null;
let gone = false;  // the browser has ended: there is nothing more to read

async function connect() {
  while (!browser && !gone) {
    let lines = null;
    try {
      lines = fs.readFileSync(portFile, "utf8").split("\n");
    } catch {
      await sleep(20);
      continue;
    }
    if (lines.length < 2 || !lines[1]) {
      await sleep(20);
      continue;
    }
    try {
      browser = await chromium.connectOverCDP(`ws://127.0.0.1:${lines[0]}${lines[1]}`);
      browser.on("disconnected", () => { gone = true; });
    } catch {
      await sleep(50);
    }
  }
}

// What the page shows, in CSS pixels of its viewport; runs in the page. It is read once the next
// frame has been drawn: what the DOM says then, the screen shows (a box closed is off the screen,
// and a count changed before it is on it).
async function readPage() {
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  const box = (element) => {
    const r = element.getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
  };
  const active = document.activeElement;
  const game = document.getElementById("game");
  const windows = [];
  if (game && !game.hidden) {
    for (const info of game.querySelectorAll(".info"))
      if (!info.hidden)
        windows.push({
          title: info.querySelector(".titlebar span").textContent, frame: box(info),
          content: box(info.querySelector(".info-client")), titleBar: box(info.querySelector(".titlebar span")),
          closeBox: box(info.querySelector(".close")), layer: Number(getComputedStyle(info).zIndex) || 0,
          focused: info.contains(active), modal: false,
        });
  }
  // An open box is in the top layer, over everything else of the page.
  for (const dialog of document.querySelectorAll("dialog"))
    if (dialog.open)
      windows.push({
        title: dialog.querySelector(".titlebar span").textContent, frame: box(dialog),
        content: box(dialog.querySelector(".box-client")), titleBar: box(dialog.querySelector(".titlebar span")),
        closeBox: null, layer: Number.MAX_SAFE_INTEGER, focused: dialog.contains(active), modal: true,
      });
  return {
    title: document.title, game: Boolean(game && !game.hidden), gameBox: game ? box(game) : null, focused: document.hasFocus(),
    viewport: [innerWidth, innerHeight], screen: [screen.width, screen.height], ratio: devicePixelRatio, windows,
  };
}

async function answer(request) {
  if (request.op !== "views") return { error: `no such request: ${request.op}` };
  await connect();
  if (gone) return { page: null };
  const page = browser.contexts().flatMap((c) => c.pages()).find((p) => p.url().startsWith("file:"));
  if (!page) return { page: null };
  try {
    const shown = await page.evaluate(readPage);
    // The app window is opened full screen; a fit the page asked for before it was may have taken it
    // out again, or left it full screen at the game's size. It is made to fill the screen again, as a
    // player's F11 would.
    if (shown.game && (shown.viewport[0] !== shown.screen[0] || shown.viewport[1] !== shown.screen[1])) {
      const session = await page.context().newCDPSession(page);
      const { windowId, bounds } = await session.send("Browser.getWindowForTarget");
      if (bounds.windowState === "fullscreen")
        await session.send("Browser.setWindowBounds", { windowId, bounds: { windowState: "normal" } });
      await session.send("Browser.setWindowBounds", { windowId, bounds: { windowState: "fullscreen" } });
      await session.detach();
    }
    return { page: shown };
  } catch (error) {
    // The page closed, or is between documents, while it was read.
    return { page: null, error: String(error.message ?? error) };
  }
}

const input = readline.createInterface({ input: process.stdin });
for await (const line of input) {
  let reply;
  try {
    reply = await answer(JSON.parse(line));
  } catch (error) {
    reply = { error: String(error.message ?? error) };
  }
  process.stdout.write(`${JSON.stringify(reply)}\n`);
}
process.exit(0);
