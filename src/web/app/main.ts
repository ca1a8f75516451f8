// SPDX-License-Identifier: GPL-3.0-or-later
// The page: the desktop window's layout over the wasm engine. The engine owns
// the circuit, the program and the run; the page forwards the student's input
// to it and, once a frame, runs the ticks due and paints what changed.
import { drawList, loadPictures, type PictureMap } from '../draw/canvas2d';
import type { Engine, EngineModule, Finding, RunButtons } from '../engine/engine_api';
import { ApplicationTitle, ask, tell } from './dialog';
import { decodeProgram, type DocumentHost, type Work } from './document';
import { ProgramEditor } from './editor';
import { CanvasHover } from './hover';
import { Palette, paletteSlotType } from './palette';
import { PageSound } from './sound';
import { Scopes } from './scopes';
import { VariablesPanel } from './variables';
import { followKeyboard, installLayoutSwitch } from './layout';
import { CanvasTouch, type DoubleClickAnswer } from './touch';
import { askWireStyle } from './wirestyle';
import { ZoomButtons } from './zoom';
import { Autosave } from './autosave';
import { acceptDrops, fillExamplesMenu } from './files';
import { keepForOffline } from './offline';
import { followShareLinks, shareWork } from './share';
import { pageTextMeasure } from './fonts';

// The zooms a wheel notch or Ctrl+= / Ctrl+- steps between, as the desktop's.
const zoomSteps = [0.25, 0.33, 0.5, 0.67, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0];

export function steppedZoom(zoom: number, steps: number): number {
    for (; steps > 0; --steps) zoom = zoomSteps.find((z) => z > zoom + 1e-6) ?? zoom;
    for (; steps < 0; ++steps) zoom = [...zoomSteps].reverse().find((z) => z < zoom - 1e-6) ?? zoom;
    return zoom;
}

// Frames in a row with no run and nothing drawn before the frame loop sleeps.
const quietFramesBeforeSleep = 60;
// A frame's time when no refresh is asked for: within a 60 Hz display's frame.
const timerFrameMs = 16;

// The speed choice's rates, in the desktop's order; 0 is 标准速度.
const tickRates = [1, 10, 100, 1000, 0];

const speedSetting = 'vevuza.speed';

const programChangedText = 'VAREDUD程序的内容已经被更改,\n是否保存更改?';

// The browser's storage for a setting; a page where storage is refused keeps
// working with the defaults.
function readSetting(key: string): string | null {
    try {
        return window.localStorage.getItem(key);
    } catch {
        return null;
    }
}

function writeSetting(key: string, value: string): void {
    try {
        window.localStorage.setItem(key, value);
    } catch {
        // Not kept: the next visit starts at the default speed.
    }
}

function tickRateName(perSecond: number): string {
    return perSecond <= 0 ? '标准速度' : `每秒 ${perSecond} 拍`;
}

function byId<T extends HTMLElement>(id: string): T {
    const e = document.getElementById(id);
    if (!e) throw new Error(`the page has no #${id}`);
    return e as T;
}

function modifiersOf(e: MouseEvent | KeyboardEvent): number {
    return (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0) | (e.metaKey ? 8 : 0);
}

// Lines as the editor holds them; a file's CR LF ends read as one break.
function linesOf(text: string): string[] {
    return text.split(/\r?\n/);
}

// Hands bytes to the student as a file of that name.
function download(bytes: Uint8Array, name: string, type: string): void {
    const url = URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    a.click();
    setTimeout(() => URL.revokeObjectURL(url), 0);
}

function onFile(id: string, f: (file: File) => Promise<void>): void {
    const input = byId<HTMLInputElement>(id);
    input.addEventListener('change', () => {
        const file = input.files?.[0];
        input.value = '';
        if (file) void f(file);
    });
}

