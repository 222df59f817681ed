// The game's tunes as Firefox ESR plays them, heard through a PulseAudio
// server of the test's own (a null sink, recorded from its monitor with
// parec): the intro's tune after the start screen, every note's start and
// end within 5 ms of the time the game gave it and the picture shown with
// its last note; then, after the sound has rested at the prompts, the
// dial's tunes and bell, each note at its time or, while the sound starts
// again, cut at its start, never late. Just after the sound starts again
// the page sees the context's time less well: there the notes are held to
// a render block (20 ms) of their time.
//
// The recording and the page have different clocks. The page's test code
// lines them up: after each tune it watches the page's own audio context
// closely (its time against the page's clock, taken as it moves) and plays
// a short marker at a known moment of the page's clock; where the marker is
// heard gives the offset of the recording for the notes before it.
//
//   node firefox_tune_test.mjs SITE_FOLDER   (FIREFOX=path overrides the browser)
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {closeSync, existsSync, mkdtempSync, openSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {openBrowser, passIntro, row, runSteps, siteFolder, type, waitFor, waitForPrompt, waitForRow,
  waitUntil} from './harness.mjs';

const site = siteFolder('firefox_tune_test.mjs');

const kRate = 48000;  // the sink's, the recording's and the game's samples a second
const kTolerance = 5;  // ms a note's start or end may be from its time
const kAfterRestTolerance = 20;  // the same after the sound has rested
// The page starts each tone 10 ms after the game's time for it, so that a
// tone due at once starts whole (kDelay in page.js).
const kStartDelay = 10;
const kThreshold = 1000;  // a sample louder than this sounds
const kGap = 96;  // samples of silence (2 ms) that part two sounds

// A PulseAudio server with one null sink, on a socket in folder.
async function startSoundServer(folder) {
  const socket = join(folder, 'native');
  const env = {...process.env, HOME: folder, XDG_RUNTIME_DIR: folder, XDG_CONFIG_HOME: folder};
  const server = spawn('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--disallow-exit',
    '--use-pid-file=no', '--system=no', '--disable-shm=yes',
    '-L', `module-null-sink sink_name=tune rate=${kRate}`,
    '-L', `module-native-protocol-unix auth-anonymous=1 socket=${socket}`], {env, stdio: 'ignore'});
  await waitUntil('the sound server\'s socket', () => existsSync(socket), (ready) => ready, 10000);
  return {server, pulseServer: 'unix:' + socket};
}

// The sink's monitor recorded into file, as 16-bit mono samples.
function startRecording(pulseServer, file) {
  const output = openSync(file, 'w');
  const recorder = spawn('parec', ['-d', 'tune.monitor', '--raw', '--format=s16le', `--rate=${kRate}`,
    '--channels=1', '--latency-msec=20'], {env: {...process.env, PULSE_SERVER: pulseServer},
    stdio: ['ignore', output, 'inherit']});
  closeSync(output);
  return recorder;
}

// The sounds in the recording so far: [first, end) in samples.
function heardSounds(file) {
  const bytes = readFileSync(file);
  const samples = new Int16Array(bytes.buffer, bytes.byteOffset, bytes.length >> 1);
  const sounds = [];
  for (let i = 0; i < samples.length; ++i) {
    if (Math.abs(samples[i]) <= kThreshold) continue;
    const last = sounds.at(-1);
    if (last && i - last.end < kGap) last.end = i + 1;
    else sounds.push({first: i, end: i + 1});
  }
  return {sounds, length: samples.length};
}
const ms = (samples) => samples * 1000 / kRate;
const markerPlayed = (page) => waitUntil('the marker played', () => page.evaluate(() => window.tuneLog.marker),
  (marker) => marker !== null);

// Before the page's scripts: the page's audio context is kept where the
// test code finds it.
function keepAudioContext() {
  const PageContext = window.AudioContext;
  window.AudioContext = class extends PageContext {
    constructor(...options) {
      super(...options);
      window.tuneTest = {audio: this};
    }
  };
}

