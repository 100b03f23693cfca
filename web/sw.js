// Keeps the page's files at the first visit, so the game plays with no
// network. A new build brings a new list (the version below changes with
// every file), and with it a fresh copy of every file.
'use strict';
var Version = '@VERSION@';
var Files = [@FILES@];
var Cache = 'zelvane-' + Version;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(Cache).then(function (cache) {
    // Each file asked of the server again, but sent again only where it
    // changed: a first visit fetches every file once, not twice.
    return cache.addAll(Files.map(function (file) { return new Request(file, {cache: 'no-cache'}); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf('zelvane-') === 0 && name !== Cache;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(Cache).then(function (cache) {
    // The page is kept once, as ./, whichever of its names is asked for.
    var request = /\/index\.html$/.test(new URL(event.request.url).pathname) ? new Request('./') : event.request;
    return cache.match(request, {ignoreSearch: true}).then(function (kept) {
      return kept || fetch(event.request);
    });
  }));
});