class App implements DocumentHost {
    private readonly canvas = byId<HTMLCanvasElement>('circuit');
    private readonly ctx: CanvasRenderingContext2D;
    private readonly editor: ProgramEditor;
    private readonly palette: Palette;
    readonly scopes: Scopes;
    private readonly variables: VariablesPanel;
    private readonly findings = byId<HTMLUListElement>('findings');
    private readonly messages = byId<HTMLPreElement>('messages');
    private readonly refusal = byId<HTMLDivElement>('refusal');
    private readonly zoomButtons: ZoomButtons;
    // What the double click's press asked, asked of the student once the
    // button is up.
    private doubleClickAnswer: DoubleClickAnswer = 'nothing';
    private checkTimer = 0;
    private lastTime = 0;
    private quietFrames = 0;
    private paintedLastFrame = false;
    // Whether the last frame found a run going.
    private running = false;
    // The frame loop sleeps while nothing runs or changes (read by the tests).
    asleep = false;
    private shownMessages = '';
    private shownRevision = -1;
    private shownNextLine = 0;
    private clockSecond = 0;
    private dpr = 1;
    // The circuit file's name once opened or saved under one, else "".
    private currentFile = '';
    private programName = 'program.txt';
    // The circuit and the program as last opened or saved.
    private savedCircuit: Uint8Array;
    private savedProgram = '';
    // Frames drawn on the canvas, and those of them painted only where they
    // changed, for the tests.
    framesDrawn = 0;
    damagePaints = 0;
    onWorkChanged = () => {};

    engine: Engine;
    // What the run plays, through WebAudio once a program first makes a sound.
    readonly sound = new PageSound(new URL('sound/', document.baseURI).href, (text) => {
        const note = byId('soundNote');
        note.textContent = text;
        note.hidden = text === '';
    });

    constructor(
        private readonly module: EngineModule,
        private readonly pictures: PictureMap,
    ) {
        const area = byId('canvas-area');
        this.engine = new module.Engine(Math.max(1, area.clientWidth), Math.max(1, area.clientHeight));
        // Desynchronised: the canvas's frames go to the display without
        // waiting on the page's own compositing, which halves what a running
        // program costs a browser without graphics acceleration.
        const ctx = this.canvas.getContext('2d', { desynchronized: true });
        if (!ctx) throw new Error('no 2D context for the canvas');
        this.ctx = ctx;
        this.editor = new ProgramEditor(
            byId('editor'),
            () => this.programChanged(),
            () => this.engine.setBreakpoints(this.editor.breakpoints()),
        );
        this.palette = new Palette(byId('palette'), () => this.engine, pictures, (slot) => {
            this.engine.paletteClick(slot);
            this.afterEdit();
        });
        this.scopes = new Scopes(module, () => this.engine, pictures, download, (line) => this.editor.selectLine(line), byId('scope-openers'));
        this.variables = new VariablesPanel(byId<HTMLTableElement>('variables'), () => this.engine);
        this.savedCircuit = this.engine.saveDps();
        this.wireButtons();
        this.wireCanvas();
        new CanvasHover(this.canvas, byId('hovertip'), () => this.engine);
        new CanvasTouch(this.canvas, {
            engine: () => this.engine,
            afterEdit: () => this.afterEdit(),
            released: (x, y) => this.showRefusal(x, y),
            doubleClicked: (answer) => this.doubleClicked(answer),
        });
        this.zoomButtons = new ZoomButtons(byId('canvas-area'), this.canvas, {
            engine: () => this.engine,
            step: (steps, x, y) => this.zoomStep(steps, x, y),
        });
        installLayoutSwitch(byId('topbar'));
        followKeyboard(this.editor.view);
        this.showFindings([]);
        new ResizeObserver(() => this.fit()).observe(byId('canvas-area'));
        this.fit();
        this.afterEdit();
        requestAnimationFrame(() => this.animate());
        // Whatever the student does may change what the canvas and the panels show.
        for (const type of ['pointerdown', 'pointermove', 'click', 'keydown', 'wheel', 'dragover', 'drop', 'input', 'change', 'touchstart'])
            window.addEventListener(type, () => this.wake(), { capture: true, passive: true });
        document.addEventListener('visibilitychange', () => {
            if (!document.hidden) this.wake();
        });
    }

