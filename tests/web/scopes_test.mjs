// SPDX-License-Identifier: GPL-3.0-or-later
// The scope panels and the variables panel in Debian's chromium, used by mouse
// as a student uses them: the frequency divider example opened from its files,
// the oscilloscope's panel opened by a click on the instrument, a recording
// seen on the panel's pixels, cursors dragged and read, both exports caught as
// downloads and the VCD read back by sigrok-cli; then the variables panel
// followed through 单步.
//   node scopes_test.mjs --engine DIR --out DIR
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { pageTest, skip, sourceDir } from './browser.mjs';

const { out, open } = await pageTest('scopes_test.mjs');
const sigrok = '/usr/bin/sigrok-cli';
if (!existsSync(sigrok)) skip(`${sigrok} is missing (./scripts/install-deps.sh installs sigrok-cli)`);
const examples = path.join(sourceDir, 'examples');

let opened;
let page;
before(async () => {
    opened = await open({ width: 1024, height: 768 });
    page = opened.page;
});
after(async () => opened?.close());

const hook = (f, arg) => page.evaluate(f, arg);
const panelState = () =>
    hook(() => {
        const p = window.vevuzaPage.app.scopes.panel(0);
        return { range: p.range(), cursors: p.cursors(), readout: p.readout(), buttons: p.buttons() };
    });

// Pixels of the panel's chart by kind: the traces' lime, and each cursor's colour.
async function chartPixels() {
    return hook(() => {
        const c = document.querySelector('.scope-panel[data-scope="0"] .scope-chart');
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        const dpr = c.width / c.clientWidth;
        const lime = [];
        const cursor = [new Map(), new Map()];
        for (let i = 0; i < d.length; i += 4) {
            const [r, g, b] = [d[i], d[i + 1], d[i + 2]];
            const x = Math.floor((i / 4) % c.width / dpr);
            if (r < 60 && g > 220 && b < 60) lime.push(x);
            else if (r > 230 && g > 190 && g < 240 && b < 60) cursor[0].set(x, (cursor[0].get(x) ?? 0) + 1);
            else if (r < 60 && g > 170 && g < 230 && b > 230) cursor[1].set(x, (cursor[1].get(x) ?? 0) + 1);
        }
        // A cursor is the column its colour fills most.
        const column = (m) => [...m.entries()].sort((a, b) => b[1] - a[1])[0]?.[0] ?? -1;
        return { lime: lime.length, limeColumns: new Set(lime).size, cursors: [column(cursor[0]), column(cursor[1])], width: c.clientWidth };
    });
}

// The positions where a 0/1 series rises, from the series' first position.
function risingEdges(values, first) {
    const edges = [];
    for (let i = 1; i < values.length; ++i) if (values[i - 1] === 0 && values[i] === 1) edges.push(first + i);
    return edges;
}

