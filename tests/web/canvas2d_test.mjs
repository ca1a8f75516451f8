// SPDX-License-Identifier: GPL-3.0-or-later
// The page's drawing-list executor in Debian's chromium: lists made for one
// behaviour each, read back pixel by pixel, then the gallery's lists against
// the desktop's reference pictures.
//   node canvas2d_test.mjs --out DIR [--lister PROGRAM] [--lists DIR] [--reference DIR]
//                          [--measure yes]
// --lists names a folder of encoded lists and their manifest.json
// ([{ "name", "scale" }]); each is drawn at the size of reference/<name>.png,
// `scale` device pixels a unit (1 when left out). --lister names a program
// that writes such a folder (gallery_lists.cpp); it is run into OUT/lists.
// Each exhibit has its own measured tolerance in gallery_tolerance.json;
// after a deliberate change of the drawing or the executor, --measure yes
// rewrites that file from this run's figures (look at OUT/drawn first).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launch, loadTools, serveStatic, sourceDir } from './browser.mjs';
import { ListWriter } from './encode.mjs';

const args = { reference: path.join(sourceDir, 'tests/ui/reference') };
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
if (!args.out) {
    console.error('usage: canvas2d_test.mjs --out DIR [--lister PROGRAM] [--lists DIR] [--reference DIR]');
    process.exit(2);
}

// A differing channel counts past this much; antialiased edges and glyphs
// differ by less where the two rasterisers agree on coverage.
const Threshold = 64;
// The tolerance of an exhibit measured in no run yet, as shares of its
// pixels: differing at all, and differing by more than a one-pixel shift of
// an edge explains.
const DefaultTolerance = { differing: 0.06, unmatched: 0.02 };
const toleranceFile = path.join(path.dirname(new URL(import.meta.url).pathname), 'gallery_tolerance.json');

// A measured figure with room for the rasterisers' small changes, but not
// for a line gone missing or drawn a pixel off.
function toleranceOf(share) {
    return Math.ceil((share * 1.25 + 0.002) * 1000) / 1000;
}

const { chromium, bundle } = await loadTools();
const here = path.dirname(new URL(import.meta.url).pathname);
const pageDir = path.join(path.resolve(args.out), 'page');

let server;
let browser;
let page;

before(async () => {
    if (args.lister) {
        args.lists = path.join(path.resolve(args.out), 'lists');
        rmSync(args.lists, { recursive: true, force: true });
        const made = spawnSync(args.lister, [args.lists], {
            stdio: 'inherit',
            env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' },
        });
        assert.equal(made.status, 0, `${args.lister} failed`);
    }
    await bundle({ outdir: pageDir, entries: [path.join(here, 'page/canvas2d_page.ts')] });
    copyFileSync(path.join(here, 'page/index.html'), path.join(pageDir, 'index.html'));
    const mounts = { '/': pageDir, '/reference/': args.reference };
    if (args.lists) mounts['/lists/'] = args.lists;
    server = await serveStatic(mounts);
    browser = await launch(chromium, { width: 1400, height: 900 });
    page = browser.page;
    await page.goto(`${server.origin}/index.html`);
    const names = await page.evaluate(() => window.vevuzaTest.ready());
    assert.ok(names.includes('BMP_05emf'), `pictures loaded: ${names.join(' ')}`);
});

after(async () => {
    await browser?.close();
    await server?.close();
});

// Draws the lists one after another on a white canvas; gives the results and
// the pixels as rows of characters: '#' dark, '.' white, '+' anything else.
async function draw(lists, width, height, dpr = 1) {
    const drawn = await page.evaluate(
        ([l, w, h, d]) => window.vevuzaTest.draw(l, w, h, d),
        [lists.map((l) => l.encode()), width, height, dpr],
    );
    const rows = [];
    for (let y = 0; y < drawn.height; ++y) {
        let row = '';
        for (let x = 0; x < drawn.width; ++x) {
            const i = (y * drawn.width + x) * 4;
            const [r, g, b] = drawn.pixels.slice(i, i + 3);
            row += r + g + b < 3 * 40 ? '#' : r + g + b > 3 * 250 ? '.' : '+';
        }
        rows.push(row);
    }
    return { results: drawn.results, rows, pixel: (x, y) => drawn.pixels.slice((y * drawn.width + x) * 4, (y * drawn.width + x) * 4 + 4) };
}

const black = 0xff000000;
const white = 0xffffffff;

