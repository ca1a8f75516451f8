// SPDX-License-Identifier: GPL-3.0-or-later
// The page's engine under node, driven as the page drives it: the blink lesson
// by palette clicks and pointer events, documents in and out, and every
// example's run against the native runner's report.
//   node engine_test.mjs ENGINE.js EXAMPLES_DIR [NATIVE_RUNNER]
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [enginePath, examples, nativeRunner] = process.argv.slice(2);
if (!enginePath || !existsSync(enginePath)) {
    console.log(`SKIP: ${enginePath} is not built (make wasm)`);
    process.exit(0);
}
const { default: createEngineModule } = await import(pathToFileURL(path.resolve(enginePath)).href);
// The module is built for the page, which fetches its .wasm; node is handed the bytes.
const module = await createEngineModule({
    wasmBinary: readFileSync(enginePath.replace(/\.js$/, '.wasm')),
});

// A program file's lines as the page's editor would hold them.
function programLines(file) {
    const bytes = readFileSync(file);
    let text;
    try {
        text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
    } catch {
        text = new TextDecoder('gb18030').decode(bytes);
    }
    const lines = text.split(/\r\n|\n|\r/);
    if (lines.length && lines[lines.length - 1] === '') lines.pop();
    return lines;
}

const failures = [];
function check(name, fn) {
    try {
        fn();
        console.log(`ok   ${name}`);
    } catch (e) {
        failures.push(name);
        console.log(`FAIL ${name}\n${e.stack ?? e}`);
    }
}

function click(engine, x, y) {
    engine.pointerDown(x, y, 0, 1, 0);
    engine.pointerUp(x, y, 0, 0, 0);
}

function ledOf(engine) {
    return engine.parts().find((p) => p.className === 'AnodeLed');
}

check('the blink lesson: place, wire PB0 by clicks, run, the LED blinks', () => {
    const e = new module.Engine(900, 600);
    try {
        const items = e.paletteItems();
        assert.equal(items.length, 43);
        assert.deepEqual(e.groupCaptions().length, 4);
        for (const item of items) {
            const icon = e.paletteIcon(item.icon);
            assert.ok(icon && icon.list[0] === 0x4c575244 && icon.crop.w > 0, `icon of ${item.name}`);
        }
        assert.equal(e.paletteIcon(999), null);
        const slot = (name) => items.find((i) => i.name === name).slot;
        assert.equal(e.paletteClick(slot('单片机MCU')), true);
        assert.equal(e.paletteClick(slot('发光二极管LED3')), true);
        assert.equal(e.paletteClick(slot('单片机MCU')), false, 'a taken slot places nothing');
        assert.equal(e.paletteItems()[slot('单片机MCU')].placed, true);

        const [mcu, led] = e.parts();
        assert.equal(mcu.className, 'Microcontroller');
        for (const p of [mcu, led]) {
            assert.ok(p.x >= 0 && p.y >= 0 && p.x + p.width <= 900 && p.y + p.height <= 600,
                `${p.className} placed in view: ${JSON.stringify(p)}`);
        }
        const pb0 = mcu.pins.find((p) => p.label === 'PB0');
        assert.ok(pb0, 'the microcontroller has a PB0 pin');
        click(e, pb0.x, pb0.y);
        click(e, led.pins[0].x, led.pins[0].y);
        assert.equal(e.refusal(), '');
        const wired = new TextDecoder().decode(e.saveDps());
        assert.match(wired, /<SRCT>0<\/SRCT>\r\n\s*<SRCI>13<\/SRCI>\r\n\s*<DSTT>1<\/DSTT>\r\n\s*<DSTI>0<\/DSTI>/);

        // The wire is one undo step; redo brings it back.
        assert.equal(e.undo(), true);
        assert.doesNotMatch(new TextDecoder().decode(e.saveDps()), /<SRCI>/);
        assert.equal(e.redo(), true);
        assert.equal(new TextDecoder().decode(e.saveDps()), wired);

        e.setProgram(programLines(path.join(examples, 'blink.txt')));
        assert.deepEqual(e.checkProgram().filter((f) => f.severity === 'error'), []);
        e.run();
        assert.deepEqual(e.buttons(), { run: false, pause: true, cont: false, stop: true, step: false });
        assert.deepEqual(e.messages(), ['开始']);

        const first = e.frame();
        assert.ok(first, 'a first frame');
        assert.equal(first.list[0], 0x4c575244);
        assert.deepEqual(first.damage, [], 'a first frame is painted whole');
        const firstCopy = first.list.slice();
        // Lit and unlit in turn, 52 or 53 ticks each as PB0 is high or low.
        let lit = ledOf(e).state.Lit;
        const runs = [];
        let run = 0;
        let framesWhenUnchanged = 0;
        for (let t = 0; t < 400; ++t) {
            e.tick(1);
            const now = ledOf(e).state.Lit;
            const frame = e.frame();
            if (now !== lit) {
                assert.ok(frame, `the LED's change at tick ${e.tickCount()} gives a new frame`);
                // Only the LED's rectangle is painted again, a pixel around it.
                const l = ledOf(e);
                assert.deepEqual(frame.damage, [l.x - 1, l.y - 1, l.width + 3, l.height + 3],
                    `the damage of the LED's change at tick ${e.tickCount()}`);
                runs.push(run);
                run = 0;
                lit = now;
            } else if (frame) {
                ++framesWhenUnchanged;
            }
            ++run;
        }
        assert.ok(runs.length >= 6, `the LED changed ${runs.length} times in 400 ticks`);
        for (const r of runs.slice(1)) assert.ok(r === 52 || r === 53, `a run of ${r} ticks`);
        assert.equal(framesWhenUnchanged, 0, 'no frame while nothing changed');
        // Back to the first tick's look (unlit), the frame is the first one again.
        assert.equal(ledOf(e).state.Lit, 0);
        assert.deepEqual(e.frame(true).list.slice(), firstCopy);
        assert.deepEqual(e.frame(true).damage, [], 'a forced frame is painted whole');

        e.stop();
        e.tick(1);
        assert.equal(e.buttons().run, true);
        assert.deepEqual(e.messages(), ['开始', '结束']);
    } finally {
        e.delete();
    }
});

