// What the browser tests share: Debian's Chromium under playwright-core, the built pages, and the
// pixels of the browser's own screenshots.
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import zlib from "node:zlib";

const modules = process.env.KLIKOLOV_WEB_MODULES ?? path.join(import.meta.dirname, "node_modules");
export const { chromium } = await import(pathToFileURL(path.join(modules, "playwright-core", "index.mjs")).href);
export const axeSource = fs.readFileSync(path.join(modules, "axe-core", "axe.min.js"), "utf8");

export const webDir = process.env.KLIKOLOV_WEB_DIR ?? path.resolve(import.meta.dirname, "../../build-web");
export const singleFile = path.join(webDir, "klikolov.html");
export const singleUrl = pathToFileURL(singleFile).href;
export const siteDir = path.join(webDir, "site");

// Debian's Chromium, never a browser of Playwright's. Its sandbox cannot run as root.
export const chromiumPath = process.env.KLIKOLOV_CHROMIUM ?? "/usr/bin/chromium";
export const chromiumArgs = process.getuid() === 0 ? ["--no-sandbox"] : [];

export function launch(options = {}) {
  return chromium.launch({ executablePath: chromiumPath, ...options, args: [...chromiumArgs, ...(options.args ?? [])] });
}

// The window pixels of the page: each design pixel is this many device pixels.
export async function openGame(browser, { url = singleUrl, ...contextOptions } = {}) {
  const context = await browser.newContext({ viewport: { width: 800, height: 800 }, ...contextOptions });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.goto(url);
  await page.locator("#board").waitFor({ state: "visible" });
  return { context, page, errors };
}

// An RGBA picture of a PNG as Chromium writes it (8 bits per channel, not interlaced).
export function decodePng(buffer) {
  let offset = 8;
  let width = 0, height = 0, colourType = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString("latin1", offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error("unexpected PNG format");
      colourType = body[9];
    } else if (type === "IDAT") data.push(body);
    offset += 12 + length;
  }
  const channels = { 2: 3, 6: 4 }[colourType];
  if (!channels) throw new Error(`unexpected PNG colour type ${colourType}`);
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  const previous = Buffer.alloc(stride);
  const line = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const source = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      let v = source[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = v & 0xff;
    }
    line.copy(previous);
    for (let x = 0; x < width; x++) {
      const o = (y * width + x) * 4;
      out[o] = line[x * channels];
      out[o + 1] = line[x * channels + 1];
      out[o + 2] = line[x * channels + 2];
      out[o + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
  }
  return new Picture(width, height, out);
}

export class Picture {
  constructor(width, height, rgba) {
    Object.assign(this, { width, height, rgba });
  }
  // "r,g,b" of pixel (x, y).
  at(x, y) {
    const o = (y * this.width + x) * 4;
    return `${this.rgba[o]},${this.rgba[o + 1]},${this.rgba[o + 2]}`;
  }
  // Every pixel's colour that is not `colour`, with where the first one is.
  others(colour) {
    const found = new Map();
    for (let y = 0; y < this.height; y++)
      for (let x = 0; x < this.width; x++) {
        const c = this.at(x, y);
        if (c !== colour && !found.has(c)) found.set(c, { x, y });
      }
    return found;
  }
  // The smallest rectangle holding every pixel not of `colour`, or null.
  boundsOfAllBut(colour) {
    let left = Infinity, top = Infinity, right = -1, bottom = -1;
    for (let y = 0; y < this.height; y++)
      for (let x = 0; x < this.width; x++)
        if (this.at(x, y) !== colour) {
          left = Math.min(left, x); right = Math.max(right, x + 1);
          top = Math.min(top, y); bottom = Math.max(bottom, y + 1);
        }
    return right < 0 ? null : { left, top, right, bottom };
  }
}

// The board as the browser shows it, read from a screenshot of the page in device pixels, and
// where it is on the page (CSS pixels) with its scale (device pixels per board pixel).
export async function boardShot(page) {
  const box = await page.locator("#board").boundingBox();
  const ratio = await page.evaluate(() => window.devicePixelRatio);
  const shot = decodePng(await page.screenshot({ scale: "device", animations: "disabled", caret: "hide" }));
  const left = Math.round(box.x * ratio), top = Math.round(box.y * ratio);
  const width = Math.round(box.width * ratio), height = Math.round(box.height * ratio);
  const rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++)
    shot.rgba.copy(rgba, y * width * 4, ((top + y) * shot.width + left) * 4, ((top + y) * shot.width + left + width) * 4);
  return { picture: new Picture(width, height, rgba), box, ratio };
}

export const WHITE = "255,255,255", RED = "255,0,0", BLACK = "0,0,0";

