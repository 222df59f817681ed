// The page's store of the game's files (the save file), run before the game
// starts; the game calls in through platform/web/web_storage.cpp. Each file
// is one record of IndexedDB, read afresh at every read and replaced in one
// transaction, so two tabs behave as two games in one folder: the last save
// is the save. Where the browser keeps no IndexedDB (a private window, a
// locked-down browser), or keeps one that refuses to write, a line under the
// screen says so, and the files live in the page's memory for as long as it
// is open, and through its own restart ("Start again" reloads it) in the
// tab's history entry, which no storage setting blocks. The "Download save" and
// "Load save" controls move VORNAKES.SAV in and out as its plain bytes, the
// same as the desktop game's file.
var vornakesterStorage = (function () {
  const kDatabase = 'vornakester';
  const kFiles = 'files';
  const kSaveFile = 'VORNAKES.SAV';
  const kProbe = '.probe';  // written and taken away again by the store's check
  const kHistoryKey = 'vornakesterFiles';
  // The answers the game takes besides a length (web_storage.cpp).
  const kMissing = -1;
  const kRefused = -2;

  let memory = null;  // a Map of name to bytes, where there is no store

  function request(operation) {
    return new Promise((resolve, reject) => {
      operation.onsuccess = () => resolve(operation.result);
      operation.onerror = () => reject(operation.error);
    });
  }

  function openDatabase() {
    return new Promise((resolve, reject) => {
      const opening = indexedDB.open(kDatabase, 1);
      opening.onupgradeneeded = () => opening.result.createObjectStore(kFiles);
      opening.onsuccess = () => resolve(opening.result);
      opening.onerror = () => reject(opening.error);
      opening.onblocked = () => reject(new Error('the store is blocked'));
    });
  }

  function finished(transaction) {
    return new Promise((resolve, reject) => {
      transaction.oncomplete = resolve;
      transaction.onerror = () => reject(transaction.error);
      transaction.onabort = () => reject(transaction.error || new Error('aborted'));
    });
  }

  // Runs body(files) in one transaction of mode; its result once the
  // transaction has completed.
  async function inTransaction(mode, body) {
    const database = await openDatabase();
    try {
      const transaction = database.transaction(kFiles, mode);
      const done = finished(transaction);
      let result;
      try {
        result = await body(transaction.objectStore(kFiles));
      } catch (problem) {
        try { transaction.abort(); } catch (ignored) { /* already over */ }
        done.catch(() => {});
        throw problem;
      }
      await done;
      return result;
    } finally {
      database.close();
    }
  }

  // A record holds the file's bytes as contents.
  const bytesOf = (record) => (record ? new Uint8Array(record.contents) : null);

  async function readBytes(name) {
    await checkStore();
    if (memory) return memory.has(name) ? memory.get(name) : null;
    return inTransaction('readonly', async (files) => bytesOf(await request(files.get(name))));
  }

  async function writeBytes(name, bytes, onlyIfThere) {
    await checkStore();
    if (memory) {
      if (onlyIfThere && !memory.has(name)) return kMissing;
      memory.set(name, bytes);
      keepInHistory();
      return 0;
    }
    return inTransaction('readwrite', async (files) => {
      if (onlyIfThere && (await request(files.getKey(name))) === undefined) return kMissing;
      files.put({contents: bytes}, name);
      return 0;
    });
  }

  function warn(what, problem) {
    console.warn('Vornakester: ' + what + ':', problem);
  }

  // The line under the screen.
  let note = null;
  function say(text) {
    if (!note) {
      note = document.createElement('p');
      note.id = 'storage-note';
      note.setAttribute('role', 'status');
      const status = document.getElementById('status');
      status.parentNode.insertBefore(note, status.nextSibling);
    }
    note.textContent = text;
  }
  let storeNote = '';

  // Whether the browser keeps a store at all: asked once, after the first
  // frame (page.js) or at the first read or write, whichever comes first;
  // every use waits for the answer (and for the files the game wanted made).
  let checked = null;
  const toEnsure = [];  // files the game wants there before the store was checked
  function checkStore() {
    if (!checked) checked = probe().then(() => Promise.all(toEnsure.map(ensureNow)));
    return checked;
  }

  async function ensureNow(name) {
    try {
      if (memory) {
        if (!memory.has(name)) memory.set(name, new Uint8Array(0));
        keepInHistory();
        return;
      }
      await inTransaction('readwrite', async (files) => {
        if ((await request(files.getKey(name))) === undefined) {
          files.add({contents: new Uint8Array(0)}, name);
        }
      });
    } catch (problem) {
      // The save that follows meets the same store and says so.
      warn('the store did not make the save file', problem);
    }
  }
  // A store that opens may still refuse to write (its quota spent, a
  // setting of the browser's): a record put and taken away again in one
  // transaction finds out, and leaves the store as it was.
  async function probe() {
    try {
      if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('no IndexedDB');
      await inTransaction('readwrite', async (files) => {
        files.put({contents: new Uint8Array(0)}, kProbe);
        files.delete(kProbe);
      });
    } catch (problem) {
      warn('the browser keeps no store', problem);
      memory = fromHistory() || (await readableFiles());
      storeNote = 'Saves cannot be kept in this browser: they last only while this page is open.';
      say(storeNote);
    }
  }

  // What a store that refuses to write still reads, to play on from.
  async function readableFiles() {
    const files = new Map();
    try {
      await inTransaction('readonly', async (store) => {
        const [names, records] = await Promise.all([request(store.getAllKeys()), request(store.getAll())]);
        names.forEach((name, i) => files.set(name, bytesOf(records[i])));
      });
    } catch (ignored) { /* no store at all */ }
    return files;
  }

  // The files in memory, kept in the tab's history entry across a reload.
  function keepInHistory() {
    try {
      history.replaceState(Object.assign({}, history.state, {[kHistoryKey]: memory}), '');
    } catch (problem) {
      warn('the page could not keep the save across a restart', problem);
    }
  }
  function fromHistory() {
    const kept = history.state && history.state[kHistoryKey];
    return kept instanceof Map ? kept : null;
  }

  // The controls that carry VORNAKES.SAV between browsers and the desktop.
  function addControls() {
    const status = document.getElementById('status');
    const download = document.createElement('button');
    download.id = 'download-save';
    download.textContent = 'Download save';
    const load = document.createElement('button');
    load.id = 'load-save';
    load.textContent = 'Load save';
    const chooser = document.createElement('input');
    chooser.type = 'file';
    chooser.id = 'save-file';
    chooser.hidden = true;
    status.append(download, load, chooser);

    download.addEventListener('click', async () => {
      let bytes = null;
      try {
        bytes = await readBytes(kSaveFile);
      } catch (problem) {
        warn('the save could not be read', problem);
      }
      if (!bytes || !bytes.length) {
        say('No game has been saved yet.');
        return;
      }
      const link = document.createElement('a');
      link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
      link.download = kSaveFile;
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 1000);
      say(storeNote);
    });

    load.addEventListener('click', () => chooser.click());
    chooser.addEventListener('change', async () => {
      const file = chooser.files[0];
      chooser.value = '';
      if (!file) return;
      // The restore reads no further than this; neither does the check.
      const bytes = new Uint8Array(await file.slice(0, kReadLimit).arrayBuffer());
      const refusal = checkSave(bytes);
      if (refusal) {
        say(file.name + ' cannot be restored: ' + refusal + '. The saved game is unchanged.');
        return;
      }
      try {
        await writeBytes(kSaveFile, bytes, false);
        say(file.name + ' loaded: choose "Restore a previously saved game" to play it.' +
          (storeNote ? ' ' + storeNote : ''));
      } catch (problem) {
        warn('the store did not take the save', problem);
        say('The browser did not keep ' + file.name + '. The saved game is unchanged.');
      }
    });
  }

  // The restore's reader (the game's own, through main_web.cpp): the text
  // of the run-time error it would stop with, or '' when it takes the file.
  const kReadLimit = 16 * 1024 + 1;
  function checkSave(bytes) {
    HEAPU8.set(bytes, _vornakester_save_buffer());
    const error = _vornakester_check_save(bytes.length);
    return error ? UTF8ToString(_vornakester_error_text(error)) : '';
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', addControls);
  else addControls();

  return {
    checkStore,
    // Up to limit bytes of name into buffer: their count, or kMissing.
    async read(name, buffer, limit) {
      try {
        const bytes = await readBytes(name);
        if (!bytes) return kMissing;
        const count = Math.min(bytes.length, limit);
        HEAPU8.set(bytes.subarray(0, count), buffer);
        return count;
      } catch (problem) {
        warn('the save could not be read', problem);
        return kRefused;
      }
    },
    // Makes name an empty file where it is missing; a file there stays.
    // The game asks at its start: the store does it once it has been
    // checked, after the first frame, and every later use waits for it.
    ensure(name) {
      if (checked) checked = checked.then(() => ensureNow(name));
      else toEnsure.push(name);
    },
    // Replaces name, which must be there, with bytes: whole or not at all.
    async replace(name, bytes) {
      try {
        return await writeBytes(name, bytes, true);
      } catch (problem) {
        warn('the browser did not store the game', problem);
        return kRefused;
      }
    },
  };
})();