    private wireButtons(): void {
        const on = (id: string, f: () => void) => byId(id).addEventListener('click', f);
        on('run', () => {
            this.engine.setProgram(this.programLines());
            this.sound.prepare(this.editor.text);
            this.showFindings(this.engine.run());
            this.refreshControls();
        });
        on('pause', () => this.control(() => this.engine.pause()));
        on('continue', () => this.control(() => this.engine.resume()));
        on('stop', () => this.control(() => this.engine.stop()));
        on('step', () => this.control(() => this.engine.step()));
        on('undo', () => this.edit(() => this.engine.undo()));
        on('redo', () => this.edit(() => this.engine.redo()));
        on('new', () => void this.newDocument());
        // Unsaved work is offered for saving before the file is chosen.
        on('open', async () => {
            if (await this.askToSave()) byId<HTMLInputElement>('openFile').click();
        });
        on('save', () => (this.currentFile ? this.saveCircuit() : this.saveCircuitAs()));
        on('saveAs', () => this.saveCircuitAs());
        on('openProgram', async () => {
            if (await this.askToSaveProgram()) byId<HTMLInputElement>('openProgramFile').click();
        });
        on('saveProgram', () => this.saveProgram());
        onFile('openFile', async (file) => void (await this.openCircuit(new Uint8Array(await file.arrayBuffer()), file.name)));
        onFile('openProgramFile', async (file) => this.openProgram(decodeProgram(new Uint8Array(await file.arrayBuffer())), file.name));
        const speed = byId<HTMLSelectElement>('speed');
        for (const rate of tickRates) speed.add(new Option(tickRateName(rate), String(rate), rate === 0, rate === 0));
        // The choice is kept for the next visit, as the desktop keeps it.
        const kept = readSetting(speedSetting);
        if (kept !== null && tickRates.includes(Number(kept))) speed.value = kept;
        speed.addEventListener('change', () => {
            this.engine.setTickRate(Number(speed.value));
            writeSetting(speedSetting, speed.value);
        });
        this.engine.setTickRate(Number(speed.value));
    }

    private saveCircuit(): void {
        const bytes = this.engine.saveDps();
        download(bytes, this.currentFile || 'circuit.dps', 'application/octet-stream');
        this.savedCircuit = bytes;
    }

    // The download's name is asked for; the browser puts the file where its
    // downloads go.
    private saveCircuitAs(): void {
        const name = window.prompt('单片机仿真文件(*.dps)', this.currentFile || 'circuit.dps')?.trim();
        if (!name) return;
        this.currentFile = name.toLowerCase().endsWith('.dps') ? name : `${name}.dps`;
        this.saveCircuit();
    }

    private saveProgram(): void {
        download(new TextEncoder().encode(this.editor.text), this.programName, 'text/plain;charset=utf-8');
        this.savedProgram = this.editor.text;
    }

    // What differs from the files last opened or saved (the empty document
    // and program at first), as the desktop's question names it; "" when
    // nothing would be lost.
    private circuitChanged(): boolean {
        const now = this.engine.saveDps();
        return now.length !== this.savedCircuit.length || now.some((b, i) => b !== this.savedCircuit[i]);
    }

    private saveChangesText(): string {
        const circuit = this.circuitChanged();
        const program = this.editor.text !== this.savedProgram;
        const file = this.currentFile;
        if (circuit && program) return `单片机仿真文件${file}和VAREDUD程序的内容都已经被更改,\n是否保存更改?`;
        if (circuit) return `单片机仿真文件${file}的内容已经被更改,\n是否保存更改?`;
        if (program) return programChangedText;
        return '';
    }

