// SPDX-License-Identifier: GPL-3.0-or-later
// The browser edition's page in Debian's chromium, used by mouse and keyboard
// as a student uses it: what it opens with, then the first lesson's own
// circuit built from the palette, wired, programmed and run.
//   node page_test.mjs --engine DIR --out DIR
// --engine names the folder where the WebAssembly build left the engine module.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { pageTest, pauseWhenLed, redPixels, sourceDir } from './browser.mjs';

const { out, open } = await pageTest('page_test.mjs');

let opened;
let page;

before(async () => {
    opened = await open({ width: 1024, height: 768 });
    page = opened.page;
});

after(async () => {
    await opened?.close();
});

const hook = (f, arg) => page.evaluate(f, arg);
const parts = () => hook(() => window.vevuzaPage.engine().parts());

// A palette item by its caption, clicked after opening its group.
async function place(group, caption) {
    await page.getByRole('button', { name: group, exact: true }).click();
    await page.locator('.palette-item', { hasText: caption }).click();
}

// Canvas units to the page's pixels: the view shows the canvas at 100% from
// its top-left corner.
async function canvasPoint(x, y) {
    const box = await page.locator('#circuit').boundingBox();
    return { x: box.x + x, y: box.y + y };
}

test('the page opens with the buttons and the palette in Chinese', async () => {
    const buttons = await page.locator('#topbar button').allTextContents();
    assert.deepEqual(buttons, ['运行', '暂停', '继续', '停止', '单步', '撤销', '重做', '新建', '打开', '保存', '另存', '打开 VAREDUD', '保存 VAREDUD', '分享']);
    // Nothing runs yet: only 运行 is offered of the run controls.
    const enabled = await page.evaluate(() => ['run', 'pause', 'continue', 'stop', 'step'].map((id) => !document.getElementById(id).disabled));
    assert.deepEqual(enabled, [true, false, false, false, false]);
    assert.deepEqual(await page.locator('.palette-header').allTextContents(), ['输入元件', '输出元件', '逻辑电路', '其它元件']);
    assert.equal(await page.locator('.palette-item').count(), 43);
    assert.deepEqual(await page.locator('#speed option').allTextContents(), ['每秒 1 拍', '每秒 10 拍', '每秒 100 拍', '每秒 1000 拍', '标准速度']);
    assert.equal(await page.locator('#speed').inputValue(), '0');
    assert.equal(await page.textContent('#findings'), '检查结果：没有发现问题');
    // Every icon shows its part: no icon is left blank.
    const blank = await page.evaluate(() =>
        [...document.querySelectorAll('.palette-item')]
            .filter((li) => {
                const c = li.querySelector('canvas');
                const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
                for (let i = 3; i < d.length; i += 4) if (d[i] > 0) return false;
                return true;
            })
            .map((li) => li.textContent),
    );
    assert.deepEqual(blank, []);
});

const blink = ['0 REM "VAREDUD"', '10 REM "DDRB 1"', '20 REM "PORTB 1"', '30 REM "WAIT 50"', '40 REM "PORTB 0"', '50 REM "WAIT 50"', '60 REM "GOTO 20"'];

// The LED's body in the page's pixels, cut from a screenshot of the canvas.
async function ledPicture(led, name) {
    const clip = await canvasPoint(led.x, led.y);
    const file = path.join(out, name);
    await page.screenshot({ path: file, clip: { ...clip, width: led.width, height: led.height } });
    return redPixels(page, led);
}

const pauseWhenLit = (lit) => pauseWhenLed(page, lit);

// Paints the whole canvas again and tells how many pixels that changed and
// by how much at most (in any channel).
function againWhole() {
    return page.evaluate(() => {
        const c = document.getElementById('circuit');
        const read = () => c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        const before = read();
        window.vevuzaPage.app.draw(true);
        const after = read();
        let differ = 0;
        let most = 0;
        for (let i = 0; i < before.length; i += 4) {
            let d = 0;
            for (let k = 0; k < 4; ++k) d = Math.max(d, Math.abs(before[i + k] - after[i + k]));
            if (d > 0) ++differ;
            most = Math.max(most, d);
        }
        return { differ, most };
    });
}