test('aliased outlines, lines and fills land on whole pixels', async (t) => {
    const cases = [
        {
            name: 'a one-pixel rectangle covers w + 1 by h + 1 pixels',
            list: new ListWriter().pen(black).rect(1, 1, 4, 2),
            size: [7, 5],
            want: ['.......', '.#####.', '.#...#.', '.#####.', '.......'],
        },
        {
            name: 'at device pixel ratio 2 a unit line is two sharp pixels',
            list: new ListWriter().pen(black).rect(1, 1, 2, 2),
            size: [4, 4],
            dpr: 2,
            want: ['........', '........', '..######', '..######', '..##..##', '..##..##', '..######', '..######'],
        },
        {
            name: 'at device pixel ratio 1.5 lines stay whole pixels, none half covered',
            list: new ListWriter().pen(black).rect(1, 1, 3, 2).line(0, 0, 5, 0),
            size: [6, 4],
            dpr: 1.5,
            want: ['#########', '#########', '.#######.', '.##...##.', '.#######.', '.#######.'],
        },
        {
            name: 'a square-capped line covers both end points, a flat one leaves the last out',
            list: new ListWriter().line(1, 0, 4, 0).line(4, 2, 4, 2).pen(black, { cap: 0 }).line(1, 1, 4, 1).line(4, 3, 1, 3).line(5, 3, 5, 3),
            size: [6, 4],
            want: ['.####.', '.###..', '....#.', '.###.#'],
        },
        {
            name: 'a two-unit pen lies across its points, one unit each side',
            list: new ListWriter().pen(black, { width: 2 }).line(2, 2, 4, 2),
            size: [7, 4],
            want: ['.......', '.####..', '.####..', '.......'],
        },
        {
            name: 'lines, polyline and a filled polygon',
            list: new ListWriter()
                .pen(black)
                .lines([
                    [0, 0, 2, 0],
                    [0, 2, 0, 4],
                ])
                .polyline([
                    [4, 0],
                    [6, 0],
                    [6, 2],
                ])
                .noPen()
                .brush(black)
                .polygon([
                    [3, 3],
                    [7, 3],
                    [7, 5],
                    [3, 5],
                ]),
            size: [8, 6],
            want: ['###.###.', '......#.', '#.....#.', '#..####.', '#..####.', '........'],
        },
        {
            name: 'a fill is exactly w by h pixels, and zero size draws nothing',
            list: new ListWriter().fillRect(1, 1, 3, 2, black).fillRect(5, 0, 0, 3, black),
            size: [6, 4],
            want: ['......', '.###..', '.###..', '......'],
        },
        {
            name: 'a rectangle with a brush and no pen fills w by h',
            list: new ListWriter().noPen().brush(black).rect(0, 0, 2, 2),
            size: [3, 3],
            want: ['##.', '##.', '...'],
        },
        {
            name: 'translate, scale and rotate move aliased drawing by whole pixels',
            list: new ListWriter().translate(2, 1).fillRect(0, 0, 1, 1, black).scale(2, 2).fillRect(1, 1, 1, 1, black).rotate(90).fillRect(0, 0, 1, 1, black),
            size: [6, 5],
            want: ['......', '###...', '##....', '....##', '....##'],
        },
    ];
    for (const c of cases) {
        await t.test(c.name, async () => {
            const { results, rows } = await draw([c.list], ...c.size, c.dpr ?? 1);
            assert.deepEqual(results, [{ ok: true, commands: results[0].commands }]);
            assert.deepEqual(rows, c.want);
        });
    }
});

