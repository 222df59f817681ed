// The page's side of the web front end, run before the game starts: the
// canvas and its scale, the keys, Web Audio, the pictures and the line under
// the canvas (the save file is web/storage.js's). The game calls in through
// platform/web/web_session.cpp.
var vornakesterPage = (function () {
  const kWidth = 720;
  const kHeight = 400;
  const kSampleRate = 48000;  // the desktop square wave's rate
  const kFolder = '/vornakester';
  const kPictures = ['intro.b', 'die.b', 'kudos.b'];

  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const status = document.getElementById('status');
  const message = document.getElementById('message');
  const restart = document.getElementById('restart');

  // The game's plain lines for a screen reader, in a log that the page
  // does not show; a remembered checkbox turns it off.
  const lines = document.getElementById('lines');
  const readLines = document.getElementById('read-lines');
  const kReadLinesKey = 'vornakester.readLines';
  const kLinesKept = 200;
  let entryLine = null;  // the entry being typed, which its echo extends
  function rememberedReadLines() {
    try {
      return localStorage.getItem(kReadLinesKey) !== 'off';
    } catch (e) {
      return true;
    }
  }
  function showReadLines(on) {
    readLines.checked = on;
    lines.setAttribute('aria-live', on ? 'polite' : 'off');
    if (!on) {
      lines.replaceChildren();
      entryLine = null;
    }
  }
  showReadLines(rememberedReadLines());
  readLines.addEventListener('change', () => {
    try {
      localStorage.setItem(kReadLinesKey, readLines.checked ? 'on' : 'off');
    } catch (e) {}
    showReadLines(readLines.checked);
    canvas.focus();
  });
  // Kinds as platform/common/plain_lines.h orders them: a line, an entry
  // line, characters typed at its end, the entry line again, its end.
  function plainLine(kind, text) {
    if (!readLines.checked) return;
    if (kind === 0 || kind === 1) {
      const line = document.createElement('div');
      line.textContent = text;
      lines.append(line);
      while (lines.childElementCount > kLinesKept) lines.firstElementChild.remove();
      entryLine = kind === 1 ? line : null;
    } else if (kind === 2 && entryLine) {
      entryLine.textContent += text;
    } else if (kind === 3 && entryLine) {
      entryLine.textContent = text;
    } else if (kind === 4) {
      entryLine = null;
    }
  }

  let running = true;
  let waits = 0;  // the game's sleeps, and its canvas updates, so far
  let draws = 0;
  let wake = null;  // ends the game's current wait

  // The largest whole-number scale of device pixels that fits the window.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = window.innerHeight - status.offsetHeight - 20;
    const scale = Math.max(1, Math.floor(Math.min(window.innerWidth * ratio / kWidth,
                                                   room * ratio / kHeight)));
    canvas.style.width = kWidth * scale / ratio + 'px';
    canvas.style.height = kHeight * scale / ratio + 'px';
  }
  fit();
  window.addEventListener('resize', fit);

  function wakeUp() {
    if (wake) wake();
  }

  // Browsers start sound only after a gesture: the first key or click makes
  // the audio context; until then the game runs silent.
  let audio = null;
  let runStart = null;
  const sources = new Set();
  let restTimer = null;
  let tonesPlayed = 0;

  function unlockAudio() {
    if (audio) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    audio = new Context();
    restAudio();
  }

  // Stops the audio device a while after the last tone, so an idle page
  // does no audio work.
  function restAudio() {
    clearTimeout(restTimer);
    restTimer = setTimeout(() => {
      if (!sources.size && audio.state === 'running') audio.suspend();
    }, 1000);
  }

  function startRun() {
    if (!audio) return;
    clearTimeout(restTimer);
    if (audio.state === 'suspended') audio.resume();
    runStart = audio.currentTime + 0.01;
  }

  // Silence, and a new run from now.
  function stopSound() {
    for (const source of sources) source.stop();
    sources.clear();
    if (!audio) return;
    runStart = audio.currentTime + 0.01;
    restAudio();
  }

  function playSamples(pointer, count, startSample) {
    if (!audio || runStart === null) return;
    clearTimeout(restTimer);
    const buffer = audio.createBuffer(1, count, kSampleRate);
    const channel = buffer.getChannelData(0);
    const samples = HEAP16.subarray(pointer >> 1, (pointer >> 1) + count);
    for (let i = 0; i < count; ++i) channel[i] = samples[i] / 32768;
    const source = audio.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.destination);
    source.onended = () => {
      sources.delete(source);
      if (!sources.size) restAudio();
    };
    sources.add(source);
    ++tonesPlayed;
    source.start(runStart + startSample / kSampleRate);
  }

  function onKeyDown(event) {
    unlockAudio();
    if (!running || event.target === restart) return;
    stringToUTF8(event.key, _vornakester_key_buffer(), 64);
    const altGraph = event.getModifierState ? event.getModifierState('AltGraph') : false;
    if (_vornakester_key_down(event.ctrlKey, event.altKey, altGraph, event.repeat)) {
      event.preventDefault();
    }
    wakeUp();
  }
  window.addEventListener('keydown', onKeyDown);
  document.addEventListener('pointerdown', (event) => {
    unlockAudio();
    if (event.target !== restart) {
      event.preventDefault();
      canvas.focus();
    }
  });
  canvas.focus();

  // The game's folder lives in memory and holds the pictures, which come
  // with the page; the save file is kept by web/storage.js.
  function loadPicture(name) {
    return fetch(name).then((response) => {
      if (!response.ok) throw new Error(name + ': ' + response.status);
      return response.arrayBuffer();
    }).then((bytes) => FS.writeFile(kFolder + '/' + name, new Uint8Array(bytes)));
  }

  function prepareFolder() {
    FS.mkdir(kFolder);
    addRunDependency('vornakester-folder');
    Promise.all(kPictures.map(loadPicture)).catch((problem) =>
      console.warn('Vornakester: a picture is missing:', problem)).then(() => {
      FS.chdir(kFolder);
      message.textContent = '';
      removeRunDependency('vornakester-folder');
    });
  }

  Module['preRun'] = [prepareFolder];
  let started = false;
  Module['onRuntimeInitialized'] = () => { started = true; };
  Module['onAbort'] = () => {
    running = false;
    message.textContent = 'The game stopped on an internal fault.';
  };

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
    drawRows(pointer, firstRow, rowCount) {
      ++draws;
      const bytes = new Uint8ClampedArray(HEAPU8.buffer, pointer, kWidth * kHeight * 4);
      context.putImageData(new ImageData(bytes, kWidth, kHeight), 0, 0, 0, firstRow, kWidth, rowCount);
    },
    waitForEvent(milliseconds) {
      ++waits;
      return new Promise((resolve) => {
        const timer = milliseconds >= 0 ? setTimeout(done, milliseconds) : null;
        function done() {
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
