// How much of a core headless Chromium uses while the game waits at a
// prompt, beside a bare canvas that only blinks a cursor-sized rectangle as
// often: the browser's own cost of a blinking cursor. Prints the figures.
//
//   node idle_benchmark.mjs SITE_FOLDER
import {idleShare, openBrowser, passIntro, percent} from './harness.mjs';

const site = process.argv[2];
const {browser, url, close} = await openBrowser(site);
try {
  const reference = await browser.newPage();
  await reference.goto(url + 'idle-reference');
  await new Promise((resolve) => setTimeout(resolve, 2000));
  const bare = await idleShare(browser, reference);
  await reference.close();

  const page = await browser.newPage();
  await page.goto(url);
  await passIntro(page, 'Shift');
  await new Promise((resolve) => setTimeout(resolve, 2000));  // the sound device rests
  const game = await idleShare(browser, page);
  console.log('share of a core, all browser processes, 10 s each:');
  console.log(`  the game at the welcome prompt  ${percent(game.browser)}` +
    `  (its script ${percent(game.script)})`);
  console.log(`  a bare blinking canvas          ${percent(bare.browser)}`);
} finally {
  await close();
}
