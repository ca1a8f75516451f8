// SPDX-License-Identifier: GPL-3.0-or-later
// The variables panel beside the message pane: the interpreter's registers as
// the desktop's debugger panel lists them, the values the last step changed
// standing out. A pause or a step shows at once; a running program is
// followed once a second. Every change to the page's text costs a browser a
// pass of layout, paint and compositing over the page, which four times a
// second cost a running blink more than its canvas (4% of a core against 2.5%
// in chromium without graphics acceleration); a number read while it runs
// reads as well at once a second.
import type { Engine, RunButtons } from '../engine/engine_api';

const RunningRefreshMs = 1000;

export class VariablesPanel {
    private readonly body: HTMLTableSectionElement;
    private lastRefresh = 0;
    private shownState = '';

    constructor(
        table: HTMLTableElement,
        private readonly engine: () => Engine,
    ) {
        table.replaceChildren();
        const head = table.createTHead().insertRow();
        for (const h of ['变量', '值']) {
            const th = document.createElement('th');
            th.textContent = h;
            head.append(th);
        }
        this.body = table.createTBody();
    }

    // Called at every frame and after the student's run buttons;
    // `force` shows the registers now.
    refresh(force = false, b: RunButtons = this.engine().buttons()): void {
        const engine = this.engine();
        // A run that pauses, steps or ends shows at once.
        const state = `${b.run}/${b.cont}/${b.cont ? engine.tickCount() : 0}`;
        if (state !== this.shownState) force = true;
        const now = performance.now();
        if (!force && (b.run || now - this.lastRefresh < RunningRefreshMs)) return;
        this.shownState = state;
        this.lastRefresh = now;
        this.show(engine.variables());
    }

    // Only the cells whose text or mark changed are touched.
    private show(rows: { name: string; value: string; changed: boolean }[]): void {
        while (this.body.rows.length > rows.length) this.body.deleteRow(-1);
        while (this.body.rows.length < rows.length) {
            const row = this.body.insertRow();
            row.insertCell();
            row.insertCell();
        }
        rows.forEach((r, i) => {
            const row = this.body.rows[i]!;
            const [name, value] = [row.cells[0]!, row.cells[1]!];
            if (name.textContent !== r.name) name.textContent = r.name;
            if (value.textContent !== r.value) {
                value.textContent = r.value;
                value.title = r.value;
            }
            row.classList.toggle('changed', r.changed);
        });
    }
}
