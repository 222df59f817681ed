// The browser build in Debian's headless Chromium, driven by puppeteer-core:
// a new game hacks the school and is saved, the page is reloaded and the game
// restored; the canvas, the keys, the sound's unlock and mute button, the
// store's failure, the page's wake-ups at a prompt and the program's end are
// checked on the way. The idle figures are web/idle_benchmark.mjs's.
//
//   node browser_test.mjs SITE_FOLDER   (CHROMIUM=path overrides the browser)
import assert from 'node:assert/strict';
import {existsSync} from 'node:fs';
import {join} from 'node:path';

import {cursor, openBrowser, passIntro, row, screen, waitFor, waitForPrompt, waitForRow}
  from './harness.mjs';

const site = process.argv[2];
if (!site || !existsSync(join(site, 'index.html'))) {
  console.error('usage: node browser_test.mjs SITE_FOLDER (the folder scripts/build-web makes)');
  process.exit(2);
}

const {browser, url, close} = await openBrowser(site);

const problems = [];
function watch(page) {
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push('console: ' + message.text());
  });
  page.on('pageerror', (error) => problems.push('page error: ' + error.message));
  page.on('requestfailed', (request) => problems.push('request failed: ' + request.url()));
}

async function type(page, text) {
  await page.keyboard.type(text);
}

// Guesses by halving on the hints, declining to bail with one try left.
async function hackSchoolByHalving(page) {
  let low = 1;
  let high = 101;
  for (let tries = 1; tries <= 7; ++tries) {
    if (tries === 7) {
      await waitFor(page, 'the bail question', (rows) =>
        rows.some((line) => line.startsWith('Do you want to bail? (Y/N)')));
      await type(page, 'N\r');
    }
    await waitFor(page, 'the guess prompt', async (rows) => {
      const at = await cursor(page);
      return at.visible && at.column === 23 && rows[at.row - 1].startsWith('Hack the code (1-100):');
    });
    const guess = Math.floor((low + high) / 2);
    await type(page, `${guess}\r`);
    let hint = '';
    const rows = await waitFor(page, `the answer to ${guess}`, (lines) => {
      if (lines.some((line) => line.startsWith('Well done, you hacked it in '))) return true;
      const at = lines.findIndex((line) => line.trimEnd() === `Tries  ${tries}`);
      hint = at >= 0 ? lines[at + 1].trimEnd() : '';
      return hint === 'LOWER.' || hint === 'HIGHER.';
    });
    if (rows.some((line) => line.startsWith('Well done, you hacked it in '))) return tries;
    if (hint === 'LOWER.') high = guess - 1;
    else low = guess + 1;
  }
  throw new Error('seven tries did not find the code');
}

// The record the page keeps for a file of the game's folder, as text.
const storedFile = (page, name) => page.evaluate((file) => new Promise((resolve, reject) => {
  const open = indexedDB.open('vornakester', 1);
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const get = open.result.transaction('files').objectStore('files').get(file);
    get.onsuccess = () => {
      open.result.close();
      resolve(get.result ? new TextDecoder('latin1').decode(get.result.contents) : null);
    };
    get.onerror = () => reject(get.error);
  };
}), name);

const results = [];
async function step(name, body) {
  try {
    await body();
    results.push(`ok   ${name}`);
  } catch (error) {
    results.push(`FAIL ${name}\n${error.stack || error}`);
    throw error;
  }
}

