// The browser build in Debian's headless Chromium, driven by puppeteer-core:
// a new game hacks the school and is saved, the page is reloaded and the game
// restored; the canvas, the keys, the sound's unlock and mute button, the store's failure,
// the page's wake-ups at a prompt and the program's end are checked on the
// way; then two tabs share one store, a browser without IndexedDB, or with
// one that refuses to write, keeps its saves in memory through the page's
// own restart, and a save goes out and back in as the desktop game's
// file; phones of 320 to 390 px get whole controls of at least 44x44 px, a
// landscape phone with its keyboard up gives the screen the height, a
// phone's fractional scale shows the game's colours alone and every stroke,
// where smoothing blurred them, and the controls wear the PC's colours in
// each state. The idle figures are
// web/idle_benchmark.mjs's.
//
//   node browser_test.mjs SITE_FOLDER   (CHROMIUM=path overrides the browser;
//   DESKTOP_SAVE=path the desktop game's save tool, by default the one
//   scripts/build-web makes beside the site)
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {checkTheTitlesV, cursor, hackTheSchool, openBrowser, passIntro, restore, row, runSteps,
  saveFromMenu, screen, siteFolder, storedFile, type, waitFor, waitForPrompt, waitForRow, waitUntil}
  from './harness.mjs';

const site = siteFolder('browser_test.mjs');

const desktopSaveTool = process.env.DESKTOP_SAVE ||
  join(site, '..', '..', 'build-web-host', 'tools', 'desktop_save');
if (!existsSync(desktopSaveTool)) {
  console.error(`no ${desktopSaveTool}: run scripts/build-web (or set DESKTOP_SAVE)`);
  process.exit(2);
}

const opened = await openBrowser(site);
const {browser, url, setOnline, replaceFile, served, resetServed} = opened;
const scratch = mkdtempSync(join(tmpdir(), 'vornakester-browser-test-'));

// The bytes of VORNAKES.SAV as the desktop game saves the position.
function desktopSave(computer, money, scrambler, modem, cardGenerator) {
  const folder = mkdtempSync(join(scratch, 'desktop-'));
  execFileSync(desktopSaveTool, [folder, computer, String(money), scrambler, modem,
    String(cardGenerator)]);
  return join(folder, 'VORNAKES.SAV');
}

