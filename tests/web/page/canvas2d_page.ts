// SPDX-License-Identifier: GPL-3.0-or-later
// The browser side of the executor's tests: draws lists handed over by the
// test driver and measures the canvas against reference pictures.
import { drawList, fitCanvas, loadPictures, type DrawResult, type PictureMap } from '../../../src/web/draw/canvas2d';

export interface Drawn {
    // One result for each list, drawn one after the other on one canvas.
    results: DrawResult[];
    // RGBA rows of the whole canvas, in device pixels.
    pixels: number[];
    width: number;
    height: number;
}

export interface Comparison {
    name: string;
    result: DrawResult;
    width: number;
    height: number;
    // Pixels differing by more than the threshold in some channel.
    differing: number;
    // Of those, pixels that no pixel of the other picture's 3 by 3
    // neighbourhood matches either: differences that are not a shift by one
    // pixel of an edge (antialiasing, glyph placement).
    unmatched: number;
    total: number;
    // The canvas as a PNG data URL, to look at beside the reference.
    png: string;
    error?: string;
}

let pictures: PictureMap = new Map();

function newCanvas(width: number, height: number, dpr: number): [HTMLCanvasElement, CanvasRenderingContext2D] {
    const canvas = document.createElement('canvas');
    fitCanvas(canvas, width, height, dpr);
    const ctx = canvas.getContext('2d', { willReadFrequently: true });
    if (!ctx) throw new Error('no 2D context');
    ctx.fillStyle = '#fff';
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    return [canvas, ctx];
}

function draw(lists: number[][], width: number, height: number, dpr = 1): Drawn {
    const [canvas, ctx] = newCanvas(width, height, dpr);
    const results = lists.map((words) => drawList(ctx, new Uint32Array(words), { devicePixelRatio: dpr, pictures }));
    const data = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
    return { results, pixels: Array.from(data), width: canvas.width, height: canvas.height };
}

async function pixelsOf(url: string): Promise<ImageData> {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status}`);
    const bitmap = await createImageBitmap(await response.blob(), {
        colorSpaceConversion: 'none',
        premultiplyAlpha: 'none',
    });
    const [, ctx] = newCanvas(bitmap.width, bitmap.height, 1);
    ctx.drawImage(bitmap, 0, 0);
    return ctx.getImageData(0, 0, bitmap.width, bitmap.height);
}

function near(a: Uint8ClampedArray, i: number, b: Uint8ClampedArray, j: number, threshold: number): boolean {
    return (
        Math.abs(a[i]! - b[j]!) <= threshold &&
        Math.abs(a[i + 1]! - b[j + 1]!) <= threshold &&
        Math.abs(a[i + 2]! - b[j + 2]!) <= threshold
    );
}

function matchedNearby(a: Uint8ClampedArray, b: Uint8ClampedArray, w: number, h: number, x: number, y: number, threshold: number): boolean {
    const i = (y * w + x) * 4;
    for (let dy = -1; dy <= 1; ++dy)
        for (let dx = -1; dx <= 1; ++dx) {
            const nx = x + dx;
            const ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            if (near(a, i, b, (ny * w + nx) * 4, threshold)) return true;
        }
    return false;
}

function measure(got: ImageData, want: ImageData, threshold: number): [number, number] {
    const a = got.data;
    const b = want.data;
    const w = got.width;
    const h = got.height;
    let differing = 0;
    let unmatched = 0;
    for (let y = 0; y < h; ++y)
        for (let x = 0; x < w; ++x) {
            const i = (y * w + x) * 4;
            if (near(a, i, b, i, threshold)) continue;
            ++differing;
            if (!matchedNearby(a, b, w, h, x, y, threshold) || !matchedNearby(b, a, w, h, x, y, threshold))
                ++unmatched;
        }
    return [differing, unmatched];
}

function show(name: string, got: HTMLCanvasElement, want: ImageData, caption: string): void {
    const figure = document.createElement('figure');
    const reference = document.createElement('canvas');
    reference.width = want.width;
    reference.height = want.height;
    reference.getContext('2d')!.putImageData(want, 0, 0);
    got.style.width = reference.style.width = `${want.width}px`;
    got.style.height = reference.style.height = `${want.height}px`;
    const text = document.createElement('figcaption');
    text.textContent = `${name}: ${caption}`;
    figure.append(got, reference, text);
    document.getElementById('exhibits')!.append(figure);
}

// Draws the list at `listUrl` at the reference picture's size and measures it.
async function compare(name: string, listUrl: string, referenceUrl: string, scale: number, threshold: number): Promise<Comparison> {
    const want = await pixelsOf(referenceUrl);
    const response = await fetch(listUrl);
    if (!response.ok) throw new Error(`${listUrl}: ${response.status}`);
    const bytes = await response.arrayBuffer();
    const [canvas, ctx] = newCanvas(want.width / scale, want.height / scale, scale);
    const result = drawList(ctx, bytes, { devicePixelRatio: scale, pictures });
    const got = ctx.getImageData(0, 0, canvas.width, canvas.height);
    const out: Comparison = {
        name,
        result,
        width: want.width,
        height: want.height,
        differing: 0,
        unmatched: 0,
        total: want.width * want.height,
        png: canvas.toDataURL('image/png'),
    };
    if (got.width !== want.width || got.height !== want.height) {
        out.error = `canvas ${got.width}x${got.height}, reference ${want.width}x${want.height}`;
    } else {
        [out.differing, out.unmatched] = measure(got, want, threshold);
    }
    const share = (n: number) => ((100 * n) / out.total).toFixed(2);
    show(name, canvas, want, `${share(out.differing)}% differ, ${share(out.unmatched)}% unmatched`);
    return out;
}

async function start(): Promise<void> {
    pictures = await loadPictures(new URL('./', location.href));
}

const ready = start();
Object.assign(window, {
    vevuzaTest: {
        ready: () => ready.then(() => [...pictures.keys()]),
        draw,
        compare,
        drawOn: (ctx: CanvasRenderingContext2D, words: number[]) =>
            drawList(ctx, new Uint32Array(words), { pictures }),
    },
});
