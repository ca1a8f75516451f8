// SPDX-License-Identifier: GPL-3.0-or-later
// The program editor: CodeMirror with line numbers in the gutter (the "第 N 行"
// every message speaks of), the program's colours and the checker's marks.
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { EditorState, RangeSet, RangeSetBuilder, StateEffect, StateField, type Extension, type StateEffectType, type Text } from '@codemirror/state';
import {
    Decoration,
    EditorView,
    GutterMarker,
    ViewPlugin,
    gutter,
    drawSelection,
    highlightActiveLineGutter,
    keymap,
    lineNumbers,
    type DecorationSet,
    type ViewUpdate,
} from '@codemirror/view';
import { highlightLine, type SpanKind } from './highlight';

const spanMarks: Record<SpanKind, Decoration> = {
    comment: Decoration.mark({ class: 'vz-comment' }),
    number: Decoration.mark({ class: 'vz-number' }),
    rem: Decoration.mark({ class: 'vz-rem' }),
    quote: Decoration.mark({ class: 'vz-quote' }),
    keyword: Decoration.mark({ class: 'vz-keyword' }),
    literal: Decoration.mark({ class: 'vz-literal' }),
};

function colours(view: EditorView): DecorationSet {
    const builder = new RangeSetBuilder<Decoration>();
    for (const { from, to } of view.visibleRanges) {
        for (let pos = from; pos <= to; ) {
            const line = view.state.doc.lineAt(pos);
            for (const s of highlightLine(line.text)) builder.add(line.from + s.from, line.from + s.to, spanMarks[s.kind]);
            pos = line.to + 1;
        }
    }
    return builder.finish();
}

const programColours = ViewPlugin.fromClass(
    class {
        decorations: DecorationSet;
        constructor(view: EditorView) {
            this.decorations = colours(view);
        }
        update(u: ViewUpdate) {
            if (u.docChanged || u.viewportChanged) this.decorations = colours(u.view);
        }
    },
    { decorations: (v) => v.decorations },
);

// A checker's finding on an editor line (counted from 1).
export interface LineMark {
    line: number;
    error: boolean;
    text: string;
}

// Decorations on whole lines, replaced by each `effect` and moved with the
// text in between.
function lineDecorations<T>(effect: StateEffectType<T>, build: (value: T, doc: Text) => DecorationSet) {
    return StateField.define<DecorationSet>({
        create: () => Decoration.none,
        update(deco, tr) {
            deco = deco.map(tr.changes);
            for (const e of tr.effects) if (e.is(effect)) deco = build(e.value, tr.state.doc);
            return deco;
        },
        provide: (f) => EditorView.decorations.from(f),
    });
}

const setMarks = StateEffect.define<LineMark[]>();

const markField = lineDecorations(setMarks, (marks, doc) => {
    const builder = new RangeSetBuilder<Decoration>();
    const sorted = [...marks].filter((m) => m.line >= 1 && m.line <= doc.lines).sort((a, b) => a.line - b.line);
    for (const m of sorted)
        builder.add(
            doc.line(m.line).from,
            doc.line(m.line).from,
            Decoration.line({ class: m.error ? 'vz-error-line' : 'vz-warning-line', attributes: { title: m.text } }),
        );
    return builder.finish();
});

// Breakpoints sit on lines and move with them as text is typed above.
class BreakpointMarker extends GutterMarker {
    override toDOM() {
        const dot = document.createElement('span');
        dot.className = 'vz-breakpoint';
        dot.textContent = '●';
        return dot;
    }
}
const breakpointMarker = new BreakpointMarker();
const toggleBreakpoint = StateEffect.define<number>();

const breakpointField = StateField.define<RangeSet<GutterMarker>>({
    create: () => RangeSet.empty,
    update(set, tr) {
        set = set.map(tr.changes);
        for (const e of tr.effects) {
            if (!e.is(toggleBreakpoint)) continue;
            let present = false;
            set.between(e.value, e.value, () => {
                present = true;
            });
            set = present ? set.update({ filter: (from) => from !== e.value }) : set.update({ add: [breakpointMarker.range(e.value)] });
        }
        return set;
    },
});

// The line that runs next, while a run is paused.
const setNextLine = StateEffect.define<number>();
const nextLineField = lineDecorations(setNextLine, (n, doc) =>
    n < 1 || n > doc.lines ? Decoration.none : Decoration.set([Decoration.line({ class: 'vz-next-line' }).range(doc.line(n).from)]),
);

