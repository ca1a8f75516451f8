// SPDX-License-Identifier: GPL-3.0-or-later
// What every browser test shares: Debian's chromium driven headless by
// playwright-core, and the page's static files served on the loopback address.
// A test that cannot run here says "SKIP: " and why; CTest counts it skipped.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceDir = path.resolve(here, '../..');
export const webDir = path.join(sourceDir, 'src/web');
export const chromiumPath = process.env.VEVUZA_CHROMIUM || '/usr/bin/chromium';

export function skip(reason) {
    console.log(`SKIP: ${reason}`);
    process.exit(0);
}

// Skips the test when the browser or the page's tools are not installed; both
// come with ./scripts/install-deps.sh, which `make test` runs first.
export async function loadTools() {
    if (!existsSync(chromiumPath)) skip(`${chromiumPath} is missing (./scripts/install-deps.sh installs chromium)`);
    const modules = path.join(webDir, 'node_modules');
    const playwright = path.join(modules, 'playwright-core/index.mjs');
    const builder = path.join(webDir, 'build.mjs');
    if (!existsSync(playwright) || !existsSync(path.join(modules, 'esbuild')))
        skip(`${modules} is missing (make web-deps installs it)`);
    const { chromium } = await import(pathToFileURL(playwright).href);
    const { bundle } = await import(pathToFileURL(builder).href);
    return { chromium, bundle };
}

// `--engine DIR --out DIR` read (the folder where the WebAssembly build left
// the engine module, and where the test lays out the page and its pictures),
// the tools loaded, and the page's builder. Skips while the engine is not built.
async function pageTestSetup(script) {
    const args = {};
    for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
    if (!args.engine || !args.out) {
        console.error(`usage: ${script} --engine DIR --out DIR`);
        process.exit(2);
    }
    const { chromium } = await loadTools();
    if (!existsSync(path.join(args.engine, 'vevuza_engine.js'))) skip(`${args.engine}/vevuza_engine.js is missing (make wasm builds it)`);
    const { buildApp } = await import(pathToFileURL(path.join(webDir, 'build.mjs')).href);
    const out = path.resolve(args.out);
    mkdirSync(out, { recursive: true });
    return { chromium, buildApp, engineDir: args.engine, out, pageDir: path.join(out, 'page') };
}

const types = {
    '.html': 'text/html; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm',
    '.js': 'text/javascript; charset=utf-8',
    '.map': 'application/json',
    '.json': 'application/json',
    '.svg': 'image/svg+xml',
    '.png': 'image/png',
    '.bin': 'application/octet-stream',
};

// Serves each folder under its URL prefix ({ '/': page, '/lists/': dir }), on
// 127.0.0.1 and a port the system picks. Never a file outside those folders.
export async function serveStatic(mounts) {
    const entries = Object.entries(mounts).sort((a, b) => b[0].length - a[0].length);
    const server = createServer((req, res) => {
        let name;
        try {
            name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
        } catch {
            res.writeHead(400).end();
            return;
        }
        const mount = entries.find(([prefix]) => name.startsWith(prefix));
        if (mount) {
            const root = path.resolve(mount[1]);
            const file = path.resolve(root, '.' + path.posix.normalize('/' + name.slice(mount[0].length)));
            if (file.startsWith(root + path.sep) && existsSync(file) && statSync(file).isFile()) {
                const type = types[path.extname(file)] ?? 'application/octet-stream';
                res.writeHead(200, { 'content-type': type, 'cache-control': 'no-store' });
                res.end(readFileSync(file));
                return;
            }
        }
        res.writeHead(404).end();
    });
    await new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(0, '127.0.0.1', resolve);
    });
    const { port } = server.address();
    return { origin: `http://127.0.0.1:${port}`, close: () => new Promise((r) => server.close(r)) };
}