    // A fresh engine: an empty canvas, an empty program, nothing running;
    // unsaved work is offered for saving first.
    private async newDocument(): Promise<void> {
        if (!(await this.askToSave())) return;
        this.scopes.closeAll();
        const old = this.engine;
        this.engine = new this.module.Engine(1, 1);
        old.delete();
        this.sound.reset();
        this.clockSecond = 0;
        // The new engine counts its pane's changes from the start again.
        this.shownRevision = -1;
        this.engine.setTickRate(Number(byId<HTMLSelectElement>('speed').value));
        this.editor.text = '';
        this.currentFile = '';
        this.programName = 'program.txt';
        this.savedCircuit = this.engine.saveDps();
        this.savedProgram = '';
        this.showFindings([]);
        this.fit();
        this.afterEdit();
    }

    async askToSave(): Promise<boolean> {
        const question = this.saveChangesText();
        if (!question) return true;
        const answer = await ask(ApplicationTitle, question, ['是', '否', '取消'], '取消', '是');
        if (answer === '取消') return false;
        if (answer === '是') {
            if (this.circuitChanged()) this.saveCircuit();
            if (this.editor.text !== this.savedProgram) this.saveProgram();
        }
        return true;
    }

    // Only the program is replaced: only the program's changes are asked about.
    async askToSaveProgram(): Promise<boolean> {
        if (this.editor.text === this.savedProgram) return true;
        const answer = await ask(ApplicationTitle, programChangedText, ['是', '否', '取消'], '取消', '是');
        if (answer === '取消') return false;
        if (answer === '是') this.saveProgram();
        return true;
    }

    // A circuit document replaces the circuit and empties the program, as the
    // desktop's 打开 does; refused bytes change nothing and are told why.
    // The caller has asked about unsaved work already.
    async openCircuit(bytes: Uint8Array, name: string): Promise<boolean> {
        const result = this.engine.loadDps(bytes, name);
        if (!result.ok) {
            await tell(result.error);
            return false;
        }
        this.currentFile = name;
        this.savedCircuit = this.engine.saveDps();
        this.editor.text = '';
        this.programName = 'program.txt';
        this.savedProgram = '';
        this.showFindings([]);
        this.afterEdit();
        this.draw(true);
        if (result.notice) await tell(result.notice);
        return true;
    }

    openProgram(text: string, name: string): void {
        this.editor.text = text;
        this.programName = name;
        // As the editor holds it: a file's CR LF ends come back as LF.
        this.savedProgram = this.editor.text;
    }

    work(): Work & { modified: boolean } {
        return { circuit: this.engine.saveDps(), program: this.editor.text, file: this.currentFile, modified: this.saveChangesText() !== '' };
    }

    // Brought-back work counts as unsaved, so the next 新建 asks about it.
    restoreWork({ circuit, program, file }: Work, saved: boolean): string {
        const result = this.engine.loadDps(circuit, file);
        if (!result.ok) return result.error;
        this.currentFile = file;
        this.editor.text = program;
        this.savedCircuit = saved ? this.engine.saveDps() : new Uint8Array();
        this.savedProgram = saved ? this.editor.text : '';
        this.showFindings([]);
        this.afterEdit();
        this.draw(true);
        return '';
    }

    private control(f: () => void): void {
        this.wake();
        f();
        this.refreshControls();
    }

    private edit(f: () => void): void {
        f();
        this.afterEdit();
    }

