// The page's side of the web front end, run before the game starts: the
// files it fetches, the canvas and its scale, the start screen, the keys
// (the keyboard's, the phone's text input and the on-screen row), Web Audio,
// the pictures and the lines under the canvas (the save file is
// web/storage.js's). The game calls in through platform/web/web_session.cpp.
var vornakesterPage = (function () {
  const kWidth = 720;
  const kHeight = 400;
  const kSampleRate = 48000;  // the desktop square wave's rate
  const kPictures = ['intro.b', 'die.b', 'kudos.b'];

  const main = document.querySelector('main');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const typing = document.getElementById('typing');
  const startButton = document.getElementById('start');
  const keys = document.getElementById('keys');
  const status = document.getElementById('status');
  const message = document.getElementById('message');
  const under = document.getElementById('under');
  const turnHint = document.getElementById('turn-hint');
  const restart = document.getElementById('restart');
  const reload = document.getElementById('reload');
  const fullScreen = document.getElementById('full-screen');
  const muteButton = document.getElementById('mute');

  // A page a service worker served, taken over by a newer one: this page is
  // the old version, and a reload gives the new (the worker updates on
  // every load, and may take over before the first frame).
  if ('serviceWorker' in navigator && navigator.serviceWorker.controller) {
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      message.textContent = 'A new version of the game is here: reload the page to play it.';
      reload.hidden = false;
      reload.onclick = () => location.reload();
      fit();
    });
  }

  // The player's choices kept for the next visit; where the browser blocks
  // its storage, nothing is remembered.
  function remembered(key) {
    try {
      return localStorage.getItem(key);
    } catch (problem) {
      return null;
    }
  }
  function remember(key, value) {
    try {
      localStorage.setItem(key, value);
    } catch (problem) {}
  }

  // The game's plain lines for a screen reader, in a log that the page
  // does not show; a remembered checkbox turns it off. Chromium sends its
  // changes to screen readers in batches, the new elements of one batch in
  // no fixed order, and an element whose text changes is read again whole.
  // So each element is made whole in one task, and the next waits until
  // the browser has sent it: what comes at one wait (and at the waits
  // meanwhile) is one element, read in one go, and the characters typed at
  // an entry's end are an element of their own, read as typed.
  const lines = document.getElementById('lines');
  const readLines = document.getElementById('read-lines');
  const kReadLinesKey = 'vornakester.readLines';
  const kLinesKept = 200;  // elements
  const kSentWithin = 250;  // ms within which a change has reached screen readers
  const kLogFirstLine = 'Keys go to the game, Tab too. F2 leaves the screen for the buttons under it; ' +
    'Tab from the last one comes back.';
  let entryOpen = false;  // an entry is being typed: what is typed follows it
  let growing = null;  // the element made in this task
  let held = '';  // text for the next element, until the browser has sent the last
  let holding = false;
  // Read after the first frame (localStorage's first use waits on the
  // browser); until then the lines are kept, as the page starts.
  const rememberedReadLines = () => remembered(kReadLinesKey) !== 'off';
  function showReadLines(on) {
    readLines.checked = on;
    lines.setAttribute('aria-live', on ? 'polite' : 'off');
    if (!on) {
      lines.replaceChildren();
      entryOpen = false;
      growing = null;
      held = '';
    }
  }
  readLines.addEventListener('change', () => {
    remember(kReadLinesKey, readLines.checked ? 'on' : 'off');
    showReadLines(readLines.checked);
    typing.focus({preventScroll: true});
  });
  function addText(text, newLine) {
    if (growing) {
      growing.textContent += (newLine ? '\n' : '') + text;
    } else if (holding) {
      held += (held && newLine ? '\n' : '') + text;
    } else {
      addElement(text);
    }
  }
  function addElement(text) {
    const element = document.createElement('div');
    const last = lines.lastElementChild ? lines.lastElementChild.textContent : null;
    element.textContent = last === null ? kLogFirstLine + '\n' + text : text;
    lines.append(element);
    while (lines.childElementCount > kLinesKept) lines.firstElementChild.remove();
    growing = element;
    holding = true;
    queueMicrotask(() => {
      growing = null;
      // Orca takes a text the same as the last, its ends trimmed of blanks,
      // for the same event again and says it once: a zero-width space,
      // which is no blank and is not said, makes a repeated one new.
      if (element.textContent === last) element.textContent += '\u200b';
    });
    setTimeout(() => {
      holding = false;
      if (!held) return;
      const next = held;
      held = '';
      addElement(next);
    }, kSentWithin);
  }
  // Kinds as platform/common/plain_lines.h orders them: a line, an entry
  // line, characters typed at its end, the entry line again, its end.
  function plainLine(kind, text) {
    if (!readLines.checked) return;
    if (kind === 0 || kind === 1 || (kind === 3 && entryOpen)) {
      addText(text, true);
      entryOpen = kind !== 0;
    } else if (kind === 2 && entryOpen) {
      addText(text, false);
    } else if (kind === 4) {
      entryOpen = false;
    }
  }

  let running = true;
  let missing = false;  // a file could not be fetched: the line says which
  let waits = 0;  // the game's sleeps, and its canvas updates, so far
  let draws = 0;
  let wake = null;  // ends the game's current wait

  // Everything the game needs was asked for by index.html before this
  // script came, and the WebAssembly compiles as it downloads
  // (vornakesterFetches, vornakesterCompiled); here each answer is checked.
  function cannotFetch(name) {
    missing = true;
    running = false;
    message.textContent = `${name} could not be fetched from the server: check the connection and reload the page.`;
  }
  function fetchFile(name) {
    return vornakesterFetches[name].then((response) => {
      if (!response.ok) throw new Error(`${name}: ${response.status}`);
      return response;
    }).catch((problem) => {
      if (!missing) cannotFetch(name);
      throw problem;
    });
  }
  const wasmFetched = fetchFile('vornakester.wasm');
  const picturesFetched = Promise.all(kPictures.map(
    (name) => fetchFile(name).then((response) => response.arrayBuffer())));
  picturesFetched.catch(() => {});  // said on the line; waitForPictures waits for it
  // The pictures the game reads, by name, once they have all come.
  const pictures = new Map();

  Module['instantiateWasm'] = (imports, receiveInstance) => {
    wasmFetched.then(() => vornakesterCompiled).then((module) => WebAssembly.instantiate(module, imports)
      .then((instance) => receiveInstance(instance, module))).catch((problem) => {
      if (missing) return;
      console.error('Vornakester: the WebAssembly did not start:', problem);
      running = false;
      message.textContent = 'The game stopped on an internal fault.';
    });
    return {};
  };

  // The screen's scale in device pixels: the largest whole number that
  // fits, where that is at least one CSS pixel a pixel; otherwise (a phone,
  // a small window) the largest scale that fits. A whole-number scale is
  // the canvas's pixels, each shown as a square of device pixels. Another
  // scale is drawn by the page on a canvas of exactly the device pixels it
  // covers, so the browser scales nothing and smooths nothing: each device
  // pixel shows one of the game's pixels, and each cell takes the same
  // number of device pixels, give or take one. A cell narrower than the
  // game's drops its ninth column (blank, or the eighth again in the
  // line-drawing codes), a shorter one its last scan line and then its
  // first (blank in the letters). Smaller still nothing stays sharp: the
  // browser smooths the game's frame down. The room is the visual viewport:
  // what the system keyboard leaves.
  let shownPixels = null;  // where in the game's memory its last frame is, as RGBA bytes
  let columnMap = null;  // at a sharp fractional scale, the game's column each canvas column shows
  let rowMap = null;  // and the game's pixel row each canvas row shows
  let sharpImage = null;  // the canvas's pixels at that scale

  // For each of count device pixels along one side, the game's pixel it
  // shows, cells of size pixels each; null where a cell would lose more
  // of its pixels than dropOrder names.
  function sharpMap(count, cells, size, dropOrder) {
    const map = new Int32Array(count);
    for (let cell = 0; cell < cells; ++cell) {
      const start = Math.round(cell * count / cells);
      const shown = Math.round((cell + 1) * count / cells) - start;
      const lost = size - shown;
      if (lost > dropOrder.length) return null;
      const kept = [];
      if (lost > 0) {
        for (let pixel = 0; pixel < size; ++pixel) {
          if (!dropOrder.slice(0, lost).includes(pixel)) kept.push(pixel);
        }
      } else {
        for (let i = 0; i < shown; ++i) kept.push(Math.floor((i + 0.5) * size / shown));
      }
      kept.forEach((pixel, i) => { map[start + i] = cell * size + pixel; });
    }
    return map;
  }

  // A phone's keyboard is up while the screen's text input has the focus
  // and the room has shrunk: the visual viewport below the page's (most
  // phones), or the page below the tallest it has been at this width (a
  // browser that resizes the page for the keyboard). Then the screen takes
  // the room: the rows under it fold away, and in landscape the keys stand
  // beside it.
  const kKeyboardHeight = 80;  // CSS px: less is a browser's bar coming and going
  const tallest = new Map();  // the page's height by its width
  function keyboardUp() {
    const view = window.visualViewport;
    const height = window.innerHeight;
    const width = window.innerWidth;
    tallest.set(width, Math.max(tallest.get(width) || 0, height));
    if (keys.hidden || document.activeElement !== typing) return false;
    return Boolean(view && view.height < height - kKeyboardHeight) ||
      height < tallest.get(width) - kKeyboardHeight;
  }

  // In portrait a phone's screen is small: the page says once (not again
  // on later visits) that turning the phone gives a larger one.
  const kTurnHintKey = 'vornakester.turnHintSaid';
  let turnHintDue = false;  // until the remembered choices are read, after the first frame

  function fit() {
    const view = window.visualViewport;
    const width = view ? view.width : window.innerWidth;
    const height = view ? view.height : window.innerHeight;
    main.style.width = width + 'px';
    main.style.height = height + 'px';
    main.style.transform = view ? `translate(${view.offsetLeft}px, ${view.offsetTop}px)` : '';
    const folded = keyboardUp();
    const beside = folded && width > height;
    main.classList.toggle('folded', folded);
    main.classList.toggle('beside', beside);
    const portraitPhone = !keys.hidden && height > width;
    if (turnHintDue && !keys.hidden && !portraitPhone) turnHintDue = false;  // turned: said enough
    const turnHintShown = turnHintDue && portraitPhone;
    if (turnHintShown && turnHint.hidden) remember(kTurnHintKey, 'said');
    turnHint.hidden = !turnHintShown;
    const ratio = window.devicePixelRatio || 1;
    const keysHeight = keys.hidden || beside ? 0 : keys.offsetHeight;
    const below = keysHeight + (folded ? 0 : under.offsetHeight);
    const aside = beside ? keys.offsetWidth + 8 : 0;  // the keys and main's gap
    const room = Math.max(1, height - below - 2);
    const largest = Math.min((width - aside) * ratio / kWidth, room * ratio / kHeight);
    const whole = Math.floor(largest);
    const scale = whole >= ratio ? whole : largest;
    columnMap = rowMap = null;
    if (scale !== whole) {
      // (A scale worked out from the room can land a hair under the width it fits.)
      const columns = sharpMap(Math.floor(kWidth * scale + 1e-6), 80, 9, [8]);
      const rows = sharpMap(Math.floor(kHeight * scale + 1e-6), 25, 16, [15, 0]);
      if (columns && rows) [columnMap, rowMap] = [columns, rows];
    }
    const pixelsWide = columnMap ? columnMap.length : kWidth;
    const pixelsHigh = rowMap ? rowMap.length : kHeight;
    canvas.style.width = (columnMap ? pixelsWide : kWidth * scale) / ratio + 'px';
    canvas.style.height = (rowMap ? pixelsHigh : kHeight * scale) / ratio + 'px';
    canvas.classList.toggle('smoothed', scale !== whole && !columnMap);
    if (pixelsWide !== canvas.width || pixelsHigh !== canvas.height) {
      canvas.width = pixelsWide;
      canvas.height = pixelsHigh;
      if (shownPixels !== null) showRows(0, kHeight);
    }
  }

  // Puts pixel rows of the game's last frame on the canvas: straight where
  // the canvas has the game's size, else each canvas pixel the game's pixel
  // the maps name.
  function showRows(firstRow, rowCount) {
    if (!columnMap) {
      const image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, shownPixels, kWidth * kHeight * 4),
                                  kWidth, kHeight);
      context.putImageData(image, 0, 0, 0, firstRow, kWidth, rowCount);
      return;
    }
    const width = columnMap.length;
    if (!sharpImage || sharpImage.width !== width || sharpImage.height !== rowMap.length) {
      sharpImage = new ImageData(width, rowMap.length);
    }
    const frame = new Uint32Array(HEAPU8.buffer, shownPixels, kWidth * kHeight);
    const shown = new Uint32Array(sharpImage.data.buffer);
    let top = -1;
    let bottom = 0;
    for (let y = 0; y < rowMap.length; ++y) {
      const row = rowMap[y];
      if (row < firstRow || row >= firstRow + rowCount) continue;
      if (top < 0) top = y;
      bottom = y + 1;
      const at = y * width;
      if (y > 0 && rowMap[y - 1] === row) {
        shown.copyWithin(at, at - width, at);  // the same game row as the row above
        continue;
      }
      const from = row * kWidth;
      for (let x = 0; x < width; ++x) shown[at + x] = frame[from + columnMap[x]];
    }
    if (top >= 0) context.putImageData(sharpImage, 0, 0, 0, top, width, bottom - top);
  }

  // A change of device pixel ratio alone (the window moved to another
  // monitor) fires no resize in every browser: a media query for the ratio
  // of the moment does.
  function watchRatio() {
    matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`).addEventListener('change', () => {
      fit();
      watchRatio();
    }, {once: true});
  }
  window.addEventListener('resize', fit);
  // The lines and buttons under the screen come and go (the save's line,
  // "Start again"), and wrap as the window narrows: the screen takes what
  // they leave.
  if (window.ResizeObserver) new ResizeObserver(() => fit()).observe(under);
  // (Debian's emscripten minifies no optional chaining.)
  if (window.visualViewport) {
    window.visualViewport.addEventListener('resize', fit);
    window.visualViewport.addEventListener('scroll', fit);
  }
  watchRatio();

  // The on-screen keys, for a touch screen: shown where the main pointer is
  // coarse, or from the first touch.
  function showKeys() {
    if (!keys.hidden) return;
    keys.hidden = false;
    fit();
  }
  if (matchMedia('(pointer: coarse)').matches) showKeys();
  fit();

  function wakeUp() {
    if (wake) wake();
  }

  // Browsers start sound only after a gesture: the start screen's key or
  // tap makes the audio context (with ?autostart, the first key or tap
  // does); until then the game runs silent. The game starts once the sound
  // runs (Firefox takes up to seconds to start it), so the intro's tune is
  // heard in step.
  //
  // Each tone goes where the game's clock puts it. The page's clock
  // (performance.now(), the game's clock too) and the context's time are
  // tied by the lead, the context's time less the page's: the context's time
  // moves in steps of its render blocks (18.7 ms in Firefox) and reaches the
  // page late, so the lead taken is the largest seen since the context last
  // started, falling slowly while unseen (a context's clock may lose time
  // against the page's). A tone that comes while the context is not running
  // waits for it; one whose start has passed plays from where it is due, or
  // not at all, never late.
  const kSoundStartLimit = 3000;  // ms the game waits for the sound to start
  const kDelay = 0.01;  // s from a tone's time to its start in the context, so one due now starts whole
  const kLeadFall = 0.0005;  // s a second the lead may fall while unseen
  const kRestAfter = 1000;  // ms at a prompt, with nothing sounding, before the sound rests
  let audio = null;
  let soundMayStart = null;
  const soundStarted = new Promise((resolve) => { soundMayStart = resolve; });
  let lead = null;  // in s, while the context runs
  let leadSeenAt = 0;  // on the page's clock, in ms
  let runStart = 0;  // the run's start on the page's clock, in ms
  const sources = new Set();  // the tones placed and not ended
  let due = [];  // tones waiting for the context to run: {buffer, at}
  let waitingForKey = false;  // the game waits for a key with no time limit
  let restTimer = null;
  let tonesPlayed = 0;

  function unlockAudio() {
    if (audio) {
      wakeAudio();
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) {
      soundMayStart();
      return;
    }
    audio = new Context();
    audio.addEventListener('statechange', () => {
      lead = null;
      if (audio.state !== 'running') return;
      soundMayStart();
      seeLead();
      const waiting = due;
      due = [];
      for (const tone of waiting) place(tone.buffer, tone.at);  // (no destructuring here: Debian's emscripten minifies it wrongly)
      restAudio();
    });
    setTimeout(soundMayStart, kSoundStartLimit);
    if (audio.state === 'running') soundMayStart();
  }
  // With ?autostart the game starts at once, silent until the first key.
  function waitForSound() {
    if (begun && !audio) soundMayStart();
    addRunDependency('vornakester-sound');
    soundStarted.then(() => removeRunDependency('vornakester-sound'));
  }

  // A key or a tap: the next tune may follow it, so a resting context
  // starts again now (Firefox takes half a second).
  function wakeAudio() {
    clearTimeout(restTimer);
    restTimer = null;
    if (audio.state === 'suspended') audio.resume();
  }

  // Suspends the context a while after the last tone and the last key
  // while the game waits for a key, so an idle page does no audio work;
  // the game's own pauses keep it running for the tune that follows them.
  function restAudio() {
    if (!audio || restTimer || !waitingForKey || sources.size || due.length) return;
    restTimer = setTimeout(() => {
      restTimer = null;
      if (waitingForKey && !sources.size && !due.length && audio.state === 'running') audio.suspend();
    }, kRestAfter);
  }

  function seeLead() {
    if (!audio || audio.state !== 'running') return;
    const now = performance.now();
    const seen = audio.currentTime - now / 1000;
    lead = lead === null ? seen : Math.max(seen, lead - (now - leadSeenAt) / 1000 * kLeadFall);
    leadSeenAt = now;
  }

  // Starts a tone due at the page's time at (ms), or what is still to come of it.
  function place(buffer, at) {
    seeLead();
    const when = at / 1000 + lead + kDelay;
    const late = Math.max(0, (performance.now() - at) / 1000 - kDelay);
    if (late >= buffer.duration) return;
    const source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.destination);
    source.onended = () => {
      sources.delete(source);
      restAudio();
    };
    sources.add(source);
    source.start(when + late, late);
  }

  function startRun() {
    runStart = performance.now();
    if (!audio) return;
    seeLead();
    if (audio.state === 'suspended') audio.resume();
  }

  // Silence, and a new run from now.
  function stopSound() {
    stopTones();
    runStart = performance.now();
    restAudio();
  }

  // The mute button: muted, nothing is played, as before the audio starts;
  // the game keeps its time either way. Remembered for the next visit.
  const kMutedKey = 'vornakester.muted';
  let muted = false;  // until the remembered choice is read, after the first frame
  const rememberedMuted = () => remembered(kMutedKey) === '1';
  function stopTones() {
    for (const source of sources) source.stop();
    sources.clear();
    due = [];
  }
  function showMute() {
    muteButton.textContent = muted ? 'Unmute' : 'Mute';
    muteButton.setAttribute('aria-pressed', muted ? 'true' : 'false');
  }
  showMute();
  muteButton.addEventListener('click', () => {
    muted = !muted;
    remember(kMutedKey, muted ? '1' : '0');
    if (muted) stopTones();
    showMute();
    typing.focus({preventScroll: true});
  });

  function playSamples(pointer, count, startSample) {
    if (!audio || muted) return;
    const buffer = audio.createBuffer(1, count, kSampleRate);
    const channel = buffer.getChannelData(0);
    const samples = HEAP16.subarray(pointer >> 1, (pointer >> 1) + count);
    for (let i = 0; i < count; ++i) channel[i] = samples[i] / 32768;
    ++tonesPlayed;
    const at = runStart + startSample * 1000 / kSampleRate;
    if (audio.state === 'running') {
      place(buffer, at);
    } else {
      due.push({buffer, at});
    }
  }

  // The start screen: one key or tap, which also lets the sound play, and
  // the game starts with its intro and its tune. ?autostart (tests,
  // embedding) starts at once.
  const autostart = new URLSearchParams(location.search).has('autostart');
  let begun = autostart;
  let waitingToBegin = false;  // the game is ready and waits for the gesture
  startButton.hidden = autostart;

  // A gesture that comes while the game still loads lets it start as soon
  // as it is ready.
  function begin() {
    if (begun) return;
    begun = true;
    unlockAudio();
    typing.focus({preventScroll: true});  // before the button it leaves goes
    startButton.hidden = true;
    if (waitingToBegin) removeRunDependency('vornakester-start');
  }
  startButton.addEventListener('click', begin);

  // The game uses Tab, so on the screen Tab is the game's; one key the game
  // has no use for leaves the screen for the page's controls, and there Tab
  // and Shift+Tab go through them in the page's order, and from the last
  // (or the first) back to the screen.
  const kLeaveKey = 'F2';
  const onScreen = (element) => element === typing || element === canvas || element === document.body ||
    element === document.documentElement;
  const controlsInOrder = () => [...main.querySelectorAll('button, input, a[href]')].filter((element) =>
    element !== typing && !element.disabled && element.getClientRects().length > 0);
  function moveAmongControls(event) {
    const controls = controlsInOrder();
    const at = controls.indexOf(event.target);
    if (at < 0 || at !== (event.shiftKey ? 0 : controls.length - 1)) return;  // the browser's own step
    event.preventDefault();
    typing.focus({preventScroll: true});
  }

  // Every key the game gets, by its key value and modifiers, as the
  // keyboard's keydown gives them.
  let started = false;
  function sendKey(key, {ctrl = false, alt = false, altGraph = false, repeat = false, shift = false} = {}) {
    if (!running || !started) return false;
    stringToUTF8(key, _vornakester_key_buffer(), 64);
    const taken = _vornakester_key_down(ctrl, alt, altGraph, repeat, shift);
    wakeUp();
    return taken;
  }

  // The key that starts the page is the page's: it types nothing, and
  // neither do its repeats while it is held.
  let startingKey = null;
  function onKeyDown(event) {
    if (!begun || (event.repeat && event.code === startingKey)) {
      event.preventDefault();
      startingKey = event.code;
      begin();
      return;
    }
    startingKey = null;
    unlockAudio();
    // A key on one of the page's controls is the control's; Tab moves on.
    if (!onScreen(event.target)) {
      if (event.key === 'Tab') moveAmongControls(event);
      return;
    }
    if (event.key === kLeaveKey && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      const first = controlsInOrder()[0];
      if (first) first.focus();
      return;
    }
    // A phone's keyboard, or an input method composing: the text comes
    // through the text input.
    if (event.isComposing || event.key === 'Unidentified' || event.key === 'Process') return;
    const altGraph = event.getModifierState ? event.getModifierState('AltGraph') : false;
    if (sendKey(event.key, {ctrl: event.ctrlKey, alt: event.altKey, altGraph, repeat: event.repeat,
                            shift: event.shiftKey})) {
      event.preventDefault();
    }
  }
  window.addEventListener('keydown', onKeyDown);

  // The text input over the screen takes the focus, so a tap raises the
  // system keyboard; what a phone's keyboard types arrives as input, not as
  // keys, and goes to the game a character at a time. The input keeps one
  // space, so a Backspace always has something to delete.
  const kKept = ' ';
  function keepOneSpace() {
    typing.value = kKept;
    typing.setSelectionRange(kKept.length, kKept.length);
  }
  function typeText(text) {
    for (const character of text) sendKey(character);
  }
  typing.addEventListener('input', (event) => {
    if (event.isComposing) return;  // the whole word comes at compositionend
    if (event.inputType === 'deleteContentBackward') sendKey('Backspace');
    else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') sendKey('Enter');
    else if (event.data) typeText(event.data);
    keepOneSpace();
  });
  typing.addEventListener('compositionend', (event) => {
    if (event.data) typeText(event.data);
    keepOneSpace();
  });
  typing.addEventListener('pointerup', keepOneSpace);  // a tap may have moved the caret
  keepOneSpace();

  // The keyboard a phone shows fits the prompt: digits for a choice or a
  // number, text otherwise.
  function fitKeyboardToPrompt() {
    if (keys.hidden || !started) return;
    const at = _vornakester_cursor();
    if (at < 10000) return;
    const line = UTF8ToString(_vornakester_screen_text()).split('\n')[Math.floor(at / 100) % 100 - 1] || '';
    const number = /\(\d+-\d+\):\s*\d*$/.test(line.slice(0, at % 100 - 1));
    const mode = number ? 'numeric' : 'text';
    if (typing.inputMode !== mode) typing.inputMode = mode;
    const hint = number ? 'go' : 'enter';
    if (typing.enterKeyHint !== hint) typing.enterKeyHint = hint;
  }

  // A tap or click on the screen is a key where the game waits for any key
  // (a modifier alone, which types nothing at a prompt), and gives the focus
  // to the text input.
  document.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch') showKeys();
    if (!begun || event.target.closest('button, input:not(#typing), label, a')) return;
    unlockAudio();
    typing.focus({preventScroll: true});
    if (event.target === typing || event.target === canvas) sendKey('Shift');
  });

  // The on-screen keys give what phone keyboards lack; pressing one leaves
  // the focus (and the system keyboard) where it was.
  keys.addEventListener('mousedown', (event) => event.preventDefault());
  keys.addEventListener('click', (event) => {
    const button = event.target.closest('button');
    if (!button) return;
    unlockAudio();
    sendKey(button.dataset.key, {ctrl: button.dataset.ctrl === 'true'});
  });

  // The save's buttons on the line under the screen (web/storage.js's)
  // give the keys back to the game once pressed, as the others do.
  status.addEventListener('click', (event) => {
    if (event.target.closest('button')) typing.focus({preventScroll: true});
  });

  // The full-screen button; F11 stays the browser's.
  if (!document.fullscreenEnabled) fullScreen.hidden = true;
  fullScreen.addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  });
  document.addEventListener('fullscreenchange', () => {
    fullScreen.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    typing.focus({preventScroll: true});
  });
  // The screen has the focus from the start, the start screen's too: a
  // screen reader passes every key to an entry (on a button, Orca takes
  // letters for its own moves).
  typing.focus({preventScroll: true});

  function waitForPictures() {
    addRunDependency('vornakester-pictures');
    picturesFetched.then((fetched) => {
      fetched.forEach((bytes, i) => pictures.set(kPictures[i], new Uint8Array(bytes)));
      message.textContent = '';
      removeRunDependency('vornakester-pictures');
    }, () => {});  // a picture that cannot be fetched has said so; the game does not start
  }

  Module['preRun'] = [waitForPictures, waitForSound];
  Module['preRun'].push(() => {
    if (begun) return;
    waitingToBegin = true;
    addRunDependency('vornakester-start');
    setTimeout(afterFirstFrame, 0);  // the start screen is this page's first frame
  });
  Module['onRuntimeInitialized'] = () => { started = true; };
  Module['onAbort'] = () => {
    running = false;
    if (!missing) message.textContent = 'The game stopped on an internal fault.';
  };

  // After the first frame (the game's, or the start screen): the choices
  // remembered from the last visit, whether the browser keeps a store (the
  // line under the screen when it does not), and the service worker, which
  // keeps the site's files, so the next start needs no network.
  let firstFrame = true;
  let afterFirstFrameDone = false;
  function afterFirstFrame() {
    if (afterFirstFrameDone) return;
    afterFirstFrameDone = true;
    showReadLines(rememberedReadLines());
    turnHintDue = remembered(kTurnHintKey) !== 'said';
    fit();
    if (rememberedMuted() && !muted) {
      muted = true;
      stopTones();
      showMute();
    }
    vornakesterStorage.checkStore();
    if ('serviceWorker' in navigator && location.protocol !== 'file:') {
      navigator.serviceWorker.register('service-worker.js').catch((problem) =>
        console.warn('Vornakester: the game cannot be kept for offline play:', problem));
    }
  }

  // The test hook: the screen as text, the cursor, the renderer's pixels of
  // a cell, the sound's state.
  window.vornakester = {
    screenText: () => (started ? UTF8ToString(_vornakester_screen_text()) : ''),
    cursor: () => {
      const packed = started ? _vornakester_cursor() : 0;
      return {visible: packed >= 10000, row: Math.floor(packed / 100) % 100, column: packed % 100};
    },
    audioState: () => (audio ? audio.state : 'none'),
    activity: () => ({waits, draws}),
    tonesPlayed: () => tonesPlayed,
    muted: () => muted,
    referenceCell: (row, column) => {
      const pixels = HEAPU32.subarray(_vornakester_reference_pixels() >> 2);
      const cell = [];
      for (let y = 0; y < 16; ++y) {
        for (let x = 0; x < 9; ++x) cell.push(pixels[((row - 1) * 16 + y) * kWidth + (column - 1) * 9 + x]);
      }
      return cell;
    },
    ended: () => !running,
  };

  return {
    // The start of the picture name, at most limit bytes copied to pointer:
    // their count, or -1 where the game has no such picture.
    readPicture(name, pointer, limit) {
      const bytes = pictures.get(name);
      if (!bytes) return -1;
      const start = bytes.subarray(0, limit);
      HEAPU8.set(start, pointer);
      return start.length;
    },
    drawRows(pointer, firstRow, rowCount) {
      ++draws;
      shownPixels = pointer;
      showRows(firstRow, rowCount);
      if (firstFrame) {
        firstFrame = false;
        setTimeout(afterFirstFrame, 0);
      }
    },
    // forKey: the game waits for a key with no time limit (at a prompt,
    // whose cursor wakes it for each blink).
    waitForEvent(milliseconds, forKey) {
      ++waits;
      seeLead();
      waitingForKey = forKey;
      if (forKey) {
        restAudio();
      } else {
        clearTimeout(restTimer);
        restTimer = null;
      }
      fitKeyboardToPrompt();
      return new Promise((resolve) => {
        const timer = milliseconds >= 0 ? setTimeout(done, milliseconds) : null;
        function done() {
          seeLead();
          clearTimeout(timer);
          wake = null;
          resolve();
        }
        wake = done;
      });
    },
    startRun,
    plainLine,
    playSamples,
    stopSound,
    gameEnded() {
      running = false;
      stopSound();
      message.textContent = 'The game has ended.';
      restart.hidden = false;
      restart.onclick = () => location.reload();
      fit();
    },
  };
})();
