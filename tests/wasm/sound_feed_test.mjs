// SPDX-License-Identifier: GPL-3.0-or-later
// What the page's engine hands the page to play, drained a few ticks at a
// time as frames would: the same notes at the same times as the runner logs,
// nothing lost or repeated between drains, and every note cut where the
// output was reset, so nothing is left sounding after a tune or a run ends.
//   node sound_feed_test.mjs ENGINE.js
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { test } from 'node:test';

const [enginePath] = process.argv.slice(2);
if (!enginePath || !existsSync(enginePath)) {
    console.log(`SKIP: ${enginePath} is not built (make wasm)`);
    process.exit(0);
}
const { default: createEngineModule } = await import(pathToFileURL(path.resolve(enginePath)).href);
const module = await createEngineModule({ wasmBinary: readFileSync(enginePath.replace(/\.js$/, '.wasm')) });

function withEngine(program, f) {
    const e = new module.Engine(640, 480);
    try {
        e.paletteClick(e.paletteItems().find((i) => i.name === '单片机MCU').slot);
        e.setProgram(['0 REM "VAREDUD"', ...program]);
        f(e);
    } finally {
        e.delete();
    }
}

// Ticks in uneven steps, draining after each as the page's frames do.
function drainWhile(e, ticks) {
    const events = [];
    for (let done = 0, step = 1; done < ticks; done += step, step = (step % 23) + 7) {
        e.tick(Math.min(step, ticks - done));
        events.push(...e.soundEvents());
    }
    return events;
}

const isNoteOn = (m) => m.kind === 'midi' && (m.status & 0xf0) === 0x90 && m.data2 > 0;
// Keys still held at each point, replayed the way a synthesiser would.
function heldAfter(events) {
    const held = new Set();
    for (const m of events) {
        if (isNoteOn(m)) held.add(`${m.status & 0xf}:${m.data1}`);
        else if (m.kind === 'midi' && ((m.status & 0xf0) === 0x80 || (m.status & 0xf0) === 0x90)) held.delete(`${m.status & 0xf}:${m.data1}`);
        else if (m.kind === 'notesOff' || m.kind === 'silence') held.clear();
    }
    return held;
}

test('a tune drained frame by frame is the runner\'s, and the run\'s end silences it', () => {
    withEngine(['10 REM "PLAY 14243414"', '20 REM "VOICEX 7"', '30 REM "END"'], (e) => {
        const runner = JSON.parse(e.runnerJson(4000)).events;
        e.run();
        const events = drainWhile(e, 4000);
        const midi = events.filter((m) => m.kind === 'midi');
        assert.deepEqual(
            midi.map((m) => [m.timeMs, m.status, m.data1, m.data2]),
            runner.filter((r) => r.kind === 'midi').map((r) => [r.timeMs, r.status, r.data1, r.data2]),
        );
        assert.equal(midi.filter(isNoteOn).length, 4);
        assert.deepEqual(events.filter((m) => m.kind === 'clip').map((m) => m.name), ['M_07WAV']);
        // The stream starts from a clean output and the run ends in silence.
        const first = events.findIndex(isNoteOn);
        assert.ok(events.slice(0, first).some((m) => m.kind === 'notesOff'));
        assert.equal(events.at(-1).kind, 'silence');
        // Times never run backwards, resets included.
        events.forEach((m, i) => i === 0 || assert.ok(m.timeMs >= events[i - 1].timeMs, JSON.stringify([events[i - 1], m])));
        assert.deepEqual(e.soundEvents(), [], 'a drained event is handed over once');
    });
});

test('a tune cut by 停止 leaves no note sounding, and a fresh tune sounds after the cut', () => {
    withEngine(['10 REM "PLAY F8F8F8"', '20 REM "END"'], (e) => {
        e.run();
        const before = drainWhile(e, 300);
        assert.ok(heldAfter(before).size > 0, 'a long note is sounding');
        e.stop();
        const after = drainWhile(e, 50);
        assert.equal(heldAfter([...before, ...after]).size, 0);
        assert.equal(after.filter(isNoteOn).length, 0);
        // The new tune's reset comes before its notes, not after, even when a
        // slow frame drains both at once.
        e.run();
        e.tick(300);
        const again = e.soundEvents();
        assert.ok(heldAfter([...before, ...after, ...again]).size > 0, JSON.stringify(again));
    });
});