// Clicks "Download save" and returns the bytes the browser saved.
async function downloadSave(page) {
  const folder = mkdtempSync(join(scratch, 'download-'));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder,
    browserContextId: page.browserContext().id});
  await page.click('#download-save');
  const until = Date.now() + 10000;
  for (;;) {
    const names = readdirSync(folder);
    if (names.length === 1 && names[0] === 'VORNAKES.SAV') return readFileSync(join(folder, names[0]));
    if (Date.now() > until) throw new Error(`no download, only ${names}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Gives "Load save" the file at path, as a player picking it.
async function loadSave(page, path) {
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#load-save')]);
  await chooser.accept([path]);
}

const note = (page) => page.evaluate(() => document.getElementById('storage-note')?.textContent ?? '');

// From the dial-up menu: calls the school, which costs a dollar, and hangs up.
async function callTheSchool(page) {
  await type(page, '1\r');
  await waitForPrompt(page, 12, 'Choice (1-2):');
  await type(page, '2\r');
  await waitForPrompt(page, 18, 'Choice (1-7):');
}


// The lines of the page's log for screen readers, as Chromium's
// accessibility tree has them.
async function logLines(page) {
  const tree = await page.accessibility.snapshot({interestingOnly: false});
  let log = null;
  (function find(node) {
    if (!node || log) return;
    if (node.role === 'log') log = node;
    for (const child of node.children || []) find(child);
  })(tree);
  assert.ok(log, 'no log in the accessibility tree');
  const lines = [];
  (function text(node) {
    // Runs of blanks as one: the tree may collapse them as HTML does.
    // An element of the log holds the lines of one wait.
    if (node.role === 'StaticText' && node.name) {
      lines.push(...node.name.split('\n').map((line) => line.replace(/ +/g, ' ').trimEnd()));
    }
    for (const child of node.children || []) text(child);
  })(log);
  return {lines, name: log.name, tree};
}

// The log's lines once the last is last, as the page adds them a moment
// after the screen shows them.
async function logLinesEndingWith(page, last) {
  const until = Date.now() + 10000;
  for (;;) {
    const log = await logLines(page);
    if (log.lines.at(-1) === last) return log;
    if (Date.now() > until) throw new Error(`the log does not end with "${last}":\n${log.lines.join('\n')}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// The canvas's box on the page, its pixel size and whether the browser
// smooths it.
const canvasLook = (page) => page.evaluate(() => {
  const canvas = document.getElementById('screen');
  const box = canvas.getBoundingClientRect();
  return {left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width,
    height: box.height, pixels: canvas.width, smoothed: canvas.classList.contains('smoothed')};
});

// Pixels (one colour a number, row by row, width a row) with each run of
// equal rows, and then of equal columns, kept once, and the blank ones at
// the edges left out: a glyph drawn at any scale that neither smooths nor
// loses a stroke comes to the glyph's own.
function collapsed(pixels, width) {
  const runs = (lines) => lines.filter((line, i) => i === 0 || line.join() !== lines[i - 1].join());
  const trimmed = (lines) => {
    const blank = (line) => line.every((pixel) => pixel === line[0]);
    let first = 0;
    let end = lines.length;
    while (first < end && blank(lines[first])) ++first;
    while (end > first && blank(lines[end - 1])) --end;
    return lines.slice(first, end);
  };
  const rows = [];
  for (let at = 0; at < pixels.length; at += width) rows.push(pixels.slice(at, at + width));
  const kept = trimmed(runs(rows));
  const columns = Array.from({length: width}, (_, x) => kept.map((line) => line[x]));
  return trimmed(runs(columns)).map((column) => column.join());
}

// Chromium's emulation changes the device pixel ratio without telling the
// page's media queries, as a move to another monitor does: the test tells
// the page's query for the ratio itself, after each change of the viewport.
const keepRatioQueries = (page) => page.evaluateOnNewDocument(() => {
  const match = window.matchMedia;
  window.ratioQueries = [];
  window.matchMedia = (query) => {
    const list = match.call(window, query);
    if (query.startsWith('(resolution:')) window.ratioQueries.push(list);
    return list;
  };
});
const tellRatioChanged = (page) =>
  page.evaluate(() => window.ratioQueries.at(-1).dispatchEvent(new Event('change')));

const boxOf = (page, selector) => page.evaluate((chosen) => {
  const box = document.querySelector(chosen).getBoundingClientRect();
  return {top: box.top, bottom: box.bottom, left: box.left, right: box.right};
}, selector);

const lineUnder = (page) => page.evaluate(() => document.getElementById('message').textContent);

await runSteps(opened, async (page, step, watch) => {
  await page.evaluateOnNewDocument(() => {
    window.animationFrames = 0;
    const request = window.requestAnimationFrame;
    window.requestAnimationFrame = (callback) => {
      ++window.animationFrames;
      return request(callback);
    };
  });
  await page.goto(url + '?autostart');

  await step('the page shows the screen at a whole-number scale and takes the focus', async () => {
    await waitFor(page, 'the game to start', (rows) => rows.length > 25);
    const look = await waitUntil('the focus on the screen', () => page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const box = canvas.getBoundingClientRect();
      return {width: canvas.width, height: canvas.height, shownWidth: box.width,
        shownHeight: box.height, focused: document.activeElement === document.getElementById('typing'),
        smoothing: getComputedStyle(canvas).imageRendering};
    }), (seen) => seen.focused);
    assert.equal(look.width, 720);
    assert.equal(look.height, 400);
    assert.equal(look.shownWidth, 1440);  // 1600x1000 fits twice the screen
    assert.equal(look.shownHeight, 800);
    assert.equal(look.smoothing, 'pixelated');
    assert.ok(look.focused);
    assert.equal(await page.evaluate(() => window.vornakester.audioState()), 'none');
  });

  await step('a modifier alone passes the intro; the first key unlocks the sound', async () => {
    await passIntro(page, 'Shift');
    assert.notEqual(await page.evaluate(() => window.vornakester.audioState()), 'none');
    const rows = await screen(page);
    assert.equal(row(rows, 14), 'Choice (1-4):');  // the Shift typed nothing
  });

  await step('the log for screen readers has the new lines after a key, and the canvas a name', async () => {
    const {lines, name, tree} = await logLinesEndingWith(page, 'Choice (1-4):');
    assert.equal(name, 'Game lines');
    assert.match(lines[0], /^Keys go to the game, Tab too\. F2 leaves the screen/);
    assert.ok(lines[1].startsWith('Picture: the title VORNAKESTER'), lines.join('\n'));
    assert.ok(lines.includes('Location: Welcome Screen Computer:'), lines.join('\n'));
    assert.ok(!lines.some((line) => line.includes('▀▀')), 'the rules are not read');
    assert.equal(lines[lines.length - 1], 'Choice (1-4):');
    assert.equal(lines.filter((line) => line.trim() === '1) Start a new game').length, 1);
    const named = [];
    (function find(node) {
      if (node.name && (node.role === 'img' || node.role === 'image')) named.push(node.name);
      for (const child of node.children || []) find(child);
    })(tree);
    assert.ok(named.some((text) => text.startsWith('Vornakester, an 80 by 25 text screen')), named.join());
  });

  await step('the canvas shows the renderer\'s pixels of a cell', async () => {
    await checkTheTitlesV(page);
  });

  await step('the editing keys reach the game and neither scroll nor move the focus', async () => {
    await page.evaluate(() => {
      window.prevented = [];
      window.addEventListener('keydown', (event) => window.prevented.push(event.defaultPrevented));
    });
    await page.keyboard.press('Tab');
    const tabbed = await waitUntil('the cursor at the tab stop', () => cursor(page), (at) => at.column === 24);
    assert.equal(tabbed.column, 24);  // the tab stop after the prompt
    for (let i = 0; i < 8; ++i) await page.keyboard.press('Backspace');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.down('Control');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.up('Control');
    await waitFor(page, 'the cursor back at the entry start', async () => (await cursor(page)).column === 16);
    const state = await page.evaluate(() => ({prevented: window.prevented,
      focused: document.activeElement === document.getElementById('typing'), scrolled: window.scrollY}));
    // Tab, 8 Backspaces, Left, Ctrl (a modifier), Ctrl+Left, Ctrl+Right.
    assert.deepEqual(state.prevented, Array(13).fill(true));
    assert.ok(state.focused);
    assert.equal(state.scrolled, 0);
  });

  await step('Page Up and Page Down do not scroll; F11 and Ctrl+Shift+C stay the browser\'s', async () => {
    await page.evaluate(() => { window.prevented = []; });
    await page.keyboard.press('PageUp');
    await page.keyboard.press('PageDown');
    await page.keyboard.press('F11');
    await page.keyboard.down('Control');
    await page.keyboard.down('Shift');
    await page.keyboard.press('KeyC');
    await page.keyboard.up('Shift');
    await page.keyboard.up('Control');
    const prevented = await page.evaluate(() => window.prevented);
    // Page Up, Page Down, F11, then Ctrl, Shift (modifiers go to the game) and C.
    assert.deepEqual(prevented, [true, true, false, true, true, false]);
    // A key typed after them shows once the game has taken every key before it.
    await type(page, '4');
    await waitFor(page, 'the 4 typed after them', (rows) =>
      row(rows, 14) === 'Choice (1-4):  4' || rows.some((line) => line.includes('*Break*')));
    assert.ok(!(await screen(page)).some((line) => line.includes('*Break*')));
    await page.keyboard.press('Backspace');
    await waitFor(page, 'the entry emptied', (rows) => row(rows, 14) === 'Choice (1-4):');
  });

  await step('the full-screen button fills the screen and leaves it again', async () => {
    // The page names the button anew in its fullscreenchange listener, a
    // moment after the browser has changed fullScreenElement.
    const look = () => page.evaluate(() => ({
      full: document.fullscreenElement === document.documentElement,
      label: document.getElementById('full-screen').textContent,
      focused: document.activeElement === document.getElementById('typing')}));
    await page.click('#full-screen');
    const filled = await waitUntil('the full screen and its label', look,
      (seen) => seen.full && seen.label === 'Leave full screen');
    assert.equal(filled.label, 'Leave full screen');
    await page.click('#full-screen');
    const left = await waitUntil('the window again and its label', look,
      (seen) => !seen.full && seen.label === 'Full screen' && seen.focused);
    assert.equal(left.label, 'Full screen');
    assert.ok(left.focused);
  });

  await step('a new game dials the school, with its tune, and hacks it by halving', async () => {
    await type(page, '1\r');
    await waitForPrompt(page, 18, 'Choice (1-7):');
    const rows = await hackTheSchool(page);
    assert.match(row(rows, 4), /^Money: {2}264\b/);
  });

  await step('the save is stored whole in IndexedDB', async () => {
    // Start-up made the file, empty, as on the desktop.
    assert.equal(await storedFile(page, 'VORNAKES.SAV'), '');
    await type(page, '6');
    await waitForPrompt(page, 18, 'Choice (1-7):  6');
    await type(page, '\r');
    await waitForRow(page, 7, 'Your game has been saved!');
    assert.equal(await storedFile(page, 'VORNAKES.SAV'), '"486 Laptop",264,"None","9.6 Baud",1\r\n');
  });

  await step('after a reload the saved game is restored; the log stays off as it was left', async () => {
    await page.click('#read-lines');
    await page.reload();
    await passIntro(page, 'ArrowLeft');
    // The remembered choices are read after the first frame.
    const checked = await waitUntil('the log off as it was left', () =>
      page.evaluate(() => document.getElementById('read-lines').checked), (value) => value === false);
    assert.equal(checked, false);
    assert.deepEqual((await logLines(page)).lines, []);
    await page.click('#read-lines');
    await type(page, '2\r');
    await waitForRow(page, 6, 'Your game has been restored to its last saved position!');
    await waitFor(page, 'the log on again', async () => (await logLines(page)).lines.includes(
      'Your game has been restored to its last saved position!'));
    await page.keyboard.press('Space');
    const rows = await waitForPrompt(page, 18, 'Choice (1-7):');
    assert.match(row(rows, 3), /^Location: Dail Up Menu/);
    assert.match(row(rows, 4), /^Money: {2}264\b/);
    assert.ok(row(rows, 3).includes('Computer: 486 Laptop'));
  });

  await step('at a prompt the page wakes only for the blinking cursor', async () => {
    // The cursor changes every 8 frames of 70 Hz: 17.5 times in 2 s. Late
    // timers on a busy machine make fewer wake-ups, never more.
    const before = await page.evaluate(() => window.vornakester.activity());
    await new Promise((resolve) => setTimeout(resolve, 2000));
    const after = await page.evaluate(() => window.vornakester.activity());
    assert.ok(after.waits - before.waits <= 19, `${after.waits - before.waits} wake-ups in 2 s`);
    assert.ok(after.draws - before.draws <= 19, `${after.draws - before.draws} draws in 2 s`);
    assert.ok(after.draws - before.draws >= 4, 'the cursor does not blink');
    assert.equal(await page.evaluate(() => window.animationFrames), 0);
  });

  await step('the mute button silences the tunes and is remembered for the next visit', async () => {
    const context = await browser.createBrowserContext();  // a store of its own
    const muting = await context.newPage();
    watch(muting);
    await muting.goto(url + '?autostart');
    await waitFor(muting, 'the game to start', (rows) => rows.length > 25);
    assert.equal(await muting.evaluate(() => document.getElementById('mute').textContent), 'Mute');
    await muting.click('#mute');  // also the gesture that unlocks the sound
    assert.equal(await muting.evaluate(() => window.vornakester.muted()), true);
    assert.ok(await muting.evaluate(() => document.activeElement === document.getElementById('typing')));
    await passIntro(muting, 'Shift');
    await type(muting, '1\r');
    await waitForPrompt(muting, 18, 'Choice (1-7):');
    await type(muting, '1\r');
    await waitForRow(muting, 6, 'Connected to Eleeto Grammar School');  // after the dial's tunes
    assert.equal(await muting.evaluate(() => window.vornakester.tonesPlayed()), 0);
    await muting.reload();
    await waitFor(muting, 'the game to start again', (rows) => rows.length > 25);
    // The remembered choices are read after the first frame.
    const remembered = await waitUntil('the remembered mute', () => muting.evaluate(() => ({
      muted: window.vornakester.muted(), label: document.getElementById('mute').textContent})),
    (seen) => seen.muted && seen.label === 'Unmute');
    assert.deepEqual(remembered, {muted: true, label: 'Unmute'});
    await context.close();
  });

  await step('at the end the last screen stays, with a line and a button to start again', async () => {
    await type(page, '7\r');
    await waitForRow(page, 24, 'Press any key to end');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.vornakester.ended());
    const shown = await waitUntil('the line and the button', () => page.evaluate(() => ({
      message: document.getElementById('message').textContent,
      button: !document.getElementById('restart').hidden})), (seen) => seen.message !== '' && seen.button);
    assert.equal(shown.message, 'The game has ended.');
    assert.ok(shown.button);
    const rows = await screen(page);
    assert.ok(rows.some((line) => line.includes('G A M E   O V E R')), rows.join('\n'));
    await page.click('#restart');
    await waitFor(page, 'the intro again', (lines) => row(lines, 23).includes('Press any key') ||
      lines.some((line) => line.includes('Vornakester!')));
  });

  await step('Ctrl+C is the break key: the game stops and the page says it has ended', async () => {
    await passIntro(page, 'ArrowLeft');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyC');
    await page.keyboard.up('Control');
    await waitFor(page, 'the break stop', (rows) =>
      rows.some((line) => line.startsWith('Choice (1-4):  *Break*')) &&
      rows.some((line) => line.startsWith('Hit any key to return to system')));
    assert.equal(await page.evaluate(() => window.vornakester.ended()), false);
    // The final prompt drops the keys of its first quarter second.
    await new Promise((resolve) => setTimeout(resolve, 500));
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.vornakester.ended());
    assert.equal(await waitUntil('the line under the screen', () => lineUnder(page), (line) => line !== ''),
      'The game has ended.');
  });

  await step('a store that refuses the save gives the device fault, as a failing disk does, and keeps the old save', async () => {
    const context = await browser.createBrowserContext();
    const broken = await context.newPage();
    watch(broken);
    await broken.evaluateOnNewDocument(() => {
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...values) {
        if (window.refuseStore) throw new DOMException('the store is full', 'QuotaExceededError');
        return put.apply(this, values);
      };
    });
    await broken.goto(url + '?autostart');
    await passIntro(broken, 'Control');
    await type(broken, '1\r');
    await waitForPrompt(broken, 18, 'Choice (1-7):');
    await type(broken, '6\r');
    await waitForRow(broken, 7, 'Your game has been saved!');
    const saved = '"486 Laptop",250,"None","9.6 Baud",1\r\n';
    assert.equal(await storedFile(broken, 'VORNAKES.SAV'), saved);
    await waitForRow(broken, 24, 'Press any key to return to Dail Up menu');
    await broken.keyboard.press('Space');
    await waitForPrompt(broken, 18, 'Choice (1-7):');
    await broken.evaluate(() => { window.refuseStore = true; });
    await type(broken, '6\r');
    const rows = await waitFor(broken, 'the device fault report', (lines) =>
      lines.some((line) => line.startsWith('Device fault in module VORNAKES at address ')));
    assert.ok(!rows.some((line) => line.startsWith('Your game has been saved!')));
    assert.equal(await storedFile(broken, 'VORNAKES.SAV'), saved);
    // The store's only record is the save: the refused replace left nothing behind.
    const kept = await broken.evaluate(() => new Promise((resolve) => {
      const open = indexedDB.open('vornakester', 1);
      open.onsuccess = () => {
        const keys = open.result.transaction('files').objectStore('files').getAllKeys();
        keys.onsuccess = () => {
          open.result.close();
          resolve(keys.result);
        };
      };
    }));
    assert.deepEqual(kept, ['VORNAKES.SAV']);
    await waitFor(broken, 'the final prompt', (lines) =>
      lines.some((line) => line.startsWith('Hit any key to return to system')));
    await context.close();
  });

  await step('two tabs: a restore reads what the store holds now, and the last save is the save', async () => {
    const context = await browser.createBrowserContext();
    const first = await context.newPage();
    watch(first);
    await first.goto(url + '?autostart');
    await passIntro(first, 'Shift');
    await type(first, '1\r');
    await waitForPrompt(first, 18, 'Choice (1-7):');
    await saveFromMenu(first);
    // The second tab opens while the store holds 250, and waits at the welcome screen.
    const second = await context.newPage();
    watch(second);
    await second.goto(url + '?autostart');
    await passIntro(second, 'Shift');
    await first.bringToFront();
    await callTheSchool(first);
    await saveFromMenu(first);
    assert.equal(await storedFile(first, 'VORNAKES.SAV'), '"486 Laptop",249,"None","9.6 Baud",1\r\n');
    await second.bringToFront();
    const rows = await restore(second);
    assert.match(row(rows, 4), /^Money: {2}249\b/);
    await callTheSchool(second);
    await saveFromMenu(second);
    assert.equal(await storedFile(first, 'VORNAKES.SAV'), '"486 Laptop",248,"None","9.6 Baud",1\r\n');
    await context.close();
  });

  await step('without IndexedDB the page says so under the screen, and saves last while it is open', async () => {
    const context = await browser.createBrowserContext();
    const blocked = await context.newPage();
    watch(blocked);
    await blocked.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'indexedDB', {get() { throw new DOMException('denied', 'SecurityError'); }});
    });
    await blocked.goto(url + '?autostart');
    await passIntro(blocked, 'Shift');
    assert.equal(await waitUntil('the storage note', () => note(blocked), (line) => line !== ''),
      'Saves cannot be kept in this browser: they last only while this page is open.');
    const below = await blocked.evaluate(() => document.getElementById('storage-note').getBoundingClientRect().top >=
      document.getElementById('screen').getBoundingClientRect().bottom);
    assert.ok(below, 'the line is under the screen');
    await type(blocked, '1\r');
    await waitForPrompt(blocked, 18, 'Choice (1-7):');
    await callTheSchool(blocked);
    await saveFromMenu(blocked);
    assert.equal((await downloadSave(blocked)).toString('latin1'),
      '"486 Laptop",249,"None","9.6 Baud",1\r\n');
    await context.close();
  });

  await step('a store that opens but refuses every write is a blocked store, and the save outlasts "Start again"', async () => {
    const context = await browser.createBrowserContext();
    const refusing = await context.newPage();
    watch(refusing);
    await refusing.evaluateOnNewDocument(() => {
      for (const name of ['put', 'add']) {
        IDBObjectStore.prototype[name] = function () {
          throw new DOMException('the store is full', 'QuotaExceededError');
        };
      }
    });
    await refusing.goto(url + '?autostart');
    await passIntro(refusing, 'Shift');
    await waitFor(refusing, 'the line under the screen', async () => (await note(refusing)) ===
      'Saves cannot be kept in this browser: they last only while this page is open.');
    await type(refusing, '1\r');
    await waitForPrompt(refusing, 18, 'Choice (1-7):');
    await callTheSchool(refusing);
    await saveFromMenu(refusing);
    await type(refusing, '7\r');
    await waitForRow(refusing, 24, 'Press any key to end');
    await refusing.keyboard.press('Space');
    await refusing.waitForFunction(() => window.vornakester.ended());
    await refusing.click('#restart');
    await waitFor(refusing, 'the intro again', (lines) => lines.some((line) => line.includes('Vornakester!')));
    await passIntro(refusing, 'Shift');
    const rows = await restore(refusing);
    assert.match(row(rows, 4), /^Money: {2}249\b/);
    await context.close();
  });

  await step('a save goes out and back in as the desktop game\'s file, byte for byte', async () => {
    const context = await browser.createBrowserContext();
    const player = await context.newPage();
    watch(player);
    await player.goto(url + '?autostart');
    await passIntro(player, 'Shift');
    await type(player, '1\r');
    await waitForPrompt(player, 18, 'Choice (1-7):');
    await callTheSchool(player);
    await saveFromMenu(player);
    assert.deepEqual(await downloadSave(player),
      readFileSync(desktopSave('486 Laptop', 249, 'None', '9.6 Baud', 1)));
    await context.close();

    // A position saved by the desktop game, loaded into a fresh browser,
    // restores and saves as the same bytes.
    const desktop = desktopSave('P166 Desktop', -5, 'Super', 'Cable', -1);
    const other = await browser.createBrowserContext();
    const page = await other.newPage();
    watch(page);
    await page.goto(url + '?autostart');
    await passIntro(page, 'Shift');
    await loadSave(page, desktop);
    await waitFor(page, 'the loaded note', async () => (await note(page)).startsWith('VORNAKES.SAV loaded'));
    const rows = await restore(page);
    assert.match(row(rows, 4), /^Money: -5\b/);
    assert.ok(row(rows, 3).includes('Computer: P166 Desktop'));
    await saveFromMenu(page);
    assert.deepEqual(await downloadSave(page), readFileSync(desktop));
    await other.close();
  });

  await step('a loaded file that a restore would refuse is refused, and the save stays', async () => {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    watch(page);
    await page.goto(url + '?autostart');
    await passIntro(page, 'Shift');
    await type(page, '1\r');
    await waitForPrompt(page, 18, 'Choice (1-7):');
    await saveFromMenu(page);
    const cases = [
      ['empty.sav', '', 'Input past end of file'],
      ['four-fields.sav', '"a",1,"b","c"\r\n', 'Input past end of file'],
      ['overflow.sav', '"a",40000,"b","c",1\r\n', 'Overflow'],
    ];
    for (const [name, bytes, error] of cases) {
      const path = join(scratch, name);
      writeFileSync(path, bytes, 'latin1');
      await loadSave(page, path);
      await waitFor(page, `the refusal of ${name}`, async () =>
        (await note(page)) === `${name} cannot be restored: ${error}. The saved game is unchanged.`);
    }
    assert.equal(await storedFile(page, 'VORNAKES.SAV'), '"486 Laptop",250,"None","9.6 Baud",1\r\n');
    await context.close();
  });

  await step('the screen fits any window: whole-number scales where they fit, never cut off', async () => {
    const context = await browser.createBrowserContext();
    const sized = await context.newPage();
    watch(sized);
    await keepRatioQueries(sized);
    await sized.setViewport({width: 1000, height: 700, deviceScaleFactor: 1});
    await sized.goto(url + '?autostart');
    await passIntro(sized, 'Shift');  // a still screen: only the cursor's row is drawn again
    // width x height at a device pixel ratio: the width shown, in CSS
    // pixels, and the canvas's own width (the device pixels it covers where
    // a fractional scale is drawn sharp; the game's where it is smoothed).
    const cases = [
      {width: 1000, height: 700, ratio: 1, shown: 720, smoothed: false, pixels: 720},
      {width: 1000, height: 700, ratio: 1.5, shown: 960, smoothed: false, pixels: 720},  // the ratio alone changed
      {width: 640, height: 480, ratio: 1, shown: 640, smoothed: false, pixels: 640},
      {width: 500, height: 480, ratio: 1, shown: 500, smoothed: true, pixels: 720},  // too small to stay sharp
      {width: 390, height: 844, ratio: 3, shown: 390, smoothed: false, pixels: 1170},
    ];
    for (const wanted of cases) {
      await sized.setViewport({width: wanted.width, height: wanted.height, deviceScaleFactor: wanted.ratio});
      await tellRatioChanged(sized);
      const label = `${wanted.width}x${wanted.height} at ${wanted.ratio}`;
      // The page fits the screen on its resize and ratio events, after the viewport has changed.
      const look = await waitUntil(`the screen fitted to ${label}`, () => canvasLook(sized), (seen) =>
        Math.abs(seen.width - wanted.shown) < 1 && seen.pixels === wanted.pixels);
      // A canvas drawn sharp takes whole device pixels: a little under the exact scale.
      assert.ok(Math.abs(look.width - wanted.shown) < 1, `${label}: ${look.width} wide`);
      assert.ok(Math.abs(look.height - wanted.shown * 400 / 720) < 1, `${label}: ${look.height} high`);
      assert.ok(look.left >= 0 && look.top >= 0 && look.right <= wanted.width + 0.01 &&
        look.bottom <= wanted.height, `${label}: cut off at ${JSON.stringify(look)}`);
      assert.equal(look.smoothed, wanted.smoothed, label);
      assert.equal(look.pixels, wanted.pixels, label);
    }
    // Back at a scale of one, the canvas has the whole frame again.
    await sized.setViewport({width: 1000, height: 700, deviceScaleFactor: 1});
    await tellRatioChanged(sized);
    assert.equal((await waitUntil('the canvas at a scale of one', () => canvasLook(sized),
      (seen) => seen.pixels === 720)).pixels, 720);
    await checkTheTitlesV(sized);
    await context.close();
  });

  await step('the page opens on a start screen; its key starts the game with the intro\'s tune', async () => {
    const context = await browser.createBrowserContext();
    const fresh = await context.newPage();
    watch(fresh);
    await fresh.goto(url);
    await fresh.waitForFunction(() => window.vornakester && document.getElementById('message').textContent === '');
    assert.equal(await fresh.$eval('#start', (button) => button.hidden), false);
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal(await fresh.evaluate(() => window.vornakester.screenText()), '');  // not started yet
    assert.equal(await fresh.evaluate(() => window.vornakester.audioState()), 'none');
    await fresh.keyboard.press('Enter');
    await waitFor(fresh, 'the game to start', (rows) => rows.length > 25);
    const started = await waitUntil('the start screen gone and the sound unlocked', () => fresh.evaluate(() => ({
      hidden: document.getElementById('start').hidden, audio: window.vornakester.audioState()})),
    (seen) => seen.hidden && seen.audio !== 'none');
    assert.equal(started.hidden, true);
    assert.notEqual(started.audio, 'none');
    await waitFor(fresh, "the intro's picture", (rows) => row(rows, 23).includes('Press any key'));
    assert.ok(await fresh.evaluate(() => window.vornakester.tonesPlayed()) > 0, 'no tune before the first key');
    await context.close();
    // A key while the game still loads (its WebAssembly held back) starts
    // it once it is ready.
    const slowContext = await browser.createBrowserContext();
    const slow = await slowContext.newPage();
    watch(slow);
    await slow.setRequestInterception(true);
    slow.on('request', (request) => {
      if (request.url().endsWith('/vornakester.wasm')) setTimeout(() => request.continue(), 1000);
      else request.continue();
    });
    await slow.goto(url, {waitUntil: 'domcontentloaded'});
    await slow.keyboard.press('Enter');
    await waitFor(slow, "the intro's picture", (rows) => row(rows, 23).includes('Press any key'));
    await slowContext.close();
  });

  await step('the key that starts the page types nothing, held or not', async () => {
    const context = await browser.createBrowserContext();
    const fresh = await context.newPage();
    watch(fresh);
    await fresh.goto(url);
    await fresh.waitForFunction(() => window.vornakester && document.getElementById('message').textContent === '');
    await fresh.keyboard.down('a');
    await waitFor(fresh, 'the game to start', (rows) => rows.length > 25);
    await fresh.keyboard.down('a');  // the keyboard repeats it while it is held
    await fresh.keyboard.up('a');
    await passIntro(fresh, 'Shift');
    const rows = await screen(fresh);
    assert.equal(row(rows, 14), 'Choice (1-4):');
    assert.equal((await cursor(fresh)).column, 16);
    assert.ok(!rows.some((line) => line.startsWith('Redo from start')), rows.join('\n'));
    await context.close();
  });

  await step('Tab is the game\'s on the screen; F2 leaves it, and Tab goes round the controls and back', async () => {
    const context = await browser.createBrowserContext();
    const player = await context.newPage();
    watch(player);
    await player.goto(url + '?autostart');
    await passIntro(player, 'Shift');
    const focused = () => player.evaluate(() => document.activeElement.id);
    assert.match(await player.$eval('#leave-key', (hint) => hint.innerText), /^F2 leaves the screen/);
    // Tab and Shift+Tab edit the entry (to the next tab stop), and the focus stays.
    await player.keyboard.press('Tab');
    await waitFor(player, 'the Tab in the entry', async () => (await cursor(player)).column === 24);
    await player.keyboard.down('Shift');
    await player.keyboard.press('Tab');
    await player.keyboard.up('Shift');
    await waitFor(player, 'the Shift+Tab in the entry', async () => (await cursor(player)).column === 32);
    assert.equal(await focused(), 'typing');
    // F2 goes to the first control; Tab then goes through them all, in the
    // page's order, and back to the screen.
    await player.keyboard.press('F2');
    const order = [await focused()];
    for (let i = 0; i < 5; ++i) {
      await player.keyboard.press('Tab');
      order.push(await focused());
    }
    assert.deepEqual(order, ['download-save', 'load-save', 'full-screen', 'mute', 'read-lines', 'typing']);
    // Backwards: from the first control Shift+Tab comes back to the screen.
    await player.keyboard.press('F2');
    await player.keyboard.down('Shift');
    await player.keyboard.press('Tab');
    assert.equal(await focused(), 'typing');
    await player.keyboard.up('Shift');
    // Keys on a control are the control's: none reached the game.
    await player.keyboard.press('F2');
    await player.keyboard.press('Tab');
    await player.keyboard.press('1');
    assert.equal(await focused(), 'load-save');
    assert.equal((await cursor(player)).column, 32);
    assert.equal(row(await screen(player), 14), 'Choice (1-4):');
    await context.close();
  });

  await step('a phone: taps start the game and pass the intro, the text input types, the on-screen keys edit and break', async () => {
    const context = await browser.createBrowserContext();
    const phone = await context.newPage();
    watch(phone);
    await phone.setViewport({width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    await phone.goto(url);
    await phone.waitForFunction(() => window.vornakester && document.getElementById('message').textContent === '');
    await phone.tap('#start');
    await waitFor(phone, "the intro's picture", (rows) => row(rows, 23).includes('Press any key'));
    const input = await phone.evaluate(() => {
      const typing = document.getElementById('typing');
      return {focused: document.activeElement === typing, autocomplete: typing.autocomplete,
        autocorrect: typing.getAttribute('autocorrect'), autocapitalize: typing.autocapitalize,
        spellcheck: typing.spellcheck, keys: !document.getElementById('keys').hidden};
    });
    assert.deepEqual(input, {focused: true, autocomplete: 'off', autocorrect: 'off', autocapitalize: 'none',
      spellcheck: false, keys: true});
    await phone.tap('#typing');  // a tap on the screen is any key
    await waitForPrompt(phone, 14, 'Choice (1-4):');
    const keyboard = () => phone.evaluate(() => [document.getElementById('typing').inputMode,
      document.getElementById('typing').enterKeyHint]);
    assert.deepEqual(await waitUntil('the number keyboard', keyboard, ([mode]) => mode === 'numeric'),
      ['numeric', 'go']);
    // Typed text arrives as input, with no key events, as a phone's keyboard sends it.
    await phone.keyboard.sendCharacter('2');
    await waitForRow(phone, 14, 'Choice (1-4):  2');
    await phone.tap('#keys [data-key="ArrowLeft"]');
    await phone.tap('#keys [data-key="Delete"]');
    await waitFor(phone, 'the entry emptied', async (rows) =>
      row(rows, 14) === 'Choice (1-4):' && (await cursor(phone)).column === 16);
    await phone.keyboard.sendCharacter('1');
    await waitForRow(phone, 14, 'Choice (1-4):  1');
    await phone.tap('#keys [data-key="Enter"]');
    const rows = await waitForPrompt(phone, 18, 'Choice (1-7):');
    assert.match(row(rows, 3), /^Location: Dail Up Menu/);
    // An Android keyboard: a keydown that names no key, then the text as a
    // composition committed; the character reaches the game once.
    const ime = await phone.createCDPSession();
    await ime.send('Input.dispatchKeyEvent', {type: 'rawKeyDown', key: 'Unidentified',
      windowsVirtualKeyCode: 229});
    await ime.send('Input.imeSetComposition', {text: '3', selectionStart: 1, selectionEnd: 1});
    await ime.send('Input.insertText', {text: '3'});
    await ime.send('Input.dispatchKeyEvent', {type: 'keyUp', key: 'Unidentified',
      windowsVirtualKeyCode: 229});
    await ime.detach();
    await waitForRow(phone, 18, 'Choice (1-7):  3');
    await phone.tap('#keys [data-key="ArrowLeft"]');
    await phone.tap('#keys [data-key="Delete"]');
    await waitFor(phone, 'the composed entry emptied', (emptied) => row(emptied, 18) === 'Choice (1-7):');
    // The whole width in portrait, the keys under the screen, all in view.
    const canvas = await canvasLook(phone);
    const keys = await boxOf(phone, '#keys');
    assert.ok(Math.abs(canvas.width - 390) < 0.5, `${canvas.width} wide`);
    assert.ok(canvas.bottom <= keys.top && keys.bottom <= 844, JSON.stringify({canvas, keys}));
    // The whole height in landscape, less the keys and the lines under it.
    await phone.setViewport({width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    const {wide, wideKeys, controls} = await waitUntil('the screen fitted to landscape', async () => ({
      wide: await canvasLook(phone), wideKeys: await boxOf(phone, '#keys'),
      controls: await boxOf(phone, '#under')}), (seen) => seen.wide.width > 400 &&
      seen.wide.bottom <= seen.wideKeys.top && seen.controls.bottom <= 390);
    assert.ok(wide.top >= 0 && wide.bottom <= wideKeys.top && controls.bottom <= 390,
      JSON.stringify({wide, wideKeys, controls}));
    assert.ok(wide.height >= 390 - (controls.bottom - wide.bottom) - 10, `${wide.height} high`);
    await phone.tap('#keys [data-key="c"]');
    await waitFor(phone, 'the break stop', (lines) =>
      lines.some((line) => line.startsWith('Choice (1-7):  *Break*')));
    await context.close();
  });

  // A phone's page, started with a tap, at the intro's picture.
  async function startPhone(context, width, height) {
    const phone = await context.newPage();
    watch(phone);
    await phone.setViewport({width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    await phone.goto(url);
    await phone.waitForFunction(() => window.vornakester && document.getElementById('message').textContent === '');
    await phone.tap('#start');
    await waitFor(phone, "the intro's picture", (rows) => row(rows, 23).includes('Press any key'));
    return phone;
  }

  // The page's shown controls (its buttons and the checkbox's label): each
  // one's id or text, its box, and whether its text overflows it.
  const shownControls = (page) => page.evaluate(() => [...document.querySelectorAll('main button, main label')]
    .filter((control) => control.getClientRects().length > 0).map((control) => {
      const box = control.getBoundingClientRect();
      return {name: control.id || control.textContent, left: box.left, top: box.top, right: box.right,
        bottom: box.bottom, width: box.width, height: box.height,
        clipped: control.scrollWidth > control.clientWidth || control.scrollHeight > control.clientHeight};
    }));
  function checkTouchTargets(controls, width, height) {
    for (const control of controls) {
      const label = `${width}x${height}: ${JSON.stringify(control)}`;
      assert.ok(control.left >= 0 && control.top >= 0 && control.right <= width + 0.5 &&
        control.bottom <= height + 0.5, `outside the window at ${label}`);
      assert.ok(control.width >= 44 && control.height >= 44, `smaller than 44x44 at ${label}`);
      assert.ok(!control.clipped, `its text cut off at ${label}`);
    }
  }

  await step('a narrow phone: every key and control whole, in the window and at least 44x44; the turn said once', async () => {
    const context = await browser.createBrowserContext();
    const kKeys = ['Escape', 'Tab', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'Insert', 'Delete', 'Enter', 'c'];
    const hint = (page) => page.evaluate(() => {
      const line = document.getElementById('turn-hint');
      const text = document.createRange();
      text.selectNodeContents(line);
      return {shown: line.getClientRects().length > 0, text: line.textContent, lines: text.getClientRects().length};
    });
    for (const [width, height] of [[320, 568], [360, 740], [390, 844]]) {
      const phone = await startPhone(context, width, height);
      const controls = await waitUntil(`the controls laid out at ${width}`, () => shownControls(phone),
        (seen) => ['full-screen', 'mute', 'reader-lines', 'download-save', 'load-save']
          .every((name) => seen.some((control) => control.name === name)));
      const keyNames = await phone.$$eval('#keys button', (buttons) => buttons.filter((button) =>
        button.getClientRects().length > 0).map((button) => button.dataset.key));
      assert.deepEqual(keyNames, kKeys);
      checkTouchTargets(controls, width, height);
      assert.ok((await canvasLook(phone)).bottom <= (await boxOf(phone, '#keys')).top);
      // The first portrait visit says that turning the phone gives more, in one line; later ones do not.
      if (width === 320) {
        assert.deepEqual(await waitUntil('the turn hint', () => hint(phone), (seen) => seen.shown),
          {shown: true, text: 'Turn the phone for a larger screen.', lines: 1});
      } else {
        assert.equal((await hint(phone)).shown, false);
      }
      await phone.close();
    }
    await context.close();
  });

  await step('a landscape phone with its keyboard up: the screen takes the height, the keys beside it, the rest folded', async () => {
    const context = await browser.createBrowserContext();
    const phone = await startPhone(context, 640, 360);
    const look = () => Promise.all([canvasLook(phone), shownControls(phone)]);
    const [, before] = await waitUntil('the controls under the screen', look,
      ([, controls]) => controls.some((control) => control.name === 'mute'));
    checkTouchTargets(before, 640, 360);
    // The keyboard comes up over the text input, which has the focus, and the page is 160 px high.
    assert.ok(await phone.evaluate(() => document.activeElement === document.getElementById('typing')));
    await phone.setViewport({width: 640, height: 160, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    const [canvas, controls] = await waitUntil('the screen given the height', look,
      ([seen]) => seen.bottom <= 160 && seen.height > 150);
    assert.ok(canvas.top >= 0 && canvas.bottom <= 160 && canvas.height > 150, JSON.stringify(canvas));
    assert.deepEqual(controls.map((control) => control.name),
      ['Esc', 'Tab', '←', '→', 'Home', 'End', 'Ins', 'Del', 'Enter', 'Break']);
    checkTouchTargets(controls, 640, 160);
    const keys = await boxOf(phone, '#keys');
    assert.ok(keys.left >= canvas.right || keys.right <= canvas.left, JSON.stringify({canvas, keys}));
    await phone.tap('#keys [data-key="Escape"]');  // still the game's: Escape passes the intro
    await waitForPrompt(phone, 14, 'Choice (1-4):');
    // The keyboard down again: the rows come back under the screen.
    await phone.setViewport({width: 640, height: 360, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    const [, after] = await waitUntil('the controls back', look,
      ([seen, shown]) => seen.height < 250 && shown.some((control) => control.name === 'mute'));
    checkTouchTargets(after, 640, 360);
    await context.close();
  });

  // The canvas as the screen shows it, in device pixels: the count of its
  // pixels outside the PC's 16 colours and of its colours, and its top left
  // corner (width x height pixels, one colour a number).
  async function shownCanvas(page, cornerWidth, cornerHeight) {
    const shot = Buffer.from(await page.screenshot({captureBeyondViewport: false})).toString('base64');
    return page.evaluate(async (png, width, height) => {
      const kPalette = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF];
      const bitmap = await createImageBitmap(await (await fetch('data:image/png;base64,' + png)).blob());
      const drawn = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
      drawn.drawImage(bitmap, 0, 0);
      const box = document.getElementById('screen').getBoundingClientRect();
      const ratio = window.devicePixelRatio;
      const left = Math.ceil(box.left * ratio);
      const top = Math.ceil(box.top * ratio);
      const data = drawn.getImageData(left, top, Math.floor(box.right * ratio) - left,
                                      Math.floor(box.bottom * ratio) - top).data;
      const colours = new Set();
      let outside = 0;
      for (let i = 0; i < data.length; i += 4) {
        const colour = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
        colours.add(colour);
        if (!kPalette.includes(colour)) ++outside;
      }
      const corner = [];
      const cornerData = drawn.getImageData(left, top, width, height).data;
      for (let i = 0; i < cornerData.length; i += 4) {
        corner.push(cornerData[i] << 16 | cornerData[i + 1] << 8 | cornerData[i + 2]);
      }
      return {outside, colours: colours.size, corner};
    }, shot, cornerWidth, cornerHeight);
  }

  await step('at a phone\'s fractional scale the screen stays sharp, where the smoothed drawing blurred it', async () => {
    const context = await browser.createBrowserContext();
    const phone = await context.newPage();
    watch(phone);
    await keepRatioQueries(phone);
    await phone.setViewport({width: 320, height: 568, deviceScaleFactor: 2, isMobile: true, hasTouch: true});
    await phone.goto(url + '?autostart');
    await passIntro(phone, 'Shift');
    // Phones at 0.89, 1.5, 1.625 and 1.5 the game's size, and the device
    // pixels the screen is wide; a whole scale (2) stays exact.
    const cases = [[320, 568, 2, 640], [360, 740, 3, 1080], [390, 844, 3, 1170], [412, 915, 2.625, 1081],
      [1600, 1000, 1, 1440]];
    for (const [width, height, ratio, wide] of cases) {
      const label = `${width}x${height} at ${ratio}`;
      await phone.setViewport({width, height, deviceScaleFactor: ratio, isMobile: true, hasTouch: true});
      await tellRatioChanged(phone);
      const fitted = await waitUntil(`the screen fitted to ${label}`, () => phone.evaluate(() => {
        const canvas = document.getElementById('screen');
        return {pixels: canvas.width, shown: canvas.getBoundingClientRect().width * window.devicePixelRatio};
      }), (seen) => Math.abs(seen.shown - wide) < 1);
      const whole = fitted.pixels === 720 && Number.isInteger(Math.round(fitted.shown) / 720);
      const scale = fitted.shown / 720;
      // The title, VORNAKESTER! in the first 12 cells, as far as it is shown whole.
      const titleWidth = Math.floor(12 * 9 * scale + 1e-6);
      const titleHeight = Math.floor(16 * scale + 1e-6);
      const sharp = await shownCanvas(phone, titleWidth, titleHeight);
      // The smoothed drawing to compare with, over the screen: the game's
      // frame drawn at the whole scale above (one at least), and the
      // browser's smoothing down to the same box.
      await phone.evaluate((wholeScale) => {
        const screen = document.getElementById('screen');
        const box = screen.getBoundingClientRect();
        const frame = new ImageData(720, 400);
        const pixels = new Uint32Array(frame.data.buffer);
        for (let row = 1; row <= 25; ++row) {
          for (let column = 1; column <= 80; ++column) {
            window.vornakester.referenceCell(row, column).forEach((colour, i) => {
              const at = ((row - 1) * 16 + Math.floor(i / 9)) * 720 + (column - 1) * 9 + i % 9;
              pixels[at] = 0xFF000000 | (colour & 0xFF) << 16 | (colour & 0xFF00) | colour >> 16;
            });
          }
        }
        const source = document.createElement('canvas');
        [source.width, source.height] = [720, 400];
        source.getContext('2d').putImageData(frame, 0, 0);
        const drawScale = Math.max(1, Math.ceil(box.width * window.devicePixelRatio / 720 - 1e-6));
        const old = document.createElement('canvas');
        old.id = 'old-drawing';
        [old.width, old.height] = [720 * drawScale, 400 * drawScale];
        const context = old.getContext('2d');
        context.imageSmoothingEnabled = false;
        context.drawImage(source, 0, 0, old.width, old.height);
        old.style.cssText = `position: fixed; left: ${box.left}px; top: ${box.top}px; width: ${box.width}px;
          height: ${box.height}px; z-index: 10; image-rendering: ${wholeScale ? 'pixelated' : 'auto'}`;
        document.body.append(old);
      }, whole);
      const smoothed = await shownCanvas(phone, titleWidth, titleHeight);
      await phone.evaluate(() => document.getElementById('old-drawing').remove());
      const seen = `${label}: ${sharp.outside} pixels outside the PC's colours (${sharp.colours} colours); ` +
        `smoothed ${smoothed.outside} (${smoothed.colours} colours)`;
      assert.equal(sharp.outside, 0, seen);
      if (whole) assert.equal(smoothed.outside, 0, seen);
      else assert.ok(smoothed.outside > 0, seen);
      // Narrower than the game's, each cell gives up its ninth column
      // (blank in these letters), and the T touches the E.
      const cellWidth = scale < 1 ? 8 : 9;
      const title = await phone.evaluate((width) => {
        const cells = Array.from({length: 12}, (_, i) => window.vornakester.referenceCell(1, i + 1));
        const pixels = [];
        for (let y = 0; y < 16; ++y) {
          for (const cell of cells) pixels.push(...cell.slice(y * 9, y * 9 + width));
        }
        return pixels;
      }, cellWidth);
      assert.deepEqual(collapsed(sharp.corner, titleWidth), collapsed(title, 12 * cellWidth),
        `${label}: the title smeared or lost a stroke`);
    }
    await context.close();
  });

  await step('the controls wear the PC palette in every state, with a visible focus, and keep their names', async () => {
    const kPalette = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
      '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff']
      .map((hex) => `rgb(${[1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16)).join(', ')})`);
    const context = await browser.createBrowserContext();
    const player = await context.newPage();
    watch(player);
    await player.goto(url + '?autostart');
    await passIntro(player, 'Shift');
    const colours = (selector) => player.$eval(selector, (element) => {
      const style = getComputedStyle(element);
      return {color: style.color, background: style.backgroundColor, border: style.borderTopColor,
        outline: [style.outlineStyle, style.outlineWidth, style.outlineColor]};
    });
    const inPalette = (seen, what) => {
      for (const part of ['color', 'background', 'border']) {
        assert.ok(kPalette.includes(seen[part]), `${what}: ${part} ${seen[part]} is not a PC colour`);
      }
      assert.notEqual(seen.color, seen.background, `${what}: text and background alike`);
    };
    const plain = await colours('#full-screen');
    inPalette(plain, 'a button');
    assert.equal(plain.outline[0], 'none');
    await player.hover('#full-screen');
    const hovered = await colours('#full-screen');
    inPalette(hovered, 'a button under the pointer');
    assert.notDeepEqual(hovered, plain);
    await player.click('#mute');
    const pressed = await waitUntil('Mute pressed', () => colours('#mute'), (seen) => seen.background !== plain.background);
    inPalette(pressed, 'the pressed Mute');
    await player.$eval('#full-screen', (button) => { button.disabled = true; });
    const disabled = await colours('#full-screen');
    inPalette(disabled, 'a disabled button');
    assert.notEqual(disabled.color, plain.color);
    await player.$eval('#full-screen', (button) => { button.disabled = false; });
    // The keys' way in: F2, then Tab; each control focused shows an outline of a bright PC colour.
    await player.mouse.move(0, 0);
    await player.keyboard.press('F2');
    for (const id of ['download-save', 'load-save', 'full-screen', 'mute', 'read-lines']) {
      assert.equal(await player.evaluate(() => document.activeElement.id), id);
      const [style, width, colour] = (await colours('#' + id)).outline;
      assert.equal(style, 'solid', id);
      assert.ok(parseFloat(width) >= 2, `${id}: an outline ${width} wide`);
      assert.ok(kPalette.includes(colour) && colour !== 'rgb(0, 0, 0)', `${id}: an outline of ${colour}`);
      await player.keyboard.press('Tab');
    }
    // Their names and states as a screen reader has them.
    const named = [];
    (function find(node) {
      if (node.role === 'button' || node.role === 'checkbox') named.push([node.name, node.pressed ?? node.checked]);
      for (const child of node.children || []) find(child);
    })(await player.accessibility.snapshot());
    assert.deepEqual(named, [['Download save', undefined], ['Load save', undefined], ['Full screen', undefined],
      ['Unmute', true], ['Lines for screen readers', true]]);
    await context.close();
  });

  await step('after one visit, each file fetched once, the page starts with no network, through the service worker', async () => {
    const context = await browser.createBrowserContext();
    const visit = await context.newPage();
    watch(visit);
    resetServed();
    await visit.goto(url + '?autostart');
    await waitFor(visit, "the intro's picture", (rows) => row(rows, 23).includes('Press any key'));
    const cached = await visit.evaluate(async () => {
      await navigator.serviceWorker.ready;
      const names = await caches.keys();
      const kept = await (await caches.open(names[0])).keys();
      return {names, files: kept.map((request) => new URL(request.url).pathname).sort()};
    });
    assert.equal(cached.names.length, 1);
    assert.match(cached.names[0], /^vornakester-[0-9a-f]{16}$/);
    // The test's server gives no validators: the worker took the page's own fetches.
    assert.deepEqual([...served()].filter(([, count]) => count > 1), []);
    for (const name of ['/', '/index.html', '/vornakester.js', '/vornakester.wasm', '/intro.b', '/die.b',
      '/kudos.b', '/manifest.webmanifest']) {
      assert.ok(cached.files.includes(name), `${name} is not kept: ${cached.files}`);
    }
    setOnline(false);
    try {
      const response = await visit.reload();
      assert.ok(response.fromServiceWorker());
      await waitFor(visit, "the intro's picture offline", (rows) => row(rows, 23).includes('Press any key'));
      assert.equal(await lineUnder(visit), '');
    } finally {
      setOnline(true);
    }
    await context.close();
  });

  await step('a new version on the server: the page the old one served says so and reloads', async () => {
    const context = await browser.createBrowserContext();
    const visit = await context.newPage();
    watch(visit);
    await visit.goto(url + '?autostart');
    await visit.evaluate(() => navigator.serviceWorker.ready.then(() => {}));
    await visit.reload();  // now from the worker
    await waitFor(visit, "the intro's picture", (rows) => row(rows, 23).includes('Press any key'));
    assert.equal(await visit.evaluate(() => navigator.serviceWorker.controller !== null), true);
    const worker = readFileSync(join(site, 'service-worker.js'), 'utf8');
    replaceFile('service-worker.js', worker.replace(/vornakester-[0-9a-f]{16}/, 'vornakester-0123456789abcdef'));
    try {
      await visit.reload();  // the old version, from the old worker's cache
      const said = 'A new version of the game is here: reload the page to play it.';
      const shown = await waitUntil('the new version\'s line', () => visit.evaluate(() => ({
        line: document.getElementById('message').textContent,
        button: !document.getElementById('reload').hidden})), (seen) => seen.line === said && seen.button);
      assert.deepEqual(shown, {line: said, button: true});
      await visit.click('#reload');
      await waitFor(visit, "the intro's picture again", (rows) => row(rows, 23).includes('Press any key'));
      assert.equal(await lineUnder(visit), '');
      assert.deepEqual(await visit.evaluate(() => caches.keys()), ['vornakester-0123456789abcdef']);
    } finally {
      replaceFile('service-worker.js', null);
    }
    await context.close();
  });

  await step('a file that cannot be fetched gives one line naming it', async () => {
    for (const name of ['vornakester.wasm', 'vornakester.js', 'intro.b']) {
      const context = await browser.createBrowserContext();
      const lacking = await context.newPage();
      await lacking.setRequestInterception(true);
      lacking.on('request', (request) => {
        if (new URL(request.url()).pathname === '/' + name) request.respond({status: 404, body: ''});
        else request.continue();
      });
      await lacking.goto(url + '?autostart');
      const said = `${name} could not be fetched from the server: check the connection and reload the page.`;
      await lacking.waitForFunction((line) => document.getElementById('message').textContent === line, {}, said)
        .catch(() => {});
      await new Promise((resolve) => setTimeout(resolve, 300));  // and nothing says otherwise after it
      assert.equal(await lineUnder(lacking), said, name);
      await context.close();
    }
  });

  await step('the web app\'s manifest names the game and its icons', async () => {
    const client = await page.createCDPSession();
    const {errors, data} = await client.send('Page.getAppManifest');
    assert.deepEqual(errors, []);
    const manifest = JSON.parse(data);
    assert.equal(manifest.id, 'org.vornakester.Vornakester');
    assert.equal(manifest.name, 'Vornakester');
    const icons = ['icon-192.png', 'icon-512.png'].filter((name) => existsSync(join(site, name)));
    assert.deepEqual(manifest.icons.map((icon) => icon.src), icons);
    if (icons.length === 2) {
      const {installabilityErrors} = await client.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
    }
    await client.detach();
  });
}, {finish: () => rmSync(scratch, {recursive: true, force: true})});
