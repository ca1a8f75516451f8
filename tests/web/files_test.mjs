// SPDX-License-Identifier: GPL-3.0-or-later
// The page's files in Debian's chromium: the examples menu, files dropped on
// the page, the question 打开 asks, share links, autosave and its recovery
// after a reload, storage that refuses, and the page working offline.
//   node files_test.mjs --engine DIR --out DIR
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { launch, pageTest, pauseWhenLed, redPixels, serveStatic, sourceDir, webDir } from './browser.mjs';

const { chromium, buildApp, engineDir, out, pageDir } = await pageTest('files_test.mjs');
const examples = path.join(sourceDir, 'examples');
const blinkCircuit = readFileSync(path.join(examples, 'blink.dps'));
const blinkProgram = new TextDecoder('gb18030').decode(readFileSync(path.join(examples, 'blink.txt')));

let server;
before(async () => {
    await buildApp({ outdir: pageDir, engineDir });
    server = await serveStatic({ '/': pageDir });
});
after(async () => {
    await server?.close();
});

// A browser of its own (its own storage), with the page loaded.
async function openBrowser(t, { url = '/index.html', init } = {}) {
    const browser = await launch(chromium, { width: 1024, height: 768 });
    t.after(() => browser.close());
    if (init) await browser.context.addInitScript(init);
    await load(browser.page, url);
    return browser;
}

async function load(page, url = '/index.html') {
    await page.goto(new URL(url, server.origin).href);
    await ready(page);
}

async function ready(page) {
    await page.waitForFunction(() => document.body.dataset.ready);
    assert.equal(await page.evaluate(() => document.body.dataset.ready), 'yes', await page.textContent('#status'));
}

const circuitBytes = (page) => page.evaluate(() => [...window.vevuzaPage.engine().saveDps()]);
const program = (page) => page.evaluate(() => window.vevuzaPage.app.programLines().join('\n'));
const parts = (page) => page.evaluate(() => window.vevuzaPage.engine().parts().map((p) => p.className).sort());

// The answer to the page's question, and the question it was.
async function answer(page, button) {
    const dialog = page.locator('dialog.question').first();
    await dialog.waitFor();
    // The next question may open as this one closes: this one is waited for.
    const asked = await dialog.elementHandle();
    const text = await dialog.locator('p').textContent();
    await dialog.getByRole('button', { name: button, exact: true }).click();
    await page.waitForFunction((d) => !d.isConnected, asked);
    return text;
}

async function noQuestion(page) {
    await page.evaluate(() => new Promise((r) => setTimeout(r, 300)));
    assert.equal(await page.locator('dialog.question').count(), 0, 'no question is asked');
}

// Unsaved work: a part from the palette and a line of program.
async function makeWork(page) {
    await page.getByRole('button', { name: '其它元件', exact: true }).click();
    await page.locator('.palette-item', { hasText: '单片机MCU' }).click();
    await page.click('#editor .cm-content');
    await page.keyboard.type('0 REM "VAREDUD"\n10 REM "END"');
}

// Runs blink as loaded until its LED is lit, then unlit, checked in the
// engine's state and on the canvas; paused for each look.
async function blinkRuns(page, shots) {
    await page.selectOption('#speed', '100');
    await page.click('#run');
    const seen = [];
    for (const lit of [1, 0]) {
        seen.push(await redPixels(page, await pauseWhenLed(page, lit)));
        await page.screenshot({ path: path.join(out, `${shots}_${lit ? 'lit' : 'unlit'}.png`) });
        await page.click('#continue');
    }
    await page.click('#stop');
    assert.ok(seen[0] > 200 && seen[1] < 20, `red pixels on the LED: lit ${seen[0]}, unlit ${seen[1]}`);
}

