// SPDX-License-Identifier: GPL-3.0-or-later
// Replays an encoded drawing list (src/draw/draw_list.h documents the words) on
// a Canvas 2D context, so the page shows what the desktop's painter shows from
// the same list. The list arrives whole, once per frame.
//
// The desktop paints most of its lines aliased: whole pixels, a one-pixel line
// on the pixel to the right of and below its coordinates. A canvas always
// antialiases, so an aliased command is laid on the device pixel grid here:
// its points are mapped to device pixels and rounded, and a line of odd device
// width sits on pixel centres. That keeps outlines one sharp pixel wide at any
// zoom and any device pixel ratio.

export const ENCODING_MAGIC = 0x4c575244;
export const ENCODING_VERSION = 1;

const enum Op {
    Save = 1,
    Restore = 2,
    Pen = 3,
    Brush = 4,
    NoBrush = 5,
    Antialias = 6,
    Font = 7,
    ClipRect = 8,
    Composition = 9,
    Translate = 10,
    Rotate = 11,
    Scale = 12,
    Line = 20,
    Lines = 21,
    Polyline = 22,
    Polygon = 23,
    Rect = 24,
    FillRect = 25,
    Ellipse = 26,
    Path = 27,
    TextBox = 30,
    TextAt = 31,
    Picture = 40,
}

const enum PenStyle {
    None = 0,
    Solid = 1,
    Dash = 2,
    Dot = 3,
}

const enum TextFlag {
    AlignLeft = 0x1,
    AlignRight = 0x2,
    AlignHCenter = 0x4,
    AlignTop = 0x20,
    AlignBottom = 0x40,
    AlignVCenter = 0x80,
    DontClip = 0x200,
}

// The CSS font families of the list's font roles, by role number.
export interface FontFamilies {
    // The Song face of the part labels and the banner.
    label: string;
    // The interface face (scope readouts).
    ui: string;
}

export const defaultFontFamilies: FontFamilies = {
    label: '"AR PL UMing CN", "Noto Serif CJK SC", "SimSun", "宋体", serif',
    ui: 'sans-serif',
};

// Points at the 96 dots per inch the desktop lays text out at.
export function fontPixels(size: number): number {
    return size > 0 ? (size * 96) / 72 : -size;
}

// The CSS font a list's font (role, size, bold) is drawn in. A hundredth of a
// pixel over the size: at a whole pixel size the browser draws a face that
// carries bitmaps for it (the Song faces do, at the label sizes) from those
// bitmaps, taller and darker than the outlines the desktop draws; just off it
// the outlines are drawn.
export function cssFont(role: number, size: number, bold: boolean, fonts: FontFamilies): string {
    const family = role === 1 ? fonts.ui : fonts.label;
    return `${bold ? 'bold ' : ''}${fontPixels(size) + 0.01}px ${family}`;
}

// The context's font's ascent and descent in whole pixels, as the desktop's
// font metrics give them.
export function fontExtent(ctx: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D): [number, number] {
    const t = ctx.measureText('M');
    return [Math.ceil(t.fontBoundingBoxAscent), Math.ceil(t.fontBoundingBoxDescent)];
}

// The part pictures by the names the lists give them (file names without
// extension), ready to draw. A picture missing from the map is left out, as
// the desktop leaves out artwork that failed to load.
export type PictureMap = ReadonlyMap<string, CanvasImageSource>;

export interface DrawOptions {
    // Device pixels per canvas unit: the canvas's pixel size over its CSS size.
    devicePixelRatio?: number;
    pictures?: PictureMap;
    fonts?: FontFamilies;
}

export interface DrawResult {
    // False when the list could not be read to its end; what was read before
    // the fault has been drawn, and the context is left as it was found.
    ok: boolean;
    // Commands executed.
    commands: number;
    error?: string;
}

// A 2D affine matrix as canvas orders it: x' = a x + c y + e, y' = b x + d y + f.
type Matrix = [number, number, number, number, number, number];

interface State {
    matrix: Matrix;
    penColour: string;
    penWidth: number;
    penStyle: number;
    penCap: number;
    penJoin: number;
    penCosmetic: boolean;
    brush: string | null;
    antialias: boolean;
    fontRole: number;
    fontSize: number;
    fontBold: boolean;
    composition: GlobalCompositeOperation;
    // Whether a canvas save() was spent on this level's clip, so that a later
    // clip can replace it rather than narrow it.
    clipLayer: boolean;
}

const colourCache = new Map<number, string>();

