// How much of a core headless Chromium uses while the game waits at a
// prompt, beside pages that do nothing but sit still or blink a cursor as
// often as the game's: the browser's own cost of showing a blinking cursor.
// Prints the figures, measured one after the other in one browser.
//
//   node idle_benchmark.mjs SITE_FOLDER
import {idleShare, kReferencePages, openBrowser, passIntro, percent} from './harness.mjs';

const site = process.argv[2];
const {browser, url, close} = await openBrowser(site);
const settle = () => new Promise((resolve) => setTimeout(resolve, 2000));
try {
  console.log('share of a core, all browser processes, 10 s each:');
  for (const name of Object.keys(kReferencePages)) {
    const reference = await browser.newPage();
    await reference.goto(url + 'reference/' + encodeURIComponent(name));
    await settle();
    console.log(`  ${name.padEnd(38)}${percent((await idleShare(browser, reference)).browser)}`);
    await reference.close();
  }
  const page = await browser.newPage();
  await page.goto(url + '?autostart');  // no start screen
  await passIntro(page, 'Shift');
  await settle();  // the sound device rests
  const game = await idleShare(browser, page);
  console.log(`  ${'the game at the welcome prompt'.padEnd(38)}${percent(game.browser)}` +
    `  (its script ${percent(game.script)})`);
} finally {
  await close();
}