describe('files in one page', () => {
    let browser;
    let page;
    after(() => browser?.close());
    before(async () => {
        browser = await launch(chromium, { width: 1024, height: 768 });
        page = browser.page;
        await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.origin });
        await load(page);
    });

    test('an example opens from the menu after the question 打开 asks, and runs', async () => {
        const menu = await page.locator('#examples option').allTextContents();
        assert.equal(menu[0], '例子');
        assert.equal(menu[1], 'blink — LED 闪烁');
        const shipped = readdirSync(examples).filter((n) => n.endsWith('.dps'));
        assert.equal(menu.length - 1, shipped.length, menu.join(' | '));

        await makeWork(page);
        const before = await circuitBytes(page);
        await page.selectOption('#examples', 'blink');
        assert.equal(await answer(page, '取消'), '单片机仿真文件和VAREDUD程序的内容都已经被更改,\n是否保存更改?');
        assert.deepEqual(await circuitBytes(page), before);
        assert.equal(await page.locator('#examples').inputValue(), '', 'the menu shows its caption again');

        await page.selectOption('#examples', 'blink');
        await answer(page, '否');
        await page.waitForFunction(() => window.vevuzaPage.engine().parts().length === 2);
        assert.deepEqual(await parts(page), ['AnodeLed', 'Microcontroller']);
        assert.equal(await program(page), blinkProgram.replace(/\r\n/g, '\n'));
        await blinkRuns(page, 'example');
        // Opened and not changed since: 新建 has nothing to ask.
        await page.click('#new');
        await noQuestion(page);
    });

    test('打开 asks about unsaved work before the file is chosen', async () => {
        await makeWork(page);
        await page.click('#open');
        await answer(page, '取消');
        await noQuestion(page);
        const chooser = page.waitForEvent('filechooser');
        await page.click('#open');
        await answer(page, '否');
        await chooser;
    });

    // Files dropped on the canvas (or elsewhere) as a file manager drops them.
    async function drop(files, on = '#circuit') {
        return page.evaluate(([list, selector]) => {
            const dt = new DataTransfer();
            for (const f of list) dt.items.add(new File([new Uint8Array(f.bytes)], f.name));
            const target = document.querySelector(selector);
            const box = target.getBoundingClientRect();
            const at = { clientX: box.x + 20, clientY: box.y + 10, dataTransfer: dt, bubbles: true, cancelable: true };
            target.dispatchEvent(new DragEvent('dragover', at));
            const e = new DragEvent('drop', at);
            target.dispatchEvent(e);
            return e.defaultPrevented;
        }, [files.map(([name, bytes]) => ({ name, bytes: [...bytes] })), on]);
    }

    test('files dropped on the page open as the buttons open them', async () => {
        await page.click('#new');
        if (await page.locator('dialog.question').count()) await answer(page, '否');
        // A pair opens together: the circuit, then its program.
        assert.equal(await drop([['blink.txt', readFileSync(path.join(examples, 'blink.txt'))], ['blink.dps', blinkCircuit]]), true, 'the browser does not open the file itself');
        await page.waitForFunction(() => window.vevuzaPage.engine().parts().length === 2);
        // The program follows the circuit, once its file is read.
        const want = blinkProgram.replace(/\r\n/g, '\n');
        await page.waitForFunction((want) => window.vevuzaPage.app.programLines().join('\n') === want, want);
        assert.equal(await program(page), want);

        // A program alone asks about the program only, and replaces just it,
        // dropped on the editor too (which would otherwise paste it in).
        await page.click('#editor .cm-content');
        await page.keyboard.press('Control+End');
        await page.keyboard.type('\n70 REM "END"');
        const typed = await program(page);
        const other = [['other.txt', Buffer.from('0 REM "VAREDUD"\n')]];
        await drop(other, '#editor .cm-content');
        assert.equal(await answer(page, '取消'), 'VAREDUD程序的内容已经被更改,\n是否保存更改?');
        assert.equal(await program(page), typed);
        await drop(other, '#editor .cm-content');
        await answer(page, '否');
        await page.waitForFunction(() => window.vevuzaPage.app.programLines()[0] === '0 REM "VAREDUD"');
        assert.equal(await program(page), '0 REM "VAREDUD"\n');
        assert.equal((await parts(page)).length, 2);

        // What cannot be opened is told, and nothing is lost.
        const before = await circuitBytes(page);
        const kept = await program(page);
        for (const [name, bytes, told] of [
            ['broken.dps', Buffer.from('这不是电路'), /^无法读取单片机仿真文件/],
            ['picture.png', Buffer.from([0x89, 0x50]), /^无法打开 picture\.png/],
        ]) {
            await drop([[name, bytes]]);
            assert.match(await answer(page, '确定'), told, name);
            assert.deepEqual(await circuitBytes(page), before, name);
            assert.equal(await program(page), kept, name);
        }
    });

    test('a shared link opens the same circuit and program in another page', async () => {
        const sent = await circuitBytes(page);
        const sentProgram = await program(page);
        await page.click('#share');
        await page.locator('dialog.question').waitFor();
        await page.screenshot({ path: path.join(out, 'share.png') });
        const shown = await answer(page, '确定');
        const link = await page.evaluate(() => navigator.clipboard.readText());
        assert.equal(shown, `分享链接已复制到剪贴板：\n${link}`);
        // Everything rides in the fragment, which no request carries.
        assert.equal(link.split('#')[0], `${server.origin}/index.html`);
        assert.match(link.split('#')[1], /^share=[A-Za-z0-9_-]+$/);

        const other = await page.context().newPage();
        await load(other, link);
        await other.waitForFunction(() => window.vevuzaPage.engine().parts().length > 0);
        assert.deepEqual(await circuitBytes(other), sent);
        assert.equal(await program(other), sentProgram);
        assert.equal(new URL(other.url()).hash, '', 'a reload then offers the autosave, not the link again');
        // As from a file: nothing to save yet.
        await other.click('#new');
        await noQuestion(other);
        await other.close();
    });

    test('a damaged link is told and changes nothing', async (t) => {
        await makeWork(page);
        const before = await circuitBytes(page);
        const kept = await program(page);
        const pack = (bytes) =>
            page.evaluate(async (b) => {
                const s = new Blob([new Uint8Array(b)]).stream().pipeThrough(new CompressionStream('deflate-raw'));
                const packed = new Uint8Array(await new Response(s).arrayBuffer());
                return btoa(String.fromCharCode(...packed)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
            }, [...bytes]);
        const container = (version, length, circuit, programText) => Buffer.concat([Buffer.from([version]), Buffer.from(new Uint32Array([length]).buffer), circuit, Buffer.from(programText)]);
        const cases = [
            ['not base64', '@@@', /^这个分享链接已损坏，无法打开。$/],
            ['not deflate', 'AAAAAAAA', /^这个分享链接已损坏，无法打开。$/],
            ['another format', await pack(container(2, blinkCircuit.length, blinkCircuit, '')), /^这个分享链接已损坏，无法打开。$/],
            ['cut short', await pack(container(1, blinkCircuit.length + 10, blinkCircuit, '')), /^这个分享链接已损坏，无法打开。$/],
            ['not a circuit', await pack(container(1, 4, Buffer.from('abcd'), '')), /^这个分享链接已损坏，无法打开。\n无法读取单片机仿真文件/],
        ];
        for (const [name, data, told] of cases) {
            await t.test(name, async () => {
                await page.evaluate((h) => (window.location.hash = h), `share=${data}`);
                // The last case is well formed until the engine reads it: it asks first.
                if (name === 'not a circuit') await answer(page, '否');
                assert.match(await answer(page, '确定'), told);
                assert.deepEqual(await circuitBytes(page), before);
                assert.equal(await program(page), kept);
            });
        }
        // A good link over unsaved work asks first; 取消 keeps the work.
        await page.evaluate((h) => (window.location.hash = h), `share=${await pack(container(1, blinkCircuit.length, blinkCircuit, 'x'))}`);
        await answer(page, '取消');
        assert.deepEqual(await circuitBytes(page), before);
    });
});

