// SPDX-License-Identifier: GPL-3.0-or-later
// The two scope panels: the desktop's scope windows as panels floating over
// the page, each with its chart, scroll bar, read-out line, measurement table
// and tools (运行/停止/清除, zoom, roll, cursors, measure range, trigger,
// export). The engine holds the recording and every text; a panel only draws
// and forwards the student's input. A panel opens as the desktop's window
// does: a click on the instrument's body, once the double-click time has
// passed without a second click, or the panel's button.
import { drawList, type PictureMap } from '../draw/canvas2d';
import type { Engine, EngineModule, ScopePanel } from '../engine/engine_api';

export type Download = (bytes: Uint8Array, name: string, type: string) => void;

// How long a second click may take to make a double-click of the first.
const DoubleClickMs = 400;
// The read-outs follow a growing recording a few times a second: a table
// changing at the display's rate cannot be read anyway.
const MeasureMs = 250;
// File names of the exports, by instrument.
const fileStems = ['oscilloscope', 'audio'];

function element<K extends keyof HTMLElementTagNameMap>(tag: K, className = '', text = ''): HTMLElementTagNameMap[K] {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text) e.textContent = text;
    return e;
}

function checkbox(text: string): { label: HTMLLabelElement; box: HTMLInputElement } {
    const label = element('label', 'scope-check');
    const box = element('input');
    box.type = 'checkbox';
    label.append(box, text);
    return { label, box };
}

// One open panel.
class Panel {
    readonly root = element('section', 'scope-panel');
    private readonly chart = element('canvas', 'scope-chart');
    private readonly ctx: CanvasRenderingContext2D;
    private readonly scroll = element('input', 'scope-scroll');
    private readonly readout = element('div', 'scope-readout');
    private readonly table = element('table', 'scope-table');
    private readonly dropped = element('div', 'scope-dropped');
    private readonly buttons: Record<'run' | 'stop' | 'clear', HTMLButtonElement>;
    private readonly cells: HTMLTableCellElement[][] = [];
    private readonly bandNames: HTMLTableCellElement[] = [];
    private readonly zoom = element('select');
    private readonly range = element('select');
    private readonly roll = checkbox('滚动显示');
    private readonly cursors = checkbox('光标');
    private readonly trigger = checkbox('触发');
    private readonly triggerTrace = element('select');
    private readonly triggerKind = element('select');
    private readonly triggerLevel = element('input');
    private readonly single = checkbox('单次');
    private readonly exportMenu = element('select', 'scope-export');
    private shown = -1;
    private shownSize = '';
    private measuredAt = 0;
    private measured = -1;
    private labels = '';
    private dragging = false;

