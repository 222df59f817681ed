// The page in Chromium under the Orca screen reader, as a blind player
// hears it: the start key, the welcome screen, a dial of the school, a save
// and a refused guess, each spoken in order and once, every character typed
// spoken as itself. Run by scripts/orca-test, which starts Orca with its
// debug log in ORCA_LOG, where it writes each text it speaks.
//
//   node orca_test.mjs SITE_FOLDER ORCA_LOG
import assert from 'node:assert/strict';
import {existsSync, readFileSync} from 'node:fs';
import {join} from 'node:path';

import {openBrowser, watchProblems} from './harness.mjs';

const [site, orcaLog] = process.argv.slice(2);
if (!site || !existsSync(join(site, 'index.html')) || !orcaLog) {
  console.error('usage: node orca_test.mjs SITE_FOLDER ORCA_LOG (scripts/orca-test runs it)');
  process.exit(2);
}

// What Orca has spoken so far, as words and numbers alone: it says
// punctuation its own way. In its log each text is one entry, its later
// lines indented under the time.
const words = (text) => text.replace(/[^\p{L}\p{N}!]+/gu, ' ').trim();
const utterances = () => [...(existsSync(orcaLog) ? readFileSync(orcaLog, 'utf8') : '')
  .matchAll(/^\d\d:\d\d:\d\d\.\d{6} - SPEECH OUTPUT: '((?:.|\n {18})*?)'(?: voice=\S+)? ?(?:\{.*\})?$/gm)]
  .map((entry) => words(entry[1]))
  // Orca 48 (Debian 13) says the log's name before some of its announcements,
  // Orca 43 (Debian 12) does not: the name is Orca's, the rest the game's.
  .map((text) => text.replace(/^Game lines /, ''));

// What the game's lines say, screen by screen, as words.
const kFirstLine = 'Keys go to the game Tab too F2 leaves the screen for the buttons under it ' +
  'Tab from the last one comes back';
const kIntro = 'Picture the title VORNAKESTER a laptop dialling out Press any key';
const kWelcome = 'VORNAKESTER! Location Welcome Screen Computer Money 0 Scrambler Modem ' +
  'Select an option 1 Start a new game 2 Restore a previously saved game 3 Read Instructions ' +
  '4 EXIT Vornakester game Choose a number and press ENTER Choice 1 4';
// The dial-up menu's options, and its prompt.
const kOptions = '1 Dial up Eleeto Grammar School 2 Dial up Warlock s Underground BBS 3 Dial up Bank ' +
  '4 Dial up FBI Headquarters 5 Dial up Joe s Computer Store 6 Save game 7 Exit game';
const kMenu = `Location Dail Up Menu Computer 486 Laptop Money 250 Scrambler None Modem 9 6 Baud ${kOptions} ` +
  'Choice 1 7';
const school = (money) => `Location Elleeto Grammar School Computer 486 Laptop Money ${money} ` +
  'Scrambler None Modem 9 6 Baud Connected to Eleeto Grammar School 1 Hack student records 2 Hang up ' +
  'Choice 1 2';

const {browser, url, close} = await openBrowser(site, null, {screenReader: true});
const problems = [];
let heard = [];  // what Orca said of the game, from its first line
let failed = false;
try {
  const page = (await browser.pages())[0];
  watchProblems(page, problems);
  await page.goto(url);
  await page.bringToFront();  // the page has the focus, not the address bar
  await page.waitForFunction(() => window.vornakester && document.getElementById('message').textContent === '');
  // Each key, then what it makes Orca say, in order.
  const journey = [
    ['a', `${kFirstLine} ${kIntro}`],  // the start key: it is the page's
    ['Shift', kWelcome],
    ['1', '1'],
    ['Enter', kMenu],
    ['1', '1'],
    ['Enter', school(249)],
    // Hung up, the rows that changed since the menu was last read.
    ['2', '2'],
    ['Enter', `Location Dail Up Menu Computer 486 Laptop Select an option ${kOptions} Choice 1 7`],
    ['6', '6'],
    ['Enter', 'Your game has been saved! Press any key to return to Dail Up menu'],
    ['Shift', `Select an option ${kOptions} Choose a number and press ENTER Choice 1 7`],
    ['1', '1'],
    ['Enter', school(248)],
    ['1', '1'],
    ['Enter', 'Location Eleeto Grammar School Student Records Computer 486 Laptop ' +
      'You must hack the student code You have 7 tries Hack the code 1 100'],
    ['5', '5'],
    ['0', '0'],
    ['0', '0'],  // said again, though the same as the last
    ['Enter', 'Hey Hacker! A number from 1 to 100! Hack the code 1 100'],
  ];
  const expected = [];
  let first = -1;  // where the game's utterances start
  for (const [key, said] of journey) {
    await page.keyboard.press(key);
    expected.push(said);
    // Waits until Orca has said as much as expected (or more), then checks
    // everything it said so far.
    const until = Date.now() + 20000;
    for (;;) {
      const all = utterances();
      if (first < 0) first = all.findIndex((text) => text.startsWith('Keys go to the game'));
      heard = first < 0 ? [] : all.slice(first);
      if (heard.length >= expected.length) break;
      if (Date.now() > until) break;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    assert.deepEqual(heard, expected, `after the key ${key}, Orca said (from the page's first line):\n` +
      heard.join('\n'));
  }
  assert.deepEqual(problems, []);
  console.log(`ok   Orca spoke the page's ${heard.length} utterances in order, once each, after:`);
  for (const text of utterances().slice(0, first)) console.log(`       (${text})`);
  for (const text of heard) console.log(`       ${text}`);
} catch (error) {
  failed = true;
  console.log(`FAIL Orca in Chromium\n${error.stack || error}`);
} finally {
  await close();
}
process.exit(failed ? 1 : 0);
