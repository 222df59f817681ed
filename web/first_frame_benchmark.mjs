// How long after navigation headless Chromium shows the game's first frame,
// beside a page that puts one blank image on its one canvas, and beside
// the two things the game's frame waits for, each alone (the page's own
// elements, and fetching and compiling the WebAssembly): the median of cold
// loads (each in a new browser context: no cache, no service worker),
// the pages taking turns in one browser. A second folder (an earlier build
// of the site) is measured in the same run, its loads taking turns with the
// others, so the two builds meet the same load on the machine.
//
//   node first_frame_benchmark.mjs SITE_FOLDER [LOADS] [EARLIER_SITE_FOLDER]
import {kFirstFrameParts, openBrowser} from './harness.mjs';

const site = process.argv[2];
const loads = Number(process.argv[3] || 10);
const earlierSite = process.argv[4] || null;
const {browser, url, close} = await openBrowser(site, earlierSite);

// The time of the animation frame after the page first puts pixels on a
// canvas: the frame that shows them.
function watchFirstFrame() {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  window.firstFrame = new Promise((resolve) => {
    CanvasRenderingContext2D.prototype.putImageData = function (...values) {
      CanvasRenderingContext2D.prototype.putImageData = put;
      requestAnimationFrame(() => resolve(performance.now()));
      return put.apply(this, values);
    };
  });
}

async function coldLoad(address) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.evaluateOnNewDocument(watchFirstFrame);
    await page.goto(address, {waitUntil: 'domcontentloaded'});
    return await page.evaluate(() => window.firstFrame);
  } finally {
    await context.close();
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

try {
  await coldLoad(url + '?autostart');  // the browser's own first start is not measured
  if (earlierSite) await coldLoad(url + 'beside/?autostart');
  const game = [];
  const earlier = [];
  const blank = [];
  const parts = Object.fromEntries(Object.keys(kFirstFrameParts).map((name) => [name, []]));
  const reference = (name) => url + 'reference/' + encodeURIComponent(name);
  for (let i = 0; i < loads; ++i) {
    game.push(await coldLoad(url + '?autostart'));
    if (earlierSite) earlier.push(await coldLoad(url + 'beside/?autostart'));
    for (const name of Object.keys(parts)) parts[name].push(await coldLoad(reference(name)));
    blank.push(await coldLoad(reference('one blank canvas')));
  }
  const figure = (values) => `${median(values).toFixed(0)} ms`;
  const ratio = (values) => (median(values) / median(blank)).toFixed(2);
  console.log(`first frame after navigation, median of ${loads} cold loads:`);
  console.log(`  ${'the game (?autostart)'.padEnd(46)}${figure(game)}  (${ratio(game)} x the blank page)`);
  if (earlierSite) {
    console.log(`  ${'the earlier build (?autostart)'.padEnd(46)}${figure(earlier)}  (${ratio(earlier)} x)`);
  }
  for (const [name, values] of Object.entries(parts)) {
    console.log(`  ${name.padEnd(46)}${figure(values)}  (${ratio(values)} x)`);
  }
  console.log(`  ${'a page with one blank canvas'.padEnd(46)}${figure(blank)}`);
} finally {
  await close();
}
