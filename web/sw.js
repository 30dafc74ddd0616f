// The installed game's offline copy. Each build has its own version (a hash
// of the page's files, written in when the page is built) and caches all of
// its files whole before it takes over, so a start is served entirely by one
// version: never a new script with an old game file. A new version waits
// until the page asks it to take over, which the page does only before it
// has loaded anything of the game (the next start).
'use strict';
const VERSION = '@HF_PAGE_VERSION@';
const FILES = [@HF_PAGE_FILES@];
const CACHE = 'hordefall-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
  // Older versions go; nothing is served from them any more.
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((n) => n.startsWith('hordefall-') && n !== CACHE).map((n) => caches.delete(n)))));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
  else if (event.data === 'version' && event.source) event.source.postMessage({ version: VERSION });
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page with any query (?horde=500) is the same page.
  const navigate = request.mode === 'navigate';
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(navigate ? 'index.html' : request, { ignoreSearch: navigate }).then((hit) => hit || fetch(request))));
});