    constructor(
        readonly which: 0 | 1,
        readonly panel: ScopePanel,
        private readonly pictures: PictureMap,
        private readonly download: Download,
        private readonly chooseLine: (line: number) => void,
        onClose: () => void,
    ) {
        this.ctx = this.chart.getContext('2d')!;
        this.root.dataset.scope = String(which);
        const choices = panel.choices();

        const title = element('header', 'scope-title');
        const caption = element('span', '', panel.caption());
        const close = element('button', 'scope-close', '×');
        close.type = 'button';
        close.title = '关闭';
        close.addEventListener('click', onClose);
        title.append(caption, close);
        this.dragBy(title);

        const left = element('div', 'scope-left');
        const chartBox = element('div', 'scope-chart-box');
        chartBox.append(this.chart);
        this.scroll.type = 'range';
        this.scroll.step = '1';
        // While stopped, any use of the bar shows the page its thumb stands
        // for, even when the thumb cannot move: Stop may leave the view on
        // the empty page past the last point.
        const scrolled = () => {
            if (Number(this.scroll.value) === panel.range().minimum) return;
            panel.scrollTo(Number(this.scroll.value));
            this.refresh(true);
        };
        for (const event of ['input', 'keyup', 'pointerup']) this.scroll.addEventListener(event, scrolled);
        this.readout.textContent = panel.readout();
        const head = this.table.createTHead().insertRow();
        head.append(element('th'));
        for (const h of choices.headers) head.append(element('th', '', h));
        const body = this.table.createTBody();
        for (let b = 0; b < panel.bands(); ++b) {
            const row = body.insertRow();
            const name = element('th');
            row.append(name);
            this.bandNames.push(name);
            this.cells.push(choices.headers.map(() => row.insertCell()));
        }
        const tableBox = element('div', 'scope-table-box');
        tableBox.append(this.table);
        left.append(chartBox, this.scroll, this.readout, tableBox);

        const tools = element('div', 'scope-tools');
        const button = (key: 'run' | 'stop' | 'clear', text: string, act: () => void) => {
            const b = element('button', `scope-${key}`, text);
            b.type = 'button';
            b.addEventListener('click', () => this.act(act));
            tools.append(b);
            return b;
        };
        this.buttons = {
            run: button('run', '运行', () => panel.startCapture()),
            stop: button('stop', '停止', () => panel.stopCapture()),
            clear: button('clear', '清除', () => panel.clearCapture()),
        };
        this.dropped.hidden = true;
        tools.append(this.dropped, element('label', '', '每页点数'), this.zoom);
        for (const z of choices.zoom) this.zoom.add(new Option(z.name, String(z.points), false, z.points === panel.pageWidth()));
        this.zoom.addEventListener('change', () => this.act(() => panel.setPageWidth(Number(this.zoom.value))));
        this.roll.box.addEventListener('change', () => this.act(() => panel.setRoll(this.roll.box.checked)));
        this.cursors.box.addEventListener('change', () => this.act(() => panel.showCursors(this.cursors.box.checked)));
        tools.append(this.roll.label, this.cursors.label, element('label', '', '测量范围'), this.range);
        choices.ranges.forEach((r, i) => this.range.add(new Option(r, String(i))));
        this.range.addEventListener('change', () => this.act(() => panel.setMeasureRange(Number(this.range.value))));

        for (let b = 0; b < panel.bands(); ++b) this.triggerTrace.add(new Option(String.fromCharCode(65 + b), String(b)));
        choices.triggerKinds.forEach((k, i) => this.triggerKind.add(new Option(k, String(i))));
        this.triggerLevel.type = 'number';
        Object.assign(this.triggerLevel, { min: '0', max: '1', step: '0.05', value: '0.50', title: '电平' });
        const level = element('label', 'scope-level', '电平 ');
        level.append(this.triggerLevel);
        for (const input of [this.trigger.box, this.triggerTrace, this.triggerKind, this.triggerLevel, this.single.box])
            input.addEventListener('change', () => this.act(() => this.applyTrigger()));
        tools.append(this.trigger.label, this.triggerTrace, this.triggerKind, level, this.single.label);

        this.exportMenu.add(new Option('导出…', '', true, true));
        for (const [text, value] of [['导出 CSV…', 'csv'], ['导出 VCD…', 'vcd'], ['保存图片 PNG…', 'png']] as const)
            this.exportMenu.add(new Option(text, value));
        this.exportMenu.addEventListener('change', () => {
            const what = this.exportMenu.value;
            this.exportMenu.value = '';
            this.exportAs(what);
        });
        tools.append(this.exportMenu);

        const content = element('div', 'scope-content');
        content.append(left, tools);
        this.root.append(title, content);
        this.wireChart();
        new ResizeObserver(() => this.refresh(true)).observe(chartBox);
    }

    private act(f: () => void): void {
        f();
        this.refresh(true);
    }

    private applyTrigger(): void {
        const level = Number(this.triggerLevel.value);
        this.panel.setTrigger({
            enabled: this.trigger.box.checked,
            trace: Number(this.triggerTrace.value),
            kind: Number(this.triggerKind.value),
            level: Number.isFinite(level) ? Math.min(1, Math.max(0, level)) : 0.5,
            single: this.single.box.checked,
        });
    }

    private exportAs(what: string): void {
        const stem = fileStems[this.which]!;
        if (what === 'csv') this.download(this.panel.exportCsv(), `${stem}.csv`, 'text/csv;charset=utf-8');
        else if (what === 'vcd') this.download(this.panel.exportVcd(), `${stem}.vcd`, 'text/plain;charset=utf-8');
        else if (what === 'png')
            this.chart.toBlob((blob) => {
                if (blob) void blob.arrayBuffer().then((b) => this.download(new Uint8Array(b), `${stem}.png`, 'image/png'));
            }, 'image/png');
    }