// On the started page: each run's start and each tone as the game gives
// them to the page (on the page's clock, the game's too), when the intro's
// picture shows, and the marker: once the screen shows the text log.markOn,
// the page's test code waits for the last tone's end, watches the context
// and plays a 10 ms marker 100 ms later; log.marker is its time. (All in the
// page: the context rests a second after the last tone.)
function watchTones() {
  const log = {runs: [], tones: [], pictureAt: null, markOn: 'Press any key', marker: null};
  window.tuneLog = log;
  const page = vornakesterPage;
  const {startRun, playSamples, drawRows} = page;
  page.startRun = () => {
    log.runs.push(performance.now());
    startRun();
  };
  page.playSamples = (pointer, count, startSample) => {
    const at = log.runs.at(-1) + startSample * 1000 / 48000;
    log.tones.push({at, end: at + count * 1000 / 48000});
    playSamples(pointer, count, startSample);
  };
  page.drawRows = (...rows) => {
    drawRows(...rows);
    if (log.pictureAt === null && window.vornakester.screenText().includes('Press any key')) {
      log.pictureAt = performance.now();
    }
    if (log.markOn && window.vornakester.screenText().includes(log.markOn)) {
      log.markOn = null;
      playMarker().then((marker) => { log.marker = marker; });
    }
  };
  async function playMarker() {
    const {audio} = window.tuneTest;
    const pause = () => new Promise((resolve) => setTimeout(resolve, 0));
    while (performance.now() < log.tones.at(-1).end + 30) await pause();
    let lead = -Infinity;
    for (const until = performance.now() + 300; performance.now() < until; await pause()) {
      lead = Math.max(lead, audio.currentTime - performance.now() / 1000);
    }
    const buffer = audio.createBuffer(1, 480, 48000);
    buffer.getChannelData(0).forEach((_, i, channel) => { channel[i] = i % 48 < 24 ? 0.5 : -0.5; });
    const marker = audio.createBufferSource();
    marker.buffer = buffer;
    marker.connect(audio.destination);
    const at = performance.now() + 100;
    marker.start(at / 1000 + lead);
    return {at, state: audio.state};
  }
}

// The marker's sound, once the recording has it, and the sounds before it
// from the sample first on; each tone then as heard against its time, in ms.
async function heardAgainstTimes(file, first, marker, tones) {
  const isMarker = (sound) => Math.abs(ms(sound.end - sound.first) - 10) < 1;
  const {sounds} = await waitUntil('the marker in the recording', () => heardSounds(file),
    ({sounds: all, length}) => all.length > 0 && all.at(-1).first >= first && isMarker(all.at(-1)) &&
      ms(length - all.at(-1).end) > 100);
  const played = sounds.filter((sound) => sound.first >= first);
  const heard = played.pop();
  // A sound heard at sample s was due at this time on the page's clock.
  const pageTime = (s) => ms(s - heard.first) + marker.at - kStartDelay;
  return {played: played.map((sound) => ({first: pageTime(sound.first), end: pageTime(sound.end)})),
    tones, next: heard.end};
}

const folder = mkdtempSync(join(tmpdir(), 'vornakester-tune-'));
const recording = join(folder, 'monitor.raw');
const {server, pulseServer} = await startSoundServer(folder);
const recorder = startRecording(pulseServer, recording);
const opened = await openBrowser(site, null, {firefox: true, env: {PULSE_SERVER: pulseServer}});
const report = [];
const describe = (played, tones) => played.map((sound, i) => `${(sound.first - tones[i].at).toFixed(1)}/` +
  `${(sound.end - tones[i].end).toFixed(1)}`).join(' ');