test('the first lesson: place, wire PB0, type the program, run, and the LED blinks', async () => {
    await place('其它元件', '单片机MCU');
    await place('输出元件', '发光二极管LED3');
    const placed = await parts();
    assert.deepEqual(placed.map((p) => p.className).sort(), ['AnodeLed', 'Microcontroller']);
    const mcu = placed.find((p) => p.className === 'Microcontroller');
    const led = placed.find((p) => p.className === 'AnodeLed');

    // A wire: a click on PB0's end, then one on the LED's.
    for (const pin of [mcu.pins.find((p) => p.label === 'PB0'), led.pins[0]]) {
        const at = await canvasPoint(pin.x, pin.y);
        await page.mouse.click(at.x, at.y);
    }
    assert.equal(await page.textContent('#refusal'), '');

    await page.click('#editor .cm-content');
    await page.keyboard.type(blink.join('\n'));
    assert.deepEqual(await hook(() => window.vevuzaPage.app.programLines()), blink);
    // A slow speed, so that each state lasts long enough to be caught.
    await page.selectOption('#speed', '100');
    await page.click('#run');
    assert.deepEqual(await hook(() => window.vevuzaPage.engine().program()), blink);

    const lit = await pauseWhenLit(1);
    const litRed = await ledPicture(lit, 'led_lit.png');
    await page.screenshot({ path: path.join(out, 'blink_lit.png') });
    assert.ok(await page.locator('#messages', { hasText: '开始' }).count(), 'the message pane says 开始');
    await page.click('#continue');
    const unlit = await pauseWhenLit(0);
    const unlitRed = await ledPicture(unlit, 'led_unlit.png');
    await page.screenshot({ path: path.join(out, 'blink_unlit.png') });
    writeFileSync(path.join(out, 'led_red_pixels.json'), JSON.stringify({ litRed, unlitRed }));
    assert.ok(litRed > 200 && unlitRed < 20, `red pixels on the LED: lit ${litRed}, unlit ${unlitRed}`);

    // And lit again: it blinks, not just goes out.
    await page.click('#continue');
    await pauseWhenLit(1);
    // Each change was painted only where the LED is, and left the same pixels
    // as painting the whole canvas does.
    assert.ok((await page.evaluate(() => window.vevuzaPage.app.damagePaints)) >= 3, 'the LED\'s changes were painted as damage');
    assert.deepEqual(await againWhole(), { differ: 0, most: 0 }, 'the canvas painted change by change is the canvas painted whole');
    // The same when zoomed in, where a part's rectangle falls between pixels;
    // a smoothed slanting line may then come out a few levels lighter or
    // darker, where a missing piece would differ by far more.
    await page.click('#zoom button:text-is("放大")');
    const damageBefore = await page.evaluate(() => window.vevuzaPage.app.damagePaints);
    await page.click('#continue');
    await pauseWhenLit(0);
    await page.click('#continue');
    await pauseWhenLit(1);
    assert.ok((await page.evaluate(() => window.vevuzaPage.app.damagePaints)) > damageBefore, 'zoomed changes were painted as damage');
    const zoomed = await againWhole();
    assert.ok(zoomed.most <= 8, `zoomed, the canvas painted change by change is the canvas painted whole: ${JSON.stringify(zoomed)}`);
    await page.click('#stop');
    await page.waitForFunction(() => !document.getElementById('run').disabled);
});

