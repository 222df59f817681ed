// What the browser tests and the benchmarks share: a static server for the
// site, Debian's Chromium (or Firefox ESR) through puppeteer-core, reading
// the game's screen back through the page's test hook, and the steps both
// browsers' tests take.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {existsSync, mkdtempSync, readdirSync, readFileSync, rmSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {delimiter, extname, join} from 'node:path';
import puppeteer from 'puppeteer-core';

// The first of names on PATH, unless the variable given names a browser.
function findBrowser(variable, names) {
  if (process.env[variable]) return process.env[variable];
  for (const folder of (process.env.PATH || '').split(delimiter)) {
    for (const name of names) {
      if (existsSync(join(folder, name))) return join(folder, name);
    }
  }
  throw new Error(`no ${names[0]} on PATH (set ${variable})`);
}
const findChromium = () => findBrowser('CHROMIUM', ['chromium', 'chromium-browser']);
const findFirefox = () => findBrowser('FIREFOX', ['firefox-esr', 'firefox']);

const kTypes = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png'};
// Pages that show what the browser itself costs while the screen sits
// still: a canvas of the game's size and scale that never changes, the same
// canvas changing a cursor-sized rectangle as often as the game's cursor
// blinks (every 8 frames of 70 Hz), and a cursor-sized element over the
// still canvas shown and hidden as often. Each does nothing else.
const kCanvas = `<canvas width="720" height="400"
style="display:block;width:1440px;height:800px;image-rendering:pixelated"></canvas>`;
const kCursor = `<div style="position:absolute;left:270px;top:444px;width:18px;height:4px;
background:#aaa"></div>`;
const referencePage = (body, blink) => `<!doctype html><html><head><link rel="icon" href="data:,">
</head><body style="margin:0;background:#000"><div style="position:relative">${body}</div><script>
let shown = false;
setInterval(() => {
  shown = !shown;
  ${blink}
}, 8000 / 70);
</script></body></html>`;
export const kReferencePages = {
  'a still canvas': referencePage(kCanvas, ''),
  'a canvas that blinks a rectangle': referencePage(kCanvas, `
  const context = document.querySelector('canvas').getContext('2d');
  context.fillStyle = shown ? '#aaa' : '#000';
  context.fillRect(135, 222, 9, 2);`),
  'an element that blinks over a canvas': referencePage(kCanvas + kCursor, `
  document.querySelector('div div').style.visibility = shown ? 'visible' : 'hidden';`),
};
const kPutBlankImage = `document.querySelector('canvas').getContext('2d').putImageData(new ImageData(720, 400), 0, 0);`;
// What the first frame is measured against: a page that puts one blank
// image of the game's size on its one canvas as soon as it loads.
export const kBlankCanvasPage = `<!doctype html><html><head><link rel="icon" href="data:,">
</head><body style="margin:0;background:#000">${kCanvas}<script>
${kPutBlankImage}
</script></body></html>`;
// What the game's own first frame is made of, each alone: the site's page
// with its scripts taken out, putting the blank image as the page is read;
// and a page that fetches and compiles the site's WebAssembly, then puts
// the blank image.
export const kFirstFrameParts = {
  'the page alone, without its scripts': (folder) => readFileSync(join(folder, 'index.html'), 'utf8')
    .replace(/<script[^]*?<\/script>\s*/g, '').replace('<head>', '<head><base href="../">')
    .replace('</body>', `<script>${kPutBlankImage}</script></body>`),
  'the WebAssembly alone, fetched and compiled': () => `<!doctype html><html><head>
<link rel="icon" href="data:,"></head><body style="margin:0;background:#000">${kCanvas}<script>
WebAssembly.compileStreaming(fetch('../vornakester.wasm')).then(() => { ${kPutBlankImage} });
</script></body></html>`,
};
const kServedPages = {...kReferencePages, 'one blank canvas': kBlankCanvasPage};