// The recorder ends before its server, which it would report.
async function stopRecording() {
  const recorded = new Promise((resolve) => recorder.once('exit', resolve));
  recorder.kill();
  await recorded;
  server.kill();
  rmSync(folder, {recursive: true, force: true});
}
await runSteps(opened, async (page, step) => {
  await page.evaluateOnNewDocument(keepAudioContext);
  await page.goto(opened.url);
  await page.waitForFunction(() => window.vornakester && !document.getElementById('start').hidden &&
    document.getElementById('message').textContent === '');
  await page.evaluate(watchTones);
  let next = 0;

  await step('the start screen\'s click starts the intro; its tune is heard in step, the picture with its last note', async () => {
    await page.click('#start');
    await waitFor(page, "the intro's picture", (rows) => row(rows, 23).includes('Press any key'));
    const tones = await waitUntil('the tune\'s eight notes', () => page.evaluate(() => window.tuneLog.tones),
      (seen) => seen.length === 8);
    const marker = await markerPlayed(page);
    assert.equal(marker.state, 'running');
    const heard = await heardAgainstTimes(recording, next, marker, tones);
    next = heard.next;
    report.push(`intro, start/end against the game's times (ms): ${describe(heard.played, tones)}`);
    assert.equal(heard.played.length, 8, `${heard.played.length} sounds heard`);
    heard.played.forEach((sound, i) => {
      assert.ok(Math.abs(sound.first - tones[i].at) <= kTolerance, `note ${i + 1} starts ${sound.first - tones[i].at} ms off`);
      assert.ok(Math.abs(sound.end - tones[i].end) <= kTolerance, `note ${i + 1} ends ${sound.end - tones[i].end} ms off`);
    });
    const pictureAt = await page.evaluate(() => window.tuneLog.pictureAt);
    report.push(`the picture showed at ${(pictureAt - heard.played[7].first).toFixed(1)} ms from the last note's heard start`);
    // The game shows it as the last note comes: after the seventh, while the last one sounds.
    assert.ok(pictureAt >= heard.played[6].end, 'the picture came before the seventh note ended');
    assert.ok(pictureAt <= heard.played[7].end, 'the picture came after the tune');
  });

  await step('at the prompts the sound rests; the dial\'s tunes and bell after a key are cut at most, never late', async () => {
    const rested = () => waitUntil('the sound to rest', () => page.evaluate(() => window.vornakester.audioState()),
      (state) => state === 'suspended');
    await passIntro(page, 'Shift');
    await rested();
    await type(page, '1\r');
    await waitForPrompt(page, 18, 'Choice (1-7):');
    await rested();
    const from = await page.evaluate(() => {
      window.tuneLog.marker = null;
      window.tuneLog.markOn = 'Connected to Eleeto Grammar School';
      return window.tuneLog.tones.length;
    });
    await type(page, '1\r');
    await waitForRow(page, 6, 'Connected to Eleeto Grammar School');
    await waitForPrompt(page, 12, 'Choice (1-2):');
    const marker = await markerPlayed(page);
    const tones = (await page.evaluate(() => window.tuneLog.tones)).slice(from);
    assert.equal(marker.state, 'running');
    const heard = await heardAgainstTimes(recording, next, marker, tones);
    // The first sound heard may be a tone cut at its start (the sound was
    // starting again); every tone after it is heard whole, at its time.
    const firstHeard = tones.findIndex((tone) => tone.end > heard.played[0].first);
    const whole = heard.played.slice(1);
    const wholeTones = tones.slice(firstHeard + 1);
    report.push(`dial: ${firstHeard} of ${tones.length} tones passed before the sound ran again; ` +
      `the first heard ${(heard.played[0].first - tones[firstHeard].at).toFixed(1)} ms into its tone; ` +
      `the rest, start/end (ms): ${describe(whole, wholeTones)}`);
    assert.equal(heard.played.length, tones.length - firstHeard, `${heard.played.length} sounds heard`);
    assert.ok(heard.played[0].first >= tones[firstHeard].at - kAfterRestTolerance, 'the first sound came early');
    assert.ok(Math.abs(heard.played[0].end - tones[firstHeard].end) <= kAfterRestTolerance,
      `the first sound ends ${heard.played[0].end - tones[firstHeard].end} ms off`);
    whole.forEach((sound, i) => {
      assert.ok(Math.abs(sound.first - wholeTones[i].at) <= kAfterRestTolerance, `tone ${i + 2} starts ${sound.first - wholeTones[i].at} ms off`);
      assert.ok(Math.abs(sound.end - wholeTones[i].end) <= kAfterRestTolerance, `tone ${i + 2} ends ${sound.end - wholeTones[i].end} ms off`);
    });
  });
}, {finish: stopRecording, notes: report});