    // The panel moves with its title bar, staying within the page.
    private dragBy(title: HTMLElement): void {
        title.addEventListener('pointerdown', (e) => {
            if ((e.target as HTMLElement).closest('button')) return;
            const startX = e.clientX - this.root.offsetLeft;
            const startY = e.clientY - this.root.offsetTop;
            title.setPointerCapture(e.pointerId);
            const move = (m: PointerEvent) => {
                const x = Math.min(Math.max(0, m.clientX - startX), window.innerWidth - 60);
                const y = Math.min(Math.max(0, m.clientY - startY), window.innerHeight - 30);
                this.root.style.left = `${x}px`;
                this.root.style.top = `${y}px`;
            };
            const up = () => {
                title.removeEventListener('pointermove', move);
                title.removeEventListener('pointerup', up);
            };
            title.addEventListener('pointermove', move);
            title.addEventListener('pointerup', up);
        });
    }

    private wireChart(): void {
        const c = this.chart;
        c.addEventListener('pointerdown', (e) => {
            if (e.button !== 0) return;
            const took = this.panel.pointerDown(e.offsetX, e.offsetY);
            if (took === 'cursor') {
                this.dragging = true;
                c.setPointerCapture(e.pointerId);
            } else if (took === 'point') {
                // The editor shows the line that made the point, as the
                // desktop's window asks its editor to.
                const line = this.panel.chosenLine();
                if (line > 0) this.chooseLine(line);
            }
            this.refresh(true);
        });
        c.addEventListener('pointermove', (e) => {
            if (this.dragging && this.panel.pointerMove(e.offsetX)) this.refresh(true);
        });
        const up = () => {
            this.dragging = false;
            this.panel.pointerUp();
        };
        c.addEventListener('pointerup', up);
        c.addEventListener('pointercancel', up);
    }

    // Draws what changed since the last look; `force` after the student's own
    // action, which shows at once with its read-outs.
    refresh(force = false): void {
        const revision = this.panel.update();
        const box = this.chart.parentElement!;
        const width = Math.max(40, Math.floor(box.clientWidth));
        const height = Math.max(40, Math.floor(box.clientHeight));
        const dpr = window.devicePixelRatio || 1;
        const size = `${width}x${height}x${dpr}`;
        if (force || revision !== this.shown || size !== this.shownSize) {
            if (size !== this.shownSize) {
                this.chart.width = Math.round(width * dpr);
                this.chart.height = Math.round(height * dpr);
                this.chart.style.width = `${width}px`;
                this.chart.style.height = `${height}px`;
                this.shownSize = size;
            }
            this.shown = revision;
            this.ctx.setTransform(1, 0, 0, 1, 0, 0);
            this.ctx.clearRect(0, 0, this.chart.width, this.chart.height);
            const result = drawList(this.ctx, this.panel.chart(width, height), { devicePixelRatio: dpr, pictures: this.pictures });
            if (!result.ok) console.error(`the scope's chart: ${result.error}`);
            this.showControls();
        }
        const now = performance.now();
        if (revision !== this.measured && (force || now - this.measuredAt >= MeasureMs)) {
            this.measured = revision;
            this.measuredAt = now;
            this.showReadouts();
        }
    }

    private showControls(): void {
        const b = this.panel.buttons();
        this.buttons.run.disabled = !b.run;
        this.buttons.stop.disabled = !b.stop;
        this.buttons.clear.disabled = !b.clear;
        const r = this.panel.range();
        const width = r.maximum - r.minimum;
        this.scroll.min = String(r.first);
        this.scroll.max = String(Math.max(r.first, r.count - width));
        this.scroll.value = String(r.minimum);
        this.scroll.disabled = !b.run || r.count - r.first <= width;
        const dropped = this.panel.dropped();
        this.dropped.textContent = dropped;
        this.dropped.hidden = dropped === '';
        // A single trigger may have stopped the capture; the panel's own
        // state is what the tools show.
        this.cursors.box.checked = this.panel.cursorsShown();
        this.range.value = String(this.panel.measureRange());
        this.zoom.value = String(this.panel.pageWidth());
        this.roll.box.checked = this.panel.roll();
    }

