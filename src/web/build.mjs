// SPDX-License-Identifier: GPL-3.0-or-later
// Bundles the page's TypeScript for the browser and lays the part pictures
// beside it, so the output folder is static files any web server can serve.
//   node build.mjs --outdir DIR [--minify] ENTRY.ts...
// Each entry becomes DIR/<name>.js; the pictures go to DIR/pictures/.
//   node build.mjs --app --engine DIR --outdir DIR [--minify]
// The whole page: app/ bundled with its HTML and style, and the engine module
// the WebAssembly build made in the --engine folder, under DIR/engine/, and the
// sound under DIR/sound/ (the speech clips from --voice DIR, by default where
// that build speaks them).
import { build as esbuild } from 'esbuild';
import { createHash } from 'node:crypto';
import { access, copyFile, mkdir, readdir, readFile, rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const picturesDir = path.resolve(here, '../../resources/ui/pictures');

// The artwork the desktop embeds as resources, copied unchanged: the page asks
// for a picture by the same name the desktop's resource has, and learns the
// names from pictures/index.json.
export async function copyPictures(outdir) {
    const target = path.join(outdir, 'pictures');
    await mkdir(target, { recursive: true });
    const names = (await readdir(picturesDir)).filter((n) => n.endsWith('.svg'));
    await Promise.all(names.map((n) => copyFile(path.join(picturesDir, n), path.join(target, n))));
    const stems = names.map((n) => n.slice(0, -'.svg'.length)).sort();
    await writeFile(path.join(target, 'index.json'), `${JSON.stringify(stems)}\n`);
    return stems;
}

export async function bundle({ outdir, entries, minify = false }) {
    if (!outdir) throw new Error('no output folder given');
    if (!entries || entries.length === 0) throw new Error('no entry point given');
    await mkdir(outdir, { recursive: true });
    await esbuild({
        entryPoints: entries,
        outdir,
        bundle: true,
        format: 'esm',
        platform: 'browser',
        target: 'es2022',
        sourcemap: 'linked',
        minify,
        logLevel: 'warning',
    });
    await copyPictures(outdir);
}

// The sound, under DIR/sound/ and fetched only when a program first plays:
// the synthesiser's code apart from the page's, its worklet, Debian's General
// MIDI SoundFont and the speech clips the WebAssembly build spoke.
export const soundFontPath = process.env.VEVUZA_SOUNDFONT || '/usr/share/sounds/sf2/TimGM6mb.sf2';
const processorFile = 'spessasynth_processor.min.js';

export async function layOutSound({ outdir, voiceDir, minify = false }) {
    const target = path.join(outdir, 'sound');
    await mkdir(path.join(target, 'voice'), { recursive: true });
    await esbuild({
        entryPoints: [path.join(here, 'app/synth.ts')],
        outdir: target,
        bundle: true,
        format: 'esm',
        platform: 'browser',
        target: 'es2022',
        minify,
        logLevel: 'warning',
    });
    await copyFile(path.join(here, 'node_modules/spessasynth_lib/dist', processorFile), path.join(target, processorFile));
    // Without them the page still runs every program; it only tells the
    // student that it cannot play sound.
    try {
        await copyFile(soundFontPath, path.join(target, 'TimGM6mb.sf2'));
    } catch {
        console.warn(`build.mjs: ${soundFontPath} is missing (the timgm6mb-soundfont package): the page will play no notes`);
    }
    let clips = [];
    try {
        clips = (await readdir(voiceDir)).filter((n) => n.endsWith('.wav'));
    } catch {
        console.warn(`build.mjs: no speech clips in ${voiceDir}: the page will speak nothing`);
    }
    await Promise.all(clips.map((n) => copyFile(path.join(voiceDir, n), path.join(target, 'voice', n))));
}

// The engine module's files as the WebAssembly build names them.
export const engineFiles = ['vevuza_engine.js', 'vevuza_engine.wasm'];

const builtMark = '.vevuza-web';

// Empties a folder an earlier build made; any other folder that holds files
// is left alone, so a mistyped --outdir never deletes someone's work.
async function clearOutput(outdir) {
    let names;
    try {
        names = await readdir(outdir);
    } catch {
        return;
    }
    if (names.length > 0 && !names.includes(builtMark))
        throw new Error(`${outdir} holds files this build did not make: choose an empty or new folder`);
    await rm(outdir, { recursive: true, force: true });
}

// The page ready to serve. The folder is made anew, so nothing of an older
// build lingers in it; a missing engine stops the build before it starts.
export async function buildApp({ outdir, engineDir, voiceDir, minify = false }) {
    if (!outdir) throw new Error('no output folder given');
    if (!engineDir) throw new Error('no engine folder given (--engine)');
    const present = [];
    for (const name of engineFiles) {
        try {
            await access(path.join(engineDir, name));
            present.push(name);
        } catch {
            if (name.endsWith('.js')) throw new Error(`${path.join(engineDir, name)} is missing: run make wasm`);
        }
    }
    await clearOutput(outdir);
    await bundle({ outdir, entries: [path.join(here, 'app/main.ts')], minify });
    const app = path.join(here, 'app');
    await Promise.all(['index.html', 'style.css'].map((n) => copyFile(path.join(app, n), path.join(outdir, n))));
    await mkdir(path.join(outdir, 'engine'), { recursive: true });
    await Promise.all(present.map((n) => copyFile(path.join(engineDir, n), path.join(outdir, 'engine', n))));
    // The WebAssembly build speaks the clips beside the engine's own folder.
    await layOutSound({ outdir, voiceDir: voiceDir ?? path.resolve(engineDir, '../../wasm/voice'), minify });
    await copyExamples(outdir);
    await writeServiceWorker(outdir, minify);
    await writeFile(path.join(outdir, builtMark), '');
}

// ---- files: the examples and the offline copy
export const examplesDir = path.resolve(here, '../../examples');

// The examples that have both their circuit and their program, in the order
// their README explains them, with its heading's title (## name — title);
// listed in examples/index.json for the page's menu.
export async function copyExamples(outdir) {
    const names = await readdir(examplesDir);
    const stems = names.filter((n) => n.endsWith('.dps')).map((n) => n.slice(0, -4)).filter((s) => names.includes(`${s}.txt`));
    const titles = new Map();
    const readme = await readFile(path.join(examplesDir, 'README.md'), 'utf8').catch(() => '');
    for (const m of readme.matchAll(/^## (\S+) — (.+)$/gm)) titles.set(m[1], m[2].trim());
    const order = [...titles.keys()];
    const rank = (s) => (order.includes(s) ? order.indexOf(s) : order.length);
    stems.sort((a, b) => rank(a) - rank(b) || a.localeCompare(b));
    const target = path.join(outdir, 'examples');
    await mkdir(target, { recursive: true });
    await Promise.all(stems.flatMap((s) => [`${s}.dps`, `${s}.txt`].map((n) => copyFile(path.join(examplesDir, n), path.join(target, n)))));
    const list = stems.map((name) => ({ name, title: titles.get(name) ?? '' }));
    await writeFile(path.join(target, 'index.json'), `${JSON.stringify(list, null, 1)}\n`);
    return list;
}

async function filesUnder(dir, base = dir) {
    const out = [];
    for (const entry of await readdir(dir, { withFileTypes: true })) {
        const full = path.join(dir, entry.name);
        if (entry.isDirectory()) out.push(...(await filesUnder(full, base)));
        else out.push(path.relative(base, full).split(path.sep).join('/'));
    }
    return out;
}

// Sound (the synthesiser's code as well as the SoundFont and the clips) is
// fetched when a program first plays: the worker keeps it then, rather than
// every student downloading it with the page.
const fetchedOnUse = (f) => f.startsWith('sound/') || /\.(sf2|sf3|dls|wav|ogg|oga|mp3|opus|flac)$/i.test(f);

// The service worker, told every file the page is made of (source maps and
// sound aside) and a hash of them all: a build that changed anything is a new worker.
export async function writeServiceWorker(outdir, minify = false) {
    const files = (await filesUnder(outdir)).filter((f) => !f.endsWith('.map') && !fetchedOnUse(f) && f !== 'sw.js' && f !== builtMark).sort();
    const hash = createHash('sha256');
    for (const f of files) hash.update(f).update('\0').update(await readFile(path.join(outdir, f))).update('\0');
    await esbuild({
        entryPoints: [path.join(here, 'app/sw.ts')],
        outfile: path.join(outdir, 'sw.js'),
        bundle: true,
        format: 'iife',
        platform: 'browser',
        target: 'es2022',
        minify,
        logLevel: 'warning',
        define: {
            VEVUZA_PAGE_FILES: JSON.stringify(files),
            VEVUZA_PAGE_VERSION: JSON.stringify(hash.digest('hex').slice(0, 16)),
        },
    });
}

function parseArgs(argv) {
    const options = { entries: [], minify: false };
    for (let i = 0; i < argv.length; ++i) {
        const a = argv[i];
        if (a === '--outdir') options.outdir = argv[++i];
        else if (a === '--engine') options.engineDir = argv[++i];
        else if (a === '--voice') options.voiceDir = argv[++i];
        else if (a === '--app') options.app = true;
        else if (a === '--minify') options.minify = true;
        else if (a.startsWith('-')) throw new Error(`unknown option ${a}`);
        else options.entries.push(a);
    }
    return options;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
    try {
        const options = parseArgs(process.argv.slice(2));
        if (options.app) await buildApp(options);
        else await bundle(options);
    } catch (e) {
        console.error(`build.mjs: ${e.message}`);
        process.exit(1);
    }
}