check('advance runs the ticks the chosen rate owes, holding a stall to 200 ms', () => {
    const e = new module.Engine(640, 480);
    try {
        e.setTickRate(100);
        assert.equal(e.advance(16), 1);
        assert.equal(e.advance(16), 2); // 0.6 owed from before
        assert.equal(e.advance(60000), 20);
        e.setTickRate(0);
        assert.equal(e.advance(10), 10);
        assert.equal(e.tickCount(), 33);
    } finally {
        e.delete();
    }
});

check('HOUR, MINUTE and SECOND read the time of day the page sets', () => {
    const e = new module.Engine(640, 480);
    try {
        e.paletteClick(e.paletteItems().find((i) => i.name === '单片机MCU').slot);
        e.setProgram(['0 REM "VAREDUD"', '10 REM "PRINT HOUR"', '20 REM "PRINT MINUTE"',
            '30 REM "PRINT SECOND"', '40 REM "END"']);
        e.setTimeOfDay(14, 10, 5);
        e.run();
        e.tick(10);
        assert.deepEqual(e.messages().slice(1, 4), ['> 14 <', '> 10 <', '> 5 <']);
        e.setTimeOfDay(99, -1, 30);
        e.run();
        e.tick(10);
        assert.deepEqual(e.messages().slice(1, 4), ['> 23 <', '> 0 <', '> 30 <'], 'each part kept in its range');
    } finally {
        e.delete();
    }
});

check('documents: an example loads and saves byte for byte; a broken one is refused', () => {
    const e = new module.Engine(640, 480);
    try {
        const bytes = readFileSync(path.join(examples, 'blink.dps'));
        const r = e.loadDps(bytes);
        assert.deepEqual(r, { ok: true, error: '', notice: '' });
        assert.deepEqual(Buffer.from(e.saveDps()), bytes);
        assert.equal(e.parts().length, 2);
        assert.equal(e.canUndo(), false, 'a loaded document starts a fresh history');

        for (const broken of ['<VEVUZA><COMP>', 'not a document', '']) {
            const refused = e.loadDps(new TextEncoder().encode(broken));
            assert.equal(refused.ok, false, `${JSON.stringify(broken)} refused`);
            assert.notEqual(refused.error, '');
            assert.equal(e.parts().length, 2, 'the circuit stays as it was');
        }
    } finally {
        e.delete();
    }
});

check('a file that is not a circuit is refused with the reason and the name the desktop gives', () => {
    const e = new module.Engine(640, 480);
    try {
        e.loadDps(readFileSync(path.join(examples, 'blink.dps')));
        const cases = [
            ['<html><body>笔记</body></html>', 'notes.dps', '文件中缺少COMP或CONN元素，不是单片机仿真文件。'],
            ['\x89PNG\r\n\x1a\n', 'picture.dps', '文件不是格式正确的XML文档（第1行第1列）：根元素之前有文本'],
        ];
        for (const [text, name, reason] of cases) {
            const r = e.loadDps(new TextEncoder().encode(text), name);
            assert.deepEqual(r, { ok: false, error: `无法读取单片机仿真文件${name}：\n${reason}`, notice: '' });
        }
        // Unnamed, as before: the reason still follows the colon.
        const r = e.loadDps(new TextEncoder().encode(cases[0][0]));
        assert.equal(r.error, `无法读取单片机仿真文件：\n${cases[0][2]}`);
        assert.equal(e.parts().length, 2, 'the circuit stays as it was');
    } finally {
        e.delete();
    }
});

