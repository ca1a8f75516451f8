// SPDX-License-Identifier: GPL-3.0-or-later
// The page's sound: what the run played (notes for the SoundFont synthesiser,
// speech clips) handed to WebAudio as each frame drains it from the engine.
// The engine has already timed every tune and clip in simulated time, so a
// page with no sound, or one still loading it, runs a program exactly as one
// that plays it. The synthesiser, its SoundFont and the clips are fetched when
// a program first makes a sound, never with the page.
import type { Engine, SoundEvent } from '../engine/engine_api';
import type { Synth } from './synth';

// What the student is told, quietly beside the speed choice, while the page
// cannot play sound (no audio, none allowed yet, or the synthesiser failed).
export const NoSoundNote = '无法播放声音';

// How far ahead of the audio clock a frame's events are placed: enough that a
// frame's first event is never already in the past when it reaches the thread
// that plays it.
const LeadSeconds = 0.05;

// The clip files the build lays out beside the page, by the clip's name
// ("M_07WAV" is M_07.wav); other names are nothing the run can ask for.
export function clipFile(name: string): string | null {
    const m = /^([A-Z]{1,2}_[A-Z0-9]{1,8})WAV$/.exec(name);
    return m ? `voice/${m[1]}.wav` : null;
}

// A message that sets a channel up (controller, program, pitch bend) rather
// than sounding a note: kept while the synthesiser loads, so the notes after
// it still sound with the instrument the program chose.
function setsChannel(status: number): boolean {
    const type = status & 0xf0;
    return type === 0xb0 || type === 0xc0 || type === 0xe0;
}

// The tests' record keeps the last few thousand.
function keepLast<T>(list: T[], item: T): void {
    list.push(item);
    if (list.length > 4096) list.splice(0, list.length - 4096);
}

const AllNotesOff = 123;
const Sustain = 64;

// Every note on every channel released; with the pedal released too.
function notesOff(pedalToo: boolean): number[][] {
    const messages: number[][] = [];
    for (let ch = 0; ch < 16; ++ch) {
        if (pedalToo) messages.push([0xb0 | ch, Sustain, 0]);
        messages.push([0xb0 | ch, AllNotesOff, 0]);
    }
    return messages;
}

type Stage = 'idle' | 'loading' | 'ready' | 'failed';

type SynthModule = typeof import('./synth');

export class PageSound {
    // What reached the synthesiser and the clip channel, newest last, for the tests.
    readonly heard: number[][] = [];
    readonly clips: string[] = [];
    private ctx: AudioContext | null = null;
    private noContext = false;
    private stage: Stage = 'idle';
    private synth: Synth | null = null;
    private waiting: number[][] = [];
    private lastMs = 0;
    private readonly buffers = new Map<string, Promise<AudioBuffer | null>>();
    private clipChain: Promise<void> = Promise.resolve();
    private clipSource: AudioBufferSourceNode | null = null;

    // `base` is the URL of the folder holding the sound files; `note` shows
    // the quiet note ("" hides it).
    constructor(
        private readonly base: string,
        private readonly note: (text: string) => void,
    ) {
        // A browser starts audio only after the student did something on the
        // page: a context made earlier waits for the next press or key.
        const wake = () => {
            if (this.ctx?.state === 'suspended') void this.ctx.resume().then(() => this.showState());
        };
        document.addEventListener('pointerdown', wake, true);
        document.addEventListener('keydown', wake, true);
    }

    // Whether notes reach the synthesiser yet (for the tests).
    get synthReady(): boolean {
        return this.stage === 'ready';
    }

    // Called in the 运行 click, a user gesture: a program that will play gets
    // its context started there and the synthesiser loading before its first
    // note, rather than losing that note to the loading.
    prepare(program: string): void {
        if (!/PLAY|VOICE|CLOCK/i.test(program)) return;
        const ctx = this.context();
        if (ctx && /PLAY/i.test(program)) this.loadSynth(ctx);
    }

