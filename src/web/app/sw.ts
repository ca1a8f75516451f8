// SPDX-License-Identifier: GPL-3.0-or-later
// The service worker that keeps the page working offline after its first
// load. build.mjs bundles it with the list of the page's files and a hash of
// their contents: a new build is a new worker, which fetches the new files
// into a cache of its own and drops the old one. Files fetched later (the
// SoundFont, the voice clips) are kept as they are first fetched.

// The parts of the worker's world used here; the page's TypeScript is
// checked against the window's types.
interface ExtendableEvent extends Event {
    waitUntil(p: Promise<unknown>): void;
}
interface FetchEvent extends ExtendableEvent {
    request: Request;
    respondWith(r: Promise<Response>): void;
}
interface WorkerScope {
    addEventListener(type: 'install' | 'activate', f: (e: ExtendableEvent) => void): void;
    addEventListener(type: 'fetch', f: (e: FetchEvent) => void): void;
    skipWaiting(): Promise<void>;
    clients: { claim(): Promise<void> };
    registration: { scope: string };
}

declare const VEVUZA_PAGE_FILES: string[];
declare const VEVUZA_PAGE_VERSION: string;

const worker = self as unknown as WorkerScope;
const pageCache = `vevuza-page-${VEVUZA_PAGE_VERSION}`;
const laterCache = 'vevuza-later';
const scope = new URL(worker.registration.scope);

worker.addEventListener('install', (e) => {
    e.waitUntil(
        caches
            .open(pageCache)
            .then((c) => c.addAll(VEVUZA_PAGE_FILES.map((f) => new Request(new URL(f, scope), { cache: 'reload' }))))
            .then(() => worker.skipWaiting()),
    );
});

worker.addEventListener('activate', (e) => {
    e.waitUntil(
        caches
            .keys()
            .then((names) => Promise.all(names.filter((n) => n.startsWith('vevuza-page-') && n !== pageCache).map((n) => caches.delete(n))))
            .then(() => worker.clients.claim()),
    );
});

// The page's own files come from this build's cache; anything else of this
// site from the network, kept for offline use once it arrived whole.
async function answer(request: Request): Promise<Response> {
    const url = new URL(request.url);
    url.hash = '';
    const atScope = url.href === scope.href;
    const page = await caches.open(pageCache);
    const own = await page.match(atScope ? new URL('index.html', scope).href : url.href, { ignoreSearch: true });
    if (own) return own;
    const later = await caches.open(laterCache);
    try {
        const response = await fetch(request);
        if (response.ok && response.status === 200) await later.put(request, response.clone());
        return response;
    } catch (e) {
        const kept = await later.match(request);
        if (kept) return kept;
        throw e;
    }
}

worker.addEventListener('fetch', (e) => {
    const url = new URL(e.request.url);
    if (e.request.method !== 'GET' || url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
    e.respondWith(answer(e.request));
});
