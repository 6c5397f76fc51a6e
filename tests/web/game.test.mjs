// The browser game played in Debian's Chromium with real input through the browser's input
// pipeline; what the board shows is read from the browser's screenshots, never from the page's
// memory. The page's clock is Playwright's: a tick comes when the test lets a second pass.
import assert from "node:assert/strict";
import fs from "node:fs";
import { after, before, describe, test } from "node:test";

import { BLACK, RED, WHITE, axeSource, circleOn, launch, openGame, pagePoint, readBoard, serveSite, singleFile, singleUrl, waitFor } from "./support.mjs";

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

// A game page with the clock held: nothing ticks until the test says so.
async function heldGame(options = {}) {
  const context = await browser.newContext({ viewport: { width: 800, height: 800 }, ...options });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.clock.install({ time: new Date("2027-01-02T12:00:00Z") });
  await page.goto(options.url ?? singleUrl);
  await page.locator("#board").waitFor({ state: "visible" });
  await page.clock.pauseAt(new Date("2027-01-02T12:00:05Z"));
  return { context, page, errors };
}
const counts = async (page) => [await page.locator("#caught").textContent(), await page.locator("#wrong").textContent()];
const choose = async (page, menu, item) => {
  await page.getByRole("menuitem", { name: menu, exact: true }).click();
  await page.getByRole("menuitem", { name: item, exact: true }).click();
};
// Lets the next tick come and returns the circle it drew, checked pixel by pixel.
async function nextCircle(page) {
  await page.clock.runFor(1000);
  const board = await readBoard(page);
  const circle = circleOn(board);
  assert.ok(circle, "a circle on the board");
  assert.deepEqual(circle.problems, []);
  return { board, circle };
}
async function pressBoard(page, board, x, y, options = {}) {
  const point = pagePoint(board, x, y);
  await page.mouse.click(point.x, point.y, options);
}

