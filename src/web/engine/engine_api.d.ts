// SPDX-License-Identifier: GPL-3.0-or-later
// The page's engine: the simulator's core and drawing library compiled to
// WebAssembly (build-wasm/src/web/engine/vevuza_engine.js, an ES module, and
// vevuza_engine.wasm beside it, which it fetches; the web build copies both
// beside the page). The page owns the DOM, the editor and
// the timers; the engine owns the circuit, the program, the run and what the
// canvas shows. Every call is synchronous and cheap enough for an event
// handler; nothing here waits on the wall clock.
//
// Status marks: [now] works in this build; [later] declared so the page can be
// written against it, and until then behaves as its comment's "until then" says.
//
// Coordinates are the canvas element's CSS pixels from its top-left corner
// (event.offsetX/offsetY), the same "client" coordinates the desktop's canvas
// view hands to the core. Strings are UTF-8 on the C++ side and ordinary JS
// strings here.

// ------------------------------------------------------------------- loading

export interface EngineModuleOptions {
    // Where the module finds its .wasm (emscripten's locateFile). The default is
    // beside the .js file.
    locateFile?: (path: string, scriptDirectory: string) => string;
    // The .wasm's bytes, where fetching it is not possible (node in the tests).
    wasmBinary?: ArrayBuffer | Uint8Array;
    print?: (text: string) => void;
    printErr?: (text: string) => void;
}

// The module factory (emscripten MODULARIZE + EXPORT_ES6, default export).
export default function createEngineModule(options?: EngineModuleOptions): Promise<EngineModule>;

export interface EngineModule {
    // [now] A new engine for a canvas of width x height CSS pixels: an empty
    // circuit, an empty program, nothing running.
    Engine: new (width: number, height: number) => Engine;

    // ---- text in the page's fonts
    // [now] From now on every engine lays its text out with the page's own
    // measurements (null: the engine's model of the Song face, as in node).
    // Pictures already built are laid out again at the next frame.
    setTextMeasure(measure: TextMeasure | null): void;
}

// Sizes as the draw list gives them: > 0 points, < 0 pixels. Role 0 is the
// labels' Song face, 1 the interface face. Whole pixels, rounded up.
export interface TextMeasure {
    // A line's height: the font's ascent and descent.
    height(role: number, size: number, bold: boolean): number;
    // The width `text` takes set in the font.
    advance(role: number, size: number, bold: boolean, text: string): number;
}

// ------------------------------------------------------------------ values

// Mouse buttons as DOM MouseEvent.button numbers (0 left, 1 middle, 2 right).
export type PointerButton = 0 | 1 | 2;

// Held buttons as DOM MouseEvent.buttons bits (1 left, 2 right, 4 middle).
export type PointerButtons = number;

// Modifier bits the page builds from the event's flags: 1 Shift, 2 Control,
// 4 Alt, 8 Meta (plain numbers: a const enum in a declaration file does not
// survive esbuild's file-by-file compilation).
export type Modifiers = number;

export interface PaletteItem {
    slot: number; // 0 .. 42, palette order
    group: number; // 0 输入, 1 输出, 2 逻辑, 3 其它 (groupCaptions gives the texts)
    name: string; // the item's Chinese caption, as the desktop's palette shows it
    tip: string; // its tooltip: caption, what the part does, how to place it
    icon: number; // the icon number paletteIcon draws
    placed: boolean; // the slot's part is on the canvas (a click places nothing)
}

// One palette icon: the part dressed for its icon, body top-left at the origin.
// Draw `list` into a width x height canvas, then crop `crop` (body
// coordinates) and scale it to `size` x `size` pixels.
export interface PaletteIcon {
    width: number;
    height: number;
    crop: { x: number; y: number; w: number; h: number };
    size: number;
    list: Uint32Array; // an encoded draw list (src/draw/draw_list.h), a copy
}

export interface Finding {
    line: number; // editor line, from 1
    severity: 'error' | 'warning';
    text: string; // the checker's Chinese text, as the desktop lists it
}

export interface RunButtons {
    run: boolean;
    pause: boolean;
    cont: boolean; // 继续
    stop: boolean;
    step: boolean;
}

// The canvas's picture for one frame.
export interface Frame {
    // The canvas as one encoded draw list (format in src/draw/draw_list.h:
    // header, command words, then the string table): hand it to
    // draw/canvas2d.ts's drawList() as it is. A VIEW into the module's memory:
    // valid until the next call into the engine; copy it to keep it.
    list: Uint32Array;
    // How many frames have been built, counting this one.
    serial: number;
    // Where this frame differs from the one before, as x, y, width, height in
    // CSS pixels, four numbers a rectangle; empty when the whole canvas is to
    // be painted again. With damage, the list holds only what meets it:
    // painting it clipped to these rectangles over the last frame's pixels
    // gives the same pixels as painting the whole frame.
    damage: number[];
}

