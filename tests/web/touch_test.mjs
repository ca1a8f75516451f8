// SPDX-License-Identifier: GPL-3.0-or-later
// The page on a tablet: chromium emulating a touch screen at 1024x768, used by
// fingers (taps, drags, pinches, long presses as the browser's touch input
// delivers them), then on a narrow screen. The wire style dialog is used by
// mouse here too, being the page's and not the touch screen's.
//   node touch_test.mjs --engine DIR --out DIR
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { pageTest, redPixels, sourceDir } from './browser.mjs';

const { out, open } = await pageTest('touch_test.mjs');

let opened;
let page;
let cdp;

before(async () => {
    opened = await open({ width: 1024, height: 768, hasTouch: true, isMobile: true });
    page = opened.page;
    cdp = await opened.browser.context.newCDPSession(page);
});

after(async () => {
    await opened?.close();
});

const hook = (f, arg) => page.evaluate(f, arg);
const parts = () => hook(() => window.vevuzaPage.engine().parts());
const view = () => hook(() => window.vevuzaPage.engine().view());
const circuitText = () => hook(() => new TextDecoder().decode(window.vevuzaPage.engine().saveDps()));

// Fingers as the touch screen reports them, in the page's pixels: each call
// is one event with every finger then down.
const touch = (type, fingers) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: fingers.map((p, id) => ({ x: p.x, y: p.y, id })) });
const between = (a, b, t) => ({ x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t });
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// Fingers that go down at `from`, slide to `to` in steps, and lift.
async function slide(from, to, steps = 10) {
    await touch('touchStart', from);
    for (let i = 1; i <= steps; ++i) await touch('touchMove', from.map((a, k) => between(a, to[k], i / steps)));
    await touch('touchEnd', []);
}