let failed = false;
try {
  const page = await browser.newPage();
  watch(page);
  await page.evaluateOnNewDocument(() => {
    window.animationFrames = 0;
    const request = window.requestAnimationFrame;
    window.requestAnimationFrame = (callback) => {
      ++window.animationFrames;
      return request(callback);
    };
  });
  await page.goto(url);

  await step('the page shows the screen at a whole-number scale and takes the focus', async () => {
    await waitFor(page, 'the game to start', (rows) => rows.length > 25);
    const look = await page.evaluate(() => {
      const canvas = document.getElementById('screen');
      const box = canvas.getBoundingClientRect();
      return {width: canvas.width, height: canvas.height, shownWidth: box.width,
        shownHeight: box.height, focused: document.activeElement === canvas,
        smoothing: getComputedStyle(canvas).imageRendering};
    });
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

  await step('the canvas shows the renderer\'s pixels of a cell', async () => {
    const compared = await page.evaluate(() => {
      const image = document.getElementById('screen').getContext('2d').getImageData(0, 0, 9, 16);
      const shown = [];
      for (let i = 0; i < image.data.length; i += 4) {
        shown.push(image.data[i] << 16 | image.data[i + 1] << 8 | image.data[i + 2]);
      }
      return {shown, reference: window.vornakester.referenceCell(1, 1)};
    });
    assert.deepEqual(compared.shown, compared.reference);
    // The V of the title: light blue on black.
    assert.deepEqual([...new Set(compared.reference)].sort(), [0x000000, 0x5555FF]);
  });

  await step('the editing keys reach the game and neither scroll nor move the focus', async () => {
    await page.evaluate(() => {
      window.prevented = [];
      window.addEventListener('keydown', (event) => window.prevented.push(event.defaultPrevented));
    });
    await page.keyboard.press('Tab');
    await waitForPrompt(page, 14, 'Choice (1-4):');
    assert.equal((await cursor(page)).column, 24);  // the tab stop after the prompt
    for (let i = 0; i < 8; ++i) await page.keyboard.press('Backspace');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.down('Control');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.up('Control');
    await waitFor(page, 'the cursor back at the entry start', async () => (await cursor(page)).column === 16);
    const state = await page.evaluate(() => ({prevented: window.prevented,
      focused: document.activeElement === document.getElementById('screen'), scrolled: window.scrollY}));
    // Tab, 8 Backspaces, Left, Ctrl (a modifier), Ctrl+Left, Ctrl+Right.
    assert.deepEqual(state.prevented, Array(13).fill(true));
    assert.ok(state.focused);
    assert.equal(state.scrolled, 0);
  });

  await step('a new game dials the school, with its tune, and hacks it by halving', async () => {
    await type(page, '1\r');
    await waitForPrompt(page, 18, 'Choice (1-7):');
    const before = await page.evaluate(() => window.vornakester.tonesPlayed());
    await type(page, '1\r');
    await waitForRow(page, 6, 'Connected to Eleeto Grammar School');
    assert.ok(await page.evaluate(() => window.vornakester.tonesPlayed()) > before);
    await waitForPrompt(page, 12, 'Choice (1-2):');
    await type(page, '1\r');
    await waitForRow(page, 6, 'You must hack the student code.');
    const tries = await hackSchoolByHalving(page);
    const rows = await waitForRow(page, 24, 'Press any key to return to Dail Up menu');
    assert.equal(row(rows, 6), `Well done, you hacked it in  ${tries} tries!`);
    assert.match(row(rows, 4), /^Money: {2}264\b/);
  });

  await step('the save is stored whole in IndexedDB', async () => {
    assert.equal(await storedFile(page, 'VORNAKES.SAV'), null);
    await type(page, '6');
    await waitForPrompt(page, 18, 'Choice (1-7):  6');
    await type(page, '\r');
    await waitForRow(page, 7, 'Your game has been saved!');
    assert.equal(await storedFile(page, 'VORNAKES.SAV'), '"486 Laptop",264,"None","9.6 Baud",1\r\n');
  });

  await step('after a reload the saved game is restored', async () => {
    await page.reload();
    await passIntro(page, 'ArrowLeft');
    await type(page, '2\r');
    await waitForRow(page, 6, 'Your game has been restored to its last saved position!');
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
    await muting.goto(url);
    await waitFor(muting, 'the game to start', (rows) => rows.length > 25);
    assert.equal(await muting.evaluate(() => document.getElementById('mute').textContent), 'Mute');
    await muting.click('#mute');  // also the gesture that unlocks the sound
    assert.equal(await muting.evaluate(() => window.vornakester.muted()), true);
    assert.ok(await muting.evaluate(() => document.activeElement === document.getElementById('screen')));
    await passIntro(muting, 'Shift');
    await type(muting, '1\r');
    await waitForPrompt(muting, 18, 'Choice (1-7):');
    await type(muting, '1\r');
    await waitForRow(muting, 6, 'Connected to Eleeto Grammar School');  // after the dial's tunes
    assert.equal(await muting.evaluate(() => window.vornakester.tonesPlayed()), 0);
    await muting.reload();
    await waitFor(muting, 'the game to start again', (rows) => rows.length > 25);
    assert.equal(await muting.evaluate(() => window.vornakester.muted()), true);
    assert.equal(await muting.evaluate(() => document.getElementById('mute').textContent), 'Unmute');
    await context.close();
  });

  await step('at the end the last screen stays, with a line and a button to start again', async () => {
    await type(page, '7\r');
    await waitForRow(page, 24, 'Press any key to end');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.vornakester.ended());
    const shown = await page.evaluate(() => ({
      message: document.getElementById('message').textContent,
      button: !document.getElementById('restart').hidden}));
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
    assert.equal(await page.evaluate(() => document.getElementById('message').textContent),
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
    await broken.goto(url);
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
    // The game's folder in memory (emscripten's FS is a global of the page)
    // keeps the old save and no temporary file.
    const folder = await broken.evaluate(() => FS.readdir('/vornakester')
      .filter((name) => !['.', '..', 'intro.b', 'die.b', 'kudos.b'].includes(name))
      .map((name) => [name, FS.readFile('/vornakester/' + name).length]));
    assert.deepEqual(folder, [['VORNAKES.SAV', saved.length]]);
    await waitFor(broken, 'the final prompt', (lines) =>
      lines.some((line) => line.startsWith('Hit any key to return to system')));
    await context.close();
  });

  await step('no errors in the browser console', async () => {
    assert.deepEqual(problems, []);
  });
} catch {
  failed = true;
} finally {
  await close();
}
console.log(results.join('\n'));
process.exit(failed ? 1 : 0);