function cssColour(argb: number): string {
    let s = colourCache.get(argb);
    if (s === undefined) {
        const a = (argb >>> 24) & 0xff;
        const r = (argb >>> 16) & 0xff;
        const g = (argb >>> 8) & 0xff;
        const b = argb & 0xff;
        s = a === 255 ? `rgb(${r},${g},${b})` : `rgba(${r},${g},${b},${a / 255})`;
        if (colourCache.size < 4096) colourCache.set(argb, s);
    }
    return s;
}

function multiply(m: Matrix, n: Matrix): Matrix {
    // m then n in the list's order is m * n applied to a point (n first).
    return [
        m[0] * n[0] + m[2] * n[1],
        m[1] * n[0] + m[3] * n[1],
        m[0] * n[2] + m[2] * n[3],
        m[1] * n[2] + m[3] * n[3],
        m[0] * n[4] + m[2] * n[5] + m[4],
        m[1] * n[4] + m[3] * n[5] + m[5],
    ];
}

// Whether a segment [x1, y1, x2, y2] runs along a pixel row or column.
function alongPixels(s: number[]): boolean {
    return s[0] === s[2] || s[1] === s[3];
}

function exact(v: number): number {
    const r = Math.round(v);
    return Math.abs(v - r) < 1e-12 ? r : v;
}

class ListError extends Error {}

class Reader {
    readonly ints: Int32Array;
    readonly floats: Float32Array;
    readonly bytes: Uint8Array;
    private readonly view: DataView;
    readonly end: number;
    readonly strings: (string | null)[];
    private readonly stringAt: number[];
    private decoder: TextDecoder | null = null;
    at = 4;

    constructor(buffer: ArrayBuffer, byteOffset: number, byteLength: number) {
        const words = byteLength >>> 2;
        this.ints = new Int32Array(buffer, byteOffset, words);
        this.floats = new Float32Array(buffer, byteOffset, words);
        this.bytes = new Uint8Array(buffer, byteOffset, byteLength);
        this.view = new DataView(buffer, byteOffset, byteLength);
        if (words < 4) throw new ListError('shorter than its header');
        if (this.ints[0]! >>> 0 !== ENCODING_MAGIC) throw new ListError('not a drawing list');
        if (this.ints[1] !== ENCODING_VERSION)
            throw new ListError(`encoding version ${this.ints[1]} is not ${ENCODING_VERSION}`);
        const commandWords = this.ints[2]! >>> 0;
        const stringCount = this.ints[3]! >>> 0;
        if (commandWords > words - 4) throw new ListError('commands run past the end');
        this.end = 4 + commandWords;
        // The string table is only walked here; each string is decoded on use.
        this.stringAt = [];
        let k = this.end;
        for (let s = 0; s < stringCount; ++s) {
            if (k >= words) throw new ListError('strings run past the end');
            const length = this.ints[k]! >>> 0;
            const wordsOfText = Math.ceil(length / 4);
            if (wordsOfText > words - k - 1) throw new ListError('strings run past the end');
            this.stringAt.push(k);
            k += 1 + wordsOfText;
        }
        this.strings = new Array<string | null>(stringCount).fill(null);
    }

    // The operands of the command whose opcode was just read, checked to lie
    // within the commands.
    need(n: number): void {
        if (n < 0 || this.at + n > this.end) throw new ListError('a command runs past the end');
    }
    i(): number {
        return this.ints[this.at++]!;
    }
    u(): number {
        return this.ints[this.at++]! >>> 0;
    }
    f(): number {
        return this.floats[this.at++]!;
    }
    // A double in two words, the low one first.
    d(): number {
        const v = this.view.getFloat64(this.at * 4, true);
        this.at += 2;
        return v;
    }
    s(): string {
        const index = this.ints[this.at++]!;
        if (index < 0 || index >= this.strings.length) throw new ListError('no such string');
        let text = this.strings[index];
        if (text == null) {
            const k = this.stringAt[index]!;
            const length = this.ints[k]! >>> 0;
            const first = (k + 1) * 4;
            this.decoder ??= new TextDecoder('utf-8');
            text = this.decoder.decode(this.bytes.subarray(first, first + length));
            this.strings[index] = text;
        }
        return text;
    }
}

class Executor {
    private state: State;
    private readonly stack: State[] = [];
    private readonly fonts: FontFamilies;
    private readonly pictures: PictureMap;
    private readonly ascents = new Map<string, [number, number]>();