describe("the main window", () => {
  test("starts with a white 300 x 303 board under the menu bar, both counts 0, nothing ticking", async () => {
    const { context, page, errors } = await heldGame();
    assert.equal(await page.title(), "Klikolov!");
    const board = await readBoard(page);
    assert.deepEqual([board.width, board.height, board.scale], [300, 303, 1]);
    assert.deepEqual([...board.others(WHITE).keys()], [], "all white");
    assert.deepEqual(await counts(page), ["0", "0"]);
    // The menu bar's menus in order, each with its items and the shortcuts shown as on the desktop.
    assert.deepEqual(await page.locator("#menubar > li > .top").allTextContents(), ["Hra", "Úroveň", "Pomoc"]);
    const items = async (id) => page.locator(`#${id} [role=menuitem]`).evaluateAll((all) => all.map((i) => i.textContent));
    assert.deepEqual(await items("menu-game-items"), ["Nová hraCtrl+N", "PrerušiťCtrl+P", "KoniecCtrl+X"]);
    assert.deepEqual(await items("menu-level-items"), ["Začiatočník", "Pokročilý", "Expert"]);
    assert.deepEqual(await items("menu-help-items"), ["O hre", "Autor"]);
    // The count row at its designed places, 304 below the board's top, in Liberation Sans.
    const client = await page.locator("#client").boundingBox();
    assert.equal(board.box.y, client.y);
    for (const [id, left] of [["caught-caption", 1], ["caught", 97], ["wrong-caption", 168], ["wrong", 288]]) {
      const box = await page.locator(`#${id}`).boundingBox();
      assert.deepEqual([Math.round(box.x - client.x), Math.round(box.y - client.y)], [left, 304], id);
    }
    assert.deepEqual([client.width, client.height], [300, 328]);
    assert.ok(await page.evaluate(() => document.fonts.check('11px "Klikolov Sans"', "Počet chybných klikov:")));
    await page.clock.runFor(3000);
    assert.deepEqual([...(await readBoard(page)).others(WHITE).keys()], [], "no game runs before Nová hra");
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a game from the menu: a circle of exact pixels a second later; a catch, a wrong click, the outline", async () => {
    const { context, page, errors } = await heldGame();
    await choose(page, "Hra", "Nová hra");
    await page.clock.runFor(999);
    assert.equal((await readBoard(page)).boundsOfAllBut(WHITE), null, "no circle before the second is up");
    const { board, circle } = await nextCircle(page);
    // A press on the black outline is a wrong click, and so is one on white.
    const [ox, oy] = circle.black.find(([x, y]) => y === circle.top);
    await pressBoard(page, board, ox, oy);
    assert.deepEqual(await counts(page), ["0", "1"]);
    await pressBoard(page, board, circle.left - 5 < 0 ? circle.left + 30 : circle.left - 5, circle.top);
    assert.deepEqual(await counts(page), ["0", "2"]);
    await pressBoard(page, board, ...circle.centre);
    assert.deepEqual(await counts(page), ["1", "2"]);
    assert.deepEqual([...(await readBoard(page)).others(WHITE).keys()], [], "a catch wipes the board");
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("every button counts: the right button catches, a double-click is two presses, a tap catches", async () => {
    const { context, page } = await heldGame({ hasTouch: true });
    await page.keyboard.press("Control+N");
    let { board, circle } = await nextCircle(page);
    await pressBoard(page, board, ...circle.centre, { button: "right" });
    assert.deepEqual(await counts(page), ["1", "0"]);
    assert.equal(await page.locator(".menu:visible").count(), 0, "no menu of the browser's or the game's");
    await pressBoard(page, board, 5, 5, { clickCount: 2 });
    await pressBoard(page, board, 5, 5, { button: "middle" });
    assert.deepEqual(await counts(page), ["1", "3"]);
    ({ board, circle } = await nextCircle(page));
    const point = pagePoint(board, ...circle.centre);
    await page.touchscreen.tap(point.x, point.y);
    assert.deepEqual(await counts(page), ["2", "3"]);
    await context.close();
  });

  test("a game is twenty circles a second apart; the last stays", async () => {
    const { context, page } = await heldGame();
    await page.keyboard.press("Control+N");
    let previous = null;
    for (let n = 1; n <= 20; n++) {
      await page.clock.runFor(999);
      const before = circleOn(await readBoard(page));
      assert.deepEqual(before && [before.left, before.top], previous && [previous.left, previous.top], `circle ${n} not early`);
      await page.clock.runFor(1);
      const now = circleOn(await readBoard(page));
      assert.ok(now && now.problems.length === 0, `circle ${n}`);
      previous = now;
    }
    await page.clock.runFor(5000);
    const last = circleOn(await readBoard(page));
    assert.deepEqual([last.left, last.top], [previous.left, previous.top], "no 21st circle; the 20th stays");
    await context.close();
  });

  test("\"Koniec Hry\" stops the circles and blocks the board and the menus until OK; Return answers it", async () => {
    const { context, page } = await heldGame();
    await choose(page, "Hra", "Nová hra");
    const { board } = await nextCircle(page);
    await page.keyboard.press("Control+P");
    const box = page.getByRole("dialog", { name: "Koniec Hry" });
    await box.waitFor();
    assert.equal(await box.locator("#message-text").innerText(), "Hra bola uspešne ukončená!\nVývojový kolektív");
    await pressBoard(page, board, 5, 5);
    await page.mouse.click((await page.locator("#menu-level").boundingBox()).x + 5, 8);
    await page.keyboard.press("Control+N");
    assert.deepEqual(await counts(page), ["0", "0"], "the board took no press while the box waited");
    assert.equal(await page.locator(".menu:visible").count(), 0, "no menu opened");
    await page.keyboard.press("Enter");
    await waitFor(async () => !(await box.isVisible()), { what: "the box to close" });
    const circle = circleOn(await readBoard(page));
    await page.clock.runFor(3000);
    assert.deepEqual(circleOn(await readBoard(page)).centre, circle.centre, "no tick after Prerušiť");
    await pressBoard(page, board, 5, 5);
    assert.deepEqual(await counts(page), ["0", "1"], "the board takes presses again");
    // OK with the pointer answers it too.
    await choose(page, "Hra", "Prerušiť");
    await box.getByRole("button", { name: "OK" }).click();
    assert.equal(await box.isVisible(), false);
    await context.close();
  });

  test("the levels size the window and the board: 300, 500, 700 square; a game goes on", async () => {
    const { context, page } = await heldGame();
    await page.keyboard.press("Control+N");
    await nextCircle(page);
    for (const [level, side] of [["Pokročilý", 500], ["Expert", 700], ["Začiatočník", 300]]) {
      await choose(page, "Úroveň", level);
      const board = await readBoard(page);
      assert.deepEqual([board.width, board.height], [side, side], level);
      assert.deepEqual([...board.others(WHITE).keys()], [], "a fresh white board");
      const client = await page.locator("#client").boundingBox();
      assert.deepEqual([client.width, client.height], [side, side + 28]);
      const label = await page.locator("#wrong").boundingBox();
      assert.deepEqual([Math.round(label.x - client.x), Math.round(label.y - client.y)], [288, side + 4]);
      const { circle } = await nextCircle(page);
      assert.ok(circle.left <= side - 26 && circle.top <= side - 26);
    }
    await context.close();
  });

  test("no text of the count row overlaps or leaves the window, whatever the count and the level", async () => {
    const { context, page } = await heldGame();
    const board = await readBoard(page);
    for (let i = 0; i < 1000; i++) await pressBoard(page, board, 1 + (i % 50), 1);
    assert.deepEqual(await counts(page), ["0", "1000"]);
    for (const level of ["Začiatočník", "Expert"]) {
      await choose(page, "Úroveň", level);
      const client = await page.locator("#client").boundingBox();
      const boxes = [];
      for (const id of ["caught-caption", "caught", "wrong-caption", "wrong"]) {
        const range = await page.locator(`#${id}`).evaluate((e) => { const r = document.createRange(); r.selectNodeContents(e); const b = r.getBoundingClientRect(); return { x: b.x, right: b.right }; });
        boxes.push(range);
      }
      for (let i = 1; i < boxes.length; i++) assert.ok(boxes[i].x >= boxes[i - 1].right, `${level}: text ${i} starts after text ${i - 1}`);
      assert.ok(boxes[3].right <= client.x + client.width, `${level}: the count ends inside the window`);
    }
    await context.close();
  });
});

describe("the information windows", () => {
  test("\"O hre\" chosen twice is one window, unchanged where the player left it, in front", async () => {
    const { context, page } = await heldGame();
    await choose(page, "Pomoc", "O hre");
    const about = page.getByRole("dialog", { name: "O hre" });
    const first = await about.boundingBox();
    assert.deepEqual([first.x, first.y], [84, 100]);
    // The player drags it by its title bar, then brings "Autor" over it.
    await page.mouse.move(first.x + 60, first.y + 8);
    await page.mouse.down();
    await page.mouse.move(first.x + 100, first.y + 48, { steps: 4 });
    await page.mouse.up();
    await choose(page, "Pomoc", "Autor");
    await choose(page, "Pomoc", "O hre");
    assert.equal(await page.getByRole("dialog", { name: "O hre" }).count(), 1);
    const second = await about.boundingBox();
    assert.deepEqual([second.x, second.y], [first.x + 40, first.y + 40]);
    const zIndex = (name) => page.getByRole("dialog", { name }).evaluate((e) => Number(getComputedStyle(e).zIndex));
    assert.ok((await zIndex("O hre")) > (await zIndex("Autor")), "in front");
    assert.deepEqual(await about.locator("p").allInnerTexts(), ["Klikolov!", "Verzia 1.1.15", "Kliknutím na kruh ho chytíte.", "Neklikajte zbytočne!"]);
    // OK hides it; chosen again it is where it was.
    await about.getByRole("button", { name: "OK" }).click();
    assert.equal(await about.isVisible(), false);
    await choose(page, "Pomoc", "O hre");
    assert.deepEqual(Object.values(await about.boundingBox()).slice(0, 2), [second.x, second.y]);
    await context.close();
  });

  test("both information windows open beside a running game, which goes on and takes presses", async () => {
    const { context, page } = await heldGame();
    await page.keyboard.press("Control+N");
    // The player puts them beside the board, one under the other.
    for (const [name, y] of [["O hre", 0], ["Autor", 160]]) {
      await choose(page, "Pomoc", name);
      const box = await page.getByRole("dialog", { name }).boundingBox();
      await page.mouse.move(box.x + 60, box.y + 8);
      await page.mouse.down();
      await page.mouse.move(box.x + 60 + 320 - box.x, y + 8, { steps: 4 });
      await page.mouse.up();
    }
    for (let n = 0; n < 3; n++) {
      const { board, circle } = await nextCircle(page);
      assert.ok(await page.getByRole("dialog", { name: "O hre" }).isVisible());
      assert.ok(await page.getByRole("dialog", { name: "Autor" }).isVisible());
      await pressBoard(page, board, ...circle.centre);
      assert.deepEqual(await counts(page), [String(n + 1), "0"]);
    }
    // The presses made the game's window the active one again: its shortcuts are back.
    await page.keyboard.press("Control+P");
    await page.getByRole("dialog", { name: "Koniec Hry" }).waitFor({ timeout: 2000 });
    await page.keyboard.press("Enter");
    assert.deepEqual(await page.getByRole("dialog", { name: "Autor" }).locator("p").allTextContents(),
      ["Tím Klikolov", "Odborný poradca:", "Tím Klikolov", "Pripomienky a návrhy k tejto hre píšte na:", "klikolov@example.org"]);
    await context.close();
  });
});

describe("ending the game", () => {
  for (const how of ["menu", "Ctrl+X"]) {
    test(`Koniec (${how}) in a tab: nothing of the game runs any more, and the page says how to come back`, async () => {
      const { context, page } = await heldGame();
      await page.goto("about:blank");  // a tab with history may not be closed by its page
      await page.goBack();
      await page.locator("#board").waitFor();
      await page.keyboard.press("Control+N");
      await nextCircle(page);
      if (how === "menu") await choose(page, "Hra", "Koniec");
      else await page.keyboard.press("Control+X");
      const line = page.locator("#ended");
      await line.waitFor();
      assert.equal(await line.innerText(), "Hra Klikolov! je ukončená; znova ju spustíte obnovením stránky.");
      assert.equal(await page.locator("#board").count(), 0, "the window is gone");
      assert.equal(await page.evaluate(() => page.figures().ticks.length), 1);
      await page.clock.runFor(5000);
      assert.equal(await page.evaluate(() => page.figures().ticks.length), 1, "no tick after Koniec");
      await page.getByRole("link", { name: "obnovením stránky" }).click();
      await page.locator("#board").waitFor();
      await context.close();
    });
  }
});

describe("errors", () => {
  test("an error in the rules shows in one box; the game goes on", async () => {
    const { context, page } = await heldGame();
    // The clock the rules read fails for a while: on every tick, while the box is up.
    await page.evaluate(() => {
      const now = Date.now;
      window.clockFails = false;
      Date.now = () => { if (window.clockFails) throw new Error("Hodiny stoja"); return now(); };
    });
    await page.keyboard.press("Control+N");
    await nextCircle(page);
    await page.evaluate(() => { window.clockFails = true; });
    await page.clock.runFor(3000);
    const box = page.getByRole("dialog", { name: "klikolov" });
    assert.equal(await box.locator("#error-text").innerText(), "Error: Hodiny stoja");
    assert.equal(await page.locator("dialog[open]").count(), 1, "one box");
    assert.equal(await page.evaluate(() => page.figures().ticks.length), 4, "the timer went on");
    await page.evaluate(() => { window.clockFails = false; });
    await page.keyboard.press("Enter");
    assert.equal(await box.isVisible(), false);
    const { board, circle } = await nextCircle(page);
    await pressBoard(page, board, ...circle.centre);
    assert.deepEqual(await counts(page), ["1", "0"]);
    await context.close();
  });

  test("a browser without WebAssembly gets one Slovak line", async () => {
    // V8 without its compilers has no WebAssembly (as under a policy that forbids them).
    const noWasm = await launch({ args: ["--js-flags=--jitless"] });
    const page = await noWasm.newPage();
    await page.goto(singleUrl);
    const line = page.locator("#no-wasm");
    await line.waitFor();
    assert.match(await line.innerText(), /^Tento prehliadač nevie spúšťať WebAssembly/);
    assert.equal(await page.locator("#game").isVisible(), false);
    assert.equal(await page.locator("dialog[open]").count(), 0, "no error box besides");
    assert.equal(await page.locator("body > .line:visible").count(), 1);
    await noWasm.close();
  });
});

describe("screens", () => {
  for (const [ratio, scale] of [[2, 2], [1.5, 1], [1.75, 2], [3, 3]]) {
    test(`at a device pixel ratio of ${ratio} each board pixel is ${scale} x ${scale} device pixels, the circle exact`, async () => {
      const { context, page } = await heldGame({ deviceScaleFactor: ratio });
      await page.keyboard.press("Control+N");
      const { board, circle } = await nextCircle(page);
      assert.deepEqual([board.scale, board.width, board.height], [scale, 300, 303]);
      await pressBoard(page, board, ...circle.centre);
      assert.deepEqual(await counts(page), ["1", "0"]);
      await context.close();
    });
  }

  test("on a phone the page scrolls to every part of Expert's board and to every menu, never scaled unevenly", async () => {
    const { context, page } = await heldGame({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await page.getByRole("menuitem", { name: "Úroveň" }).tap();
    await page.getByRole("menuitem", { name: "Expert" }).tap();
    const size = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.scrollHeight]);
    assert.ok(size[0] > 360 && size[1] > 640, "the page is larger than the screen");
    await page.evaluate(() => window.scrollTo(10000, 10000));
    const board = await page.locator("#board").boundingBox();
    // The board's far corner is on screen now, and a tap there is a press on the board's last pixel.
    const unit = board.width / 700;
    await page.touchscreen.tap(board.x + 699.5 * unit, board.y + 699.5 * unit);
    assert.deepEqual(await counts(page), ["0", "1"]);
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.getByRole("menuitem", { name: "Pomoc" }).tap();
    await page.getByRole("menuitem", { name: "Autor" }).tap();
    assert.ok(await page.getByRole("dialog", { name: "Autor" }).isVisible());
    await context.close();
  });
});

describe("what a screen reader meets", () => {
  test("the board with what to do, counts with captions, a change announced, dialogs and menus", async () => {
    // axe-core waits on timers of its own: the page's clock runs here.
    const { context, page } = await openGame(browser);
    const board = page.getByRole("img", { name: "Hracia plocha" });
    assert.match(await board.getAttribute("aria-describedby").then((id) => page.locator(`#${id}`).textContent()), /Kliknutím na kruh ho chytíte/);
    assert.equal(await page.getByRole("status", { name: "Počet chytených: 0" }).count(), 1);
    assert.equal(await page.getByRole("status", { name: "Počet chybných klikov: 0" }).count(), 1);
    assert.equal(await page.getByRole("menubar").getByRole("menuitem").count(), 3);
    const b = await readBoard(page);
    await pressBoard(page, b, 3, 3);
    assert.equal(await page.getByRole("status", { name: "Počet chybných klikov: 1" }).count(), 1);
    assert.equal(await page.locator("#announcer").textContent(), "Počet chybných klikov: 1");
    assert.equal(await page.locator("#announcer").getAttribute("aria-live"), "polite");
    // The menus from the keyboard: a menu of items, Escape back to the bar.
    await page.locator("#menu-game").focus();
    await page.keyboard.press("ArrowDown");
    assert.equal(await page.getByRole("menu", { name: "Hra" }).isVisible(), true);
    assert.equal(await page.evaluate(() => document.activeElement.textContent), "Nová hraCtrl+N");
    await page.keyboard.press("ArrowRight");
    assert.equal(await page.getByRole("menu", { name: "Úroveň" }).isVisible(), true);
    await page.keyboard.press("Escape");
    assert.equal(await page.locator(".menu:visible").count(), 0);

    await page.addScriptTag({ content: axeSource });
    const violations = async (what) => {
      const result = await page.evaluate(async () => (await axe.run(document)).violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(" ")}`));
      assert.deepEqual(result, [], what);
    };
    await violations("the main window");
    await page.locator("#menu-help").click();
    await violations("a menu open");
    await page.getByRole("menuitem", { name: "O hre" }).click();
    await choose(page, "Pomoc", "Autor");
    await violations("both information windows");
    await page.keyboard.press("Control+P");
    await violations("Koniec Hry");
    await context.close();
  });
});

describe("the outputs", () => {
  test("the single file weighs at most 100 KB with its font, and asks for nothing outside itself", async () => {
    assert.ok(fs.statSync(singleFile).size <= 100 * 1024, `${fs.statSync(singleFile).size} bytes`);
    const { context, page } = await heldGame();
    const requests = [];
    page.on("request", (r) => requests.push(r.url()));
    await page.reload();
    await page.locator("#board").waitFor();
    assert.deepEqual(requests.filter((url) => !url.startsWith("file:") && !url.startsWith("data:")), []);
    assert.deepEqual(await context.cookies(), []);
    assert.equal(await page.evaluate(() => localStorage.length + sessionStorage.length), 0);
    await context.close();
  });

  test("the site: a manifest with the icons, standalone; the service worker keeps only the app's files and starts it offline", async () => {
    const site = await serveSite();
    try {
      const { context, page } = await heldGame({ url: site.url });
      const manifest = await (await page.request.get(new URL("manifest.webmanifest", site.url).href)).json();
      assert.equal(manifest.name, "Klikolov!");
      assert.equal(manifest.display, "standalone");
      assert.ok(manifest.icons.some((i) => i.sizes === "256x256") && manifest.icons.some((i) => i.src === "klikolov.svg"));
      for (const icon of manifest.icons) assert.equal((await page.request.get(new URL(icon.src, site.url).href)).status(), 200, icon.src);
      await page.evaluate(() => navigator.serviceWorker.ready);
      const kept = await page.evaluate(async () => {
        const names = await caches.keys();
        const all = [];
        for (const name of names) for (const r of await (await caches.open(name)).keys()) all.push(new URL(r.url).pathname);
        return { names, files: all.sort() };
      });
      assert.equal(kept.names.length, 1);
      assert.deepEqual(kept.files, ["/", "/index.html", "/index.js", "/index.wasm", "/klikolov-256.png", "/klikolov-32.png",
        "/klikolov-48.png", "/klikolov.svg", "/manifest.webmanifest"].sort());
      // A game played leaves nothing behind in the cache.
      await page.keyboard.press("Control+N");
      await nextCircle(page);
      assert.equal(await page.evaluate(async () => (await (await caches.open((await caches.keys())[0])).keys()).length), kept.files.length);
      await context.setOffline(true);
      await site.close();
      await page.reload();
      await page.locator("#board").waitFor({ state: "visible" });
      await page.keyboard.press("Control+N");
      await nextCircle(page);
      await context.close();
    } finally {
      await site.close().catch(() => {});
    }
  });
});