    // The frame's share: what the engine played since the last frame, placed
    // on the audio clock as far apart as the ticks that played it.
    follow(engine: Engine, wallMsPerTick: number): void {
        const events = engine.soundEvents();
        const startMs = this.lastMs;
        this.lastMs = engine.tickCount();
        // A run's end resets the output whether or not it played anything:
        // only a note or a clip wants sound.
        if (!this.ctx && !events.some((e) => e.kind === 'midi' || e.kind === 'clip')) return;
        const ctx = this.context();
        if (!ctx) return;
        if (ctx.state !== 'running') {
            // Nothing can sound now; what would have is dropped, not saved up
            // to burst out later. The synthesiser still loads on first use.
            this.showState();
            if (events.some((e) => e.kind === 'midi')) this.loadSynth(ctx);
            return;
        }
        const base = ctx.currentTime + LeadSeconds;
        const at = (e: SoundEvent) => base + (Math.max(0, e.timeMs - startMs) * wallMsPerTick) / 1000;
        for (const e of events) {
            if (e.kind === 'midi') this.midi(ctx, [e.status, e.data1, e.data2], at(e));
            else if (e.kind === 'clip') this.clip(ctx, e.name, at(e));
            else for (const m of notesOff(e.kind === 'silence')) this.send(m, at(e));
        }
    }

    // A new engine: its time starts again from 0 and nothing of the old run
    // may go on sounding.
    reset(): void {
        this.lastMs = 0;
        this.waiting = [];
        if (!this.ctx) return;
        for (const m of notesOff(true)) this.send(m, this.ctx.currentTime);
        this.cutClip(this.ctx.currentTime);
    }

    private context(): AudioContext | null {
        if (this.ctx || this.noContext) return this.ctx;
        try {
            if (typeof AudioContext !== 'function') throw new Error('no AudioContext');
            this.ctx = new AudioContext();
            this.ctx.addEventListener('statechange', () => this.showState());
            if (this.ctx.state === 'suspended') void this.ctx.resume().catch(() => undefined);
        } catch {
            this.noContext = true;
        }
        this.showState();
        return this.ctx;
    }

    private showState(): void {
        const fine = this.ctx !== null && this.ctx.state === 'running' && this.stage !== 'failed';
        this.note(fine ? '' : NoSoundNote);
    }

    private midi(ctx: AudioContext, message: number[], time: number): void {
        this.loadSynth(ctx);
        if (this.synth) this.send(message, time);
        else if (this.stage === 'loading' && setsChannel(message[0] ?? 0)) {
            this.waiting.push(message);
        }
    }

    private send(message: number[], time: number): void {
        if (!this.synth) return;
        this.synth.send(message, time);
        keepLast(this.heard, message);
    }

    private loadSynth(ctx: AudioContext): void {
        if (this.stage !== 'idle') return;
        this.stage = 'loading';
        const load = async () => {
            const [module, soundFont] = await Promise.all([
                import(new URL('synth.js', this.base).href) as Promise<SynthModule>,
                fetch(new URL('TimGM6mb.sf2', this.base)).then((r) => {
                    if (!r.ok) throw new Error(`TimGM6mb.sf2: ${r.status}`);
                    return r.arrayBuffer();
                }),
            ]);
            return module.createSynth(ctx, this.base, soundFont);
        };
        load().then(
            (synth) => {
                this.synth = synth;
                this.stage = 'ready';
                for (const m of this.waiting) this.send(m, ctx.currentTime);
                this.waiting = [];
                this.showState();
            },
            (e: unknown) => {
                console.error(`the synthesiser: ${e instanceof Error ? e.message : String(e)}`);
                this.stage = 'failed';
                this.waiting = [];
                this.showState();
            },
        );
    }

    private clipBuffer(ctx: AudioContext, file: string): Promise<AudioBuffer | null> {
        let buffer = this.buffers.get(file);
        if (!buffer) {
            buffer = fetch(new URL(file, this.base))
                .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(`${file}: ${r.status}`))))
                .then((bytes) => ctx.decodeAudioData(bytes))
                .catch((e: unknown) => {
                    console.error(`the clip ${file}: ${e instanceof Error ? e.message : String(e)}`);
                    return null;
                });
            this.buffers.set(file, buffer);
        }
        return buffer;
    }

    // One channel, as on the desktop: a clip cuts the one playing. Clips start
    // in the order the run asked for them, even when an earlier one is still
    // being fetched.
    private clip(ctx: AudioContext, name: string, time: number): void {
        const file = clipFile(name);
        if (!file) return;
        keepLast(this.clips, name);
        const buffer = this.clipBuffer(ctx, file);
        this.clipChain = this.clipChain.then(async () => {
            const data = await buffer;
            if (!data) return;
            const when = Math.max(time, ctx.currentTime);
            this.cutClip(when);
            // A clip that arrives after a later one was asked for still
            // starts, and is cut at once by that one.
            const source = ctx.createBufferSource();
            source.buffer = data;
            source.connect(ctx.destination);
            source.start(when);
            this.clipSource = source;
        });
    }

    private cutClip(when: number): void {
        try {
            this.clipSource?.stop(when);
        } catch {
            // already stopped
        }
        this.clipSource = null;
    }
}