test('autosave: a reload offers the work back; 是 restores it, 否 discards it', async (t) => {
    const { page, context } = await openBrowser(t);
    await noQuestion(page);
    await makeWork(page);
    await page.selectOption('#examples', 'blink');
    await answer(page, '否');
    await page.waitForFunction(() => window.vevuzaPage.engine().parts().length === 2);
    await page.click('#editor .cm-content');
    await page.keyboard.press('Control+End');
    await page.keyboard.type('\n70 REM "END"');
    const work = { circuit: await circuitBytes(page), program: await program(page) };
    await page.waitForFunction(() => Object.keys(localStorage).some((k) => k.startsWith('vevuza.autosave.')));

    // A second tab while the first lives: the first one's copy is not offered.
    const second = await context.newPage();
    await load(second);
    await noQuestion(second);
    await second.close();

    await page.reload();
    await ready(page);
    assert.match(await answer(page, '是'), /^上次没有正常退出。\n找到 \d{4}-\d\d-\d\d \d\d:\d\d:\d\d 自动保存的电路（blink\.dps）和程序。\n是否恢复？$/);
    assert.deepEqual(await circuitBytes(page), work.circuit);
    assert.equal(await program(page), work.program);
    await page.screenshot({ path: path.join(out, 'restored.png') });
    // Restored work is unsaved work.
    await page.click('#new');
    await answer(page, '取消');

    // The restored page keeps its own copy at once; declined, it is gone.
    await page.reload();
    await ready(page);
    await answer(page, '否');
    assert.deepEqual(await parts(page), []);
    assert.equal(await program(page), '');
    await page.reload();
    await ready(page);
    await noQuestion(page);
});