    private wireCanvas(): void {
        const c = this.canvas;
        c.addEventListener('contextmenu', (e) => e.preventDefault());
        c.addEventListener('dragover', (e) => {
            if (!e.dataTransfer?.types.includes(paletteSlotType)) return;
            e.preventDefault();
            e.dataTransfer.dropEffect = 'copy';
        });
        c.addEventListener('drop', (e) => {
            const slot = e.dataTransfer?.getData(paletteSlotType);
            if (!slot) return;
            e.preventDefault();
            this.edit(() => this.engine.paletteDrop(Number(slot), e.offsetX, e.offsetY));
        });
        // Mouse events rather than pointer events: the second press of a
        // double-click is told by its click count.
        c.addEventListener('mousedown', (e) => {
            c.focus();
            const button = e.button as 0 | 1 | 2;
            this.doubleClickAnswer = 'nothing';
            this.engine.setCoarsePointer(false);
            if (button === 0 && e.detail >= 2 && e.detail % 2 === 0) {
                this.doubleClickAnswer = this.engine.doubleClick(e.offsetX, e.offsetY, modifiersOf(e));
                this.scopes.cancelAsked();
            } else {
                this.engine.pointerDown(e.offsetX, e.offsetY, button, e.buttons, modifiersOf(e));
            }
            e.preventDefault();
        });
        c.addEventListener('mousemove', (e) => this.engine.pointerMove(e.offsetX, e.offsetY, e.buttons, modifiersOf(e)));
        c.addEventListener('mouseup', (e) => {
            this.engine.pointerUp(e.offsetX, e.offsetY, e.button as 0 | 1 | 2, e.buttons, modifiersOf(e));
            this.showRefusal(e.offsetX, e.offsetY);
            this.scopes.afterClick();
            this.afterEdit();
            // Asked only now: a dialog opened under the press would take its release.
            const answer = this.doubleClickAnswer;
            this.doubleClickAnswer = 'nothing';
            this.doubleClicked(answer);
        });
        c.addEventListener(
            'wheel',
            (e) => {
                e.preventDefault();
                // Scrolling under a drag would shift its client coordinates.
                if (e.buttons !== 0) return;
                if (e.ctrlKey) {
                    if (e.deltaY !== 0) this.zoomStep(e.deltaY < 0 ? 1 : -1, e.offsetX, e.offsetY);
                    return;
                }
                const v = this.engine.view();
                this.engine.scrollTo(v.scrollX + e.deltaX, v.scrollY + e.deltaY);
            },
            { passive: false },
        );
        c.addEventListener('keydown', (e) => {
            if (e.ctrlKey && ['=', '+', '-', '0'].includes(e.key)) {
                const middle = [c.clientWidth / 2, c.clientHeight / 2] as const;
                if (e.key === '0') this.engine.zoomAt(1, ...middle);
                else this.zoomStep(e.key === '-' ? -1 : 1, ...middle);
                e.preventDefault();
                return;
            }
            if (e.key === 'Delete') {
                const question = this.engine.deleteQuestion();
                if (question) void this.confirmDelete(question);
                e.preventDefault();
                return;
            }
            if (this.engine.key(e.key, modifiersOf(e))) {
                e.preventDefault();
                this.afterEdit();
            }
        });
    }

    private zoomStep(steps: number, x: number, y: number): void {
        this.engine.zoomAt(steppedZoom(this.engine.view().zoom, steps), x, y);
    }

    private doubleClicked(answer: DoubleClickAnswer): void {
        if (answer === 'deletePart') void this.confirmDelete('删除元件');
        else if (answer === 'wireStyle') void this.restyleWire();
    }

    // The wire style dialog's answer is one undo step.
    private async restyleWire(): Promise<void> {
        const answer = await askWireStyle(this.engine.wireStyleChoice());
        if (answer) this.edit(() => this.engine.applyWireStyle(answer.style, answer.remove));
    }

    // A delete asks before it acts.
    private async confirmDelete(question: string): Promise<void> {
        if ((await ask(question, '', ['取消', '删除'], '取消')) === '删除') this.edit(() => this.engine.deleteSelection());
    }

    private showRefusal(x: number, y: number): void {
        const text = this.engine.refusal();
        this.refusal.textContent = text;
        this.refusal.hidden = text === '';
        if (text) {
            this.refusal.style.left = `${x + 12}px`;
            this.refusal.style.top = `${y + 12}px`;
        }
    }

    private afterEdit(): void {
        this.wake();
        this.onWorkChanged();
        this.palette.refresh();
        this.scopes.refreshOpeners();
        this.refreshControls();
    }

