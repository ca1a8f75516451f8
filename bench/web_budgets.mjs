// SPDX-License-Identifier: GPL-3.0-or-later
// The browser edition against its budgets, on this machine:
//   - the page without the SoundFont and the speech clips, gzip-compressed: under 2 MB;
//   - from navigation start to the page's ready mark, served on 127.0.0.1: under 1 s;
//   - the blink example running: chromium's processes together under 15% of a core,
//     with the page's frames coming at the display's rate;
//   - the tick under node within 2x of the native tick.
// Prints a table with the date, the machine and the load average, and exits 1
// when a budget is missed. `make web-budgets` builds what it needs and runs it:
//   node bench/web_budgets.mjs --web DIR [--tick-native EXE --tick-node JS]
//                              [--loads N] [--seconds S] [--rounds R]
import { spawnSync } from 'node:child_process';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

const here = path.dirname(fileURLToPath(import.meta.url));
const { launch, loadTools, serveStatic } = await import(pathToFileURL(path.join(here, '../tests/web/browser.mjs')).href);

const args = { loads: '5', seconds: '5', rounds: '3' };
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
if (!args.web) {
    console.error('usage: web_budgets.mjs --web DIR [--tick-native EXE --tick-node JS] [--loads N] [--seconds S] [--rounds R]');
    process.exit(2);
}
const webDir = path.resolve(args.web);
const examples = path.join(here, '../examples');
const results = [];
function budget(what, figure, limit, unit, detail = '') {
    results.push({ what, figure, limit, unit, detail, ok: figure < limit });
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// ---- size: every file as a server would send it compressed, sound left out
function* files(dir) {
    for (const e of readdirSync(dir, { withFileTypes: true })) {
        const p = path.join(dir, e.name);
        if (e.isDirectory()) yield* files(p);
        else if (e.isFile()) yield p;
    }
}
const isSound = (p) => /\.sf2$/i.test(p) || path.relative(webDir, p).split(path.sep).some((s) => /^voice/i.test(s));
let raw = 0;
let packed = 0;
const biggest = [];
for (const f of files(webDir)) {
    if (isSound(f)) continue;
    const bytes = readFileSync(f);
    const z = gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    packed += z;
    biggest.push([path.relative(webDir, f), z]);
}
biggest.sort((a, b) => b[1] - a[1]);
budget('page without sound, gzip', packed / 1e6, 2, 'MB',
    `${(raw / 1e6).toFixed(2)} MB unpacked; largest: ${biggest.slice(0, 3).map(([n, z]) => `${n} ${(z / 1e3).toFixed(0)} kB`).join(', ')}`);

// ---- chromium's processes: this script's descendants
function descendants(root) {
    const parent = new Map();
    for (const d of readdirSync('/proc')) {
        if (!/^\d+$/.test(d)) continue;
        try {
            const stat = readFileSync(`/proc/${d}/stat`, 'utf8');
            parent.set(Number(d), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
        } catch {
            // gone meanwhile
        }
    }
    const out = [];
    for (const pid of parent.keys()) {
        for (let p = parent.get(pid); p; p = parent.get(p))
            if (p === root) {
                out.push(pid);
                break;
            }
    }
    return out;
}
// CPU seconds (user and system) of the processes, by pid.
function cpuSeconds(pids) {
    const perSecond = 100; // USER_HZ on Linux
    const times = new Map();
    for (const pid of pids) {
        try {
            const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
            const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
            times.set(pid, (Number(f[11]) + Number(f[12])) / perSecond);
        } catch {
            // gone meanwhile
        }
    }
    return times;
}

const { chromium } = await loadTools();
const server = await serveStatic({ '/': webDir });
let browser = await launch(chromium, { width: 1280, height: 800 });
let page = browser.page;
try {
    // ---- load: navigation start to the ready mark, each load fetching everything anew
    const loads = [];
    for (let i = 0; i < Number(args.loads); ++i) {
        await page.goto(`${server.origin}/index.html?load=${i}`);
        await page.waitForFunction(() => document.body.dataset.ready);
        if ((await page.evaluate(() => document.body.dataset.ready)) !== 'yes') throw new Error(await page.textContent('#status'));
        await page.waitForFunction(() => performance.getEntriesByName('vevuza-ready').length > 0);
        loads.push(await page.evaluate(() => performance.getEntriesByName('vevuza-ready')[0].startTime));
    }
    budget('navigation start to ready', median(loads), 1000, 'ms',
        `median of ${loads.length} loads (${loads.map((t) => t.toFixed(0)).join(', ')} ms)`);

    // ---- the blink example running at the standard speed, in a browser of
    // its own: the pages loaded above leave work behind (their heaps
    // collected, the offline copy written) that would be counted here.
    await browser.close();
    browser = await launch(chromium, { width: 1280, height: 800 });
    page = browser.page;
    await page.goto(`${server.origin}/index.html`);
    await page.waitForFunction(() => document.body.dataset.ready === 'yes');
    // The offline copy is written once the service worker is active.
    await page.evaluate(() => navigator.serviceWorker?.ready);
    await page.waitForTimeout(2000);
    await page.setInputFiles('#openFile', path.join(examples, 'blink.dps'));
    await page.waitForFunction(() => window.vevuzaPage.engine().parts().length > 0);
    await page.setInputFiles('#openProgramFile', path.join(examples, 'blink.txt'));
    await page.waitForFunction(() => window.vevuzaPage.app.programLines().length > 3);
    await page.click('#run');
    await page.waitForTimeout(2000);
    const pids = descendants(process.pid);
    const seconds = Number(args.seconds);
    // The page's own frames, counted as they run and timed apart; no
    // animation-frame loop of the benchmark's own, which would cost chromium
    // a refresh at every frame of the display and be measured with the page.
    await page.evaluate(() => {
        const app = window.vevuzaPage.app;
        const step = app.frameStep.bind(app);
        window.budget = { frames: 0, last: 0, longest: 0 };
        app.frameStep = (elapsed) => {
            const b = window.budget;
            const now = performance.now();
            if (b.last) b.longest = Math.max(b.longest, now - b.last);
            b.last = now;
            ++b.frames;
            step(elapsed);
        };
    });
    // Read at one moment, between two of the page's frames.
    const counts = () =>
        page.evaluate(() => {
            const app = window.vevuzaPage.app;
            return { drawn: app.framesDrawn, damage: app.damagePaints, ticks: app.engine.tickCount(), ...window.budget };
        });
    // Rounds one after another, the median reported: this machine's CPU time
    // for the same work swings by a tenth from one window to the next.
    const rounds = [];
    for (let round = 0; round < Number(args.rounds); ++round) {
        const startCounts = await counts();
        const before = cpuSeconds(pids);
        const start = performance.now();
        await new Promise((r) => setTimeout(r, seconds * 1000));
        const after = cpuSeconds(pids);
        const wall = (performance.now() - start) / 1000;
        const endCounts = await counts();
        const [frames, drawn, damage, ticks] = ['frames', 'drawn', 'damage', 'ticks'].map((k) => endCounts[k] - startCounts[k]);
        let used = 0;
        const byKind = new Map();
        for (const [pid, t] of after) {
            if (!before.has(pid)) continue;
            used += t - before.get(pid);
            // chromium names each child's job in its command line; the browser has none.
            let kind = 'browser';
            try {
                kind = /--type=([\w-]+)/.exec(readFileSync(`/proc/${pid}/cmdline`, 'utf8'))?.[1] ?? kind;
            } catch {
                // gone meanwhile
            }
            byKind.set(kind, (byKind.get(kind) ?? 0) + t - before.get(pid));
        }
        rounds.push({
            cpu: (100 * used) / wall,
            detail:
                `${[...byKind].map(([k, t]) => `${k} ${((100 * t) / wall).toFixed(1)}%`).join(', ')}; ` +
                `${(frames / wall).toFixed(1)} page frames/s, ` +
                `${(drawn / wall).toFixed(1)} canvas repaints/s (${drawn ? Math.round((100 * damage) / drawn) : 0}% only where changed), ` +
                `${(ticks / wall).toFixed(0)} ticks/s`,
        });
    }
    const middle = [...rounds].sort((x, y) => x.cpu - y.cpu)[Math.floor(rounds.length / 2)];
    const longest = (await counts()).longest;
    budget('blink running, chromium CPU', middle.cpu, 15, '% of a core',
        `median of ${rounds.length} rounds of ${seconds} s (${rounds.map((r) => r.cpu.toFixed(1)).join(', ')}%), ` +
            `${pids.length} processes; the median round: ${middle.detail}; frames at most ${longest.toFixed(0)} ms apart`);
} finally {
    await browser.close();
    await server.close();
}

// ---- the tick, natively and under node (the same timing main)
function tickMicros(command, commandArgs) {
    const r = spawnSync(command, commandArgs, { encoding: 'utf8' });
    const m = /CPU ([\d.]+) us/.exec(r.stdout);
    if (r.status !== 0 || !m) throw new Error(`${command}: ${r.stderr || r.stdout}`);
    return Number(m[1]);
}
if (args['tick-native'] && args['tick-node']) {
    const native = tickMicros(args['tick-native'], []);
    const node = tickMicros(process.execPath, [args['tick-node']]);
    budget('tick under node / native', node / native, 2, 'x', `${node.toFixed(2)} us under node, ${native.toFixed(2)} us native`);
}

const cpu = os.cpus();
console.log(`${new Date().toISOString()}; ${cpu[0]?.model ?? 'unknown CPU'} x${cpu.length}; ` +
    `load average ${os.loadavg().map((l) => l.toFixed(2)).join(' ')}; chromium ${spawnSync('/usr/bin/chromium', ['--version'], { encoding: 'utf8' }).stdout.trim()}`);
console.log('| budget | figure | limit | |');
console.log('|---|---|---|---|');
for (const r of results)
    console.log(`| ${r.what} | ${r.figure.toFixed(2)} ${r.unit} | < ${r.limit} ${r.unit} | ${r.ok ? 'met' : 'MISSED'}: ${r.detail} |`);
process.exit(results.every((r) => r.ok) ? 0 : 1);