test('autosave: a damaged copy is told and removed', async (t) => {
    const { page } = await openBrowser(t);
    await page.evaluate(() => localStorage.setItem('vevuza.autosave.gone', '{"circuit": 5}'));
    await page.reload();
    await ready(page);
    assert.equal(await answer(page, '确定'), '自动保存的恢复文件已损坏，无法恢复。');
    assert.equal(await page.evaluate(() => localStorage.getItem('vevuza.autosave.gone')), null);
});

test('storage that refuses: the page still works and says so once', async (t) => {
    const cases = {
        full: () => {
            Storage.prototype.setItem = () => {
                throw new DOMException('full', 'QuotaExceededError');
            };
        },
        // As when the browser's settings block the site's storage.
        blocked: () => {
            Object.defineProperty(window, 'localStorage', {
                get: () => {
                    throw new DOMException('denied', 'SecurityError');
                },
            });
        },
    };
    for (const [name, init] of Object.entries(cases)) {
        await t.test(name, async (t) => {
            const { page } = await openBrowser(t, { init });
            await makeWork(page);
            await page.locator('.page-note').waitFor();
            await page.click('#editor .cm-content');
            await page.keyboard.type('\n20 REM "END"');
            await page.evaluate(() => new Promise((r) => setTimeout(r, 1500)));
            assert.equal(await page.locator('.page-note').count(), 1);
            assert.match(await page.textContent('.page-note'), /自动保存/);
            await page.screenshot({ path: path.join(out, `storage_${name}.png`) });
            await page.selectOption('#examples', 'blink');
            await answer(page, '否');
            await page.waitForFunction(() => window.vevuzaPage.engine().parts().length === 2);
            await blinkRuns(page, `storage_${name}`);
        });
    }
});

test('after the first load the page starts and runs offline', async (t) => {
    // A file fetched later, as the SoundFont is, is kept once fetched.
    writeFileSync(path.join(pageDir, 'later.bin'), Buffer.from('fetched on first use'));
    const { page, context } = await openBrowser(t);
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await page.reload();
    await ready(page);
    assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'the worker serves the page');
    const later = () => page.evaluate(() => fetch('later.bin').then((r) => r.text()));
    assert.equal(await later(), 'fetched on first use');

    await context.setOffline(true);
    // Gone from the server too: only the kept copy can answer.
    rmSync(path.join(pageDir, 'later.bin'));
    const response = await page.reload();
    assert.ok(response.fromServiceWorker(), 'the page came from the offline copy');
    await ready(page);
    assert.equal(await later(), 'fetched on first use');
    await page.selectOption('#examples', 'blink');
    await page.waitForFunction(() => window.vevuzaPage.engine().parts().length === 2);
    await blinkRuns(page, 'offline');
});

test('a new build reaches a page kept offline at the next reload but one, and the old copy goes', async (t) => {
    const { page } = await openBrowser(t);
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    const kept = () => page.evaluate(() => caches.keys().then((k) => k.filter((n) => n.startsWith('vevuza-page-'))));
    const first = await kept();
    assert.equal(first.length, 1);

    const { writeServiceWorker } = await import(pathToFileURL(path.join(webDir, 'build.mjs')).href);
    const index = path.join(pageDir, 'index.html');
    writeFileSync(index, readFileSync(index, 'utf8').replace('<head>', '<head>\n<meta name="build" content="2">'));
    await writeServiceWorker(pageDir);
    const build = () => page.evaluate(() => document.querySelector('meta[name=build]')?.content ?? '1');
    await page.reload();
    await ready(page);
    // The reload found the new worker; it fetches the new build beside the page.
    for (let i = 0; i < 300 && (await kept()).includes(first[0]); ++i) await page.waitForTimeout(100);
    const second = await kept();
    assert.equal(second.length, 1, 'the old copy is gone');
    assert.notEqual(second[0], first[0]);
    await page.reload();
    await ready(page);
    assert.equal(await build(), '2');
});

test('opened from a folder, the page says how to serve it', async (t) => {
    const browser = await launch(chromium);
    t.after(() => browser.close());
    await browser.page.goto(pathToFileURL(path.join(pageDir, 'index.html')).href);
    assert.match(await browser.page.textContent('#status'), /^请通过网页服务器打开这个页面.*python3 -m http\.server/);
});