    constructor(
        private readonly ctx: CanvasRenderingContext2D,
        private readonly dpr: number,
        options: DrawOptions,
    ) {
        this.fonts = options.fonts ?? defaultFontFamilies;
        this.pictures = options.pictures ?? new Map();
        this.state = {
            matrix: [dpr, 0, 0, dpr, 0, 0],
            penColour: 'rgb(0,0,0)',
            penWidth: 1,
            penStyle: PenStyle.Solid,
            penCap: 1,
            penJoin: 1,
            penCosmetic: false,
            brush: null,
            antialias: false,
            fontRole: 0,
            fontSize: 9,
            fontBold: false,
            composition: 'source-over',
            clipLayer: false,
        };
    }

    // Commands executed whole, also when a later one stops the list.
    commands = 0;

    run(r: Reader): void {
        while (r.at < r.end) {
            this.command(r, r.i());
            ++this.commands;
        }
    }

    // Closes whatever the list left open, so the context is as it was found.
    finish(): void {
        while (this.stack.length > 0) this.restore();
        if (this.state.clipLayer) this.ctx.restore();
    }

    private command(r: Reader, op: number): void {
        const s = this.state;
        switch (op) {
            case Op.Save:
                // The saved state is kept untouched; this level goes on with a
                // copy whose clip layer is its own.
                this.stack.push(s);
                this.state = { ...s, clipLayer: false };
                this.ctx.save();
                return;
            case Op.Restore:
                this.restore();
                return;
            case Op.Pen: {
                r.need(6);
                const colour = r.u();
                s.penColour = cssColour(colour);
                s.penWidth = r.f();
                s.penStyle = r.i();
                s.penCap = r.i();
                s.penJoin = r.i();
                s.penCosmetic = r.i() !== 0;
                return;
            }
            case Op.Brush:
                r.need(1);
                s.brush = cssColour(r.u());
                return;
            case Op.NoBrush:
                s.brush = null;
                return;
            case Op.Antialias:
                r.need(1);
                s.antialias = r.i() !== 0;
                return;
            case Op.Font:
                r.need(3);
                s.fontRole = r.i();
                s.fontSize = r.i();
                s.fontBold = r.i() !== 0;
                return;
            case Op.ClipRect: {
                r.need(4);
                this.clipRect(r.i(), r.i(), r.i(), r.i());
                return;
            }
            case Op.Composition:
                r.need(1);
                s.composition = r.i() === 1 ? 'difference' : 'source-over';
                return;
            case Op.Translate:
                r.need(4);
                s.matrix = multiply(s.matrix, [1, 0, 0, 1, r.d(), r.d()]);
                return;
            case Op.Rotate: {
                r.need(2);
                const a = (r.d() * Math.PI) / 180;
                // A quarter turn keeps whole pixels whole: no 6e-17 left over.
                const c = exact(Math.cos(a));
                const n = exact(Math.sin(a));
                s.matrix = multiply(s.matrix, [c, n, -n, c, 0, 0]);
                return;
            }
            case Op.Scale:
                r.need(4);
                s.matrix = multiply(s.matrix, [r.d(), 0, 0, r.d(), 0, 0]);
                return;
            case Op.Line:
                r.need(4);
                this.lines([r.i(), r.i(), r.i(), r.i()]);
                return;
            case Op.Lines: {
                r.need(1);
                const n = r.i();
                r.need(4 * n);
                const coords = Array.from(r.ints.subarray(r.at, r.at + 4 * n));
                r.at += 4 * n;
                this.lines(coords);
                return;
            }
            case Op.Polyline:
            case Op.Polygon: {
                r.need(1);
                const n = r.i();
                r.need(2 * n);
                const coords = Array.from(r.ints.subarray(r.at, r.at + 2 * n));
                r.at += 2 * n;
                this.poly(coords, op === Op.Polygon);
                return;
            }
            case Op.Rect:
                r.need(4);
                this.rect(r.i(), r.i(), r.i(), r.i());
                return;
            case Op.FillRect: {
                r.need(5);
                const x = r.i();
                const y = r.i();
                const w = r.i();
                const h = r.i();
                this.fillRect(x, y, w, h, cssColour(r.u()));
                return;
            }
            case Op.Ellipse:
                r.need(4);
                this.ellipse(r.i(), r.i(), r.i(), r.i());
                return;
            case Op.Path:
                r.need(1);
                this.path(r, r.i());
                return;
            case Op.TextBox: {
                r.need(6);
                const x = r.i();
                const y = r.i();
                const w = r.i();
                const h = r.i();
                const flags = r.i();
                this.textBox(x, y, w, h, flags, r.s());
                return;
            }
            case Op.TextAt: {
                r.need(3);
                const x = r.i();
                const y = r.i();
                this.textAt(x, y, r.s());
                return;
            }
            case Op.Picture: {
                r.need(5);
                const name = r.s();
                this.picture(name, r.f(), r.f(), r.f(), r.f());
                return;
            }
            default:
                throw new ListError(`unknown command ${op}`);
        }
    }

