// Keeps the site's files for offline play: one cache for each version of
// the site, named by it, filled whole when this worker installs and
// dropped when a newer version's worker takes over. The build writes the
// version and the site's files in, each with the SHA-256 of its bytes.
const kCache = 'vornakester-@VERSION@';
const kFiles = {@FILES@};

const hex = (bytes) => [...new Uint8Array(bytes)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
const digestOf = async (response) => hex(await crypto.subtle.digest('SHA-256', await response.arrayBuffer()));

// The first of urls whose bytes have the digest. On the first visit the
// page has just fetched its files, so each is taken from the browser's HTTP
// cache rather than downloaded again (a server that gives no validators
// would send it all once more); where the cache holds another version's
// bytes, the network's copy, which must have the digest too.
async function fetchChecked(urls, digest) {
  const tries = [...urls.map((url) => [url, 'force-cache']), [urls.at(-1), 'no-cache']];
  for (const [url, mode] of tries) {
    const response = await fetch(url, {cache: mode}).catch(() => null);
    if (response?.ok && await digestOf(response.clone()) === digest) return response;
  }
  throw new Error(`the server has no ${urls.at(-1)} of this version`);
}

// Files of the same bytes (the page at ./ and index.html) are fetched once,
// the page first at the addresses the open pages were loaded from.
async function fillCache() {
  const cache = await caches.open(kCache);
  const pages = (await self.clients.matchAll({type: 'window', includeUncontrolled: true}))
    .map((client) => client.url).filter((url) => new URL(url).origin === self.location.origin);
  const names = Object.keys(kFiles);
  await Promise.all([...new Set(Object.values(kFiles))].map(async (digest) => {
    const same = names.filter((name) => kFiles[name] === digest);
    const response = await fetchChecked(same.includes('./') ? [...pages, ...same] : same, digest);
    await Promise.all(same.map((name) => cache.put(name, response.clone())));
  }));
}

self.addEventListener('install', (event) => {
  event.waitUntil(fillCache().then(() => self.skipWaiting()));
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