// Chromium with a fresh, empty profile that is removed afterwards, and without
// the background traffic it otherwise keeps sending to hosts a closed network
// refuses. The sandbox needs user namespaces a root process does not get.
// `device` adds the context's device options (hasTouch, isMobile).
export async function launch(chromium, { width = 800, height = 600, deviceScaleFactor = 1, ...device } = {}) {
    const profile = mkdtempSync(path.join(tmpdir(), 'vevuza-chromium-'));
    const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
    let context;
    try {
        context = await chromium.launchPersistentContext(profile, {
            executablePath: chromiumPath,
            headless: true,
            chromiumSandbox: !asRoot,
            args: [
                '--disable-background-networking',
                '--disable-component-update',
                '--disable-sync',
                '--disable-quic',
                '--no-first-run',
                // Pictures compared by value are read as their bytes say.
                '--force-color-profile=srgb',
            ],
            viewport: { width, height },
            deviceScaleFactor,
            ...device,
            timeout: 60000,
        });
    } catch (e) {
        rmSync(profile, { recursive: true, force: true });
        throw e;
    }
    const page = context.pages()[0] ?? (await context.newPage());
    // What the page prints and throws belongs in the test's log.
    page.on('console', (m) => console.log(`page: ${m.text()}`));
    page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
    return {
        context,
        page,
        close: async () => {
            await context.close();
            rmSync(profile, { recursive: true, force: true });
        },
    };
}

// What a test of the page starts with: its command line (--engine names the
// folder where the WebAssembly build left the engine module, --out where
// screenshots go), skipping when a tool or the engine is missing; `open`
// builds the page, serves it and shows it in a fresh chromium, ready to use.
// A test that serves the page its own way builds it with `buildApp` into
// `pageDir` and launches `chromium` itself.
export async function pageTest(script) {
    const setup = await pageTestSetup(script);
    const { chromium, buildApp, engineDir, pageDir } = setup;
    const open = async (options) => {
        await buildApp({ outdir: pageDir, engineDir });
        const server = await serveStatic({ '/': pageDir });
        const browser = await launch(chromium, options);
        const close = async () => {
            await browser.close();
            await server.close();
        };
        const { page } = browser;
        await page.goto(`${server.origin}/index.html`);
        await page.waitForFunction(() => document.body.dataset.ready);
        if ((await page.evaluate(() => document.body.dataset.ready)) !== 'yes') {
            const status = await page.textContent('#status');
            await close();
            throw new Error(`the page did not start: ${status}`);
        }
        return { browser, page, close };
    };
    return { ...setup, open };
}

// Bright, saturated red pixels on a part's body (canvas units at 100%) as the
// canvas shows it: a lit LED glows; an unlit one is a dull red.
export function redPixels(page, part) {
    return page.evaluate(([x, y, w, h]) => {
        const c = document.getElementById('circuit');
        const dpr = c.width / c.clientWidth;
        const d = c.getContext('2d').getImageData(Math.round(x * dpr), Math.round(y * dpr), Math.round(w * dpr), Math.round(h * dpr)).data;
        let red = 0;
        for (let i = 0; i < d.length; i += 4) if (d[i] > 230 && d[i + 1] < 40 && d[i + 2] < 40) ++red;
        return red;
    }, [part.x, part.y, part.width, part.height]);
}

// Runs until the first LED is lit (1) or unlit (0), then pauses and waits for
// the frame: the engine's state and the canvas are then read at the same
// tick. A busy machine may pause a moment late, after the LED changed: then
// the run goes on to the next turn. Returns the LED's part.
export async function pauseWhenLed(page, lit) {
    const led = () => page.evaluate(() => window.vevuzaPage.engine().parts().find((p) => p.className === 'AnodeLed'));
    for (;;) {
        await page.waitForFunction((want) => window.vevuzaPage.engine().parts().find((p) => p.className === 'AnodeLed')?.state.Lit === want, lit, { timeout: 20000 });
        await page.click('#pause');
        if ((await led()).state.Lit === lit) break;
        await page.click('#continue');
    }
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    return led();
}