    private restore(): void {
        const outer = this.stack.pop();
        // A restore without its save is ignored, as the desktop's painter
        // ignores it (with a warning).
        if (outer === undefined) return;
        if (this.state.clipLayer) this.ctx.restore();
        this.ctx.restore();
        this.state = outer;
    }

    // The canvas can only narrow a clip; replacing one undoes this level's
    // earlier clip first. A clip set by an enclosing save still applies.
    private clipRect(x: number, y: number, w: number, h: number): void {
        const s = this.state;
        if (s.clipLayer) this.ctx.restore();
        this.ctx.save();
        s.clipLayer = true;
        this.ctx.beginPath();
        if (w > 0 && h > 0) {
            if (this.upright()) {
                const [x0, y0, x1, y1] = this.deviceBox(x, y, w, h);
                this.ctx.setTransform(1, 0, 0, 1, 0, 0);
                this.ctx.rect(x0, y0, x1 - x0, y1 - y0);
            } else {
                this.ctx.setTransform(...s.matrix);
                this.ctx.rect(x, y, w, h);
            }
        }
        this.ctx.clip();
    }

    // Whether the transformation keeps rectangles axis-aligned.
    private upright(): boolean {
        const m = this.state.matrix;
        return (m[1] === 0 && m[2] === 0) || (m[0] === 0 && m[3] === 0);
    }

    private scaleFactor(): number {
        const m = this.state.matrix;
        return Math.sqrt(Math.abs(m[0] * m[3] - m[1] * m[2]));
    }

    // A rectangle's corners in whole device pixels.
    private deviceBox(x: number, y: number, w: number, h: number): [number, number, number, number] {
        const m = this.state.matrix;
        const ax = Math.round(m[0] * x + m[2] * y + m[4]);
        const ay = Math.round(m[1] * x + m[3] * y + m[5]);
        const bx = Math.round(m[0] * (x + w) + m[2] * (y + h) + m[4]);
        const by = Math.round(m[1] * (x + w) + m[3] * (y + h) + m[5]);
        return [Math.min(ax, bx), Math.min(ay, by), Math.max(ax, bx), Math.max(ay, by)];
    }

    // The pen's width in device pixels: a zero-width or cosmetic pen is a
    // width in canvas units at every scale, as the desktop draws it on screen.
    private devicePenWidth(): number {
        const s = this.state;
        if (s.penWidth === 0) return this.dpr;
        if (s.penCosmetic) return s.penWidth * this.dpr;
        return s.penWidth * this.scaleFactor();
    }

    private hasPen(): boolean {
        return this.state.penStyle !== PenStyle.None;
    }

    // Starts a path whose points are given in device pixels (no transform)
    // or in canvas units (the list's transform, moved by `shift` units).
    private begin(device: boolean, shift = 0): void {
        const ctx = this.ctx;
        ctx.globalCompositeOperation = this.state.composition;
        if (device) {
            ctx.setTransform(1, 0, 0, 1, 0, 0);
        } else {
            const m = this.state.matrix;
            ctx.setTransform(m[0], m[1], m[2], m[3], m[4] + shift * (m[0] + m[2]), m[5] + shift * (m[1] + m[3]));
        }
        ctx.beginPath();
    }

    // Sets the stroke; gives the aliased line's width in whole device pixels.
    private applyPen(aliased: boolean, deviceSpace = aliased): number {
        const s = this.state;
        const ctx = this.ctx;
        let width = this.devicePenWidth();
        if (aliased) width = Math.max(1, Math.round(width));
        const scale = this.scaleFactor();
        ctx.strokeStyle = s.penColour;
        ctx.lineWidth = deviceSpace || !(scale > 0) ? width : width / scale;
        // No wider than one canvas unit.
        const thin = aliased && width <= Math.max(1, Math.round(scale));
        // The dashes of a thin line keep their length (4 on and 2 off, not 5
        // and 1); its ends are moved out instead (dashEnds).
        const dashed = s.penStyle === PenStyle.Dash || s.penStyle === PenStyle.Dot;
        if (s.penCap === 2) ctx.lineCap = 'round';
        else if (thin && dashed) ctx.lineCap = 'butt';
        else ctx.lineCap = s.penCap === 1 ? 'square' : 'butt';
        // Whole-pixel corners: a thin aliased outline has no bevel to cut.
        ctx.lineJoin = thin ? 'miter' : s.penJoin === 2 ? 'round' : s.penJoin === 1 ? 'bevel' : 'miter';
        ctx.miterLimit = thin ? 10 : 2;
        const unit = ctx.lineWidth;
        if (s.penStyle === PenStyle.Dash) ctx.setLineDash([4 * unit, 2 * unit]);
        else if (s.penStyle === PenStyle.Dot) ctx.setLineDash([unit, 2 * unit]);
        else ctx.setLineDash([]);
        return width;
    }