check("text is laid out with the page's measurements once it gives them, and pictures follow", () => {
    const e = new module.Engine(900, 600);
    const asked = [];
    try {
        e.loadDps(readFileSync(path.join(examples, 'blink.dps')));
        const model = e.frame(true).list.slice();
        module.setTextMeasure({
            height(role, size, bold) {
                asked.push([role, size, bold]);
                return 40;
            },
            advance: (role, size, bold, text) => 10 * text.length,
        });
        const measured = e.frame(true).list.slice();
        assert.ok(asked.length > 0, 'the chip name is placed by the height the page gives');
        assert.deepEqual(asked[0], [0, 12, true], "the chip's name: Song face, 12 points, bold");
        assert.notDeepEqual(measured, model, 'the picture built with the model is laid out again');
        const count = asked.length;
        e.frame(true);
        assert.equal(asked.length, count, 'each font is asked once');
        module.setTextMeasure(null);
        assert.deepEqual(e.frame(true).list.slice(), model, 'null brings the model back');
    } finally {
        module.setTextMeasure(null);
        e.delete();
    }
});

check('selection: a double-click on a part asks to delete it, and deleting is one step', () => {
    const e = new module.Engine(900, 600);
    try {
        e.loadDps(readFileSync(path.join(examples, 'blink.dps')));
        const led = ledOf(e);
        const x = led.x + Math.floor(led.width / 2), y = led.y + Math.floor(led.height / 2);
        click(e, x, y);
        assert.equal(e.doubleClick(x, y, 0), 'deletePart');
        e.pointerUp(x, y, 0, 0, 0);
        assert.equal(e.deleteQuestion(), '删除元件');
        e.deleteSelection();
        assert.equal(e.parts().length, 1);
        assert.doesNotMatch(new TextDecoder().decode(e.saveDps()), /<SRCI>/, 'its wire went with it');
        e.undo();
        assert.equal(e.parts().length, 2);
        assert.deepEqual(Buffer.from(e.saveDps()), readFileSync(path.join(examples, 'blink.dps')));
    } finally {
        e.delete();
    }
});

check('a double-click on a wire asks for its style; the answer restyles or deletes it', () => {
    const e = new module.Engine(900, 600);
    try {
        e.loadDps(readFileSync(path.join(examples, 'blink.dps')));
        const text = () => new TextDecoder().decode(e.saveDps());
        const before = text();
        assert.equal(e.wireStyleChoice(), -1, 'no wire asked about');
        const askAboutWire = () => {
            click(e, 300, 301); // on the wire's bend between (393, 301) and (224, 301)
            assert.equal(e.doubleClick(300, 301, 0), 'wireStyle');
            e.pointerUp(300, 301, 0, 0, 0);
        };
        askAboutWire();
        assert.notEqual(e.wireStyleChoice(), 1);
        e.applyWireStyle(1, false);
        assert.notEqual(text(), before, 'restyled');
        // Asked again, the dialog opens on the style the wire has now.
        askAboutWire();
        assert.equal(e.wireStyleChoice(), 1);
        assert.equal(e.undo(), true);
        assert.equal(text(), before);
        e.applyWireStyle(0, true);
        assert.doesNotMatch(text(), /<SRCI>/, 'deleted');
    } finally {
        e.delete();
    }
});

check('a part dragged by the pointer moves with its wire, holds the run still, and undoes', () => {
    const e = new module.Engine(900, 600);
    try {
        const original = readFileSync(path.join(examples, 'blink.dps'));
        e.loadDps(original);
        const led = ledOf(e);
        const x = led.x + Math.floor(led.width / 2), y = led.y + Math.floor(led.height / 2);
        e.pointerDown(x, y, 0, 1, 0);
        for (let k = 1; k <= 8; ++k) e.pointerMove(x + 5 * k, y - 5 * k, 1, 0);
        assert.equal(e.advance(100), 0, 'no ticks while a part is dragged');
        e.pointerUp(x + 40, y - 40, 0, 0, 0);
        assert.equal(e.refusal(), '');
        const moved = ledOf(e);
        assert.deepEqual([moved.x - led.x, moved.y - led.y], [40, -40]);
        assert.match(new TextDecoder().decode(e.saveDps()), /<SRCI>13<\/SRCI>/, 'the wire stays');
        assert.ok(e.advance(100) > 0, 'ticks again once dropped');
        assert.equal(e.undo(), true);
        assert.deepEqual(Buffer.from(e.saveDps()), original);
    } finally {
        e.delete();
    }
});