    private refreshControls(b: RunButtons = this.engine.buttons()): void {
        // Written only when it changes: even an unchanged write costs the
        // browser a style pass at every frame of a run.
        const set = (id: string, enabled: boolean) => {
            const button = byId<HTMLButtonElement>(id);
            if (button.disabled === enabled) button.disabled = !enabled;
        };
        set('run', b.run);
        set('pause', b.pause);
        set('continue', b.cont);
        set('stop', b.stop);
        set('step', b.step);
        set('undo', this.engine.canUndo());
        set('redo', this.engine.canRedo());
        this.showMessages();
        // The next line shows while the run stands still, as the desktop's does.
        const next = b.cont ? this.engine.nextLine() : 0;
        if (next !== this.shownNextLine) {
            this.shownNextLine = next;
            this.editor.showNextLine(next);
        }
    }

    // The marks follow the text as it is typed, a moment after the last key.
    private programChanged(): void {
        this.onWorkChanged();
        window.clearTimeout(this.checkTimer);
        this.checkTimer = window.setTimeout(() => {
            this.engine.setProgram(this.programLines());
            this.showFindings(this.engine.checkProgram());
        }, 400);
    }

    // The editor's lines, as the engine takes them.
    programLines(): string[] {
        return linesOf(this.editor.text);
    }

    private showFindings(list: Finding[]): void {
        this.editor.setMarks(list.map((f) => ({ line: f.line, error: f.severity === 'error', text: f.text })));
        this.findings.replaceChildren();
        if (list.length === 0) {
            const none = document.createElement('li');
            none.className = 'none';
            none.textContent = '检查结果：没有发现问题';
            this.findings.append(none);
            return;
        }
        for (const f of list) {
            const li = document.createElement('li');
            li.className = f.severity;
            li.textContent = f.text;
            li.title = f.text;
            li.addEventListener('click', () => this.editor.selectLine(f.line));
            this.findings.append(li);
        }
    }

    private fit(): void {
        const area = byId('canvas-area');
        const width = Math.max(1, Math.floor(area.clientWidth));
        const height = Math.max(1, Math.floor(area.clientHeight));
        this.dpr = window.devicePixelRatio || 1;
        this.canvas.width = Math.round(width * this.dpr);
        this.canvas.height = Math.round(height * this.dpr);
        this.canvas.style.width = `${width}px`;
        this.canvas.style.height = `${height}px`;
        this.engine.resize(width, height);
        this.draw(true);
    }

    private animate(): void {
        const time = performance.now();
        const elapsed = this.lastTime ? time - this.lastTime : 0;
        this.lastTime = time;
        const drawn = this.framesDrawn;
        this.frameStep(elapsed);
        const painted = this.framesDrawn !== drawn;
        // A page left open on a classroom's laptops costs them nothing while
        // no program runs and nothing changes: the loop sleeps until the
        // student does something (the last frames first let a stopped run's
        // sound and panels settle). A hidden page sleeps until it is shown.
        this.quietFrames = this.running || painted ? 0 : this.quietFrames + 1;
        if (this.quietFrames >= quietFramesBeforeSleep || document.hidden) {
            this.asleep = true;
            this.lastTime = 0;
            return;
        }
        // While the canvas changes frame after frame (a turning motor, a
        // servo) the next frame waits for the display's refresh, so motion is
        // smooth. Otherwise a timer at the display's interval runs the ticks:
        // asking a browser for refreshes that paint nothing costs it more
        // than the whole simulation (a blinking LED changes every few frames),
        // and what a timer's frame paints still shows at the next refresh.
        const smooth = painted && this.paintedLastFrame;
        this.paintedLastFrame = painted;
        if (smooth) requestAnimationFrame(() => this.animate());
        else window.setTimeout(() => this.animate(), timerFrameMs);
    }

    // Starts the frame loop again after it slept; the first frame after waking
    // counts no elapsed time.
    wake(): void {
        this.quietFrames = 0;
        if (!this.asleep) return;
        this.asleep = false;
        requestAnimationFrame(() => this.animate());
    }