export interface PartState {
    index: number; // position in the part list, from 0
    className: string; // "CathodeLed", "Microcontroller", ...
    name: string; // the part's name on the canvas
    x: number; // body rectangle in canvas units
    y: number;
    width: number;
    height: number;
    // What a student sees on the part, by class: the same fields and values as
    // the runner's report has under parts/N (for an LED, { Lit: 0 | 1 }).
    state: Record<string, unknown>;
    // The part's pins in pin order: label ("PB0") and the pointer position
    // (client coordinates) that reaches the pin, for wiring by clicks.
    pins: { label: string; x: number; y: number }[];
}

export interface LoadResult {
    ok: boolean;
    error: string; // the Chinese message for the student when !ok, else ""
    notice: string; // what a loaded document lost (wires to no pin), else ""
}

// What the run made audible, in the order it happened. timeMs is simulated
// time (1 ms a tick) since the engine was made: the run times every tune and
// clip itself, so the page's sound only follows and never holds a run up.
export type SoundEvent =
    // A MIDI message as the desktop's synthesiser would get it (note on/off,
    // program, controller, pitch bend; the channel in the status's low bits).
    | { kind: 'midi'; timeMs: number; status: number; data1: number; data2: number }
    // A speech clip by its name ("M_07WAV", "F_12WAV", "BS_XZWAV"): one channel,
    // a new clip cuts the one playing.
    | { kind: 'clip'; timeMs: number; name: string }
    // Every note off ('notesOff'), or that and the sustain pedal released too
    // ('silence', when a run ends).
    | { kind: 'notesOff' | 'silence'; timeMs: number };

// ------------------------------------------------------------------ engine

export interface Engine {
    // [now] Frees the engine's memory (embind objects are not garbage collected).
    delete(): void;

    // [now] The canvas element's new size in CSS pixels (what "visible" means
    // when a palette click looks for a free spot).
    resize(width: number, height: number): void;

    // ---- the view
    // [now] Zoom (clamped to 0.25 .. 4) keeping the canvas point under (x, y)
    // in place as far as scrolling allows; a drag under way is ended first.
    zoomAt(zoom: number, x: number, y: number): void;
    // [now] Scrolls to (x, y) client pixels, clamped to the zoomed diagram.
    scrollTo(x: number, y: number): void;
    // [now] Zoom, scroll position and the zoomed diagram's size (what scroll
    // bars span), all in client pixels.
    view(): { zoom: number; scrollX: number; scrollY: number; width: number; height: number };

    // ---- palette
    // [now] The 43 items in palette order.
    paletteItems(): PaletteItem[];
    // [now] The four group captions, by group number.
    groupCaptions(): string[];
    // [now] The picture of icon `icon`; null for a number no item uses.
    paletteIcon(icon: number): PaletteIcon | null;
    // [now] Places the slot's part in a free spot of the visible canvas, as a
    // click on the desktop's palette does; false when the slot is taken.
    paletteClick(slot: number): boolean;
    // [now] Places the slot's part centred at (x, y), where the student
    // dropped it after dragging it from the palette; false when the slot is taken.
    paletteDrop(slot: number, x: number, y: number): boolean;

    // ---- pointer and keys, forwarded to the core's canvas interaction and
    // editing as the desktop's canvas view forwards them (one press with its
    // release is one undo step)
    // [now]
    pointerDown(x: number, y: number, button: PointerButton, buttons: PointerButtons, modifiers: Modifiers): void;
    // [now]
    pointerMove(x: number, y: number, buttons: PointerButtons, modifiers: Modifiers): void;
    // [now]
    pointerUp(x: number, y: number, button: PointerButton, buttons: PointerButtons, modifiers: Modifiers): void;
    // [now] The second press of a double-click (send it in place of that
    // pointerDown; its pointerUp follows as usual). The core decides what it
    // means; the answer says which question the page must ask:
    //   'nothing', 'wireStyle' (the wire style dialog; answer with
    //   applyWireStyle), 'deletePart' (the delete dialog; answer with
    //   deleteSelection when the student agrees).
    doubleClick(x: number, y: number, modifiers: Modifiers): 'nothing' | 'wireStyle' | 'deletePart';
    // [now] The wire style dialog's answer for the wire doubleClick named:
    // style 0 直线, 1 肘形水平, 2 肘形垂直; remove deletes the wire.
    applyWireStyle(style: number, remove: boolean): void;
    // [now] The radio button the wire style dialog opens with: the style of
    // the wire doubleClick named (0, 1 or 2 as above), -1 when it named none.
    wireStyleChoice(): number;
    // [now] Whether the presses that follow come from a finger: a finger hits
    // a wire from further off than a mouse (the mouse's reach until called).
    setCoarsePointer(coarse: boolean): void;
    // [now] A key the canvas handles: DOM KeyboardEvent.key ("Delete",
    // "ArrowLeft", "Home", "PageUp", "a" with Control for select all ...).
    // False when the key means nothing to the canvas (let the page use it).
    key(key: string, modifiers: Modifiers): boolean;
    // [now] Text a refused drop or wire asks the page to show near the
    // pointer (a Chinese explanation); "" when the last action was not refused.
    refusal(): string;
    // [now] What resting the pointer at (x, y) tells, as the desktop's
    // tooltip: over a pin its name, its net's level now and what drives it;
    // over a part its palette caption and what it does; "" over nothing.
    hoverText(x: number, y: number): string;

