// SPDX-License-Identifier: GPL-3.0-or-later
// Bundles the page's TypeScript for the browser and lays the part pictures
// beside it, so the output folder is static files any web server can serve.
//   node build.mjs --outdir DIR [--minify] ENTRY.ts...
// Each entry becomes DIR/<name>.js; the pictures go to DIR/pictures/.
import { build as esbuild } from 'esbuild';
import { copyFile, mkdir, readdir, writeFile } from 'node:fs/promises';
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

function parseArgs(argv) {
    const options = { entries: [], minify: false };
    for (let i = 0; i < argv.length; ++i) {
        const a = argv[i];
        if (a === '--outdir') options.outdir = argv[++i];
        else if (a === '--minify') options.minify = true;
        else if (a.startsWith('-')) throw new Error(`unknown option ${a}`);
        else options.entries.push(a);
    }
    return options;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
    try {
        await bundle(parseArgs(process.argv.slice(2)));
    } catch (e) {
        console.error(`build.mjs: ${e.message}`);
        process.exit(1);
    }
}