// Serves site and starts a headless Chromium (or, asked, Firefox) with a
// new, empty profile (or, asked for a screen reader, a Chromium on the
// display that tells the desktop's accessibility bus of its pages);
// besides, under /beside/, another site (an earlier build, to compare).
// setOnline(false) makes the server drop every request, as a lost network
// does; replaceFile(name, text) serves text for the site's file name, as a
// new version on the server (null: the file again); served() counts the
// requests for each path since resetServed(). env: variables added to
// Firefox's environment.
export async function openBrowser(site, besideSite = null,
  {firefox = false, screenReader = false, env = {}} = {}) {
  let online = true;
  const replaced = new Map();
  let served = new Map();
  const server = createServer((request, response) => {
    const requested = new URL(request.url, 'http://localhost').pathname;
    served.set(requested, (served.get(requested) ?? 0) + 1);
    if (!online) {
      request.socket.destroy();
      return;
    }
    let name = new URL(request.url, 'http://localhost').pathname.slice(1) || 'index.html';
    let folder = site;
    if (besideSite && name.startsWith('beside/')) {
      name = name.slice(7) || 'index.html';
      folder = besideSite;
    }
    const referenceName = decodeURIComponent(name.slice(10));
    if (name.startsWith('reference/') && Object.hasOwn(kServedPages, referenceName)) {
      response.writeHead(200, {'Content-Type': 'text/html'}).end(kServedPages[referenceName]);
      return;
    }
    if (name.startsWith('reference/') && Object.hasOwn(kFirstFrameParts, referenceName)) {
      response.writeHead(200, {'Content-Type': 'text/html'}).end(kFirstFrameParts[referenceName](folder));
      return;
    }
    if (folder === site && replaced.has(name)) {
      response.writeHead(200, {'Content-Type': kTypes[extname(name)] || 'application/octet-stream'});
      response.end(replaced.get(name));
      return;
    }
    const path = join(folder, name);
    if (name.includes('..') || !existsSync(path)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': kTypes[extname(name)] || 'application/octet-stream'});
    response.end(readFileSync(path));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const profile = mkdtempSync(join(tmpdir(), 'vornakester-browser-'));
  const defaultViewport = {width: 1600, height: 1000};
  let browser;
  if (firefox) {
    browser = await puppeteer.launch({browser: 'firefox', executablePath: findFirefox(), headless: true,
      userDataDir: profile, defaultViewport, env: {...process.env, ...env}});
  } else {
    const args = [screenReader ? '--force-renderer-accessibility' : '--headless', '--disable-gpu',
      '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--autoplay-policy=user-gesture-required', `--user-data-dir=${profile}`];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({executablePath: findChromium(), headless: !screenReader, args,
      defaultViewport});
  }
  return {
    browser,
    url: `http://127.0.0.1:${server.address().port}/`,
    setOnline(value) {
      online = value;
    },
    replaceFile(name, text) {
      if (text === null) replaced.delete(name);
      else replaced.set(name, text);
    },
    served: () => new Map(served),
    resetServed() {
      served = new Map();
    },
    async close() {
      await browser.close();
      server.close();
      rmSync(profile, {recursive: true, force: true});
    },
  };
}

export const screen = async (page) => (await page.evaluate(() => window.vornakester.screenText())).split('\n');
export const cursor = (page) => page.evaluate(() => window.vornakester.cursor());

// While the page reloads (the restart button), the game's hook is not there
// yet, or the old page's context goes away under an evaluate: no screen yet.
async function screenWhileLoading(page) {
  try {
    const text = await page.evaluate(() => window.vornakester?.screenText() ?? '');
    return text.split('\n');
  } catch (error) {
    if (/context was destroyed|Cannot find context/.test(String(error))) return [];
    throw error;
  }
}

export async function waitFor(page, what, test, timeout = 15000) {
  const until = Date.now() + timeout;
  for (;;) {
    const rows = await screenWhileLoading(page);
    if (await test(rows)) return rows;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}\n${rows.join('\n')}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Polls get() until accept(value) holds and returns that value; the page,
// the game and the browser report many changes a moment after the step that
// makes them. On timeout, fails showing the last value seen.
export async function waitUntil(what, get, accept, timeout = 15000) {
  const until = Date.now() + timeout;
  for (;;) {
    const value = await get();
    if (accept(value)) return value;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}; last seen: ${JSON.stringify(value)}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Rows are 1-based, as the game counts them.
export const row = (rows, n) => (rows[n - 1] ?? '').trimEnd();
export const waitForRow = (page, n, text) =>
  waitFor(page, `"${text}" on row ${n}`, (rows) => row(rows, n).startsWith(text));

export async function waitForPrompt(page, n, prompt) {
  return waitFor(page, `the prompt "${prompt}" on row ${n}`, async (rows) => {
    const at = await cursor(page);
    return row(rows, n).startsWith(prompt.trimEnd()) && at.visible && at.row === n;
  });
}

// The intro's picture waits for a key: a modifier alone is one.
export async function passIntro(page, key) {
  await waitFor(page, "the intro's picture",
    (rows) => row(rows, 11).includes('Crack the code.') && row(rows, 23).includes('Press any key'));
  await page.keyboard.press(key);
  await waitForPrompt(page, 14, 'Choice (1-4):');
}

// The top left cell of the welcome screen, as the canvas shows it at a
// scale of one, is the renderer's: the V of the title, light blue on black
// (once the canvas has been drawn: the page puts a frame after the game has made it).
export async function checkTheTitlesV(page) {
  const compared = await waitUntil('the title\'s V on the canvas', () => page.evaluate(() => {
    const image = document.getElementById('screen').getContext('2d').getImageData(0, 0, 9, 16);
    const shown = [];
    for (let i = 0; i < image.data.length; i += 4) {
      shown.push(image.data[i] << 16 | image.data[i + 1] << 8 | image.data[i + 2]);
    }
    return {shown, reference: window.vornakester.referenceCell(1, 1)};
  }), ({shown, reference}) => shown.every((pixel, i) => pixel === reference[i]));
  assert.deepEqual(compared.shown, compared.reference);
  assert.deepEqual([...new Set(compared.reference)].sort(), [0x000000, 0x5555FF]);
}

// The page's errors, its console's errors and its failed requests, as lines in problems.
export function watchProblems(page, problems) {
  page.on('console', (message) => {
    if (message.type() === 'error') {
      problems.push(`console: ${message.text()} ${message.location()?.url ?? ''}`.trimEnd());
    }
  });
  page.on('pageerror', (error) => problems.push('page error: ' + error.message));
  page.on('requestfailed', (request) => problems.push('request failed: ' + request.url()));
}

export async function type(page, text) {
  await page.keyboard.type(text);
}

// The site folder a browser test is given on its command line; without
// one that holds the site, its usage and exit status 2.
export function siteFolder(script) {
  const site = process.argv[2];
  if (!site || !existsSync(join(site, 'index.html'))) {
    console.error(`usage: node ${script} SITE_FOLDER (the folder scripts/build-web makes)`);
    process.exit(2);
  }
  return site;
}

// Runs a browser test's named steps, then ends the process. body(page,
// step, watch) gets a new page of the opened browser (openBrowser's), whose
// errors are watched (watch(other) watches another page too), and
// step(name, body) for each of its steps; the step "no errors in the
// browser console" comes last. At the end the browser is closed, finish()
// runs, each step's line is printed, ok or FAIL with the error, then the
// lines of notes indented, and the exit status is 1 if something failed.
export async function runSteps(opened, body, {finish = () => {}, notes = []} = {}) {
  const problems = [];
  const watch = (page) => watchProblems(page, problems);
  const results = [];
  let stepFailed = false;
  async function step(name, stepBody) {
    try {
      await stepBody();
      results.push(`ok   ${name}`);
    } catch (error) {
      results.push(`FAIL ${name}\n${error.stack || error}`);
      stepFailed = true;
      throw error;
    }
  }
  let failed = false;
  try {
    const page = await opened.browser.newPage();
    watch(page);
    await body(page, step, watch);
    await step('no errors in the browser console', async () => {
      assert.deepEqual(problems, []);
    });
  } catch (error) {
    failed = true;
    if (!stepFailed) results.push(`FAIL between the steps\n${error.stack || error}`);
  } finally {
    await opened.close();
    await finish();
  }
  console.log(results.join('\n'));
  if (notes.length > 0) console.log(notes.map((line) => '  ' + line).join('\n'));
  process.exit(failed ? 1 : 0);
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

// From the dial-up menu: dials the school, whose tune plays, and hacks it by
// halving; the rows at its end.
export async function hackTheSchool(page) {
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
  return rows;
}

// From the dial-up menu: saves, and is back at the menu.
export async function saveFromMenu(page) {
  await type(page, '6\r');
  await waitForRow(page, 7, 'Your game has been saved!');
  await waitForRow(page, 24, 'Press any key to return to Dail Up menu');
  await type(page, ' ');
  await waitForPrompt(page, 18, 'Choice (1-7):');
}

// From the welcome screen: restores, and is at the dial-up menu.
export async function restore(page) {
  await type(page, '2\r');
  await waitForRow(page, 6, 'Your game has been restored to its last saved position!');
  await type(page, ' ');
  return waitForPrompt(page, 18, 'Choice (1-7):');
}

// The record the page keeps for a file of the game's folder, as text.
export const storedFile = (page, name) => page.evaluate((file) => new Promise((resolve, reject) => {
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

// CPU time of the browser and all its processes, in clock ticks.
function browserTicks(rootPid) {
  const processes = new Map();
  for (const name of readdirSync('/proc').filter((entry) => /^\d+$/.test(entry))) {
    try {
      // After the command's closing parenthesis: state, ppid, ..., utime (12th), stime.
      const fields = readFileSync(`/proc/${name}/stat`, 'utf8').split(') ').pop().split(' ');
      processes.set(Number(name), {parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12])});
    } catch {
      // the process ended meanwhile
    }
  }
  let total = 0;
  for (const [pid, {ticks}] of processes) {
    let up = pid;
    while (up && up !== rootPid) up = processes.get(up)?.parent;
    if (up === rootPid) total += ticks;
  }
  return total;
}

// The share of a core the browser uses while a page sits still, and the
// share of it that is the page's own script.
export async function idleShare(browser, page, seconds = 10) {
  const pid = browser.process().pid;
  const hertz = Number(execFileSync('getconf', ['CLK_TCK'], {encoding: 'utf8'}));
  const ticks = browserTicks(pid);
  const metrics = await page.metrics();
  const startedAt = Date.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const elapsed = (Date.now() - startedAt) / 1000;
  const script = ((await page.metrics()).ScriptDuration - metrics.ScriptDuration) / elapsed;
  return {browser: (browserTicks(pid) - ticks) / hertz / elapsed, script};
}

export const percent = (share) => `${(share * 100).toFixed(2)} %`;