test('the oscilloscope opens by a click on it, records the divider, and its cursors measure the clock', async () => {
    await page.setInputFiles('#openFile', path.join(examples, 'd_divider.dps'));
    await page.setInputFiles('#openProgramFile', path.join(examples, 'd_divider.txt'));
    await page.waitForFunction(() => window.vevuzaPage.app.programLines().some((l) => l.includes('PORTB 2')));
    const opener = page.locator('#scope-openers button[data-scope="0"]');
    assert.equal(await opener.textContent(), '示波器');
    assert.equal(await opener.isDisabled(), false, 'the divider has an oscilloscope: its button is offered');
    assert.equal(await page.locator('#scope-openers button[data-scope="1"]').isDisabled(), true);

    // The instrument lies right of the visible canvas at 1024 x 768: scrolled
    // into view by the wheel, then clicked in the middle of its body.
    const osc = (await hook(() => window.vevuzaPage.engine().parts())).find((p) => p.className === 'Oscilloscope');
    const box = await page.locator('#circuit').boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.wheel(osc.x + osc.width / 2 - box.width / 2, 0);
    await page.waitForFunction(() => window.vevuzaPage.engine().view().scrollX > 0);
    const v = await hook(() => window.vevuzaPage.engine().view());
    const at = { x: box.x + (osc.x + osc.width / 2) * v.zoom - v.scrollX, y: box.y + (osc.y + osc.height / 2) * v.zoom - v.scrollY };
    assert.ok(at.x > box.x && at.x < box.x + box.width, 'the oscilloscope is in view');

    // A double-click asks whether to delete it, and opens no panel.
    await page.mouse.dblclick(at.x, at.y);
    const dialog = page.locator('dialog.question');
    await dialog.waitFor();
    await dialog.getByRole('button', { name: '取消', exact: true }).click();
    await page.waitForTimeout(700);
    assert.equal(await page.locator('.scope-panel').count(), 0, 'a double-click opened a panel');

    await page.mouse.click(at.x, at.y);
    const panel = page.locator('.scope-panel[data-scope="0"]');
    await panel.waitFor();
    assert.equal(await panel.locator('.scope-title span').textContent(), '示波器');
    // Nothing recorded yet: the chart shows no trace.
    const empty = await chartPixels();
    await page.screenshot({ path: path.join(out, 'scope_empty.png') });
    assert.deepEqual(await panel.locator('thead th').allTextContents(), ['', '光标1', '光标2', '上升沿', '下降沿', '周期', '频率', '占空比', '高电平时间', '低电平时间', '最小值', '最大值']);

    await panel.locator('.scope-run').click();
    await page.selectOption('#speed', '1000');
    await page.click('#run');
    const running = (await panelState()).range.count;
    await page.waitForFunction((from) => window.vevuzaPage.app.scopes.panel(0).range().count > from + 450, running, { timeout: 20000 });
    await panel.locator('.scope-stop').click();
    await page.click('#stop');
    // The last page may be part filled: the scroll bar's end shows the last whole one.
    await panel.locator('.scope-scroll').press('End');
    let s = await panelState();
    assert.equal(s.range.maximum, s.range.count);
    assert.deepEqual(s.buttons, { run: true, stop: false, clear: true });
    // The band names follow the probes' wires.
    assert.equal(await panel.locator('tbody th >> nth=0').textContent(), 'A: PB1');

    const recorded = await chartPixels();
    assert.ok(recorded.limeColumns > recorded.width * 0.8, `the traces cover ${recorded.limeColumns} of ${recorded.width} columns`);
    await page.screenshot({ path: path.join(out, 'scope_recorded.png') });

    // A click on A's trace names the point and the program line that made
    // it, and the editor selects that line.
    const plot = await panel.locator('.scope-chart').boundingBox();
    await page.mouse.click(plot.x + plot.width / 2, plot.y + 12);
    const told = await panel.locator('.scope-readout').textContent();
    const made = told.match(/^第 \d+ 拍 \(.+\)  A: PB1 = [01]  (?:这个跳变由|此拍执行)第 (\d+) 行/);
    assert.ok(made, told);
    const lines = await hook(() => window.vevuzaPage.app.programLines());
    assert.equal(await page.evaluate(() => getSelection().toString()), lines[Number(made[1]) - 1]);
    assert.match(lines[Number(made[1]) - 1], /PORTB|WAIT|GOTO/);

    // 光标: two cursors come out at a third and two thirds of the page and
    // the table measures between them.
    await panel.locator('.scope-check', { hasText: '光标' }).locator('input').check();
    assert.equal(await panel.locator('.scope-tools select >> nth=1').inputValue(), '2', 'the measure range follows the cursors');
    s = await panelState();
    const width = s.range.maximum - s.range.minimum;
    assert.deepEqual(s.cursors, [s.range.minimum + Math.floor(width / 3), s.range.minimum + Math.floor((2 * width) / 3)]);
    let px = await chartPixels();
    assert.ok(px.cursors[0] >= 0 && px.cursors[1] > px.cursors[0], `cursor columns ${px.cursors}`);

    // Dragged by the pointer to the chart's two ends: the whole page.
    const chart = await panel.locator('.scope-chart').boundingBox();
    const y = chart.y + chart.height / 3;
    for (const [from, to] of [
        [px.cursors[0], 3],
        [px.cursors[1], chart.width - 4],
    ]) {
        await page.mouse.move(chart.x + from, y);
        await page.mouse.down();
        await page.mouse.move(chart.x + (from + to) / 2, y, { steps: 2 });
        await page.mouse.move(chart.x + to, y, { steps: 2 });
        await page.mouse.up();
    }
    s = await panelState();
    px = await chartPixels();
    // The right cursor stops on the last point, a point's width from the edge.
    assert.ok(px.cursors[0] <= 5 && px.cursors[1] >= chart.width - 15, `cursors drawn at ${px.cursors}`);
    const [c1, c2] = s.cursors;
    assert.ok(c1 <= s.range.minimum + 1 && c2 >= s.range.maximum - 2, `cursors at ${s.cursors} on the page ${s.range.minimum}..${s.range.maximum}`);
    assert.match(s.readout, new RegExp(`^光标1：第 ${c1} 拍 .*光标2：第 ${c2} 拍 .*差：${c2 - c1} 拍 `));
    assert.equal(await panel.locator('.scope-readout').textContent(), s.readout);

    // The clock on A is high 12 ticks and low 13: 25 ms, 40 Hz; B halves it.
    await page.waitForTimeout(300);
    const row = async (band) => panel.locator(`tbody tr >> nth=${band}`).locator('td').allTextContents();
    const a = await row(0);
    const b = await row(1);
    assert.deepEqual([a[4], a[5], a[7], a[8]], ['25 ms', '40 Hz', '12 ms', '13 ms']);
    assert.deepEqual([b[4], b[5]], ['50 ms', '20 Hz']);
    assert.ok([4, 5].includes(Number(a[2])), `${a[2]} rising edges of the clock over ${c2 - c1} ticks`);
    await page.screenshot({ path: path.join(out, 'scope_cursors.png') });
});