    // An aliased pen's width and where its line runs, in canvas units: a pen
    // of odd width runs through the middle of the unit right of and below its
    // points, one of even width along them (the desktop's raster rule), and
    // at least one device pixel wide. A zero-width or cosmetic pen is whole
    // device pixels at every scale.
    private aliasedPen(): { width: number; offset: number; device: number } {
        const s = this.state;
        const scale = this.scaleFactor() || 1;
        const device = Math.max(1, Math.round(this.devicePenWidth()));
        if (s.penWidth === 0 || s.penCosmetic || s.penWidth * scale < 1)
            return { width: device / scale, offset: device % 2 === 1 ? 0.5 / scale : 0, device };
        const units = Math.max(1, Math.round(s.penWidth));
        return { width: device / scale, offset: units % 2 === 1 ? 0.5 : 0, device };
    }

    // Integer points of an aliased line through the transform onto device
    // pixels, on pixel centres for a line of odd device width.
    private strokePoints(coords: number[]): number[] {
        const m = this.state.matrix;
        const { offset, device } = this.aliasedPen();
        const half = device % 2 === 1 ? 0.5 : 0;
        const out = new Array<number>(coords.length);
        for (let k = 0; k + 1 < coords.length; k += 2) {
            const x = coords[k]! + offset;
            const y = coords[k + 1]! + offset;
            out[k] = Math.round(m[0] * x + m[2] * y + m[4] - half) + half;
            out[k + 1] = Math.round(m[1] * x + m[3] * y + m[5] - half) + half;
        }
        return out;
    }

    // Integer points of an aliased fill onto whole device pixels.
    private fillPoints(coords: number[]): number[] {
        const m = this.state.matrix;
        const out = new Array<number>(coords.length);
        for (let k = 0; k + 1 < coords.length; k += 2) {
            const x = coords[k]!;
            const y = coords[k + 1]!;
            out[k] = Math.round(m[0] * x + m[2] * y + m[4]);
            out[k + 1] = Math.round(m[1] * x + m[3] * y + m[5]);
        }
        return out;
    }

    private trace(coords: number[], closed: boolean): void {
        const ctx = this.ctx;
        for (let k = 0; k + 1 < coords.length; k += 2) {
            if (k === 0) ctx.moveTo(coords[0]!, coords[1]!);
            else ctx.lineTo(coords[k]!, coords[k + 1]!);
        }
        if (closed) ctx.closePath();
    }

    private lines(coords: number[]): void {
        if (!this.hasPen() || coords.length < 4) return;
        const aliased = !this.state.antialias;
        const segments: number[][] = [];
        for (let k = 0; k + 3 < coords.length; k += 4) segments.push(coords.slice(k, k + 4));
        this.begin(aliased);
        const width = this.applyPen(aliased);
        if (aliased && this.pixelRuns(segments.map((s) => [s]), this.state.penCap !== 0)) return;
        for (const s of segments) this.trace(aliased ? this.dashEnds(this.strokePoints(s), width) : s, false);
        this.ctx.stroke();
    }

    // A thin aliased dashed line starts and ends on pixel edges, where its
    // end points' pixels begin and end, so that each dash is whole pixels.
    private dashEnds(points: number[], width: number): number[] {
        if (this.ctx.lineCap !== 'butt' || this.state.penStyle === PenStyle.Solid) return points;
        const n = points.length;
        const out = points.slice();
        const push = (at: number, from: number) => {
            const dx = points[at]! - points[from]!;
            const dy = points[at + 1]! - points[from + 1]!;
            const length = Math.hypot(dx, dy);
            if (length === 0) return;
            out[at] = points[at]! + (dx / length) * (width / 2);
            out[at + 1] = points[at + 1]! + (dy / length) * (width / 2);
        };
        push(0, 2);
        push(n - 2, n - 4);
        return out;
    }

