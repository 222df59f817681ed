// The browser build in Debian's headless Firefox ESR, briefly: the other
// engine a player is likely to have. The intro and its first key, the
// canvas's pixels, the sound's unlock and a tune, a new game that hacks the
// school, its save in IndexedDB and its restore after a reload, with no
// error on the way. browser_test.mjs covers the rest in Chromium.
//
//   node firefox_smoke_test.mjs SITE_FOLDER   (FIREFOX=path overrides the browser)
import assert from 'node:assert/strict';

import {checkTheTitlesV, hackTheSchool, openBrowser, passIntro, restore, row, runSteps, saveFromMenu,
  siteFolder, storedFile, type, waitForPrompt} from './harness.mjs';

const site = siteFolder('firefox_smoke_test.mjs');
const opened = await openBrowser(site, null, {firefox: true});
await runSteps(opened, async (page, step) => {
  await page.goto(opened.url + '?autostart');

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
});