// A finger takes a moment to travel between targets; chromium's tap
// detection, fed events back to back, may otherwise miss a tap's click.
async function tap(locator) {
    await pause(100);
    const box = await locator.boundingBox();
    assert.ok(box, 'the target is on the screen');
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// Canvas client coordinates (the engine's) to the page's pixels.
async function onCanvas(p) {
    const box = await page.locator('#circuit').boundingBox();
    return { x: box.x + p.x, y: box.y + p.y };
}

async function place(group, caption) {
    await tap(page.getByRole('button', { name: group, exact: true }));
    await tap(page.locator('.palette-item', { hasText: caption }));
}

const blink = ['0 REM "VAREDUD"', '10 REM "DDRB 1"', '20 REM "PORTB 1"', '30 REM "WAIT 50"', '40 REM "PORTB 0"', '50 REM "WAIT 50"', '60 REM "GOTO 20"'];
const ledOf = async () => (await parts()).find((p) => p.className === 'AnodeLed');

// Runs until the LED is as wanted and pauses by a tap (again, should the
// tap come late on a busy machine and find it changed), then counts its red
// pixels once the canvas has caught up.
async function redWhenLit(lit) {
    for (let attempt = 0; ; ++attempt) {
        await page.waitForFunction((want) => window.vevuzaPage.engine().parts().find((p) => p.className === 'AnodeLed')?.state.Lit === want, lit, { timeout: 20000 });
        await tap(page.locator('#pause'));
        await page.waitForFunction(() => !document.getElementById('continue').disabled);
        if ((await ledOf()).state.Lit === lit || attempt === 5) break;
        await tap(page.locator('#continue'));
    }
    await hook(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    return redPixels(page, await ledOf());
}

test('the first lesson by touch: tap the palette, drag a part and a wire, tap 运行, the LED blinks', async () => {
    assert.equal(await hook(() => matchMedia('(pointer: coarse)').matches), true, 'the page sees a touch screen');
    await place('其它元件', '单片机MCU');
    await place('输出元件', '发光二极管LED3');
    assert.deepEqual((await parts()).map((p) => p.className).sort(), ['AnodeLed', 'Microcontroller']);

    // A finger on the LED's body carries it down the canvas.
    const led = await ledOf();
    const grip = await onCanvas({ x: led.x + led.width / 2, y: led.y + led.height / 2 });
    await slide([grip], [{ x: grip.x, y: grip.y + 80 }]);
    const moved = await ledOf();
    assert.ok(Math.abs(moved.y - led.y - 80) <= 10 && Math.abs(moved.x - led.x) <= 10, `moved from ${led.x},${led.y} to ${moved.x},${moved.y}`);

    // A finger drawn from PB0 to the LED's pin lays the wire.
    const mcu = (await parts()).find((p) => p.className === 'Microcontroller');
    const from = await onCanvas(mcu.pins.find((p) => p.label === 'PB0'));
    const to = await onCanvas(moved.pins[0]);
    const unwired = await circuitText();
    await slide([from], [to]);
    assert.equal(await page.textContent('#refusal'), '');
    assert.notEqual(await circuitText(), unwired, 'a wire was laid');

    await tap(page.locator('#editor .cm-content'));
    await page.keyboard.type(blink.join('\n'));
    assert.deepEqual(await hook(() => window.vevuzaPage.app.programLines()), blink);
    await page.selectOption('#speed', '100');
    await tap(page.locator('#run'));

    const lit = await redWhenLit(1);
    await page.screenshot({ path: path.join(out, 'touch_blink_lit.png') });
    await tap(page.locator('#continue'));
    const unlit = await redWhenLit(0);
    assert.ok(lit > 200 && unlit < 20, `red pixels on the LED: lit ${lit}, unlit ${unlit}`);
    await tap(page.locator('#stop'));
    await page.waitForFunction(() => !document.getElementById('run').disabled);
});

// The wire the first test laid from PB0 up to the LED's pin: its middle while
// it runs straight, and a point just before the LED on the level it ends at
// (on the wire once it bends there).
async function wirePoints() {
    const all = await parts();
    const a = all.find((p) => p.className === 'Microcontroller').pins.find((p) => p.label === 'PB0');
    const b = all.find((p) => p.className === 'AnodeLed').pins[0];
    // Between the two parts, 11 pixels below the straight wire (9 across it).
    const aside = between(a, b, 0.85);
    return {
        middle: await onCanvas(between(a, b, 0.5)),
        nearLed: await onCanvas({ x: b.x - 15, y: b.y }),
        aside: await onCanvas({ x: aside.x, y: aside.y + 11 }),
    };
}

const wireDialog = () => page.locator('dialog.wire-style');

async function shownWireDialog() {
    const d = wireDialog();
    await d.waitFor();
    return {
        title: await d.locator('h1').textContent(),
        legend: await d.locator('legend').textContent(),
        choices: await d.locator('label').allTextContents(),
        checked: await d.locator('input[type=radio]').evaluateAll((rs) => rs.findIndex((r) => r.checked)),
        buttons: await d.locator('button').allTextContents(),
    };
}

async function closeWireDialog(button) {
    await wireDialog().getByRole('button', { name: button, exact: true }).click();
    await wireDialog().waitFor({ state: 'detached' });
}

test('a double click on a wire opens the wire style dialog; its answer is one undo step', async () => {
    const original = await circuitText();
    const { middle, nearLed, aside } = await wirePoints();
    await page.mouse.dblclick(middle.x, middle.y);
    assert.deepEqual(await shownWireDialog(), {
        title: '连接线',
        legend: '请选择',
        choices: ['直线', '肘形水平', '肘形垂直'],
        checked: 0,
        buttons: ['确定', '取消', '删除'],
    });
    await page.screenshot({ path: path.join(out, 'wire_dialog.png') });
    await wireDialog().getByText('肘形水平').click();
    await page.keyboard.press('Escape');
    await wireDialog().waitFor({ state: 'detached' });
    assert.equal(await circuitText(), original, 'Esc changes nothing');

    await page.mouse.dblclick(middle.x, middle.y);
    await wireDialog().getByText('肘形垂直').click();
    await closeWireDialog('确定');
    const restyled = await circuitText();
    assert.notEqual(restyled, original);
    await page.screenshot({ path: path.join(out, 'wire_restyled.png') });
    // The dialog opens on the wire's style now.
    await page.mouse.dblclick(nearLed.x, nearLed.y);
    assert.equal((await shownWireDialog()).checked, 2);
    await closeWireDialog('取消');
    await page.click('#undo');
    assert.equal(await circuitText(), original, 'one 撤销 takes the restyle back');

    // A finger reaches the wire from further off than the mouse.
    await page.mouse.dblclick(aside.x, aside.y);
    await pause(200);
    assert.equal(await page.locator('dialog').count(), 0, 'the mouse missed the wire');
    for (let i = 0; i < 2; ++i) {
        await touch('touchStart', [aside]);
        await touch('touchEnd', []);
    }
    assert.equal((await shownWireDialog()).checked, 0);
    await closeWireDialog('取消');

    // By touch: a long press on the wire asks the same, and 删除 removes it.
    await touch('touchStart', [middle]);
    await pause(800);
    assert.equal((await shownWireDialog()).checked, 0);
    await touch('touchEnd', []);
    await closeWireDialog('删除');
    assert.notEqual(await circuitText(), original);
    assert.equal(await page.locator('dialog').count(), 0, 'the wire dialog is the only question');
    await tap(page.locator('#undo'));
    assert.equal(await circuitText(), original, 'one 撤销 brings the wire back');
});

test('a double tap on a part asks before deleting it', async () => {
    const mcu = (await parts()).find((p) => p.className === 'Microcontroller');
    const body = await onCanvas({ x: mcu.x + mcu.width / 2, y: mcu.y + mcu.height / 2 });
    const question = page.locator('dialog.question');
    for (const answer of ['取消', '删除']) {
        await touch('touchStart', [body]);
        await touch('touchEnd', []);
        await touch('touchStart', [body]);
        await touch('touchEnd', []);
        await question.waitFor();
        assert.equal(await question.locator('h1').textContent(), '删除元件');
        await question.getByRole('button', { name: answer, exact: true }).click();
        await question.waitFor({ state: 'detached' });
        assert.equal((await parts()).length, answer === '取消' ? 2 : 1, answer);
    }
    await tap(page.locator('#undo'));
    assert.equal((await parts()).length, 2);
});

// The circuit's wires as "part:pin part:pin", from the saved document.
async function wires() {
    const text = await circuitText();
    const ends = [...text.matchAll(/<SRCT>(\d+)<\/SRCT>\s*<SRCI>(\d+)<\/SRCI>\s*<DSTT>(\d+)<\/DSTT>\s*<DSTI>(\d+)<\/DSTI>/g)];
    return ends.map((m) => [`${m[1]}:${m[2]}`, `${m[3]}:${m[4]}`].sort().join(' ')).sort();
}

test('a finger drawn from a pin wires just that pin, whatever a tap left waiting', async () => {
    const mcu = (await parts()).find((p) => p.className === 'Microcontroller');
    const pin = async (label) => ({ name: `${mcu.index}:${mcu.pins.findIndex((p) => p.label === label)}`, at: await onCanvas(mcu.pins.find((p) => p.label === label)) });
    const [pb1, pb2, pb3, pb4, pb5] = await Promise.all(['PB1', 'PB2', 'PB3', 'PB4', 'PB5'].map(pin));
    const before = await wires();
    // PB1 tapped waits for a second pin; the drag from PB2 to PB3 is a wire of its own.
    await page.touchscreen.tap(pb1.at.x + 4, pb1.at.y - 3);
    await slide([pb2.at], [pb3.at]);
    assert.deepEqual(await wires(), [...before, `${pb2.name} ${pb3.name}`].sort());
    // A drag from a pin that ends on no pin lays nothing and leaves nothing waiting.
    const box = await page.locator('#circuit').boundingBox();
    await slide([pb4.at], [{ x: box.x + box.width - 60, y: pb4.at.y }]);
    await pause(400);
    await page.touchscreen.tap(pb5.at.x, pb5.at.y);
    assert.deepEqual(await wires(), [...before, `${pb2.name} ${pb3.name}`].sort());
    assert.equal(await page.locator('#touch-wire').isVisible(), false, 'the line the finger drew is gone');
    await tap(page.locator('#undo'));
    assert.deepEqual(await wires(), before);
});

test('two fingers pinch the zoom and pan the view, and the page itself never zooms', async () => {
    const box = await page.locator('#circuit').boundingBox();
    const c = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    assert.equal((await view()).zoom, 1);
    // Apart from 100 to 200 pixels: twice the zoom.
    await slide([{ x: c.x - 50, y: c.y }, { x: c.x + 50, y: c.y }], [{ x: c.x - 100, y: c.y }, { x: c.x + 100, y: c.y }]);
    const zoomed = await view();
    assert.ok(Math.abs(zoomed.zoom - 2) < 0.05, `zoom ${zoomed.zoom}`);
    assert.equal(await hook(() => window.visualViewport.scale), 1);
    // Both fingers sideways, as far as the view can scroll that way (the
    // diagram is small): it follows them.
    const room = zoomed.width - box.width - zoomed.scrollX;
    const dx = room > zoomed.scrollX ? -Math.min(60, room - 2) : Math.min(60, zoomed.scrollX - 2);
    assert.ok(Math.abs(dx) >= 20, `room to pan: ${JSON.stringify(zoomed)}`);
    await slide([{ x: c.x - 50, y: c.y }, { x: c.x + 50, y: c.y }], [{ x: c.x - 50 + dx, y: c.y }, { x: c.x + 50 + dx, y: c.y }]);
    const panned = await view();
    assert.equal(panned.zoom, zoomed.zoom);
    assert.ok(Math.abs(zoomed.scrollX - panned.scrollX - dx) <= 2, `moved ${dx}: scrolled from ${zoomed.scrollX} to ${panned.scrollX}`);
    await page.screenshot({ path: path.join(out, 'pinched.png') });

    // The zoom buttons: the middle one shows the zoom and takes it back to 100%.
    const zoomButton = (n) => page.locator(`#zoom button >> nth=${n}`);
    assert.deepEqual(await page.locator('#zoom button').allTextContents(), ['缩小', `${Math.round(panned.zoom * 100)}%`, '放大', '适合窗口']);
    await tap(zoomButton(1));
    assert.equal((await view()).zoom, 1);
    for (const [n, want] of [[2, 1.25], [2, 1.5], [0, 1.25], [0, 1], [0, 0.75]]) {
        await tap(zoomButton(n));
        assert.equal((await view()).zoom, want);
        assert.equal(await zoomButton(1).textContent(), `${want * 100}%`);
    }
    // 适合窗口: the diagram fits at no more than 100%, seen from its corner.
    await tap(zoomButton(3));
    const fitted = await view();
    assert.ok(fitted.zoom <= 1 && fitted.width <= box.width && fitted.height <= box.height, JSON.stringify(fitted));
    assert.deepEqual([fitted.scrollX, fitted.scrollY], [0, 0]);
    await tap(zoomButton(1));
});

test('while a program runs, a finger held on a push button holds it down', async () => {
    const examples = path.join(sourceDir, 'examples');
    await page.setInputFiles('#openFile', path.join(examples, 'button_switch.dps'));
    await page.waitForFunction(() => window.vevuzaPage.engine().parts().some((p) => p.name === 'S1'));
    await page.setInputFiles('#openProgramFile', path.join(examples, 'button_switch.txt'));
    await page.waitForFunction(() => window.vevuzaPage.app.programLines().length > 1);
    await tap(page.locator('#run'));
    await page.waitForFunction(() => window.vevuzaPage.engine().buttons().stop);
    const s1 = (await parts()).find((p) => p.name === 'S1');
    const v = await view();
    const at = await onCanvas({ x: (s1.x + s1.width / 2) * v.zoom - v.scrollX, y: (s1.y + s1.height / 2) * v.zoom - v.scrollY });
    const closed = (want) => page.waitForFunction((w) => window.vevuzaPage.engine().parts().find((p) => p.name === 'S1').state.Closed === w, want);
    await touch('touchStart', [at]);
    await closed(1);
    // Held past a long press: still down, and nothing asked.
    await pause(800);
    await closed(1);
    assert.equal(await page.locator('dialog').count(), 0);
    await touch('touchEnd', []);
    await closed(0);
    await tap(page.locator('#stop'));
    await page.waitForFunction(() => !document.getElementById('run').disabled);
});

test('every target a finger needs is at least 40 pixels across', async () => {
    await tap(page.getByRole('button', { name: '输入元件', exact: true }));
    const small = await hook(() =>
        [...document.querySelectorAll('#topbar button, .palette-header, .palette-group.open .palette-item, #zoom button')]
            .map((e) => ({ text: e.textContent, box: e.getBoundingClientRect() }))
            .filter(({ box }) => box.height < 40 || box.width < 40)
            .map(({ text, box }) => `${text}: ${box.width}x${box.height}`),
    );
    assert.deepEqual(small, []);
    // A screen this wide needs no circuit / program switch.
    assert.equal(await page.locator('#layout').isVisible(), false);
    await page.screenshot({ path: path.join(out, 'tablet.png') });
});

test('a narrow screen stacks the circuit over the program, and the switch shows either or both', async () => {
    await page.setViewportSize({ width: 600, height: 900 });
    const layout = page.locator('#layout');
    await layout.waitFor();
    assert.deepEqual(await layout.locator('button').allTextContents(), ['电路', '程序', '两者']);
    const boxes = () =>
        hook(() => Object.fromEntries(['canvas-area', 'palette', 'editor'].map((id) => [id, document.getElementById(id).getBoundingClientRect().toJSON()])));
    const shown = (b) => Object.entries(b).filter(([, r]) => r.width > 0 && r.height > 0).map(([id]) => id);

    const both = await boxes();
    assert.deepEqual(shown(both), ['canvas-area', 'palette', 'editor']);
    assert.ok(both['canvas-area'].bottom <= both.editor.top, 'the circuit stands over the program');
    assert.ok(both['canvas-area'].right <= 600 && both.editor.width > 500, 'nothing sticks out to the side');
    await page.screenshot({ path: path.join(out, 'narrow_both.png') });

    await tap(layout.getByText('电路'));
    const circuit = await boxes();
    assert.deepEqual(shown(circuit), ['canvas-area', 'palette']);
    assert.ok(circuit['canvas-area'].height > both['canvas-area'].height * 1.5);
    // The engine draws for the canvas's new size.
    await page.waitForFunction((h) => document.getElementById('circuit').clientHeight === h, Math.floor(circuit['canvas-area'].height));
    await page.screenshot({ path: path.join(out, 'narrow_circuit.png') });

    await tap(layout.getByText('程序'));
    const program = await boxes();
    assert.deepEqual(shown(program), ['editor']);
    assert.ok(program.editor.height > both.editor.height * 1.5);
    await page.screenshot({ path: path.join(out, 'narrow_program.png') });

    // The on-screen keyboard takes the lower part of the screen: the page
    // fits what is left and the line being typed stays in view.
    await tap(page.locator('#editor .cm-content'));
    await page.keyboard.press('Control+End');
    for (let i = 0; i < 30; ++i) await page.keyboard.type(`\n${70 + 10 * i} REM "NOP"`);
    await page.setViewportSize({ width: 600, height: 450 });
    await page.waitForFunction(() => document.body.getBoundingClientRect().height <= 450);
    await hook(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const inView = await hook((text) => {
        const line = [...document.querySelectorAll('#editor .cm-line')].find((l) => l.textContent === text);
        if (!line) return false;
        const scroller = document.querySelector('#editor .cm-scroller').getBoundingClientRect();
        const r = line.getBoundingClientRect();
        return r.top >= scroller.top - 1 && r.bottom <= scroller.bottom + 1 && r.bottom <= window.innerHeight;
    }, '360 REM "NOP"');
    assert.ok(inView, 'the line being typed is in view');
    await page.screenshot({ path: path.join(out, 'narrow_keyboard.png') });

    await tap(layout.getByText('两者'));
    assert.deepEqual(shown(await boxes()), ['canvas-area', 'palette', 'editor']);
});
