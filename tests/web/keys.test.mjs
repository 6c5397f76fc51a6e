// The shortcuts as a player presses them: real X key presses (xdotool, through the X server)
// into a visible Chromium on a private Xvfb, where the browser, not the page, decides which keys
// the page gets. Headless Chromium would hand every key to the page.
import assert from "node:assert/strict";
import { spawn, execFileSync } from "node:child_process";
import fs from "node:fs";
import { after, before, describe, test } from "node:test";

import { chromium, chromiumArgs, chromiumPath, readBoard, singleUrl, tempDir, waitFor } from "./support.mjs";

let xvfb, display;
before(async () => {
  xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  display = await new Promise((resolve, reject) => {
    let text = "";
    xvfb.stdio[3].on("data", (d) => { text += d; if (text.includes("\n")) resolve(`:${text.trim()}`); });
    xvfb.on("exit", () => reject(new Error("Xvfb ended")));
  });
});
after(() => { xvfb?.kill(); });

const xdotool = (...args) => execFileSync("xdotool", args, { env: { ...process.env, DISPLAY: display }, encoding: "utf8" }).trim();

// A visible Chromium showing the game, as an app window or in a normal browser window.
async function startChromium(app) {
  const profile = tempDir("klikolov-chromium-");
  const args = [...chromiumArgs, `--user-data-dir=${profile}`, "--no-first-run", "--no-default-browser-check",
    "--disable-gpu", "--password-store=basic", "--remote-debugging-port=0", "--window-position=0,0",
    "--window-size=640,640", app ? `--app=${singleUrl}` : singleUrl];
  // A process group of its own, so that its helper processes end with it.
  const process_ = spawn(chromiumPath, args, { env: { ...process.env, DISPLAY: display }, stdio: ["ignore", "ignore", "pipe"], detached: true });
  const endpoint = await new Promise((resolve, reject) => {
    let text = "";
    process_.stderr.on("data", (d) => {
      text += d;
      const m = /DevTools listening on (ws:\S+)/.exec(text);
      if (m) resolve(m[1]);
    });
    process_.on("exit", () => reject(new Error(`Chromium ended: ${text}`)));
  });
  const browser = await chromium.connectOverCDP(endpoint);
  const page = await waitFor(() => browser.contexts()[0]?.pages().find((p) => p.url().startsWith("file:")), { what: "the game's page" });
  await page.locator("#board").waitFor({ state: "visible" });
  // The window the X server shows, with the keyboard's focus.
  const window = await waitFor(() => { try { return xdotool("search", "--onlyvisible", "--name", "Klikolov!").split("\n")[0]; } catch { return null; } }, { what: "the window" });
  xdotool("windowfocus", "--sync", window);
  const ended = new Promise((resolve) => process_.on("exit", resolve));
  return {
    browser, page, window, ended,
    async close() {
      await browser.close().catch(() => {});
      process_.kill();
      await ended;
      // Chromium's helper processes may outlive the browser and still write into the profile: the
      // whole group is ended, and the removal is tried again until the last of them is gone.
      try { process.kill(-process_.pid, "SIGKILL"); } catch { /* none left */ }
      fs.rmSync(profile, { recursive: true, force: true, maxRetries: 50, retryDelay: 100 });
    },
  };
}

const counts = async (page) => [await page.locator("#caught").textContent(), await page.locator("#wrong").textContent()];
async function wrongClick(page) {
  const board = await page.locator("#board").boundingBox();
  await page.mouse.click(board.x + 3, board.y + 3);
}

describe("real key presses", () => {
  test("in an app window every shortcut reaches the game: Ctrl+N, Ctrl+P with Return, and Ctrl+X closes the window", async () => {
    const chrome = await startChromium(true);
    try {
      const { page } = chrome;
      // The app window is as large as the game window, and a level resizes it.
      const inner = () => page.evaluate(() => `${innerWidth} x ${innerHeight}`);
      await waitFor(async () => (await inner()) === "300 x 346", { what: "the app window to fit the game" });
      await page.locator("#menu-level").click();
      await page.getByRole("menuitem", { name: "Expert" }).click();
      await waitFor(async () => (await inner()) === "700 x 746", { what: "Expert to resize the app window" }).catch(async (e) => { throw new Error(`${e.message}: ${await inner()}`); });
      if (process.env.KLIKOLOV_WEB_SHOTS) execFileSync("import", ["-window", "root", `${process.env.KLIKOLOV_WEB_SHOTS}/app-window.png`], { env: { ...process.env, DISPLAY: display } });
      await wrongClick(page);
      assert.deepEqual(await counts(page), ["0", "1"]);
      xdotool("key", "ctrl+n");
      await waitFor(async () => (await counts(page))[1] === "0", { what: "Ctrl+N to start a game" });
      await waitFor(async () => (await readBoard(page)).boundsOfAllBut("255,255,255"), { what: "the first circle" });
      xdotool("key", "ctrl+p");
      const box = page.getByRole("dialog", { name: "Koniec Hry" });
      await box.waitFor();
      xdotool("key", "Return");
      await waitFor(async () => !(await box.isVisible()), { what: "Return to answer the box" });
      xdotool("key", "ctrl+x");
      await waitFor(() => chrome.page.isClosed(), { what: "Ctrl+X to close the app window", timeout: 10000 });
    } finally {
      await chrome.close();
    }
  });

  test("in a normal window the browser keeps Ctrl+N (a new window); Ctrl+P and Ctrl+X reach the game", async () => {
    const chrome = await startChromium(false);
    try {
      const { page, browser } = chrome;
      await wrongClick(page);
      xdotool("key", "ctrl+p");
      const box = page.getByRole("dialog", { name: "Koniec Hry" });
      await box.waitFor();
      xdotool("key", "Return");
      await waitFor(async () => !(await box.isVisible()), { what: "Return to answer the box" });
      xdotool("windowfocus", "--sync", chrome.window);
      xdotool("key", "ctrl+n");
      await waitFor(() => browser.contexts()[0].pages().length > 1, { what: "the browser's new window" });
      assert.deepEqual(await counts(page), ["0", "1"], "the game never saw Ctrl+N");
      xdotool("windowfocus", "--sync", chrome.window);
      xdotool("key", "ctrl+x");
      // The page may close a tab it alone has been in; otherwise it ends the game and says so.
      await waitFor(async () => page.isClosed() || (await page.locator("#ended").isVisible().catch(() => true)), { what: "Ctrl+X to end the game" });
    } finally {
      await chrome.close();
    }
  });
});