    private showReadouts(): void {
        this.readout.textContent = this.panel.readout();
        const labels = this.panel.labels();
        const key = labels.join('\n');
        if (key !== this.labels) {
            this.labels = key;
            labels.forEach((l, i) => {
                this.bandNames[i]!.textContent = l;
                this.triggerTrace.options[i]!.text = l;
            });
        }
        this.panel.measurements().forEach((row, band) =>
            row.forEach((text, c) => {
                const cell = this.cells[band]![c]!;
                if (cell.textContent !== text) cell.textContent = text;
            }),
        );
    }

    dispose(): void {
        this.root.remove();
        this.panel.delete();
    }
}

export class Scopes {
    // A panel, once made, lives as long as its engine: closing it only takes
    // it off the page, as the desktop hides its window, and its zoom, trigger
    // and cursors stay. A panel is open while it is on the page.
    private readonly panels: (Panel | null)[] = [null, null];
    private askTimer = 0;
    private readonly openers: HTMLButtonElement[] = [];

    constructor(
        private readonly module: EngineModule,
        private readonly engine: () => Engine,
        private readonly pictures: PictureMap,
        private readonly download: Download,
        private readonly chooseLine: (line: number) => void,
        openers: HTMLElement,
    ) {
        for (const which of [0, 1] as const) {
            const b = element('button', 'scope-opener', this.make(which).panel.caption());
            b.type = 'button';
            b.dataset.scope = String(which);
            b.addEventListener('click', () => this.open(which));
            openers.append(b);
            this.openers.push(b);
        }
        this.refreshOpeners();
    }

    private make(which: 0 | 1): Panel {
        let p = this.panels[which];
        if (!p) {
            p = new Panel(which, new this.module.ScopePanel(this.engine(), which), this.pictures, this.download, this.chooseLine, () => this.close(which));
            // Over the circuit, never over the program editor, whose line a
            // click on an edge selects; the student moves and sizes it after.
            const area = document.getElementById('canvas-area')!.getBoundingClientRect();
            const offset = 24 * which;
            p.root.style.left = `${area.left + offset}px`;
            p.root.style.top = `${area.top + offset}px`;
            p.root.style.width = `${Math.max(360, Math.min(700, area.width - offset))}px`;
            p.root.style.height = `${Math.max(300, Math.min(560, area.height - offset))}px`;
            this.panels[which] = p;
        }
        return p;
    }

    // After a press's release on the canvas: the panel a click on an
    // instrument asked for opens once no second click came.
    afterClick(): void {
        const asked = this.engine().takeScopeAsked();
        if (asked !== 0 && asked !== 1) return;
        window.clearTimeout(this.askTimer);
        this.askTimer = window.setTimeout(() => this.open(asked), DoubleClickMs);
    }

    // A double-click asks its own question: the panel the first click asked
    // for stays shut.
    cancelAsked(): void {
        window.clearTimeout(this.askTimer);
        this.askTimer = 0;
    }

    open(which: 0 | 1): void {
        const p = this.make(which);
        // Already open: brought forward.
        document.body.append(p.root);
        p.refresh(true);
    }

    close(which: 0 | 1): void {
        this.panels[which]?.root.remove();
    }

    // Before the engine goes: its panels go with it.
    closeAll(): void {
        this.cancelAsked();
        for (const which of [0, 1] as const) {
            this.close(which);
            this.panels[which]?.dispose();
            this.panels[which] = null;
        }
    }

    isOpen(which: 0 | 1): boolean {
        return this.panels[which]?.root.isConnected ?? false;
    }

    panel(which: 0 | 1): ScopePanel {
        return this.make(which).panel;
    }

    // At every frame: a panel whose instrument was deleted closes,
    // as the desktop hides its window.
    refresh(): void {
        for (const which of [0, 1] as const) {
            const p = this.panels[which];
            if (!p?.root.isConnected) continue;
            if (!p.panel.placed()) this.close(which);
            else p.refresh();
        }
    }

    // The buttons that open a panel are offered while its instrument is placed.
    refreshOpeners(): void {
        this.openers.forEach((b, which) => (b.disabled = !this.make(which as 0 | 1).panel.placed()));
    }
}