async function exported(kind) {
    const menu = page.locator('.scope-panel[data-scope="0"] .scope-export');
    const [download] = await Promise.all([page.waitForEvent('download'), menu.selectOption(kind)]);
    const file = path.join(out, download.suggestedFilename());
    await download.saveAs(file);
    assert.equal(await menu.inputValue(), '', 'the menu shows 导出… again');
    return file;
}

test('the recording exports as CSV and VCD, and sigrok-cli reads the VCD back with the same edges', async () => {
    const csvFile = await exported('csv');
    const vcdFile = await exported('vcd');
    assert.equal(path.basename(csvFile), 'oscilloscope.csv');
    assert.equal(path.basename(vcdFile), 'oscilloscope.vcd');
    // The bytes are the engine's, as the desktop writes them.
    const [csvBytes, vcdBytes] = await hook(() => {
        const p = window.vevuzaPage.app.scopes.panel(0);
        return [Array.from(p.exportCsv()), Array.from(p.exportVcd())];
    });
    assert.deepEqual([...readFileSync(csvFile)], csvBytes);
    assert.deepEqual([...readFileSync(vcdFile)], vcdBytes);

    const csv = readFileSync(csvFile, 'utf8').trim().split('\n');
    assert.equal(csv[0].split(',').slice(0, 3).join(','), 'tick,time,A: PB1');
    const rows = csv.slice(1).map((l) => l.split(','));
    const first = Number(rows[0][0]);
    const fromCsv = {
        A: risingEdges(rows.map((r) => Number(r[2])), first),
        B: risingEdges(rows.map((r) => Number(r[3])), first),
    };
    assert.ok(fromCsv.A.length > 10 && fromCsv.B.length > 5, `edges in the CSV: ${fromCsv.A.length}, ${fromCsv.B.length}`);

    const r = spawnSync(sigrok, ['-I', 'vcd', '-i', vcdFile, '-O', 'csv'], { encoding: 'utf8' });
    assert.equal(r.status, 0, r.stderr);
    const lines = r.stdout.split('\n').filter((l) => l && !l.startsWith(';') && !l.startsWith('META'));
    assert.match(r.stdout, /Channels \(\d+\/\d+\): A:_PB1, B:_/);
    const samples = lines.slice(1).map((l) => l.split(',').map(Number));
    // sigrok counts samples from the dump's first time stamp, the recording's first position.
    const fromVcd = { A: risingEdges(samples.map((v) => v[0]), first), B: risingEdges(samples.map((v) => v[1]), first) };
    assert.deepEqual(fromVcd, fromCsv);
});

test('a single trigger on B\'s rising edge stops the capture once its page is full, the edge a tenth in', async () => {
    const panel = page.locator('.scope-panel[data-scope="0"]');
    await panel.locator('.scope-clear').click();
    assert.equal((await panelState()).range.count, 0);
    await panel.locator('.scope-tools select >> nth=2').selectOption('1');
    await panel.locator('.scope-check', { hasText: '单次' }).locator('input').check();
    await panel.locator('.scope-check', { hasText: '触发' }).locator('input').check();
    assert.deepEqual(await hook(() => window.vevuzaPage.app.scopes.panel(0).trigger()), { enabled: true, trace: 1, kind: 0, level: 0.5, single: true });
    await panel.locator('.scope-run').click();
    await page.click('#run');
    await page.waitForFunction(() => window.vevuzaPage.app.scopes.panel(0).buttons().run, null, { timeout: 20000 });
    await page.click('#stop');
    const s = await panelState();
    assert.equal(s.range.maximum - s.range.minimum, 100);
    assert.ok(s.range.count >= s.range.maximum, 'the triggered page is full');
    const b = await hook(() => {
        const rows = new TextDecoder().decode(window.vevuzaPage.app.scopes.panel(0).exportCsv()).trim().split('\n').slice(1);
        return Object.fromEntries(rows.map((r) => r.split(',')).map((r) => [r[0], r[3]]));
    });
    const at = s.range.minimum + 10;
    assert.deepEqual([b[at - 1], b[at]], ['0', '1'], `B around the trigger at ${at}`);
    // Nothing after the first B edge fired it: before it, B never rose.
    assert.ok(Object.entries(b).every(([t, v], i, all) => Number(t) >= at || i === 0 || !(all[i - 1][1] === '0' && v === '1')));
    await page.screenshot({ path: path.join(out, 'scope_trigger.png') });
});