    // One frame's work after `elapsed` ms of wall time (the tests drive it
    // frame by frame on a stopped clock).
    frameStep(elapsed: number): void {
        this.followClock();
        // The buttons and the pane change only as ticks run (or by the
        // student's own actions, which refresh them at once).
        const ticked = this.engine.advance(elapsed) > 0;
        const buttons = this.engine.buttons();
        this.running = buttons.pause;
        if (ticked) this.refreshControls(buttons);
        const rate = Number(byId<HTMLSelectElement>('speed').value);
        this.sound.follow(this.engine, rate > 0 ? 1000 / rate : 1);
        this.draw(false);
        this.scopes.refresh();
        this.variables.refresh(false, buttons);
    }

    // HOUR, MINUTE, SECOND and the talking clock read this computer's local
    // time, handed over as each second begins.
    private followClock(): void {
        const now = new Date();
        const second = Math.floor(now.getTime() / 1000);
        if (second === this.clockSecond) return;
        this.clockSecond = second;
        this.engine.setTimeOfDay(now.getHours(), now.getMinutes(), now.getSeconds());
    }

    // Draws the engine's frame when it changed (or always when forced, as
    // after the canvas was resized and so cleared).
    draw(force: boolean): void {
        const frame = this.engine.frame(force);
        if (!frame) return;
        const ctx = this.ctx;
        ctx.save();
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        // Only the rectangles that changed are painted again (a lit LED, a
        // display): a browser rasterises and composites just those.
        const d = frame.damage;
        if (d.length > 0) {
            ++this.damagePaints;
            ctx.beginPath();
            for (let i = 0; i + 3 < d.length; i += 4) {
                const x = Math.floor(d[i] * this.dpr);
                const y = Math.floor(d[i + 1] * this.dpr);
                ctx.rect(x, y, Math.ceil((d[i] + d[i + 2]) * this.dpr) - x, Math.ceil((d[i + 1] + d[i + 3]) * this.dpr) - y);
            }
            ctx.clip();
        }
        ctx.clearRect(0, 0, this.canvas.width, this.canvas.height);
        const result = drawList(ctx, frame.list, { devicePixelRatio: this.dpr, pictures: this.pictures });
        ctx.restore();
        if (!result.ok) console.error(`the canvas's list: ${result.error}`);
        ++this.framesDrawn;
        this.zoomButtons.refresh();
    }

    private showMessages(): void {
        // Read only when the pane changed: a program printing in a loop keeps
        // thousands of lines, and every frame would copy them all.
        const revision = this.engine.messagesRevision();
        if (revision === this.shownRevision) return;
        this.shownRevision = revision;
        const text = this.engine.messages().join('\n');
        if (text === this.shownMessages) return;
        this.shownMessages = text;
        this.messages.textContent = text;
        this.messages.scrollTop = this.messages.scrollHeight;
    }

}

declare global {
    interface Window {
        // What the browser tests read: the engine's state and the page's.
        vevuzaPage?: {
            app: App;
            engine: () => Engine;
        };
    }
}

async function start(): Promise<void> {
    const status = byId('status');
    try {
        const moduleUrl = new URL('engine/vevuza_engine.js', document.baseURI).href;
        const { default: createEngineModule } = (await import(moduleUrl)) as {
            default: () => Promise<EngineModule>;
        };
        const [module, pictures] = await Promise.all([createEngineModule(), loadPictures(document.baseURI)]);
        module.setTextMeasure(pageTextMeasure());
        const app = new App(module, pictures);
        // A test that works the engine directly is answered by the next frames.
        window.vevuzaPage = {
            app,
            engine: () => {
                app.wake();
                return app.engine;
            },
        };
        status.hidden = true;
        document.body.dataset.ready = 'yes';
        performance.mark('vevuza-ready');
        // Files, autosave, share links and the offline copy.
        acceptDrops(app);
        byId('share').addEventListener('click', () => void shareWork(app));
        void fillExamplesMenu(app, byId<HTMLSelectElement>('examples'));
        keepForOffline();
        await new Autosave(app).offerRecovery();
        await followShareLinks(app);
    } catch (e) {
        status.textContent = `无法启动：${e instanceof Error ? e.message : String(e)}`;
        status.hidden = false;
        document.body.dataset.ready = 'failed';
        throw e;
    }
}

void start();