    // An aliased solid line whose pieces all run along a pixel row or column
    // is laid as whole-pixel rectangles, where the desktop's raster puts its
    // pixels: a canvas stroke would soften one-pixel corners. Each run is a
    // chain of segments [x1, y1, x2, y2] in canvas units meeting end to start.
    // A joint, and a free end with a square cap (`squareEnds`), reaches half
    // the width past its point; a flat end stops at its point, so a flat
    // one-unit line leaves its last point out, whichever way it runs. False,
    // drawing nothing, for a line that is not such a line.
    private pixelRuns(runs: number[][][], squareEnds: boolean): boolean {
        if (this.state.penStyle !== PenStyle.Solid || !this.upright()) return false;
        for (const run of runs) for (const s of run) if (!alongPixels(s)) return false;
        const { width, offset } = this.aliasedPen();
        const ctx = this.ctx;
        ctx.fillStyle = this.state.penColour;
        // The interval a piece covers along one axis: from `a` to `b`, each
        // end reaching out or not.
        const along = (a: number, b: number, outA: boolean, outB: boolean): [number, number] => {
            const [low, lowOut, high, highOut] = a <= b ? [a, outA, b, outB] : [b, outB, a, outA];
            return [lowOut ? low + offset - width / 2 : low, highOut ? high + offset + width / 2 : high];
        };
        const across = (c: number): [number, number] => [c + offset - width / 2, c + offset + width / 2];
        for (const run of runs) {
            run.forEach(([x1, y1, x2, y2], n) => {
                const startOut = n > 0 || squareEnds;
                const endOut = n < run.length - 1 || squareEnds;
                let xs: [number, number];
                let ys: [number, number];
                if (x1 === x2 && y1 === y2) {
                    // A line of no length is its one point, whatever its caps.
                    xs = across(x1!);
                    ys = across(y1!);
                } else if (y1 === y2) {
                    xs = along(x1!, x2!, startOut, endOut);
                    ys = across(y1!);
                } else {
                    xs = across(x1!);
                    ys = along(y1!, y2!, startOut, endOut);
                }
                const [left, top, right, bottom] = this.deviceBox(xs[0], ys[0], xs[1] - xs[0], ys[1] - ys[0]);
                if (right > left && bottom > top) ctx.rect(left, top, right - left, bottom - top);
            });
        }
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        ctx.fill('nonzero');
        return true;
    }

    private poly(coords: number[], closed: boolean): void {
        if (coords.length < 4) return;
        const aliased = !this.state.antialias;
        if (closed && this.state.brush !== null) {
            this.begin(aliased);
            this.trace(aliased ? this.fillPoints(coords) : coords, true);
            this.fill('evenodd');
        }
        if (this.hasPen()) this.outline(coords, closed);
    }

    private outline(coords: number[], closed: boolean): void {
        const aliased = !this.state.antialias;
        this.begin(aliased);
        const width = this.applyPen(aliased);
        if (!aliased) {
            this.trace(coords, closed);
            this.ctx.stroke();
            return;
        }
        const points = closed ? [...coords, coords[0]!, coords[1]!] : coords;
        const run: number[][] = [];
        for (let k = 0; k + 3 < points.length; k += 2) run.push(points.slice(k, k + 4));
        // A closed outline's free ends meet at its first corner.
        if (this.pixelRuns([run], closed || this.state.penCap !== 0)) return;
        const device = this.strokePoints(points);
        this.trace(closed ? device : this.dashEnds(device, width), false);
        this.ctx.stroke();
    }

    private fill(rule: CanvasFillRule): void {
        this.ctx.fillStyle = this.state.brush!;
        this.ctx.fill(rule);
    }

    private rect(x: number, y: number, w: number, h: number): void {
        const aliased = !this.state.antialias;
        const corners = [x, y, x + w, y, x + w, y + h, x, y + h];
        if (this.state.brush !== null) {
            // Inside the outline; without a pen exactly w by h pixels.
            this.begin(aliased);
            this.trace(aliased ? this.fillPoints(corners) : corners, true);
            this.fill('nonzero');
        }
        if (this.hasPen()) this.outline(corners, true);
    }

    // Whole device pixels whatever the antialiasing: the desktop fills an
    // integer rectangle exactly.
    private fillRect(x: number, y: number, w: number, h: number, colour: string): void {
        if (w <= 0 || h <= 0) return;
        this.begin(true);
        this.trace(this.fillPoints([x, y, x + w, y, x + w, y + h, x, y + h]), true);
        this.ctx.fillStyle = colour;
        this.ctx.fill('nonzero');
    }