test('state: save and restore, clips, composition, a dashed pen', async (t) => {
    await t.test('restore returns to the saved transformation and pen', async () => {
        const l = new ListWriter().save().translate(3, 0).pen(white).fillRect(0, 0, 1, 1, black).restore().fillRect(0, 0, 1, 1, black).line(0, 2, 2, 2);
        const { rows } = await draw([l], 5, 3);
        assert.deepEqual(rows, ['#..#.', '.....', '###..']);
    });
    await t.test('a clip replaces the clip before it, and restore lifts it', async () => {
        const l = new ListWriter().save().clipRect(0, 0, 2, 2).clipRect(3, 0, 2, 2).fillRect(0, 0, 6, 3, black).restore().fillRect(0, 2, 6, 1, black);
        const { rows } = await draw([l], 6, 3);
        assert.deepEqual(rows, ['...##.', '...##.', '######']);
    });
    await t.test('a list that leaves saves, clips and transforms open leaves the canvas clean', async () => {
        const first = new ListWriter().save().translate(4, 0).clipRect(0, 0, 1, 1).save().scale(3, 3).restore().restore().restore();
        const second = new ListWriter().fillRect(0, 0, 2, 1, black);
        const { results, rows } = await draw([first, second, second], 6, 1);
        assert.ok(results.every((r) => r.ok));
        assert.deepEqual(rows, ['##....']);
        const open = new ListWriter().save().translate(4, 0).clipRect(0, 0, 1, 1).fillRect(0, 0, 2, 1, black);
        assert.deepEqual((await draw([open, second], 6, 1)).rows, ['##..#.']);
    });
    await t.test('difference composition inverts what lies below', async () => {
        const l = new ListWriter().fillRect(0, 0, 2, 1, black).composition(1).fillRect(1, 0, 2, 1, white).composition(0).fillRect(4, 0, 1, 1, black);
        const { rows } = await draw([l], 5, 1);
        assert.deepEqual(rows, ['#.#.#']);
    });
    await t.test('a dashed pen leaves gaps, a dotted one more', async () => {
        const l = new ListWriter().pen(black, { style: 2 }).line(0, 0, 11, 0).pen(black, { style: 3 }).line(0, 1, 11, 1);
        const { rows } = await draw([l], 12, 2);
        assert.match(rows[0], /^####\.\.####\.\./);
        assert.match(rows[1], /^#\.\.#\.\.#\.\.#/);
    });
    await t.test('no pen draws no outline; a transparent brush fills nothing visible', async () => {
        const l = new ListWriter().noPen().rect(0, 0, 3, 3).ellipse(0, 0, 3, 3).line(0, 0, 3, 3).pen(black).brush(0x00000000).rect(0, 0, 3, 3);
        const { rows } = await draw([l], 4, 4);
        assert.deepEqual(rows, ['####', '#..#', '#..#', '####']);
    });
});

test('text and pictures', async (t) => {
    const AlignLeft = 0x1, AlignRight = 0x2, AlignHCenter = 0x4, AlignTop = 0x20, AlignBottom = 0x40, AlignVCenter = 0x80, DontClip = 0x200;
    // Columns and rows of the dark pixels' bounding box.
    const inked = (rows) => {
        let x0 = Infinity, x1 = -1, y0 = Infinity, y1 = -1;
        rows.forEach((row, y) =>
            [...row].forEach((ch, x) => {
                if (ch !== '.') (x0 = Math.min(x0, x)), (x1 = Math.max(x1, x)), (y0 = Math.min(y0, y)), (y1 = Math.max(y1, y));
            }),
        );
        return { x0, x1, y0, y1 };
    };
    const box = (flags) => new ListWriter().pen(black).font(0, -16).textBox(10, 10, 100, 40, flags, '电源8');
    await t.test('alignment in the box', async () => {
        const left = inked((await draw([box(AlignLeft | AlignTop)], 120, 60)).rows);
        const right = inked((await draw([box(AlignRight | AlignBottom)], 120, 60)).rows);
        const centre = inked((await draw([box(AlignHCenter | AlignVCenter)], 120, 60)).rows);
        assert.ok(left.x0 >= 10 && left.x0 <= 12 && left.y0 >= 10 && left.y0 <= 14, JSON.stringify(left));
        assert.ok(right.x1 <= 110 && right.x1 >= 106 && right.y1 <= 50 && right.y1 >= 44, JSON.stringify(right));
        const width = left.x1 - left.x0;
        assert.ok(Math.abs(centre.x0 - (60 - width / 2)) <= 2, JSON.stringify(centre));
        assert.ok(Math.abs((centre.y0 + centre.y1) / 2 - 30) <= 3, JSON.stringify(centre));
    });
    await t.test('text is clipped to its box unless told not to be', async () => {
        const narrow = (flags) => new ListWriter().pen(black).font(0, 12, true).textBox(2, 2, 12, 20, flags, 'WWWWWW');
        assert.ok(inked((await draw([narrow(AlignLeft | AlignTop)], 60, 24)).rows).x1 <= 14);
        assert.ok(inked((await draw([narrow(AlignLeft | AlignTop | DontClip)], 60, 24)).rows).x1 > 30);
    });
    await t.test('text at a baseline, in the pen colour', async () => {
        const l = new ListWriter().pen(0xffff0000).font(1, -20).textAt(5, 25, 'H');
        const { rows, pixel } = await draw([l], 30, 30);
        const ink = inked(rows);
        assert.ok(ink.y1 <= 25 && ink.y1 >= 24 && ink.y0 >= 8, JSON.stringify(ink));
        const [r, g, b] = pixel(ink.x0 + 1, ink.y1 - 3);
        assert.ok(r > 200 && g < 60 && b < 60, `${r},${g},${b}`);
    });
    await t.test('bold in the Song face, which has no bold, is still bolder', async () => {
        const ink = async (bold) => {
            const { rows } = await draw([new ListWriter().pen(black).font(0, 12, bold).textAt(2, 20, '电源8 PB0')], 90, 26);
            return rows.join('').replace(/\./g, '').length;
        };
        const regular = await ink(false);
        assert.ok(regular > 50 && (await ink(true)) > regular * 1.3, `regular ${regular}`);
    });
    await t.test('a named picture fills its rectangle; an unknown name draws nothing', async () => {
        const l = new ListWriter().picture('BMP_05emf', 10, 10, 40, 60).picture('BMP_99emf', 0, 0, 60, 80);
        const { results, rows } = await draw([l], 60, 80);
        assert.ok(results[0].ok);
        const ink = inked(rows);
        assert.ok(ink.x0 >= 10 && ink.y0 >= 10 && ink.x1 < 50 && ink.y1 < 70 && ink.x1 - ink.x0 > 20, JSON.stringify(ink));
    });
});

test('a list that cannot be read draws nothing past the fault', async (t) => {
    const fill = () => new ListWriter().fillRect(0, 0, 1, 1, black);
    const cases = [
        { name: 'empty', words: [], error: /header/ },
        { name: 'wrong magic', words: fill().encode().map((w, i) => (i === 0 ? 0x12345678 : w)), error: /not a drawing list/ },
        { name: 'a later version', words: fill().encode().map((w, i) => (i === 1 ? 2 : w)), error: /version/ },
        { name: 'a command count past the end', words: fill().encode().map((w, i) => (i === 2 ? 1000 : w)), error: /past the end/ },
        { name: 'a string table past the end', words: new ListWriter().textAt(0, 0, 'abc').encode().slice(0, -1), error: /strings/ },
        { name: 'a truncated command', words: fill().encode().slice(0, -2).map((w, i) => (i === 2 ? 4 : w)), error: /past the end/, commands: 0 },
    ];
    for (const c of cases)
        await t.test(c.name, async () => {
            const drawn = await page.evaluate(([w]) => window.vevuzaTest.draw([w], 2, 1, 1), [c.words]);
            assert.equal(drawn.results[0].ok, false);
            assert.match(drawn.results[0].error, c.error);
            assert.deepEqual(drawn.pixels.slice(0, 4), [255, 255, 255, 255]);
        });
    await t.test('commands before an unknown one are drawn, none after it', async () => {
        const l = fill().op(99).fillRect(1, 0, 1, 1, black);
        const { results, rows } = await draw([l], 2, 1);
        assert.deepEqual(results, [{ ok: false, commands: 1, error: 'unknown command 99' }]);
        assert.deepEqual(rows, ['#.']);
    });
    await t.test('negative and huge counts stop the list at once', async () => {
        for (const n of [-1, 0x7fffffff]) {
            for (const op of [21, 22, 23, 27]) {
                const l = fill().op(op, n, 0, 0);
                const { results } = await draw([l], 2, 1);
                assert.equal(results[0].ok, false, `op ${op} n ${n}`);
                assert.equal(results[0].commands, 1);
            }
        }
        const badString = fill().op(31, 0, 0, 5);
        assert.match((await draw([badString], 2, 1)).results[0].error, /string/);
    });
});

test('random lists never throw, hang or leave the canvas changed', async () => {
    // A fixed seed: the same lists every run.
    let seed = 0x2545f491;
    const next = () => {
        seed ^= seed << 13;
        seed ^= seed >>> 17;
        seed ^= seed << 5;
        return seed >>> 0;
    };
    const opcodes = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 20, 21, 22, 23, 24, 25, 26, 27, 30, 31, 40];
    const specials = [0, 1, -1, 2, 3, 0x7fffffff, 0x80000000, 0x7f800000, 0xff800000, 0x7fc00000, 0x4b000000, 40, 500];
    const lists = [];
    for (let n = 0; n < 300; ++n) {
        const l = new ListWriter();
        for (let k = next() % 40; k > 0; --k) {
            l.words.push(opcodes[next() % opcodes.length]);
            for (let m = next() % 8; m > 0; --m) l.words.push(next() % 3 === 0 ? specials[next() % specials.length] : next() % 64);
        }
        l.strings.push('电源', 'BMP_05emf', '');
        lists.push(l.encode());
    }
    const results = await page.evaluate(([ls]) => {
        const canvas = document.createElement('canvas');
        canvas.width = 64;
        canvas.height = 64;
        const ctx = canvas.getContext('2d');
        const out = [];
        for (const words of ls) {
            try {
                out.push(window.vevuzaTest.drawOn(ctx, words).ok);
            } catch (e) {
                out.push(String(e));
            }
            const t = ctx.getTransform();
            if (!t.isIdentity || ctx.globalCompositeOperation !== 'source-over') out.push('state left changed');
        }
        return out;
    }, [lists]);
    assert.deepEqual(results.filter((r) => typeof r !== 'boolean'), []);
    assert.ok(results.includes(true) && results.includes(false));
});

test('the gallery against the desktop reference pictures', { skip: !args.lists && !args.lister && 'no gallery lists given' }, async () => {
    const manifestFile = path.join(args.lists, 'manifest.json');
    assert.ok(existsSync(manifestFile), `${manifestFile} is missing`);
    const manifest = JSON.parse(readFileSync(manifestFile, 'utf8'));
    assert.ok(manifest.length > 0, 'no exhibits in the manifest');
    const figures = [];
    for (const e of manifest) {
        assert.ok(existsSync(path.join(args.reference, `${e.name}.png`)), `no reference picture for ${e.name}`);
        figures.push(
            await page.evaluate(
                ([n, s, t]) => window.vevuzaTest.compare(n, `/lists/${n}.bin`, `/reference/${n}.png`, s, t),
                [e.name, e.scale ?? 1, Threshold],
            ),
        );
    }
    // What the canvas drew, beside each figure, to look at against the reference.
    const drawnDir = path.join(args.out, 'drawn');
    mkdirSync(drawnDir, { recursive: true });
    for (const f of figures) {
        writeFileSync(path.join(drawnDir, `${f.name}.png`), Buffer.from(f.png.split(',')[1], 'base64'));
        delete f.png;
    }
    await page.screenshot({ path: path.join(args.out, 'gallery.png'), fullPage: true });
    writeFileSync(path.join(args.out, 'gallery.json'), JSON.stringify(figures, null, 1));
    const tolerances = existsSync(toleranceFile) ? JSON.parse(readFileSync(toleranceFile, 'utf8')) : {};
    if (args.measure === 'yes') {
        const measured = {};
        for (const f of figures)
            measured[f.name] = { differing: toleranceOf(f.differing / f.total), unmatched: toleranceOf(f.unmatched / f.total) };
        writeFileSync(toleranceFile, `${JSON.stringify(measured, null, 1)}\n`);
        console.log(`measured tolerances written to ${toleranceFile}`);
    }
    // Each figure as a share of its exhibit's tolerance; over 1 fails.
    const load = (f) => {
        const t = tolerances[f.name] ?? DefaultTolerance;
        return Math.max(f.differing / f.total / t.differing, f.unmatched / f.total / t.unmatched);
    };
    const worst = figures.reduce((a, b) => (load(b) > load(a) ? b : a));
    const percent = (n, f) => `${((100 * n) / f.total).toFixed(2)}%`;
    const allowed = (f) => tolerances[f.name] ?? DefaultTolerance;
    console.log(
        `gallery: ${figures.length} exhibits; worst ${worst.name}: ${percent(worst.differing, worst)} of pixels differ ` +
            `by more than ${Threshold} (tolerance ${(100 * allowed(worst).differing).toFixed(1)}%), ` +
            `${percent(worst.unmatched, worst)} unmatched within a pixel (tolerance ${(100 * allowed(worst).unmatched).toFixed(1)}%); ` +
            `screenshot ${path.join(args.out, 'gallery.png')}`,
    );
    const failures = figures.filter((f) => !f.result.ok || f.error || load(f) > 1);
    assert.deepEqual(
        failures.map((f) => `${f.name}: ${f.error ?? f.result.error ?? `${percent(f.differing, f)} differ, ${percent(f.unmatched, f)} unmatched`}`),
        [],
    );
});