    // ---- editing
    // [now]
    undo(): boolean;
    // [now]
    redo(): boolean;
    // [now]
    canUndo(): boolean;
    // [now]
    canRedo(): boolean;
    // [now] What deleting the selection would remove, as the delete dialog's
    // title ("删除2个元件和3条连线"), "" when nothing is selected. The page asks
    // first, then calls deleteSelection.
    deleteQuestion(): string;
    // [now] Deletes the selected parts (with their wires) and wires; one undo step.
    deleteSelection(): void;

    // ---- program
    // [now] The program editor's lines (no line breaks inside).
    setProgram(lines: string[]): void;
    // [now]
    program(): string[];
    // [now] The checker's findings for the current lines.
    checkProgram(): Finding[];

    // ---- run control
    // [now] 运行: builds the program and starts it (nothing when no
    // microcontroller is placed); returns the findings the checker made.
    run(): Finding[];
    // [now]
    pause(): void;
    // [now] 继续
    resume(): void;
    // [now] 停止 (the run ends at the next statement).
    stop(): void;
    // [now] 单步, while paused.
    step(): void;
    // [now]
    buttons(): RunButtons;
    // [now] Editor line (from 1) that runs next; 0 when no run is active.
    nextLine(): number;
    // [now] Breakpoints by editor line (from 1); a run pauses before them.
    setBreakpoints(lines: number[]): void;
    // [now] The message pane's lines ("开始", PRINT output, "结束").
    messages(): string[];
    // [now] A number that changes whenever the pane's lines change.
    messagesRevision(): number;

    // ---- time
    // [now] Ticks per second (the speed choice); 0 means 1000.
    setTickRate(perSecond: number): void;
    // [now] Runs exactly n ticks of 1 ms simulated time each.
    tick(n: number): void;
    // [now] `ms` of wall time passed: runs the ticks the chosen rate owes for
    // it (at most 200 ms' worth, so a stalled tab does not run away); returns
    // how many ran.
    advance(ms: number): number;
    // [now] The time of day HOUR, MINUTE, SECOND and the talking clock read
    // (each clamped to its range); 12:00:00 until the page sets it, so call it
    // with the local time when the page starts and as the seconds go by.
    setTimeOfDay(hour: number, minute: number, second: number): void;
    // [now] Ticks run since the engine was made.
    tickCount(): number;

    // ---- drawing
    // [now] The frame's draw list, or null when nothing changed since the last
    // frame (pass force to get one regardless, for instance after the canvas
    // element was cleared).
    frame(force?: boolean): Frame | null;

    // ---- state for tests and panels
    // [now] Every part in part-list order.
    parts(): PartState[];

    // ---- documents
    // [now] Replaces the circuit with a .dps document's; on failure the old
    // circuit stays and `error` says why, naming the file as the desktop does
    // when `fileName` is given.
    loadDps(bytes: Uint8Array, fileName?: string): LoadResult;
    // [now] The circuit as .dps bytes (exactly what the desktop writes).
    saveDps(): Uint8Array;

    // ---- parity
    // [now] The native runner's JSON report (vevuza-run CIRCUIT PROGRAM
    // --ticks N) for the current circuit and program, run in a fresh headless
    // session: this engine's own state is left alone.
    runnerJson(ticks: number): string;

    // ---- sound
    // [now] Everything the run played since the last call (drain it once a frame).
    soundEvents(): SoundEvent[];
}

// ------------------------------------------------------- scopes and variables
// The two recording instruments as panels of the page, and the variables
// panel: the desktop's scope windows and debugger panel, with their texts.

