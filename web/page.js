// The page's side of the game: the window the rules draw in and the input they get. emscripten
// puts this before its own script, in the same scope, so it can call the game's entry points
// (_klikolov_*) and read its memory (HEAPU8). Nothing here is kept anywhere or sent anywhere.
"use strict";

var page = (() => {
  const $ = (id) => document.getElementById(id);
  const root = document.documentElement;
  const game = $("game");
  const client = $("client");
  const board = $("board");
  const context = board.getContext("2d", { alpha: false });
  const messageBox = $("message");
  const errorBox = $("error");
  const countRow = [
    { caption: $("caught-caption"), count: $("caught"), captionLeft: 1, countLeft: 97 },
    { caption: $("wrong-caption"), count: $("wrong"), captionLeft: 168, countLeft: 288 },
  ];
  const kCountGap = 6;  // the least room between a count and the caption after it
  // A count's width in window pixels, measured without laying out the page.
  const measure = document.createElement("canvas").getContext("2d");
  measure.font = `11px ${getComputedStyle(document.body).fontFamily}`;
  const kTickMilliseconds = 1000;

  let ended = false;
  let clientWidth = 300;
  let unit = 1;  // CSS pixels per window pixel
  let topmost = 10;  // the information window in front

  // Each window pixel is a whole number of device pixels: the device's scale rounded, 1.5 down
  // to 1 and 1.75 up to 2, as the desktop game rounds a display scale.
  function fitScale() {
    const ratio = window.devicePixelRatio || 1;
    const devicePixels = Math.max(1, Math.ceil(ratio - 0.5));
    unit = devicePixels / ratio;
    root.style.setProperty("--u", `${unit}px`);
    matchMedia(`(resolution: ${ratio}dppx)`).addEventListener("change", fitScale, { once: true });
  }

  // --- where the page hands control to the game: every error stops here, in the error box ---
  function call(entry, ...args) {
    if (ended) return;
    const stack = typeof stackSave === "function" ? stackSave() : 0;
    try {
      entry(...args);
    } catch (error) {
      if (typeof stackRestore === "function") stackRestore(stack);
      showError(error && error.message ? `${error.name}: ${error.message}` : String(error));
    }
  }

  function showError(text) {
    if (ended) return;
    // One box: an error while it is up shows the latest text in it.
    $("error-text").textContent = text;
    if (!errorBox.open) errorBox.showModal();
  }

  // --- the tick timer: on a fixed beat from the moment it was switched on ---
  let timer = 0;
  let beatStart = 0;
  let beats = 0;
  function setTicking(on) {
    clearTimeout(timer);
    timer = 0;
    if (!on) return;
    beatStart = performance.now();
    beats = 0;
    schedule();
  }
  function schedule() {
    // A late beat is not made up for: the next one is the next still to come.
    const now = performance.now();
    do beats++; while (beatStart + beats * kTickMilliseconds <= now);
    timer = setTimeout(onBeat, beatStart + beats * kTickMilliseconds - now);
  }
  function onBeat() {
    timer = 0;
    ticksSeen.push(performance.now() - beatStart);
    call(_klikolov_tick);
    // The rules switch the timer off on the last circle, or an error left it as it was.
    if (timer === 0 && ticking) schedule();
  }
  let ticking = false;
  const ticksSeen = [];

  // --- the counts: at their designed places, a count too long for its place moved left whole ---
  // A new count is laid out once the rules have returned, so that a catch shows the wiped board
  // first, the picture the player watches; both are on screen in the same frame.
  const countsToShow = [];
  function showCount(which, text) {
    if (!countsToShow.length) queueMicrotask(showNewCounts);
    countsToShow.push({ which, text });
  }
  function showNewCounts() {
    for (const shown of countsToShow.splice(0)) {  // no destructuring: emscripten 3.1.6 mangles it
      const pair = countRow[shown.which];
      pair.count.textContent = shown.text;
      $("announcer").textContent = `${pair.caption.textContent} ${shown.text}`;
    }
    placeCounts();
  }
  function placeCounts() {
    let limit = clientWidth;
    for (let i = countRow.length - 1; i >= 0; i--) {
      const pair = countRow[i];
      const advance = Math.ceil(measure.measureText(pair.count.textContent).width - 0.01);
      const countLeft = Math.min(pair.countLeft, limit - advance);
      const captionLeft = pair.captionLeft - (pair.countLeft - countLeft);
      pair.count.style.setProperty("--x", countLeft);
      pair.caption.style.setProperty("--x", captionLeft);
      limit = captionLeft - kCountGap;
    }
  }

  // --- the window and the board ---
  function setClientSize(width, height) {
    clientWidth = width;
    root.style.setProperty("--client-width", width);
    root.style.setProperty("--client-height", height);
    placeCounts();
    fitAppWindow();
  }
  function setBoardSize(width, height) {
    board.width = width;
    board.height = height;
    root.style.setProperty("--board-width", width);
    root.style.setProperty("--board-height", height);
  }
  function placeCountRow(top) {
    for (const pair of countRow) for (const label of [pair.caption, pair.count]) label.style.setProperty("--y", top);
  }
  // The changed rectangle straight from the picture's memory: no copy of our own.
  function showPicture(pixels, pictureWidth, pictureHeight, left, top, right, bottom) {
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, pictureWidth * pictureHeight * 4);
    context.putImageData(new ImageData(bytes, pictureWidth, pictureHeight), 0, 0, left, top, right - left, bottom - top);
    drawnAt = performance.now();
    if (!drawn++) firstDrawnAt = drawnAt;
  }
  let drawn = 0, drawnAt = 0, firstDrawnAt = 0;

  // An installed app has a window of its own: it takes the game window's size, as on the desktop.
  // Before the window is on screen it has no outer size yet; it is fitted once it has one.
  let appWindowWatched = false;
  function fitAppWindow() {
    if (!matchMedia("(display-mode: standalone)").matches && !matchMedia("(display-mode: minimal-ui)").matches) return;
    if (!appWindowWatched) {
      // Its frame may come later and take room from the page; a window the player resized is
      // fitted again, as the desktop window keeps its size.
      appWindowWatched = true;
      window.addEventListener("resize", () => requestAnimationFrame(fitAppWindow));
    }
    if (!window.outerWidth || !window.innerWidth) {
      fitAgainSoon();
      return;
    }
    const rect = game.getBoundingClientRect();
    const width = Math.ceil(rect.width) + Math.max(0, window.outerWidth - window.innerWidth);
    const height = Math.ceil(rect.height) + Math.max(0, window.outerHeight - window.innerHeight);
    if (width === window.outerWidth && height === window.outerHeight) {
      fitTries = 0;
      return;
    }
    try {
      window.resizeTo(width, height);
    } catch (error) {
      // The browser keeps the window's size: the page scrolls.
    }
    fitAgainSoon();
  }
  // A window asked for its size before the window system has shown it may stay as it was, with no
  // resize to say so: the fit is tried again on the frames that follow, for about two seconds.
  let fitTries = 0;
  function fitAgainSoon() {
    if (fitTries++ < 120) requestAnimationFrame(fitAppWindow);
  }

  function showMessage(text, caption) {
    $("message-title").textContent = caption;
    $("message-text").textContent = text;
    closeMenus();
    messageBox.showModal();
    messageBox.querySelector(".ok").focus();
  }
  for (const box of [messageBox, errorBox]) {
    box.querySelector(".ok").addEventListener("click", () => box.close());
    box.addEventListener("keydown", (event) => {
      if (event.key === "Enter") {
        event.preventDefault();
        box.close();
      }
    });
  }
  // While a box waits for its answer, the game takes no input at all.
  const blocked = () => messageBox.open || errorBox.open;

  // --- the board takes presses of any button, finger or pen ---
  let buttonsDown = 0;
  function pressAt(event) {
    const rect = board.getBoundingClientRect();
    const x = Math.floor((event.clientX - rect.left) / unit);
    const y = Math.floor((event.clientY - rect.top) / unit);
    if (x < 0 || y < 0 || x >= board.width || y >= board.height) return;
    pressedAt = event.timeStamp;
    pressHandledAt = performance.now();
    call(_klikolov_press, x, y);
  }
  let pressedAt = 0, pressHandledAt = 0;
  board.addEventListener("pointerdown", (event) => {
    event.preventDefault();  // no text selection, no middle-button scrolling, no focus change
    if (ended || blocked()) return;
    buttonsDown = event.buttons;
    pressAt(event);
    // The press activates the game's window, as on the desktop: its shortcuts are back.
    if (document.activeElement !== game) game.focus({ preventScroll: true });
  });
  // A second button pressed while one is held comes as a move with one more button down.
  board.addEventListener("pointermove", (event) => {
    const added = event.buttons & ~buttonsDown;
    buttonsDown = event.buttons;
    if (added && event.pointerType === "mouse" && !ended && !blocked()) pressAt(event);
  });
  board.addEventListener("pointerup", (event) => { buttonsDown = event.buttons; });
  board.addEventListener("contextmenu", (event) => event.preventDefault());

  // --- the menus ---
  const tops = [...document.querySelectorAll("#menubar .top")];
  const menuOf = (top) => $(top.getAttribute("aria-controls"));
  const itemsOf = (top) => [...menuOf(top).querySelectorAll('[role="menuitem"]')];
  const openTop = () => tops.find((top) => top.getAttribute("aria-expanded") === "true");
  function openMenu(top, focusFirst) {
    closeMenus();
    top.setAttribute("aria-expanded", "true");
    menuOf(top).hidden = false;
    focusTop(top);
    if (focusFirst) itemsOf(top)[0].focus();
  }
  function closeMenus() {
    for (const top of tops) {
      top.setAttribute("aria-expanded", "false");
      menuOf(top).hidden = true;
    }
  }
  function focusTop(top) {
    for (const t of tops) t.tabIndex = t === top ? 0 : -1;
    top.focus();
  }
  for (const top of tops) {
    top.addEventListener("pointerdown", (event) => {
      event.preventDefault();
      if (ended || blocked()) return;
      if (openTop() === top) closeMenus();
      else openMenu(top, false);
    });
    top.addEventListener("click", (event) => {
      // From the keyboard (Enter, Space); a pointer opened it on the press.
      if (event.detail === 0) openMenu(top, true);
    });
    top.addEventListener("pointerenter", () => {
      const open = openTop();
      if (open && open !== top) openMenu(top, false);
    });
  }
  document.getElementById("menubar").addEventListener("keydown", (event) => {
    const top = openTop() || tops.find((t) => t === document.activeElement);
    if (!top) return;
    const index = tops.indexOf(top);
    const items = itemsOf(top);
    const item = items.indexOf(document.activeElement);
    const step = { ArrowRight: 1, ArrowLeft: -1 }[event.key];
    if (step) {
      const next = tops[(index + step + tops.length) % tops.length];
      if (openTop()) openMenu(next, true);
      else focusTop(next);
    } else if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      const down = event.key === "ArrowDown";
      if (!openTop()) openMenu(top, true);
      else items[(item + (down ? 1 : -1) + items.length) % items.length].focus();
    } else if (event.key === "Escape") {
      closeMenus();
      focusTop(top);
    } else if ((event.key === "Enter" || event.key === " ") && item >= 0) {
      activate(items[item].dataset.action);
    } else {
      return;
    }
    event.preventDefault();
  });
  for (const item of document.querySelectorAll('.menu [role="menuitem"]')) {
    item.addEventListener("click", () => activate(item.dataset.action));
    item.addEventListener("pointerenter", () => item.focus());
  }
  // A press anywhere else closes an open menu and goes no further, as on the desktop.
  document.addEventListener("pointerdown", (event) => {
    if (openTop() && !event.target.closest("#menubar")) {
      closeMenus();
      event.preventDefault();
      event.stopPropagation();
    }
  }, true);

  function activate(action) {
    closeMenus();
    if (ended || blocked()) return;
    switch (action) {
      case "new-game": call(_klikolov_new_game); break;
      case "interrupt": call(_klikolov_interrupt); break;
      case "exit": end(); break;
      case "level-0": case "level-1": case "level-2": call(_klikolov_set_level, Number(action.slice(-1))); break;
      case "about": showInfo($("about")); break;
      case "author": showInfo($("author")); break;
    }
  }

  // --- the shortcuts, wherever the browser lets the page have them ---
  const shortcuts = { n: "new-game", p: "interrupt", x: "exit" };
  window.addEventListener("keydown", (event) => {
    if (!event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return;
    const key = /^[a-z]$/i.test(event.key) ? event.key.toLowerCase() : event.code.replace(/^Key/, "").toLowerCase();
    const action = shortcuts[key];
    if (!action) return;
    event.preventDefault();  // no new window, no printing, no cutting
    // They are the game window's: in "O hre" or "Autor" they do nothing, as on the desktop.
    if (event.target instanceof Element && event.target.closest(".info")) return;
    if (!event.repeat) activate(action);
  }, true);

  // --- "O hre" and "Autor": one of each, modeless, where the player left it ---
  for (const info of document.querySelectorAll(".info")) {
    info.style.setProperty("--left", 84);
    info.style.setProperty("--top", 100);
    for (const button of info.querySelectorAll(".ok, .close")) button.addEventListener("click", () => hideInfo(info));
    info.addEventListener("pointerdown", () => raise(info));
    const bar = info.querySelector(".titlebar");
    bar.addEventListener("pointerdown", (event) => {
      if (event.target.closest("button") || event.button !== 0) return;
      event.preventDefault();
      bar.setPointerCapture(event.pointerId);
      const start = { x: event.clientX, y: event.clientY,
        left: Number(info.style.getPropertyValue("--left")), top: Number(info.style.getPropertyValue("--top")) };
      const move = (e) => {
        info.style.setProperty("--left", Math.round(start.left + (e.clientX - start.x) / unit));
        info.style.setProperty("--top", Math.max(0, Math.round(start.top + (e.clientY - start.y) / unit)));
      };
      bar.addEventListener("pointermove", move);
      bar.addEventListener("lostpointercapture", () => bar.removeEventListener("pointermove", move), { once: true });
    });
  }
  function raise(info) { info.style.zIndex = ++topmost; }
  function showInfo(info) {
    info.hidden = false;
    raise(info);
    info.querySelector(".ok").focus();
  }
  function hideInfo(info) {
    info.hidden = true;
    game.focus({ preventScroll: true });
  }

  // --- "Koniec": the game ends as far as a page can ---
  function end() {
    ended = true;
    clearTimeout(timer);
    timer = 0;
    for (const box of [messageBox, errorBox]) if (box.open) box.close();
    game.remove();
    // An app window, or a tab the page opened alone, closes; any other tab says how to come back.
    window.close();
    $("ended").hidden = false;
    $("reload").addEventListener("click", (event) => {
      event.preventDefault();
      location.reload();
    });
  }

  // --- start-up ---
  fitScale();
  if (typeof klikolovSite !== "undefined" && klikolovSite && "serviceWorker" in navigator && /^https?:$/.test(location.protocol))
    navigator.serviceWorker.register("service-worker.js").catch(() => {});

  // A text the game lends as UTF-8 bytes in its memory.
  const decoder = new TextDecoder();
  const text = (pointer, length) => decoder.decode(HEAPU8.subarray(pointer, pointer + length));

  return {
    text,
    showCount,
    setTicking: (on) => { ticking = on; setTicking(on); },
    showMessage,
    millisecondsOfDay: () => Date.now() % 86400000,
    setClientSize,
    setBoardSize,
    placeCountRow,
    showPicture,
    showError,
    ready() {
      game.hidden = false;
      placeCounts();
      // Once the font is there, the counts are measured in it.
      document.fonts.ready.then(() => { measure.font = `11px ${getComputedStyle(document.body).fontFamily}`; placeCounts(); });
      fitAppWindow();
    },
    // What the benchmark reads: when the ticks came (ms after the timer was switched on), how
    // often and when the board was drawn (ms since the page's start) and when the last press came.
    figures: () => ({ ticks: ticksSeen.slice(), drawn, firstDrawnAt, drawnAt, pressedAt, pressHandledAt }),
  };
})();

// Without WebAssembly the page's own line says so (page.html); any other failure to start is an error.
Module["onAbort"] = (what) => {
  if (typeof WebAssembly === "object") page.showError(`Hra sa nedá spustiť: ${what}`);
};
