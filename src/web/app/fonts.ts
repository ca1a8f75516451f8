// SPDX-License-Identifier: GPL-3.0-or-later
// The engine lays text out (a chip's name down its package, a chart's labels
// and the boxes behind them) with the page's own fonts, measured here exactly
// as the canvas executor sets them.
import { cssFont, defaultFontFamilies, fontExtent, type FontFamilies } from '../draw/canvas2d';
import type { TextMeasure } from '../engine/engine_api';

export function pageTextMeasure(fonts: FontFamilies = defaultFontFamilies): TextMeasure {
    const ctx = document.createElement('canvas').getContext('2d');
    if (!ctx) throw new Error('no 2D context to measure text with');
    const use = (role: number, size: number, bold: boolean) => {
        ctx.font = cssFont(role, size, bold, fonts);
    };
    return {
        height(role, size, bold) {
            use(role, size, bold);
            const [ascent, descent] = fontExtent(ctx);
            return ascent + descent;
        },
        advance(role, size, bold, text) {
            use(role, size, bold);
            return Math.ceil(ctx.measureText(text).width);
        },
    };
}