export interface EngineModule {
    // [now] The panel of one instrument (0 示波器, 8 bands; 1 单通道示波器,
    // 1 band) over `engine`'s recording. Delete every panel before its engine.
    ScopePanel: new (engine: Engine, which: 0 | 1) => ScopePanel;
}

export interface Engine {
    // [now] The panel a click on an instrument's body asked for since the
    // last call (0 or 1), else -1. The desktop opens it once the double-click
    // time has passed without a second click: the page does the same.
    takeScopeAsked(): number;
    // [now] The variables panel's rows as the desktop's shows them: 等待, FOR
    // limits in use, GOSUB 层数 and 返回行, KEY 移调, then the letters the
    // program names or that are not 0. `changed`: the last step changed it.
    variables(): { name: string; value: string; changed: boolean }[];
}

export interface ScopeChoices {
    zoom: { points: number; name: string }[]; // 每页点数; 0 is 全部
    ranges: string[]; // 测量范围, by ScopePanel.measureRange's number
    triggerKinds: string[]; // by ScopeTrigger.kind
    headers: string[]; // the measurement table's columns
}

export interface ScopeTrigger {
    enabled: boolean;
    trace: number; // band, from 0
    kind: number; // 0 上升沿, 1 下降沿, 2 向上越过, 3 向下越过
    level: number; // 0 .. 1, for the crossings
    single: boolean; // 单次: the capture stops once the triggered page is full
}

export interface ScopePanel {
    // [now]
    delete(): void;
    // [now] 示波器 or 单通道示波器.
    caption(): string;
    // [now]
    bands(): number;
    // [now] "A: PB1", ... after what each probe is wired to.
    labels(): string[];
    // [now] The instrument's part is on the canvas.
    placed(): boolean;
    // [now] The texts of the panel's tools.
    choices(): ScopeChoices;
    // [now] 运行, 停止, 清除 of the recording, and which may be pressed.
    startCapture(): void;
    // [now]
    stopCapture(): void;
    // [now]
    clearCapture(): void;
    // [now]
    buttons(): { run: boolean; stop: boolean; clear: boolean };
    // [now] The note that a long recording dropped its oldest points, else "".
    dropped(): string;
    // [now] Points per page (at least 20), or 0 for the whole recording.
    setPageWidth(points: number): void;
    // [now]
    pageWidth(): number;
    // [now] 滚动显示.
    setRoll(on: boolean): void;
    // [now]
    roll(): boolean;
    // [now] 光标: showing them measures between them.
    showCursors(on: boolean): void;
    // [now]
    cursorsShown(): boolean;
    // [now] The two cursors' positions (ticks).
    cursors(): [number, number];
    // [now] 0 当前页, 1 全部记录, 2 光标之间.
    setMeasureRange(range: number): void;
    // [now]
    measureRange(): number;
    // [now] Armed from the next point on.
    setTrigger(trigger: ScopeTrigger): void;
    // [now]
    trigger(): ScopeTrigger;
    // [now] The visible range [minimum, maximum) and the kept points
    // [first, count), in ticks.
    range(): { minimum: number; maximum: number; first: number; count: number };
    // [now] While stopped, shows the page from `minimum` (held within the recording).
    scrollTo(minimum: number): void;
    // [now] Call at every look (a few times a second while shown): places the
    // visible range as the zoom, roll and trigger ask; returns a number that
    // changes whenever the chart or the read-outs may have changed.
    update(): number;
    // [now] The chart for a canvas of width x height CSS pixels, an encoded
    // draw list for draw/canvas2d.ts: a VIEW, valid until the next call.
    chart(width: number, height: number): Uint32Array;
    // [now] A press on the chart (CSS pixels of the last chart's size): takes
    // a cursor within 4 pixels ('cursor'), else chooses the point (an edge
    // within 4 pixels) under it ('point': chosenLine names its line), else
    // 'nothing' (no band there).
    pointerDown(x: number, y: number): 'point' | 'cursor' | 'nothing';
    // [now] Drags the cursor taken; true when it moved.
    pointerMove(x: number): boolean;
    // [now]
    pointerUp(): void;
    // [now] The read-out line: the chosen point and its program line, or the cursors.
    readout(): string;
    // [now] The editor line (from 1) that made the chosen point; 0 none.
    chosenLine(): number;
    // [now] A row per band, cells under choices().headers.
    measurements(): string[][];
    // [now] The recording as the desktop's 导出 CSV / 导出 VCD writes it.
    exportCsv(): Uint8Array;
    // [now]
    exportVcd(): Uint8Array;
}
