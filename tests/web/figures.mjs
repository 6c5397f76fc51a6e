// Figures of the browser game, printed beside the desktop's in `make bench` (no goal is judged
// here): page weight, load to first frame, press to the board redrawn and to the next frame,
// and the tick schedule, in Debian's Chromium (headless) on this machine.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

import { circleOn, launch, pagePoint, readBoard, serveSite, singleFile, singleUrl, siteDir, waitFor } from "./support.mjs";

const median = (values) => { const s = [...values].sort((a, b) => a - b); return s.length ? s[Math.floor(s.length / 2)] : NaN; };
const ms = (v) => `${v.toFixed(2)} ms`;
const gz = (buffer) => zlib.gzipSync(buffer, { level: 9 }).length;

console.log("\nBrowser game (Chromium, headless):");
const single = fs.readFileSync(singleFile);
console.log(`  page weight: klikolov.html ${single.length} bytes (${gz(single)} gzipped)`);
let siteBytes = 0, siteGz = 0;
for (const name of ["index.html", "index.js", "index.wasm"]) {
  const b = fs.readFileSync(path.join(siteDir, name));
  siteBytes += b.length;
  siteGz += gz(b);
}
console.log(`  page weight: site/ index.html + index.js + index.wasm ${siteBytes} bytes (${siteGz} gzipped)`);

const browser = await launch();
const site = await serveSite();
async function firstFrames(url, loads, network) {
  const times = [];
  for (let i = 0; i < loads; i++) {
    const context = await browser.newContext({ viewport: { width: 800, height: 800 } });
    const page = await context.newPage();
    if (network) {
      const cdp = await context.newCDPSession(page);
      await cdp.send("Network.enable");
      await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
      await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8 });
    }
    await page.goto(url);
    times.push(await waitFor(() => page.evaluate(() => window.page?.figures?.().firstDrawnAt), { what: "the first frame" }));
    await context.close();
  }
  return times;
}
const fromDisk = await firstFrames(singleUrl, 15);
console.log(`  load to first frame, klikolov.html from disk: median ${ms(median(fromDisk))}, worst ${ms(Math.max(...fromDisk))} (15 loads)`);
const overLink = await firstFrames(site.url, 5, true);
console.log(`  load to first frame, site/ over 10 Mbit/s with 40 ms latency: median ${ms(median(overLink))} (5 loads, no cache)`);

// One real game of twenty circles: each circle pressed as soon as the screenshot finds it.
const context = await browser.newContext({ viewport: { width: 800, height: 800 } });
const page = await context.newPage();
await page.addInitScript(() => {
  window.frameAfterPress = [];
  window.addEventListener("pointerdown", (event) => {
    const pressed = event.timeStamp;
    requestAnimationFrame(() => window.frameAfterPress.push(performance.now() - pressed));
  }, true);
});
await page.goto(singleUrl);
await page.locator("#board").waitFor();
await page.keyboard.press("Control+N");
const redrawn = [], pageShare = [];
for (let n = 0; n < 20; n++) {
  const seen = n + 1;
  await waitFor(() => page.evaluate((k) => page.figures().ticks.length >= k, seen), { what: `tick ${seen}`, timeout: 3000 });
  const board = await readBoard(page);
  const circle = circleOn(board);
  if (!circle || n === 19) continue;
  const before = await page.evaluate(() => page.figures().drawn);
  const point = pagePoint(board, ...circle.centre);
  await page.mouse.click(point.x, point.y);
  const f = await page.evaluate(() => page.figures());
  if (f.drawn > before) {
    redrawn.push(f.drawnAt - f.pressedAt);
    pageShare.push(f.drawnAt - f.pressHandledAt);
  }
}
const { ticks } = await page.evaluate(() => page.figures());
const frames = await page.evaluate(() => window.frameAfterPress);
const off = ticks.map((t, i) => t - (i + 1) * 1000);
console.log(`  press to board redrawn (pointerdown to putImageData done): median ${ms(median(redrawn))}, worst ${ms(Math.max(...redrawn))} (${redrawn.length} catches)`);
console.log(`  of which the page's own (handler to putImageData done): median ${ms(median(pageShare))}, worst ${ms(Math.max(...pageShare))}`);
console.log(`  press to the next frame (pointerdown to requestAnimationFrame): median ${ms(median(frames))}, worst ${ms(Math.max(...frames))}`);
console.log(`  tick schedule: ${ticks.length} ticks, worst ${ms(Math.max(...off.map(Math.abs)))} off the one-second beat (median ${ms(median(off))})`);
await context.close();
await site.close();
await browser.close();
