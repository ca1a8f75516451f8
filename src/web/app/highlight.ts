// SPDX-License-Identifier: GPL-3.0-or-later
// The colours of a program line, as the desktop editor gives them: the line
// number, the REM word, the quotes, the keywords and numbers inside them, and
// everything else as a remark. Colours follow what the program table reads,
// so a line typed with full-width characters is coloured as the program it
// becomes.

export type SpanKind = 'comment' | 'number' | 'rem' | 'quote' | 'keyword' | 'literal';

export interface Span {
    from: number;
    to: number;
    kind: SpanKind;
}

// Full-width ASCII, the ideographic space and the Chinese double quotes read
// as their ASCII forms; each stays one UTF-16 unit, so offsets carry over.
export function foldFullWidth(line: string): string {
    return line.replace(/[\uff01-\uff5e\u3000\u201c\u201d]/g, (c) => {
        const code = c.charCodeAt(0);
        if (code === 0x3000) return ' ';
        if (code === 0x201c || code === 0x201d) return '"';
        return String.fromCharCode(code - 0xff01 + 0x21);
    });
}

const head = /^[ \t]*([+-]?[0-9]+)[ \t;]+(\S*)/d;
const keywords =
    /\b(?:END|GOTO|GOSUB|RETURN|IF|THEN|FOR|TO|NEXT|PRINT|WAIT|DDR[BCD]|PORT[BCD]|PIN[BCD]|LED|MOTOR|FD|BK|LT|RT|KEY|PLAY|VOICEX|CLOCK|SERVO[EX]|AND|OR|NOT|ADC[0-5]|HOUR|MINUTE|SECOND|SIN|COS|RANDOM|VAREDUD)\b|\b(?:DDR|PORT|PIN)(?=[BCD])/g;
const numbers = /\b(?:0x[0-9A-Fa-f]+|[0-9]+)\b/g;

// The quote that closes the one at `open`; a doubled quote stands for one
// inside the text. The line's length when none closes it.
function closingQuote(s: string, open: number): number {
    let i = open + 1;
    while (i < s.length) {
        if (s[i] === '"') {
            if (s[i + 1] === '"') {
                i += 2;
                continue;
            }
            return i;
        }
        ++i;
    }
    return s.length;
}

// Later spans are laid over earlier ones where they overlap, as the desktop's
// formats are; the result is sorted and does not overlap.
export function highlightLine(raw: string): Span[] {
    const text = foldFullWidth(raw);
    if (text.length === 0) return [];
    const m = head.exec(text);
    if (!m || !m.indices) return [{ from: 0, to: text.length, kind: 'comment' }];
    const kinds: (SpanKind | undefined)[] = new Array(text.length);
    const mark = (from: number, to: number, kind: SpanKind) => {
        for (let i = from; i < to && i < text.length; ++i) kinds[i] = kind;
    };
    const [nFrom, nTo] = m.indices[1]!;
    const [rFrom, rTo] = m.indices[2]!;
    mark(nFrom, nTo, 'number');
    mark(rFrom, rTo, 'rem');
    const open = text.indexOf('"', rTo);
    if (open >= 0) {
        const close = closingQuote(text, open);
        mark(open, open + 1, 'quote');
        if (close < text.length) mark(close, close + 1, 'quote');
        const inside = text.slice(open + 1, close);
        for (const n of inside.matchAll(numbers)) mark(open + 1 + n.index, open + 1 + n.index + n[0].length, 'literal');
        for (const k of inside.matchAll(keywords)) mark(open + 1 + k.index, open + 1 + k.index + k[0].length, 'keyword');
        if (close + 1 < text.length) mark(close + 1, text.length, 'comment');
    }
    const spans: Span[] = [];
    for (let i = 0; i < text.length; ) {
        const kind = kinds[i];
        let j = i + 1;
        while (j < text.length && kinds[j] === kind) ++j;
        if (kind) spans.push({ from: i, to: j, kind });
        i = j;
    }
    return spans;
}
