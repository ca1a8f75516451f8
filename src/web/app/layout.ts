// SPDX-License-Identifier: GPL-3.0-or-later
// Narrow screens: the circuit and the program stack, and a switch shows the
// circuit, the program or both (style.css lays them out; the switch shows only
// where the screen is narrow). The on-screen keyboard: the page shrinks to
// what it leaves visible and the editor keeps its cursor in view.
import { EditorView } from '@codemirror/view';

export type Layout = 'circuit' | 'program' | 'both';

const choices: [Layout, string][] = [
    ['circuit', '电路'],
    ['program', '程序'],
    ['both', '两者'],
];

export function installLayoutSwitch(after: HTMLElement): void {
    const bar = document.createElement('nav');
    bar.id = 'layout';
    const buttons = choices.map(([layout, caption]) => {
        const b = document.createElement('button');
        b.type = 'button';
        b.textContent = caption;
        b.dataset.layout = layout;
        b.addEventListener('click', () => show(layout));
        bar.append(b);
        return b;
    });
    const show = (layout: Layout) => {
        document.body.dataset.layout = layout;
        for (const b of buttons) b.setAttribute('aria-pressed', String(b.dataset.layout === layout));
    };
    show('both');
    after.after(bar);
}

export function followKeyboard(editor: EditorView): void {
    const viewport = window.visualViewport;
    if (!viewport) return;
    viewport.addEventListener('resize', () => {
        // A page zoomed by two fingers outside the canvas keeps its height.
        document.documentElement.style.setProperty('--visible-height', `${viewport.height * viewport.scale}px`);
        if (!editor.hasFocus) return;
        // After the layout took the new height.
        requestAnimationFrame(() =>
            editor.dispatch({ effects: EditorView.scrollIntoView(editor.state.selection.main.head, { y: 'nearest' }) }),
        );
    });
}
