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
        private readonly severity: 'error' | 'warning' | '',
        private readonly next: boolean,
        private readonly texts: string,
    ) {
        super();
    }
    override eq(other: GutterMarker): boolean {
        return other instanceof LineStateMarker && other.severity === this.severity && other.next === this.next && other.texts === this.texts;
    }
    override toDOM() {
        const box = document.createElement('span');
        box.className = 'vz-line-state';
        if (this.next) {
            const arrow = document.createElement('span');
            arrow.className = 'vz-next-arrow';
            box.append(arrow);
        }
        if (this.severity) {
            const bar = document.createElement('span');
            bar.className = `vz-finding-bar vz-finding-${this.severity}`;
            box.append(bar);
            box.title = this.texts;
        }
        return box;
    }
}
const lineStateSpacer = new LineStateMarker('', false, '');

function lineStateMarkers(state: EditorState): RangeSet<GutterMarker> {
    const doc = state.doc;
    const byLine = new Map<number, { severity: 'error' | 'warning' | ''; next: boolean; texts: string[] }>();
    const entry = (line: number) => {
        let e = byLine.get(line);
        if (!e) byLine.set(line, (e = { severity: '', next: false, texts: [] }));
        return e;
    };
    state.field(markField).between(0, doc.length, (from, _to, deco) => {
        const e = entry(doc.lineAt(from).number);
        const error = deco.spec.class === 'vz-error-line';
        // An error outranks a warning on the same line, as in the list.
        if (error || e.severity === '') e.severity = error ? 'error' : 'warning';
        e.texts.push(String(deco.spec.attributes?.title ?? ''));
    });
    state.field(nextLineField).between(0, doc.length, (from) => {
        entry(doc.lineAt(from).number).next = true;
    });
    const builder = new RangeSetBuilder<GutterMarker>();
    for (const line of [...byLine.keys()].sort((a, b) => a - b)) {
        const e = byLine.get(line)!;
        builder.add(doc.line(line).from, doc.line(line).from, new LineStateMarker(e.severity, e.next, e.texts.join('\n')));
    }
    return builder.finish();
}

export class ProgramEditor {
    readonly view: EditorView;

    constructor(parent: HTMLElement, onChange: () => void, onBreakpoints: () => void) {
        const extensions: Extension[] = [
            breakpointField,
            nextLineField,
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
                markers: (v) => lineStateMarkers(v.state),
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