// The gutter beside the line numbers: a bar on a line with findings (its
// texts as the tooltip) and the arrow of the line that runs next, so both
// show even where the line itself is scrolled sideways out of view.
class LineStateMarker extends GutterMarker {
    constructor(
        private readonly kind: 'error' | 'warning' | 'next' | 'spacer',
        private readonly texts = '',
    ) {
        super();
    }
    override eq(other: GutterMarker): boolean {
        return other instanceof LineStateMarker && other.kind === this.kind && other.texts === this.texts;
    }
    override toDOM() {
        const box = document.createElement('span');
        box.className = 'vz-line-state';
        if (this.kind !== 'spacer') {
            const mark = document.createElement('span');
            mark.className = this.kind === 'next' ? 'vz-next-arrow' : `vz-finding-bar vz-finding-${this.kind}`;
            box.append(mark);
        }
        if (this.texts) box.title = this.texts;
        return box;
    }
}
const lineStateSpacer = new LineStateMarker('spacer');

// Gutter markers on whole lines, replaced by each `effect` and moved with the
// text in between.
function lineMarkers<T>(effect: StateEffectType<T>, build: (value: T, doc: Text) => RangeSet<GutterMarker>) {
    return StateField.define<RangeSet<GutterMarker>>({
        create: () => RangeSet.empty,
        update(set, tr) {
            set = set.map(tr.changes);
            for (const e of tr.effects) if (e.is(effect)) set = build(e.value, tr.state.doc);
            return set;
        },
    });
}

// One bar a line: an error outranks a warning, as in the list.
const findingBars = lineMarkers(setMarks, (marks, doc) => {
    const byLine = new Map<number, { error: boolean; texts: string[] }>();
    for (const m of marks) {
        if (m.line < 1 || m.line > doc.lines) continue;
        const e = byLine.get(m.line) ?? { error: false, texts: [] };
        e.error ||= m.error;
        e.texts.push(m.text);
        byLine.set(m.line, e);
    }
    const builder = new RangeSetBuilder<GutterMarker>();
    for (const line of [...byLine.keys()].sort((x, y) => x - y)) {
        const e = byLine.get(line)!;
        builder.add(doc.line(line).from, doc.line(line).from, new LineStateMarker(e.error ? 'error' : 'warning', e.texts.join('\n')));
    }
    return builder.finish();
});

const nextLineArrow = lineMarkers(setNextLine, (n, doc) =>
    n < 1 || n > doc.lines ? RangeSet.empty : RangeSet.of([new LineStateMarker('next').range(doc.line(n).from)]),
);

export class ProgramEditor {
    readonly view: EditorView;

    constructor(parent: HTMLElement, onChange: () => void, onBreakpoints: () => void) {
        const extensions: Extension[] = [
            breakpointField,
            nextLineField,
            findingBars,
            nextLineArrow,
            gutter({
                class: 'vz-breakpoints',
                markers: (v) => v.state.field(breakpointField),
                initialSpacer: () => breakpointMarker,
                domEventHandlers: {
                    mousedown(view, line) {
                        view.dispatch({ effects: toggleBreakpoint.of(line.from) });
                        onBreakpoints();
                        return true;
                    },
                },
            }),
            lineNumbers(),
            gutter({
                class: 'vz-line-states',
                markers: (v) => [v.state.field(findingBars), v.state.field(nextLineArrow)],
                initialSpacer: () => lineStateSpacer,
            }),
            highlightActiveLineGutter(),
            history(),
            drawSelection(),
            keymap.of([...defaultKeymap, ...historyKeymap]),
            programColours,
            markField,
            EditorView.updateListener.of((u) => {
                if (u.docChanged) {
                    onChange();
                    onBreakpoints();
                }
            }),
        ];
        this.view = new EditorView({ state: EditorState.create({ doc: '', extensions }), parent });
    }

    get text(): string {
        return this.view.state.doc.toString();
    }

    set text(t: string) {
        this.view.dispatch({ changes: { from: 0, to: this.view.state.doc.length, insert: t } });
    }

    // The editor lines (from 1) that hold a breakpoint.
    breakpoints(): number[] {
        const lines: number[] = [];
        const doc = this.view.state.doc;
        this.view.state.field(breakpointField).between(0, doc.length, (from) => {
            lines.push(doc.lineAt(from).number);
        });
        return [...new Set(lines)];
    }

    // Marks editor line `n` (from 1) as the one that runs next; 0 clears it.
    // The line is scrolled into view when it is off screen, without moving
    // the student's cursor.
    showNextLine(n: number): void {
        const doc = this.view.state.doc;
        const reveal = n >= 1 && n <= doc.lines ? [EditorView.scrollIntoView(doc.line(n).from, { y: 'nearest' })] : [];
        this.view.dispatch({ effects: [setNextLine.of(n), ...reveal] });
    }

    setMarks(marks: LineMark[]): void {
        this.view.dispatch({ effects: setMarks.of(marks) });
    }

    // Selects an editor line (from 1) and brings it into view.
    selectLine(n: number): void {
        if (n < 1 || n > this.view.state.doc.lines) return;
        const line = this.view.state.doc.line(n);
        this.view.dispatch({ selection: { anchor: line.from, head: line.to }, scrollIntoView: true });
        this.view.focus();
    }
}
