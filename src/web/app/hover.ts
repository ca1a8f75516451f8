// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas's tooltip: resting the pointer on a pin tells its name, its
// net's level and what drives it (kept current while it shows, so a running
// program's changes are seen); on a part, what the part is and does.
import type { Engine } from '../engine/engine_api';

const restMs = 600; // how long the pointer rests before the tip shows
const refreshMs = 250; // a pin's reading is read again this often
const reach = 4; // pixels the pointer may wander before the tip goes

export class CanvasHover {
    private timer = 0;
    private refresher = 0;
    private at: { x: number; y: number } | null = null;

    constructor(
        private readonly canvas: HTMLCanvasElement,
        private readonly tip: HTMLElement,
        private readonly engine: () => Engine,
    ) {
        canvas.addEventListener('mousemove', (e) => this.moved(e));
        for (const type of ['mousedown', 'mouseleave', 'wheel', 'keydown'] as const) canvas.addEventListener(type, () => this.hide());
    }

    private moved(e: MouseEvent): void {
        if (this.at && Math.abs(e.offsetX - this.at.x) + Math.abs(e.offsetY - this.at.y) <= reach) return;
        this.hide();
        if (e.buttons !== 0) return;
        const x = e.offsetX;
        const y = e.offsetY;
        this.timer = window.setTimeout(() => this.show(x, y), restMs);
    }

    private show(x: number, y: number): void {
        const text = this.engine().hoverText(x, y);
        if (!text) return;
        this.at = { x, y };
        this.tip.textContent = text;
        // Below and right of the pointer, kept inside the canvas.
        const area = this.canvas.getBoundingClientRect();
        this.tip.hidden = false;
        const left = Math.min(x + 14, Math.max(0, area.width - this.tip.offsetWidth - 2));
        const top = y + 18 + this.tip.offsetHeight > area.height ? Math.max(0, y - 8 - this.tip.offsetHeight) : y + 18;
        this.tip.style.left = `${left}px`;
        this.tip.style.top = `${top}px`;
        this.refresher = window.setInterval(() => {
            const now = this.engine().hoverText(x, y);
            if (!now) this.hide();
            else if (now !== this.tip.textContent) this.tip.textContent = now;
        }, refreshMs);
    }

    hide(): void {
        window.clearTimeout(this.timer);
        window.clearInterval(this.refresher);
        this.timer = this.refresher = 0;
        this.at = null;
        this.tip.hidden = true;
    }
}