test('the variables panel shows a variable after each 单步, the changed one marked', async () => {
    const program = ['0 REM "VAREDUD"', '10 REM "A = 7"', '20 REM "A = A + 5"', '30 REM "GOTO 20"'];
    await page.setInputFiles('#openProgramFile', { name: 'vars.txt', mimeType: 'text/plain', buffer: Buffer.from(program.join('\n')) });
    await page.waitForFunction((n) => window.vevuzaPage.app.programLines().length >= n, program.length);
    await page.selectOption('#speed', '10');
    await page.click('#run');
    await page.click('#pause');
    await page.waitForFunction(() => !document.getElementById('step').disabled);
    const rows = () =>
        page.evaluate(() =>
            Object.fromEntries([...document.querySelectorAll('#variables tbody tr')].map((tr) => [tr.cells[0].textContent, { value: tr.cells[1].textContent, changed: tr.classList.contains('changed') }])),
        );
    // A step has run once the next line moves on; the panel follows without
    // being asked, by the next frame.
    const step = async () => {
        const next = await hook(() => window.vevuzaPage.engine().nextLine());
        await page.click('#step');
        await page.waitForFunction((n) => window.vevuzaPage.engine().nextLine() !== n, next);
        await hook(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        return rows();
    };
    let shown = await rows();
    for (let i = 0; i < 3 && shown.A.value === '0'; ++i) shown = await step();
    const a = Number(shown.A.value);
    assert.ok(a >= 7 && (a - 7) % 5 === 0, `A after line 10: ${a}`);
    // Line 20 adds 5 and line 30 jumps back: one of the next two steps
    // changes A, and the panel marks it; the step after that leaves it be.
    shown = await step();
    if (shown.A.value === String(a)) {
        assert.equal(shown.A.changed, false);
        shown = await step();
    }
    assert.deepEqual(shown.A, { value: String(a + 5), changed: true });
    shown = await step();
    assert.deepEqual(shown.A, { value: String(a + 5), changed: false });
    assert.equal(shown.B, undefined, 'a letter the program never names and that holds 0 is left out');
    assert.deepEqual(shown['等待'], { value: '无', changed: false });
    await page.screenshot({ path: path.join(out, 'variables.png') });
    await page.click('#stop');
});

test('the single-channel oscilloscope opens by its button and records the DAC\'s staircase as a real', async () => {
    await page.setInputFiles('#openFile', path.join(examples, 'dac_staircase.dps'));
    await page.setInputFiles('#openProgramFile', path.join(examples, 'dac_staircase.txt'));
    await page.waitForFunction(() => window.vevuzaPage.app.programLines().some((l) => l.includes('PORTD I * 17')));
    // The divider's oscilloscope is gone with its circuit: so is its panel.
    await page.locator('.scope-panel[data-scope="0"]').waitFor({ state: 'detached' });
    const opener = page.locator('#scope-openers button[data-scope="1"]');
    assert.equal(await opener.textContent(), '单通道示波器');
    await opener.click();
    const panel = page.locator('.scope-panel[data-scope="1"]');
    assert.equal(await panel.locator('.scope-title span').textContent(), '单通道示波器');
    assert.equal(await panel.locator('tbody tr').count(), 1);
    await panel.locator('.scope-run').click();
    await page.selectOption('#speed', '1000');
    await page.click('#run');
    await page.waitForFunction(() => window.vevuzaPage.app.scopes.panel(1).range().count > 400, null, { timeout: 20000 });
    await panel.locator('.scope-stop').click();
    await page.click('#stop');
    // 全部记录: the staircase runs from 0 up to the full output.
    await panel.locator('.scope-tools select >> nth=1').selectOption('1');
    const cells = await panel.locator('tbody tr >> nth=0').locator('td').allTextContents();
    assert.deepEqual([cells[9], cells[10]], ['0', '1']);
    const vcd = await hook(() => new TextDecoder().decode(window.vevuzaPage.app.scopes.panel(1).exportVcd()));
    assert.match(vcd, /\$var real 64 \S+ A:_/);
    await page.screenshot({ path: path.join(out, 'audio_scope.png') });
});
