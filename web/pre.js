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
    removeRunDependency('hf-save');
  });
});

// Called after a frame whose store commit wrote rows: copies the save folder
// to IndexedDB in the background. One copy at a time; writes made during a
// copy are picked up by the one that follows it.
Module.hfSyncStore = function () {
  if (!Module.hfStoreKept) return;
  if (Module.hfSyncing) {
    Module.hfSyncAgain = true;
    return;
  }
  Module.hfSyncing = true;
  FS.syncfs(false, function (err) {
    Module.hfSyncing = false;
    if (err) console.warn('Hordefall: saving to the browser failed: ' + err);
    else Module.hfSyncs = (Module.hfSyncs || 0) + 1;
    if (Module.hfSyncAgain) {
      Module.hfSyncAgain = false;
      Module.hfSyncStore();
    }
  });
};

// Browsers start sound suspended until the player touches the page: resume
// it on every touch, click or key (it can be suspended again, e.g. by a call).
if (typeof document !== 'undefined') {
  var hfUnlockAudio = function () {
    var sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
  };
  ['touchstart', 'touchend', 'pointerdown', 'mousedown', 'keydown'].forEach(function (type) {
    document.addEventListener(type, hfUnlockAudio, { capture: true, passive: true });
  });
}