check('Escape gives up a wire whose first pin waits', () => {
    const e = new module.Engine(900, 600);
    try {
        e.loadDps(readFileSync(path.join(examples, 'blink.dps')));
        const pin = e.parts()[0].pins[0];
        click(e, pin.x, pin.y);
        const waiting = e.frame().list.slice();
        assert.equal(e.key('Escape', 0), true);
        assert.ok(e.frame(), 'the mark of the waiting pin goes');
        assert.equal(e.key('Escape', 0), false, 'nothing left to give up');
        click(e, pin.x, pin.y);
        assert.deepEqual(e.frame().list.slice(), waiting, 'the first pin waits again, marked as before');
        assert.doesNotMatch(new TextDecoder().decode(e.saveDps()), /<SRCI>0<\/SRCI>/, 'and no wire was made');
    } finally {
        e.delete();
    }
});

check('while a program runs, a push button is held by the pointer and a switch thrown by a click', () => {
    const e = new module.Engine(900, 600);
    try {
        e.loadDps(readFileSync(path.join(examples, 'button_switch.dps')));
        e.setProgram(programLines(path.join(examples, 'button_switch.txt')));
        e.run();
        e.tick(5);
        const part = (name) => e.parts().find((p) => p.name === name);
        const centre = (p) => [p.x + Math.floor(p.width / 2), p.y + Math.floor(p.height / 2)];
        const [bx, by] = centre(part('S1'));
        e.pointerDown(bx, by, 0, 1, 0);
        e.tick(5);
        assert.equal(part('S1').state.Closed, 1, 'held down');
        e.pointerUp(bx, by, 0, 0, 0);
        e.tick(5);
        assert.equal(part('S1').state.Closed, 0, 'let go');
        const [sx, sy] = centre(part('K0'));
        click(e, sx, sy);
        e.tick(5);
        assert.equal(part('K0').state.Closed, 1, 'thrown');
        assert.equal(e.buttons().stop, true, 'the program still runs');
    } finally {
        e.delete();
    }
});

check('zoomed in at a pin, the pin stays under the pointer and still takes a wire', () => {
    const e = new module.Engine(400, 300);
    try {
        e.loadDps(readFileSync(path.join(examples, 'blink.dps')));
        const pin = () => e.parts()[0].pins[0];
        const { x, y } = pin();
        e.zoomAt(2, x, y);
        assert.equal(e.view().zoom, 2);
        assert.ok(Math.abs(pin().x - x) <= 1 && Math.abs(pin().y - y) <= 1, JSON.stringify([pin(), x, y]));
        click(e, pin().x, pin().y);
        e.zoomAt(10, 0, 0);
        assert.equal(e.view().zoom, 4, 'clamped');
        e.scrollTo(-50, 1e9);
        const v = e.view();
        assert.equal(v.scrollX, 0);
        assert.equal(v.scrollY, Math.max(0, v.height - 300));
        e.zoomAt(1, 0, 0);
        e.scrollTo(0, 0);
        click(e, e.parts()[1].pins[0].x, e.parts()[1].pins[0].y);
        assert.equal(e.refusal(), '');
        assert.match(new TextDecoder().decode(e.saveDps()), /<SRCI>0<\/SRCI>/, 'wired across zooms');
    } finally {
        e.delete();
    }
});

if (nativeRunner) {
    const names = readdirSync(examples).filter((n) => n.endsWith('.dps')).map((n) => n.slice(0, -4));
    for (const name of names) {
        const dps = path.join(examples, `${name}.dps`);
        const txt = path.join(examples, `${name}.txt`);
        if (!existsSync(txt)) continue;
        check(`example ${name}: the report at tick 3000 is the native runner's`, () => {
            const native = spawnSync(nativeRunner, [dps, txt, '--ticks', '3000'], {
                encoding: 'utf8',
                maxBuffer: 64 << 20,
            });
            assert.equal(native.status, 0, native.stderr);
            const e = new module.Engine(900, 600);
            try {
                assert.equal(e.loadDps(readFileSync(dps)).ok, true);
                e.setProgram(programLines(txt));
                assert.equal(e.runnerJson(3000), native.stdout);
                assert.equal(e.tickCount(), 0, "the engine's own run is left alone");
            } finally {
                e.delete();
            }
        });
    }
}

if (failures.length) {
    console.log(`${failures.length} failed: ${failures.join('; ')}`);
    process.exit(1);
}
