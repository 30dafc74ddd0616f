// Runs in the page before the game starts: where the content and the saves
// live, and the browser's side of the saves.
var Module = typeof Module !== 'undefined' ? Module : {};
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.HORDEFALL_CONTENT = '/content';
  ENV.HORDEFALL_STORE = '/save/prefs.db';
  FS.mkdir('/save');
  var hasStorage = false;
  try {
    hasStorage = typeof indexedDB !== 'undefined' && indexedDB !== null;
  } catch (e) {
    hasStorage = false;  // some private windows throw on the mere lookup
  }
  if (!hasStorage) {
    Module.hfStoreKept = false;
    if (Module.onStoreMode) Module.onStoreMode(false);
    return;  // the folder stays in memory: this visit plays, nothing is kept
  }
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('hf-save');
  FS.syncfs(true, function (err) {
    Module.hfStoreKept = !err;
    if (err) console.warn('Hordefall: saved progress cannot be read (' + err + '); playing without saving');
    if (Module.onStoreMode) Module.onStoreMode(!err);
    if (!err) hfCheckPrivateWindow();
    removeRunDependency('hf-save');
  });
});

// Called after a frame whose store commit wrote rows: copies the save folder
// to IndexedDB in the background. One copy at a time; writes made during a
// copy are picked up by the one that follows it. A battle writes its
// counters every frame, so in sight a copy starts at most once a second
// (one a frame kept the browser writing to disk all the time); out of sight
// or closing (`now`), at once.
var hfSyncGapMs = 1000;
Module.hfSyncStore = function (now) {
  if (!Module.hfStoreKept) return;
  if (!Module.hfAskedToKeep) hfAskToKeep();
  if (Module.hfSyncing) {
    Module.hfSyncAgain = true;
    return;
  }
  var wait = (Module.hfSyncedAt || 0) + hfSyncGapMs - Date.now();
  if (!now && wait > 0) {
    if (!Module.hfSyncTimer) {
      Module.hfSyncTimer = setTimeout(function () {
        Module.hfSyncTimer = 0;
        Module.hfSyncStore(true);
      }, wait);
    }
    return;
  }
  if (Module.hfSyncTimer) {
    clearTimeout(Module.hfSyncTimer);
    Module.hfSyncTimer = 0;
  }
  Module.hfSyncing = true;
  Module.hfSyncedAt = Date.now();
  FS.syncfs(false, function (err) {
    Module.hfSyncing = false;
    if (err) console.warn('Hordefall: saving to the browser failed: ' + err);
    else Module.hfSyncs = (Module.hfSyncs || 0) + 1;
    if (Module.hfSyncAgain) {
      Module.hfSyncAgain = false;
      Module.hfSyncStore(typeof document !== 'undefined' && document.hidden);
    }
  });
};

// A copy still waiting goes at once when the page leaves sight or closes.
function hfSyncNow() {
  if (Module.hfSyncTimer) Module.hfSyncStore(true);
}

// Saves that last: once there is progress (coins, gems, a level, a started
// battle), ask the browser not to clear the storage when space runs low, and
// tell the page when it says no. Asked once a visit.
function hfAskToKeep() {
  var values = JSON.parse(UTF8ToString(Module._hf_store_json())).values;
  var progress = ['coins', 'gems', 'currentScore', 'Score', 'CheckEvolve'].some(function (k) { return !!values[k]; });
  if (!progress) return;
  Module.hfAskedToKeep = true;
  var storage = typeof navigator !== 'undefined' ? navigator.storage : undefined;
  if (!storage || !storage.persist) return;
  storage.persist().then(function (kept) {
    Module.hfPersisted = kept;
    if (!kept && Module.onStoreNotPersisted) Module.onStoreNotPersisted();
  }).catch(function () {});
}

// A private window with IndexedDB: its storage ends with the window. Browsers
// that tell give such windows a small quota (a normal profile has gigabytes);
// current Chromium gives its incognito windows as much as normal ones.
function hfCheckPrivateWindow() {
  var storage = typeof navigator !== 'undefined' ? navigator.storage : undefined;
  if (!storage || !storage.estimate) return;
  storage.estimate().then(function (e) {
    Module.hfPrivateWindow = !!e.quota && e.quota < 120 * 1024 * 1024;
    if (Module.hfPrivateWindow && Module.onPrivateWindow) Module.onPrivateWindow();
  }).catch(function () {});
}

function hfAudio() {
  var sdl = Module.SDL2;
  return sdl && sdl.audioContext;
}

// Browsers start sound suspended until the player touches the page: resume
// it on every touch, click or key (it can be suspended again, e.g. by a call),
// but never while the page is out of sight.
if (typeof document !== 'undefined') {
  var hfUnlockAudio = function () {
    var audio = hfAudio();
    if (audio && audio.state === 'suspended' && !document.hidden) audio.resume();
  };
  ['touchstart', 'touchend', 'pointerdown', 'mousedown', 'keydown'].forEach(function (type) {
    document.addEventListener(type, hfUnlockAudio, { capture: true, passive: true });
  });
  // Out of sight (another tab, the home screen, a locked phone): a running
  // battle pauses (the game takes it as a lost focus, whether or not the
  // browser also blurs the window) and the sound stops. Back in sight the
  // sound goes on; the battle waits on its pause screen.
  window.addEventListener('pagehide', hfSyncNow);
  document.addEventListener('visibilitychange', function () {
    var audio = hfAudio();
    if (document.hidden) {
      if (Module._hf_page_hidden) Module._hf_page_hidden();
      hfSyncNow();
      if (audio && audio.state === 'running') audio.suspend();
    } else if (audio && audio.state === 'suspended') {
      audio.resume();
    }
  });
}