    // An aliased outline runs through the middle of the units right of and
    // below its points, as an aliased line does.
    private ellipse(x: number, y: number, w: number, h: number): void {
        const aliased = !this.state.antialias;
        const shape = () =>
            this.ctx.ellipse(x + w / 2, y + h / 2, Math.abs(w / 2), Math.abs(h / 2), 0, 0, 2 * Math.PI);
        if (this.state.brush !== null) {
            this.begin(false);
            shape();
            this.fill('nonzero');
        }
        if (!this.hasPen()) return;
        this.begin(false, aliased ? this.aliasedPen().offset : 0);
        this.applyPen(aliased, false);
        shape();
        this.ctx.stroke();
    }

    private path(r: Reader, elements: number): void {
        const ctx = this.ctx;
        if (elements < 0) throw new ListError('a path of fewer than no elements');
        const path = new Path2D();
        for (let e = 0; e < elements; ++e) {
            r.need(1);
            const kind = r.i();
            if (kind === 0 || kind === 1) {
                r.need(4);
                const x = r.d();
                const y = r.d();
                if (kind === 0) path.moveTo(x, y);
                else path.lineTo(x, y);
            } else if (kind === 2) {
                r.need(12);
                path.bezierCurveTo(r.d(), r.d(), r.d(), r.d(), r.d(), r.d());
            } else {
                throw new ListError(`unknown path element ${kind}`);
            }
        }
        const aliased = !this.state.antialias;
        if (this.state.brush !== null) {
            this.begin(false);
            ctx.fillStyle = this.state.brush;
            ctx.fill(path, 'evenodd');
        }
        if (!this.hasPen()) return;
        this.begin(false, aliased ? this.aliasedPen().offset : 0);
        this.applyPen(aliased, false);
        ctx.stroke(path);
    }

    private fontPixels(): number {
        return fontPixels(this.state.fontSize);
    }

    private cssFont(): string {
        const s = this.state;
        return cssFont(s.fontRole, s.fontSize, s.fontBold, this.fonts);
    }

    private metrics(font: string): [number, number] {
        let m = this.ascents.get(font);
        if (m === undefined) {
            m = fontExtent(this.ctx);
            this.ascents.set(font, m);
        }
        return m;
    }

    private prepareText(): boolean {
        const ctx = this.ctx;
        if (!this.hasPen()) return false;
        ctx.globalCompositeOperation = this.state.composition;
        ctx.font = this.cssFont();
        ctx.fillStyle = this.state.penColour;
        ctx.textAlign = 'left';
        ctx.textBaseline = 'alphabetic';
        ctx.setTransform(...this.state.matrix);
        return true;
    }

    private textBox(x: number, y: number, w: number, h: number, flags: number, text: string): void {
        if (!this.prepareText()) return;
        const ctx = this.ctx;
        const [ascent, descent] = this.metrics(ctx.font);
        const width = ctx.measureText(text).width;
        let left = x;
        if (flags & TextFlag.AlignRight) left = x + w - width;
        else if (flags & TextFlag.AlignHCenter) left = x + (w - width) / 2;
        let top = y;
        if (flags & TextFlag.AlignBottom) top = y + h - (ascent + descent);
        else if (flags & TextFlag.AlignVCenter) top = y + (h - (ascent + descent)) / 2;
        const clip = !(flags & TextFlag.DontClip);
        if (clip) {
            ctx.save();
            ctx.beginPath();
            ctx.rect(x, y, w, h);
            ctx.clip();
        }
        this.fillText(text, left, top + ascent);
        if (clip) ctx.restore();
    }

    private textAt(x: number, y: number, text: string): void {
        if (!this.prepareText()) return;
        this.fillText(text, x, y);
    }

    // Bold text in a face with no bold of its own (the Song faces have none)
    // is thickened as the desktop's font engine does it, by about a
    // twenty-fourth of the size, where the browser draws it no bolder than
    // the regular. Drawn twice, side by side: a stroke would miss glyphs the
    // face keeps as bitmaps.
    private fillText(text: string, x: number, y: number): void {
        const ctx = this.ctx;
        ctx.fillText(text, x, y);
        if (!this.state.fontBold || !lacksBold(ctx.font)) return;
        const scale = this.scaleFactor() || 1;
        const strength = Math.max(1, Math.round((this.fontPixels() * scale) / 24)) / scale;
        ctx.fillText(text, x + strength, y);
    }

    private picture(name: string, x: number, y: number, w: number, h: number): void {
        const image = this.pictures.get(name);
        if (image === undefined || !(w > 0) || !(h > 0)) return;
        const ctx = this.ctx;
        ctx.globalCompositeOperation = this.state.composition;
        ctx.imageSmoothingEnabled = true;
        ctx.imageSmoothingQuality = 'high';
        ctx.setTransform(...this.state.matrix);
        ctx.drawImage(image, x, y, w, h);
    }
}