// The circle on the board, in board pixels (the 25 x 25 box it is drawn in), or null; checked
// pixel by pixel: pure red inside, one black pixel of outline, white around, whole blocks of
// scale x scale device pixels.
export function findCircle(picture, scale = 1) {
  const bounds = picture.boundsOfAllBut(WHITE);
  if (!bounds) return null;
  const box = { left: bounds.left / scale, top: bounds.top / scale, right: bounds.right / scale, bottom: bounds.bottom / scale };
  return { ...box, width: box.right - box.left, height: box.bottom - box.top, bounds };
}

export async function waitFor(condition, { timeout = 15000, what = "condition" } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// A static web server for the site on loopback, as any would host it.
export function serveSite(dir = siteDir) {
  const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
    ".webmanifest": "application/manifest+json", ".png": "image/png", ".svg": "image/svg+xml" };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname).replace(/\/$/, "/index.html");
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": types[path.extname(file)] ?? "application/octet-stream" });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve({
    server, url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)),
  })));
}

export function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

export { execFileSync, spawn };

// The board in board pixels, read from the browser's screenshot: each board pixel must be one
// whole block of device pixels of one colour (never smoothed, never of uneven size).
export async function readBoard(page) {
  const { picture, box, ratio } = await boardShot(page);
  const width = await page.evaluate(() => document.getElementById("board").width);
  const height = await page.evaluate(() => document.getElementById("board").height);
  const scale = picture.width / width;
  if (!Number.isInteger(scale) || picture.height / height !== scale)
    throw new Error(`board of ${width} x ${height} shown as ${picture.width} x ${picture.height} device pixels`);
  for (let y = 0; y < picture.height; y++)
    for (let x = 0; x < picture.width; x++) {
      const first = picture.at(x - (x % scale), y - (y % scale));
      if (picture.at(x, y) !== first) throw new Error(`board pixel ${Math.floor(x / scale)},${Math.floor(y / scale)} is not one colour`);
    }
  return {
    width, height, scale, box, ratio,
    at: (x, y) => picture.at(x * scale, y * scale),
    others(colour) {
      const found = new Map();
      for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) {
        const c = this.at(x, y);
        if (c !== colour && !found.has(c)) found.set(c, { x, y });
      }
      return found;
    },
    boundsOfAllBut(colour) {
      const b = picture.boundsOfAllBut(colour);
      return b && { left: b.left / scale, top: b.top / scale, right: b.right / scale, bottom: b.bottom / scale };
    },
  };
}

// Where on the page (CSS pixels) the centre of board pixel (x, y) is.
export function pagePoint(board, x, y) {
  const unit = board.box.width / board.width;
  return { x: board.box.x + (x + 0.5) * unit, y: board.box.y + (y + 0.5) * unit };
}

// The circle on the board, checked pixel by pixel, or null when the board is all white: a 25 x 25
// box inside the board (ending at least a pixel short of its right and bottom edges), red
// 255,0,0 inside, a closed outline of one black pixel, white around it, symmetric.
export function circleOn(board) {
  const bounds = board.boundsOfAllBut(WHITE);
  if (!bounds) return null;
  const problems = [];
  const { left, top } = bounds;
  if (bounds.right - left !== 25 || bounds.bottom - top !== 25) problems.push(`box ${JSON.stringify(bounds)} is not 25 x 25`);
  if (left < 0 || top < 0 || bounds.right > board.width - 1 || bounds.bottom > board.height - 1) problems.push("box not inside the board");
  const colour = (x, y) => (x < left || y < top || x >= left + 25 || y >= top + 25 ? WHITE : board.at(x, y));
  const red = [], black = [];
  for (let y = top; y < top + 25; y++)
    for (let x = left; x < left + 25; x++) {
      const c = colour(x, y);
      if (c === RED) red.push([x, y]);
      else if (c === BLACK) black.push([x, y]);
      else if (c !== WHITE) problems.push(`pixel ${x},${y} is ${c}`);
      if (c !== colour(2 * left + 24 - x, y) || c !== colour(x, 2 * top + 24 - y)) problems.push(`not symmetric at ${x},${y}`);
    }
  for (const [x, y] of red)
    for (const [dx, dy] of [[1, 0], [-1, 0], [0, 1], [0, -1]])
      if (colour(x + dx, y + dy) === WHITE) problems.push(`red ${x},${y} touches white: the outline is open`);
  for (const [x, y] of black) {
    let outside = false;
    for (let dy = -1; dy <= 1; dy++) for (let dx = -1; dx <= 1; dx++) if (colour(x + dx, y + dy) === WHITE) outside = true;
    if (!outside) problems.push(`black ${x},${y} is not on the edge: the outline is thicker than a pixel`);
  }
  if (red.length < 300) problems.push(`only ${red.length} red pixels`);
  const centre = [left + 12, top + 12];
  return { left, top, red, black, centre, problems: problems.slice(0, 5) };
}
