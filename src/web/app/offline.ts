// SPDX-License-Identifier: GPL-3.0-or-later
// After the first load the page works offline: its service worker (sw.ts)
// keeps the page's files. Browsers run service workers only for pages served
// over http(s), so a page opened from a folder simply goes without.
export function keepForOffline(): void {
    if (!('serviceWorker' in navigator) || !window.location.protocol.startsWith('http')) return;
    navigator.serviceWorker.register(new URL('sw.js', document.baseURI)).catch((e: unknown) => {
        console.warn(`no offline copy: ${e instanceof Error ? e.message : String(e)}`);
    });
}
