// SPDX-License-Identifier: GPL-3.0-or-later
// Zoom buttons over the canvas's corner, for hands without a wheel or Ctrl:
// out and in by the wheel's steps, back to 100% (the button shows the zoom
// now), and the whole diagram in view as the desktop's 适合窗口.
import type { Engine } from '../engine/engine_api';
import { textButton } from './dialog';

export interface ZoomHost {
    engine(): Engine;
    // Steps the zoom as a wheel notch does, around the canvas point (x, y).
    step(steps: number, x: number, y: number): void;
}

export class ZoomButtons {
    private readonly reset: HTMLButtonElement;
    private shown = 0;

    constructor(
        area: HTMLElement,
        private readonly canvas: HTMLCanvasElement,
        private readonly host: ZoomHost,
    ) {
        const bar = document.createElement('div');
        bar.id = 'zoom';
        const button = (caption: string, title: string, f: () => void) => {
            const b = textButton(caption, () => {
                f();
                this.refresh();
            }, title);
            bar.append(b);
            return b;
        };
        button('缩小', '缩小 (Ctrl+-)', () => this.host.step(-1, ...this.middle()));
        this.reset = button('100%', '恢复 100% (Ctrl+0)', () => this.host.engine().zoomAt(1, ...this.middle()));
        button('放大', '放大 (Ctrl+=)', () => this.host.step(1, ...this.middle()));
        button('适合窗口', '适合窗口', () => this.fit());
        area.append(bar);
        this.refresh();
    }

    private middle(): [number, number] {
        return [this.canvas.clientWidth / 2, this.canvas.clientHeight / 2];
    }

    // The whole diagram in the view, at most at 100%, from its top left corner.
    private fit(): void {
        const engine = this.host.engine();
        const v = engine.view();
        const width = v.width / v.zoom;
        const height = v.height / v.zoom;
        // The last unit's pixels land inside, not on the edge.
        const margin = 4;
        let zoom = 1;
        if (width > 0 && height > 0)
            zoom = Math.min(1, (this.canvas.clientWidth - margin) / width, (this.canvas.clientHeight - margin) / height);
        engine.zoomAt(zoom, 0, 0);
        engine.scrollTo(0, 0);
    }

    // Shows the zoom now on the middle button, whatever changed it.
    refresh(): void {
        const zoom = this.host.engine().view().zoom;
        if (zoom === this.shown) return;
        this.shown = zoom;
        this.reset.textContent = `${Math.round(zoom * 100)}%`;
    }
}
