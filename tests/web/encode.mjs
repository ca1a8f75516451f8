// SPDX-License-Identifier: GPL-3.0-or-later
// Writes drawing lists in their encoded form (src/draw/draw_list.h), so the
// browser tests can hand the executor lists made for one behaviour each.
const Op = {
    Save: 1, Restore: 2, Pen: 3, Brush: 4, NoBrush: 5, Antialias: 6, Font: 7, ClipRect: 8,
    Composition: 9, Translate: 10, Rotate: 11, Scale: 12, Line: 20, Lines: 21, Polyline: 22,
    Polygon: 23, Rect: 24, FillRect: 25, Ellipse: 26, Path: 27, TextBox: 30, TextAt: 31, Picture: 40,
};
export const Magic = 0x4c575244;

const scratch = new DataView(new ArrayBuffer(8));
function floatWord(v) {
    scratch.setFloat32(0, v, true);
    return scratch.getInt32(0, true);
}
// A double as two words, the low one first.
function doubleWords(v) {
    scratch.setFloat64(0, v, true);
    return [scratch.getInt32(0, true), scratch.getInt32(4, true)];
}

export class ListWriter {
    words = [];
    strings = [];

    op(o, ...ints) {
        this.words.push(o, ...ints.map((v) => v | 0));
        return this;
    }
    str(s) {
        this.strings.push(s);
        return this.strings.length - 1;
    }
    save() { return this.op(Op.Save); }
    restore() { return this.op(Op.Restore); }
    pen(colour, { width = 1, style = 1, cap = 1, join = 1, cosmetic = false } = {}) {
        this.words.push(Op.Pen, colour | 0, floatWord(width), style, cap, join, cosmetic ? 1 : 0);
        return this;
    }
    noPen() { return this.pen(0xff000000, { style: 0 }); }
    brush(colour) { return this.op(Op.Brush, colour); }
    noBrush() { return this.op(Op.NoBrush); }
    antialias(on) { return this.op(Op.Antialias, on ? 1 : 0); }
    font(role, size, bold = false) { return this.op(Op.Font, role, size, bold ? 1 : 0); }
    clipRect(x, y, w, h) { return this.op(Op.ClipRect, x, y, w, h); }
    composition(mode) { return this.op(Op.Composition, mode); }
    translate(dx, dy) { this.words.push(Op.Translate, ...doubleWords(dx), ...doubleWords(dy)); return this; }
    rotate(deg) { this.words.push(Op.Rotate, ...doubleWords(deg)); return this; }
    scale(sx, sy) { this.words.push(Op.Scale, ...doubleWords(sx), ...doubleWords(sy)); return this; }
    line(x1, y1, x2, y2) { return this.op(Op.Line, x1, y1, x2, y2); }
    lines(segments) { return this.op(Op.Lines, segments.length, ...segments.flat()); }
    polyline(points) { return this.op(Op.Polyline, points.length, ...points.flat()); }
    polygon(points) { return this.op(Op.Polygon, points.length, ...points.flat()); }
    rect(x, y, w, h) { return this.op(Op.Rect, x, y, w, h); }
    fillRect(x, y, w, h, colour) { return this.op(Op.FillRect, x, y, w, h, colour); }
    ellipse(x, y, w, h) { return this.op(Op.Ellipse, x, y, w, h); }
    // elements: [kind, ...coordinates]
    path(elements) {
        this.words.push(Op.Path, elements.length);
        for (const [kind, ...coords] of elements) this.words.push(kind, ...coords.flatMap(doubleWords));
        return this;
    }
    textBox(x, y, w, h, flags, text) { return this.op(Op.TextBox, x, y, w, h, flags, this.str(text)); }
    textAt(x, y, text) { return this.op(Op.TextAt, x, y, this.str(text)); }
    picture(name, x, y, w, h) {
        this.words.push(Op.Picture, this.str(name), ...[x, y, w, h].map(floatWord));
        return this;
    }

    // The words of the whole list, as unsigned numbers.
    encode() {
        const out = [Magic, 1, this.words.length, this.strings.length, ...this.words];
        const utf8 = new TextEncoder();
        for (const s of this.strings) {
            const bytes = utf8.encode(s);
            out.push(bytes.length);
            const padded = new Uint8Array(Math.ceil(bytes.length / 4) * 4);
            padded.set(bytes);
            const view = new DataView(padded.buffer);
            for (let k = 0; k < padded.length; k += 4) out.push(view.getUint32(k, true));
        }
        return out.map((w) => w >>> 0);
    }
}
