// The browser build in Debian's headless Firefox ESR, briefly: the other
// engine a player is likely to have. The intro and its first key, the
// canvas's pixels, the sound's unlock and a tune, a new game that hacks the
// school, its save in IndexedDB and its restore after a reload, with no
// error on the way. browser_test.mjs covers the rest in Chromium.
//
//   node firefox_smoke_test.mjs SITE_FOLDER   (FIREFOX=path overrides the browser)
import assert from 'node:assert/strict';
import {existsSync} from 'node:fs';
import {join} from 'node:path';

import {checkTheTitlesV, hackTheSchool, openBrowser, passIntro, restore, row, saveFromMenu, steps,
  storedFile, type, waitForPrompt, watchProblems} from './harness.mjs';

const site = process.argv[2];
if (!site || !existsSync(join(site, 'index.html'))) {
  console.error('usage: node firefox_smoke_test.mjs SITE_FOLDER (the folder scripts/build-web makes)');
  process.exit(2);
}

const {browser, url, close} = await openBrowser(site, null, {firefox: true});
const problems = [];
const {results, step} = steps();
let failed = false;
try {
  const page = await browser.newPage();
  watchProblems(page, problems);
  await page.goto(url + '?autostart');

  await step('a key passes the intro and unlocks the sound; the canvas shows the renderer\'s pixels', async () => {
    await passIntro(page, 'Shift');
    assert.notEqual(await page.evaluate(() => window.vornakester.audioState()), 'none');
    await checkTheTitlesV(page);
  });

  await step('a new game dials the school with its tune, hacks it, saves, and is restored after a reload', async () => {
    await type(page, '1\r');
    await waitForPrompt(page, 18, 'Choice (1-7):');
    await hackTheSchool(page);
    await type(page, ' ');
    await waitForPrompt(page, 18, 'Choice (1-7):');
    await saveFromMenu(page);
    assert.equal(await storedFile(page, 'VORNAKES.SAV'), '"486 Laptop",264,"None","9.6 Baud",1\r\n');
    await page.reload();
    await passIntro(page, 'Shift');
    const rows = await restore(page);
    assert.match(row(rows, 4), /^Money: {2}264\b/);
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
