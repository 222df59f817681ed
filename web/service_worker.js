// Keeps the site's files for offline play: one cache for each version of
// the site, named by it, filled whole when this worker installs and
// dropped when a newer version's worker takes over. The build writes the
// version and the list of files in.
const kCache = 'vornakester-@VERSION@';
const kFiles = [@FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache)
    .then((cache) => cache.addAll(kFiles.map((name) => new Request(name, {cache: 'no-cache'}))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('vornakester-') && name !== kCache)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page (whatever its query, ?autostart included) and its files from
// the cache; anything else of the site from the network, kept once fetched.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(kCache).then(async (cache) => {
    const navigation = request.mode === 'navigate';
    const kept = await cache.match(navigation ? './' : request, {ignoreSearch: navigation});
    if (kept) return kept;
    const response = await fetch(request);
    if (response.ok && !navigation) cache.put(request, response.clone());
    return response;
  }));
});