const boldless = new Map<string, boolean>();

// Whether the browser draws this bold font exactly as its regular weight:
// then it has neither a bold face nor made one up.
function lacksBold(boldFont: string): boolean {
    let known = boldless.get(boldFont);
    if (known === undefined) {
        // At the size itself: a face may have bitmaps at some sizes only.
        const canvas = document.createElement('canvas');
        const ctx = canvas.getContext('2d', { willReadFrequently: true });
        if (!ctx) return false;
        ctx.font = boldFont;
        const size = Math.ceil(2 * ctx.measureText('国W').width) + 4;
        canvas.width = canvas.height = Math.min(size, 512);
        const sample = (font: string) => {
            ctx.clearRect(0, 0, canvas.width, canvas.height);
            ctx.font = font;
            ctx.textBaseline = 'middle';
            ctx.fillText('国W', 2, canvas.height / 2);
            return ctx.getImageData(0, 0, canvas.width, canvas.height).data;
        };
        const bold = sample(boldFont);
        const regular = sample(boldFont.replace(/\bbold\b|\b700\b/, 'normal'));
        known = bold.every((v, i) => v === regular[i]);
        boldless.set(boldFont, known);
    }
    return known;
}

function wordAligned(list: ArrayBuffer | ArrayBufferView): [ArrayBuffer, number, number] {
    if (list instanceof ArrayBuffer) return [list, 0, list.byteLength];
    if (list.byteOffset % 4 === 0 && list.buffer instanceof ArrayBuffer)
        return [list.buffer, list.byteOffset, list.byteLength];
    // A view at an odd place, or over shared memory: read a copy.
    const copy = new Uint8Array(list.byteLength);
    copy.set(new Uint8Array(list.buffer, list.byteOffset, list.byteLength));
    return [copy.buffer, 0, copy.byteLength];
}

// Executes one encoded list on `ctx`, whose canvas is devicePixelRatio times
// the list's canvas units. The context's own state is left as it was found.
export function drawList(
    ctx: CanvasRenderingContext2D,
    list: ArrayBuffer | ArrayBufferView,
    options: DrawOptions = {},
): DrawResult {
    const dpr = options.devicePixelRatio ?? 1;
    if (!(dpr > 0) || !Number.isFinite(dpr))
        return { ok: false, commands: 0, error: `device pixel ratio ${dpr} is not a positive number` };
    let reader: Reader;
    try {
        reader = new Reader(...wordAligned(list));
    } catch (e) {
        if (e instanceof ListError) return { ok: false, commands: 0, error: e.message };
        throw e;
    }
    const executor = new Executor(ctx, dpr, options);
    ctx.save();
    try {
        executor.run(reader);
        return { ok: true, commands: executor.commands };
    } catch (e) {
        if (e instanceof ListError) return { ok: false, commands: executor.commands, error: e.message };
        throw e;
    } finally {
        executor.finish();
        ctx.restore();
    }
}

// Gives the canvas a backing store of whole device pixels for a CSS size, and
// says how many device pixels a canvas unit then is.
export function fitCanvas(
    canvas: HTMLCanvasElement,
    cssWidth: number,
    cssHeight: number,
    devicePixelRatio = globalThis.devicePixelRatio || 1,
): number {
    canvas.width = Math.max(1, Math.round(cssWidth * devicePixelRatio));
    canvas.height = Math.max(1, Math.round(cssHeight * devicePixelRatio));
    canvas.style.width = `${cssWidth}px`;
    canvas.style.height = `${cssHeight}px`;
    return devicePixelRatio;
}

// Loads the part pictures the page's build lays in `<base>/pictures/`, named
// by its index.json. A picture that fails to load is left out of the map.
export async function loadPictures(base: string | URL): Promise<Map<string, HTMLImageElement>> {
    const folder = new URL('pictures/', new URL(base, globalThis.location?.href));
    const response = await fetch(new URL('index.json', folder));
    if (!response.ok) throw new Error(`${response.url}: ${response.status}`);
    const names = (await response.json()) as unknown;
    if (!Array.isArray(names)) throw new Error('pictures/index.json is not a list of names');
    const map = new Map<string, HTMLImageElement>();
    await Promise.all(
        names
            .filter((n): n is string => typeof n === 'string')
            .map(async (name) => {
                const image = new Image();
                image.src = new URL(`${name}.svg`, folder).href;
                try {
                    await image.decode();
                    map.set(name, image);
                } catch {
                    // Left out, as the desktop leaves out artwork that fails to parse.
                }
            }),
    );
    return map;
}