// The answer to the page's question, and the question it was.
async function answer(button) {
    const dialog = page.locator('dialog.question');
    await dialog.waitFor();
    const asked = { title: await dialog.locator('h1').textContent(), text: await dialog.locator('p').textContent() };
    await dialog.getByRole('button', { name: button, exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
    return asked;
}

test('work is not lost: 新建 asks first, and a file that is no circuit changes nothing', async () => {
    const before = (await parts()).length;
    assert.ok(before > 0);
    await page.click('#new');
    assert.deepEqual(await answer('取消'), { title: '云岫单片机仿真 V2.0版', text: '单片机仿真文件和VAREDUD程序的内容都已经被更改,\n是否保存更改?' });
    assert.equal((await parts()).length, before);
    assert.deepEqual(await hook(() => window.vevuzaPage.app.programLines()), blink);

    await page.setInputFiles('#openFile', { name: 'broken.dps', mimeType: 'application/octet-stream', buffer: Buffer.from('这不是电路') });
    const told = await answer('确定');
    assert.equal(told.title, '云岫单片机仿真 V2.0版');
    assert.match(told.text, /[\u4e00-\u9fff]/, 'the student is told why, in Chinese');
    assert.equal((await parts()).length, before);

    await page.click('#new');
    await answer('否');
    assert.deepEqual(await parts(), []);
    assert.deepEqual(await hook(() => window.vevuzaPage.app.programLines()), ['']);
    // Nothing left to lose: a second 新建 asks nothing.
    await page.click('#new');
    assert.equal(await page.locator('dialog.question').count(), 0);
});

// The editor lines (from 1) whose gutter row holds a `selector` mark, with the
// row's tooltip: rows and lines are matched by their height on the page.
function gutterMarks(selector) {
    return page.evaluate((selector) => {
        const lines = [...document.querySelectorAll('#editor .cm-line')].map((l) => l.getBoundingClientRect());
        return [...document.querySelectorAll('.vz-line-states .cm-gutterElement')]
            .filter((g) => g.querySelector(selector))
            .map((g) => {
                const r = g.getBoundingClientRect();
                const middle = r.top + r.height / 2;
                return { line: lines.findIndex((l) => l.top <= middle && middle < l.bottom) + 1, title: g.querySelector('.vz-line-state').title };
            });
    }, selector);
}

test('the checker marks a faulty line as it is typed, and its finding leads to the line', async () => {
    await page.click('#editor .cm-content');
    await page.keyboard.press('Control+A');
    await page.keyboard.type(['0 REM "VAREDUD"', '10 REM "DDRB 1"', '40 rem "PORTB 0"'].join('\n'));
    // The canvas is empty now: the checker says so too, before the line's finding.
    const finding = page.locator('#findings li.error', { hasText: /^第 3 行：/ });
    await finding.waitFor();
    // The marked line is the third, and only it.
    const marked = await page.evaluate(() => [...document.querySelectorAll('#editor .cm-line')].map((l) => l.classList.contains('vz-error-line')));
    assert.deepEqual(marked, [false, false, true]);
    // The gutter carries the line's bar, with the finding as its tooltip.
    const bars = await gutterMarks('.vz-finding-error');
    assert.equal(bars.length, 1);
    assert.equal(bars[0].line, 3);
    assert.match(bars[0].title, /^第 3 行：/);
    // The editor gives the line the desktop's colours: the lowercase word is not REM's.
    assert.deepEqual(await page.locator('#editor .cm-line >> nth=2 >> .vz-keyword').allTextContents(), ['PORTB']);

    await page.click('#editor .cm-line >> nth=0');
    await finding.click();
    const selected = await page.evaluate(() => getSelection().toString());
    assert.equal(selected, '40 rem "PORTB 0"');
    await page.screenshot({ path: path.join(out, 'checker.png') });
});

test('a program file opens in the editor whether it is UTF-8 or GB18030', async (t) => {
    const lines = ['0 REM "VAREDUD"', '说明', '10 REM "DDRB 1"'];
    // 说明 in GB18030, as an older editor on a Chinese system saves it.
    const gb18030 = Buffer.concat([Buffer.from(`${lines[0]}\r\n`), Buffer.from([0xcb, 0xb5, 0xc3, 0xf7]), Buffer.from(`\r\n${lines[2]}\r\n`)]);
    for (const [name, buffer] of [['utf8.txt', Buffer.from(`${lines.join('\n')}\n`)], ['gb18030.txt', gb18030]]) {
        await t.test(name, async () => {
            await page.setInputFiles('#openProgramFile', { name, mimeType: 'text/plain', buffer });
            await page.waitForFunction((want) => window.vevuzaPage.app.programLines().join('\n') === want, [...lines, ''].join('\n'));
        });
    }
});

test('the canvas zooms by Ctrl and the wheel or keys, in the desktop\'s steps, and redraws', async () => {
    const zoom = () => hook(() => window.vevuzaPage.engine().view().zoom);
    const drawn = () => hook(() => window.vevuzaPage.app.framesDrawn);
    const box = await page.locator('#circuit').boundingBox();
    await page.mouse.click(box.x + box.width - 20, box.y + box.height - 20);
    const before = await drawn();
    await page.mouse.move(box.x + 100, box.y + 100);
    await page.keyboard.down('Control');
    await page.mouse.wheel(0, -100);
    await page.keyboard.up('Control');
    await page.waitForFunction(() => window.vevuzaPage.engine().view().zoom === 1.25);
    await page.waitForFunction((n) => window.vevuzaPage.app.framesDrawn > n, before);
    for (const [key, want] of [['Control+-', 1], ['Control+-', 0.75], ['Control+=', 1], ['Control+0', 1], ['Control+-', 0.75], ['Control+0', 1]]) {
        await page.keyboard.press(key);
        assert.equal(await zoom(), want, key);
    }
});

test('a breakpoint set in the gutter pauses the run before its line, and 单步 moves on one line', async () => {
    await page.click('#new');
    if (await page.locator('dialog.question').count()) await answer('否');
    await place('其它元件', '单片机MCU');
    await page.click('#editor .cm-content');
    await page.keyboard.type(blink.join('\n'));
    await page.selectOption('#speed', '1000');
    // Line 5 is 40 REM "PORTB 0".
    const gutter = page.locator('.vz-breakpoints .cm-gutterElement');
    const line5 = await page.locator('#editor .cm-line >> nth=4').boundingBox();
    const gutterBox = await page.locator('.vz-breakpoints').boundingBox();
    await page.mouse.click(gutterBox.x + gutterBox.width / 2, line5.y + line5.height / 2);
    assert.equal(await gutter.filter({ hasText: '●', visible: true }).count(), 1);
    await page.click('#run');
    await page.waitForFunction(() => !document.getElementById('continue').disabled);
    const shown = () =>
        page.evaluate(() => ({
            next: window.vevuzaPage.engine().nextLine(),
            marked: [...document.querySelectorAll('#editor .cm-line')].findIndex((l) => l.classList.contains('vz-next-line')) + 1,
        }));
    assert.deepEqual(await shown(), { next: 5, marked: 5 });
    assert.deepEqual((await gutterMarks('.vz-next-arrow')).map((m) => m.line), [5]);
    await page.locator('#messages', { hasText: '第 5 行' }).waitFor();
    await page.click('#step');
    await page.waitForFunction(() => window.vevuzaPage.engine().nextLine() === 6);
    assert.deepEqual(await shown(), { next: 6, marked: 6 });
    assert.deepEqual((await gutterMarks('.vz-next-arrow')).map((m) => m.line), [6]);
    await page.screenshot({ path: path.join(out, 'breakpoint.png') });
    await page.click('#stop');
    await page.waitForFunction(() => !document.getElementById('run').disabled);
    assert.equal((await shown()).marked, 0);
    assert.deepEqual(await gutterMarks('.vz-next-arrow'), []);
});

test('HOUR and MINUTE read the computer\'s local time', async () => {
    await page.clock.setFixedTime(new Date(2026, 11, 16, 7, 8, 9));
    await page.click('#new');
    if (await page.locator('dialog.question').count()) await answer('否');
    await place('其它元件', '单片机MCU');
    await page.click('#editor .cm-content');
    await page.keyboard.type(['0 REM "VAREDUD"', '10 REM "A = HOUR"', '20 REM "PRINT A"', '30 REM "A = MINUTE"', '40 REM "PRINT A"', '50 REM "END"'].join('\n'));
    await page.click('#run');
    await page.locator('#messages', { hasText: '结束' }).waitFor();
    const printed = (await page.textContent('#messages')).split('\n').filter((l) => l.startsWith('>'));
    assert.deepEqual(printed, ['> 7 <', '> 8 <']);
});

test('a part dragged from the palette lands where it is dropped, and resting on it or its pin tells what it is', async () => {
    await page.click('#new');
    if (await page.locator('dialog.question').count()) await answer('否');
    await page.getByRole('button', { name: '其它元件', exact: true }).click();
    const item = page.locator('.palette-item', { hasText: '单片机MCU' });
    assert.match(await item.getAttribute('title'), /^单片机MCU\n单片机：运行 VAREDUD 程序/);
    await item.dragTo(page.locator('#circuit'), { targetPosition: { x: 300, y: 220 } });
    const [mcu] = await parts();
    assert.equal(mcu?.className, 'Microcontroller');
    const centre = { x: mcu.x + mcu.width / 2, y: mcu.y + mcu.height / 2 };
    assert.ok(Math.abs(centre.x - 300) <= 10 && Math.abs(centre.y - 220) <= 10, JSON.stringify(centre));

    // On the body: the palette's caption and what the part does.
    const tip = page.locator('#hovertip');
    const body = await canvasPoint(centre.x, centre.y);
    await page.mouse.move(body.x, body.y);
    await tip.waitFor({ state: 'visible' });
    assert.match(await tip.textContent(), /^单片机MCU\n单片机：/);
    // On a pin: its name and its level, kept current while the program runs.
    const pb0 = mcu.pins.find((p) => p.label === 'PB0');
    const at = await canvasPoint(pb0.x, pb0.y);
    await page.mouse.move(at.x, at.y);
    await page.waitForFunction(() => document.getElementById('hovertip').textContent.includes('的引脚 PB0'));
    const idle = await tip.textContent();
    await page.click('#editor .cm-content');
    await page.keyboard.type(['0 REM "VAREDUD"', '10 REM "DDRB 1"', '20 REM "PORTB 1"', '30 REM "WAIT 5000"'].join('\n'));
    await page.mouse.move(at.x, at.y);
    await page.waitForFunction((before) => {
        const t = document.getElementById('hovertip');
        return !t.hidden && t.textContent === before;
    }, idle);
    // Started without moving the pointer: the tip follows the level as it stands.
    await page.evaluate(() => document.getElementById('run').click());
    await page.waitForFunction((before) => {
        const t = document.getElementById('hovertip');
        return !t.hidden && t.textContent.includes('的引脚 PB0') && t.textContent !== before;
    }, idle);
    await page.screenshot({ path: path.join(out, 'hover_pin.png') });
    await page.click('#stop');
    // Leaving the canvas puts the tip away.
    assert.equal(await tip.isVisible(), false);
});

test('the speed chosen is kept for the next visit', async () => {
    await page.selectOption('#speed', '10');
    const again = await page.context().newPage();
    try {
        await again.goto(page.url());
        await again.waitForFunction(() => document.body.dataset.ready === 'yes');
        assert.equal(await again.locator('#speed').inputValue(), '10');
    } finally {
        await again.close();
    }
});

// ---- text the engine lays out, measured in the page's fonts

// The columns of the chip's blue name, from the body's left edge, as drawn.
async function nameColumns() {
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const mcu = (await page.evaluate(() => window.vevuzaPage.engine().parts())).find((p) => p.className === 'Microcontroller');
    const box = await page.locator('#circuit').boundingBox();
    await page.screenshot({ path: path.join(out, 'chip_name.png'), clip: { x: box.x + mcu.x + 60, y: box.y + mcu.y + 80, width: 80, height: 110 } });
    return page.evaluate(([x, y]) => {
        const c = document.getElementById('circuit');
        const dpr = c.width / c.clientWidth;
        // Left of the pin rows' text, from where the name starts down the package.
        const left = 60, top = 95, w = 70, h = 90;
        const d = c.getContext('2d').getImageData(Math.round((x + left) * dpr), Math.round((y + top) * dpr), Math.round(w * dpr), Math.round(h * dpr)).data;
        const cols = [];
        for (let i = 0; i < d.length; i += 4) {
            if (d[i + 2] > 150 && d[i] < 120 && d[i + 1] < 120) cols.push(left + ((i / 4) % Math.round(w * dpr)) / dpr);
        }
        return cols.length ? { first: Math.min(...cols), last: Math.max(...cols), count: cols.length } : null;
    }, [mcu.x, mcu.y]);
}

// Where the name's box lies: the font's line, turned a quarter clockwise
// with the line's top at the right, from 91 units in; the capitals stand on
// the baseline, a descent right of the box's left edge.
async function nameBox() {
    return page.evaluate(() => {
        const ctx = document.createElement('canvas').getContext('2d');
        ctx.font = `bold ${16 + 0.01}px "AR PL UMing CN", "Noto Serif CJK SC", "SimSun", "宋体", serif`;
        const line = ctx.measureText('M');
        const ascent = Math.ceil(line.fontBoundingBoxAscent), descent = Math.ceil(line.fontBoundingBoxDescent);
        return { baseline: 91 + descent, right: 91 + descent + ascent };
    });
}

test("the chip's name lies in the box the page's font measures", async () => {
    await page.evaluate((bytes) => window.vevuzaPage.engine().loadDps(new Uint8Array(bytes)), [...readFileSync(path.join(sourceDir, 'examples/blink.dps'))]);
    const box = await nameBox();
    const drawn = await nameColumns();
    assert.ok(drawn && drawn.count > 50, `the name is drawn in blue: ${JSON.stringify(drawn)}`);
    // A pixel of antialiasing either way.
    assert.ok(Math.abs(drawn.first - box.baseline) <= 1 && drawn.last <= box.right, `ink at ${JSON.stringify(drawn)}, the box at ${JSON.stringify(box)}`);
});

test('the page rests while nothing runs and wakes for the student and for a run', async () => {
    // Read without the engine's hook, which wakes the page itself.
    const asleep = () => page.evaluate(() => window.vevuzaPage.app.asleep);
    const drawn = () => page.evaluate(() => window.vevuzaPage.app.framesDrawn);
    await page.click('#new');
    if (await page.locator('dialog.question').count()) await answer('否');
    await place('其它元件', '单片机MCU');
    await page.waitForFunction(() => window.vevuzaPage.app.asleep, null, { timeout: 10000 });
    // A press on the canvas selects the chip: it wakes and is drawn selected.
    const before = await drawn();
    const mcu = (await page.evaluate(() => window.vevuzaPage.app.engine.parts()))[0];
    const at = await canvasPoint(mcu.x + 20, mcu.y + mcu.height / 2);
    await page.mouse.click(at.x + 40, at.y + 40);
    await page.mouse.click(at.x, at.y);
    assert.equal(await asleep(), false);
    await page.waitForFunction((n) => window.vevuzaPage.app.framesDrawn > n, before);
    await page.waitForFunction(() => window.vevuzaPage.app.asleep, null, { timeout: 10000 });
    // A run keeps it awake however long nothing is drawn, and its ticks go on.
    await page.click('#editor .cm-content');
    await page.keyboard.type(['0 REM "VAREDUD"', '10 REM "GOTO 10"'].join('\n'));
    await page.selectOption('#speed', '1000');
    await page.evaluate(() => document.getElementById('run').click());
    const ticks = () => page.evaluate(() => window.vevuzaPage.app.engine.tickCount());
    const t0 = await ticks();
    await page.waitForTimeout(1500);
    assert.equal(await asleep(), false);
    assert.ok((await ticks()) - t0 > 500, 'the run went on');
    // A hidden page holds its run still until it is shown again.
    const visibility = (hidden) =>
        page.evaluate((hidden) => {
            Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
            document.dispatchEvent(new Event('visibilitychange'));
        }, hidden);
    await visibility(true);
    await page.waitForFunction(() => window.vevuzaPage.app.asleep, null, { timeout: 10000 });
    const hiddenAt = await ticks();
    await page.waitForTimeout(300);
    assert.equal(await ticks(), hiddenAt, 'no ticks while hidden');
    await visibility(false);
    await page.waitForFunction((n) => window.vevuzaPage.app.engine.tickCount() > n + 100, hiddenAt);
    assert.equal(await asleep(), false);
    await page.click('#stop');
    await page.waitForFunction(() => window.vevuzaPage.app.asleep, null, { timeout: 10000 });
});
