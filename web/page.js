// The page's side of the web front end, run before the game starts: the
// canvas and its scale, the keys, Web Audio, the store in IndexedDB and the
// line under the canvas. The game calls in through platform/web/web_session.cpp.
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
  const muteButton = document.getElementById('mute');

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

  // The mute button: muted, nothing is played, as before the audio starts;
  // the game keeps its time either way. Remembered for the next visit.
  const kMutedKey = 'vornakester.muted';
  let muted = false;
  try {
    muted = localStorage.getItem(kMutedKey) === '1';
  } catch (problem) {}  // storage blocked: not remembered
  function showMute() {
    muteButton.textContent = muted ? 'Unmute' : 'Mute';
    muteButton.setAttribute('aria-pressed', muted ? 'true' : 'false');
  }
  showMute();
  muteButton.addEventListener('click', () => {
    muted = !muted;
    try {
      localStorage.setItem(kMutedKey, muted ? '1' : '0');
    } catch (problem) {}
    if (muted) {
      for (const source of sources) source.stop();
      sources.clear();
    }
    showMute();
    canvas.focus();
  });

  function playSamples(pointer, count, startSample) {
    if (!audio || runStart === null || muted) return;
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
    if (!running || event.target === restart || event.target === muteButton) return;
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
    if (event.target !== restart && event.target !== muteButton) {
      event.preventDefault();
      canvas.focus();
    }
  });
  canvas.focus();

  // The game's folder lives in memory; its files are kept in IndexedDB, all
  // of them in one record each, written in one transaction: a store either
  // takes the whole folder or keeps the one before. The pictures come with
  // the page and are not kept.
  const kDatabase = 'vornakester';
  const kFiles = 'files';

  function openDatabase() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(kDatabase, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(kFiles);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  function finished(transaction) {
    return new Promise((resolve, reject) => {
      transaction.oncomplete = resolve;
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error || new Error('aborted'));
    });
  }

  async function loadFolder() {
    const database = await openDatabase();
    const transaction = database.transaction(kFiles, 'readonly');
    const files = transaction.objectStore(kFiles);
    const names = files.getAllKeys();
    const records = files.getAll();
    await finished(transaction);
    names.result.forEach((name, i) => {
      FS.writeFile(kFolder + '/' + name, records.result[i].contents);
      FS.chmod(kFolder + '/' + name, records.result[i].mode);
    });
    database.close();
  }

  // Stores the folder as it is once from is renamed to to (both in it).
  async function storeFolder(from, to) {
    const database = await openDatabase();
    try {
      const transaction = database.transaction(kFiles, 'readwrite');
      const done = finished(transaction);
      try {
        const files = transaction.objectStore(kFiles);
        files.clear();
        for (const name of FS.readdir(kFolder)) {
          const path = kFolder + '/' + name;
          if (path === to || kPictures.includes(name) || !FS.isFile(FS.stat(path).mode)) continue;
          const stored = path === from ? to.slice(kFolder.length + 1) : name;
          files.put({contents: FS.readFile(path), mode: FS.stat(path).mode & 0o7777}, stored);
        }
      } catch (problem) {
        transaction.abort();  // nothing of it is kept, the clear included
        done.catch(() => {});
        throw problem;
      }
      await done;
    } finally {
      database.close();
    }
  }

  function loadPicture(name) {
    return fetch(name).then((response) => {
      if (!response.ok) throw new Error(name + ': ' + response.status);
      return response.arrayBuffer();
    }).then((bytes) => FS.writeFile(kFolder + '/' + name, new Uint8Array(bytes)));
  }

  function prepareFolder() {
    FS.mkdir(kFolder);
    addRunDependency('vornakester-folder');
    const stored = loadFolder().catch((problem) =>
      console.warn('Vornakester: no saved game could be read from the browser:', problem));
    const pictures = Promise.all(kPictures.map(loadPicture)).catch((problem) =>
      console.warn('Vornakester: a picture is missing:', problem));
    Promise.all([stored, pictures]).then(() => {
      FS.chdir(kFolder);
      watchFolder();
      message.textContent = '';
      removeRunDependency('vornakester-folder');
    });
  }

  // The game changes what it keeps only by a rename: a save writes a new
  // file beside the old and renames it over the old one. The rename waits
  // (through Asyncify) until the browser has stored the folder as it will be
  // after it, and fails with an I/O error, renaming nothing, where the
  // store refused it (the game reports a device fault, as for a disk that
  // fails a write): then the store and the folder both keep the old save.
  // The empty save file made at start-up is made again at the next start, so
  // it need not be stored.
  const kIoError = 29;  // EIO, as emscripten's file system numbers it

  function inFolder(path) {
    return path.startsWith(kFolder + '/') && !path.slice(kFolder.length + 1).includes('/');
  }

  function watchFolder() {
    const rename = FS.rename;
    FS.rename = function (from, to) {
      const absolute = (path) => (path.startsWith('/') ? path : FS.cwd() + '/' + path);
      if (!inFolder(absolute(from)) || !inFolder(absolute(to))) return rename.call(this, from, to);
      const refused = Asyncify.handleSleep((wakeUp) => storeFolder(absolute(from), absolute(to)).then(
        () => wakeUp(0),
        (problem) => {
          console.warn('Vornakester: the browser did not store the game:', problem);
          wakeUp(1);
        }));
      if (Asyncify.state === Asyncify.State.Unwinding) return;  // called again once stored
      if (refused) throw new FS.ErrnoError(kIoError);
      return rename.call(this, from, to);
    };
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
