// SPDX-License-Identifier: GPL-3.0-or-later
// The page's sound in Debian's chromium: a tune reaches the synthesiser note
// for note, the synthesiser and its SoundFont are fetched only once a program
// plays, the talking clock asks for its clips in the sentence's order, and a
// page with no audio at all runs the same program to the same state.
//   node sound_test.mjs --engine DIR --out DIR
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launch, pageTest, serveStatic } from './browser.mjs';

const { chromium, buildApp, engineDir, out, pageDir } = await pageTest('sound_test.mjs');

let server;
let browser;

before(async () => {
    await buildApp({ outdir: pageDir, engineDir });
    assert.ok(existsSync(path.join(pageDir, 'sound/TimGM6mb.sf2')), 'the SoundFont is laid out beside the page');
    assert.ok(existsSync(path.join(pageDir, 'sound/voice/BS_XZ.wav')), 'the speech clips are laid out beside the page');
    server = await serveStatic({ '/': pageDir });
    browser = await launch(chromium, { width: 1024, height: 768 });
});

after(async () => {
    await browser?.close();
    await server?.close();
});

// A fresh page in the shared browser, with every URL it asks for under
// sound/ recorded in order.
async function openPage({ audio = 'yes', withoutWorklet = false, clock } = {}) {
    const page = await browser.context.newPage();
    page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
    const soundRequests = [];
    page.on('request', (r) => {
        const p = new URL(r.url()).pathname;
        if (p.startsWith('/sound/')) soundRequests.push(p.slice('/sound/'.length));
    });
    // The earlier pages' unsaved programs would be offered back (the autosave's
    // question) in this one: each page here starts from nothing.
    await page.addInitScript(() => {
        for (const key of Object.keys(localStorage)) if (key.startsWith('vevuza.autosave.')) localStorage.removeItem(key);
    });
    if (audio === 'none')
        await page.addInitScript(() => {
            delete window.AudioContext;
            delete window.webkitAudioContext;
        });
    // As a browser keeps audio before the student pressed anything, here for good.
    if (audio === 'suspended')
        await page.addInitScript(() => {
            window.AudioContext = class extends window.AudioContext {
                get state() {
                    return 'suspended';
                }
                resume() {
                    return Promise.resolve();
                }
            };
        });
    // As in a page served over plain http from another machine.
    if (withoutWorklet)
        await page.addInitScript(() => Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', { get: () => undefined }));
    // Whatever reaches the loudspeaker is also measured: its loudest sample.
    await page.addInitScript(() => {
        const connect = AudioNode.prototype.connect;
        window.loudest = 0;
        AudioNode.prototype.connect = function (to, ...rest) {
            if (to instanceof AudioDestinationNode) {
                const meter = this.context.createAnalyser();
                connect.call(this, meter, ...rest);
                const samples = new Float32Array(meter.fftSize);
                setInterval(() => {
                    meter.getFloatTimeDomainData(samples);
                    for (const v of samples) window.loudest = Math.max(window.loudest, Math.abs(v));
                }, 10);
            }
            return connect.call(this, to, ...rest);
        };
    });
    if (clock) await page.clock.install({ time: clock });
    await page.goto(`${server.origin}/index.html`);
    await page.waitForFunction(() => document.body.dataset.ready);
    assert.equal(await page.evaluate(() => document.body.dataset.ready), 'yes');
    await page.getByRole('button', { name: '其它元件', exact: true }).click();
    await page.locator('.palette-item', { hasText: '单片机MCU' }).click();
    return { page, soundRequests };
}

async function typeProgram(page, lines) {
    await page.click('#editor .cm-content');
    await page.keyboard.press('Control+A');
    await page.keyboard.press('Delete');
    await page.keyboard.type(lines.join('\n'));
}

const ended = (page) => page.locator('#messages', { hasText: '结束' }).waitFor({ timeout: 30000 });

const tune = '14243414';
const twoTunes = ['0 REM "VAREDUD"', `10 REM "PLAY ${tune}"`, '20 REM "PRINT 1"', `30 REM "PLAY ${tune}"`, '40 REM "PRINT 2"', '50 REM "END"'];

const noteOns = (messages) => messages.filter(([s, , v]) => (s & 0xf0) === 0x90 && v > 0);

for (const withoutWorklet of [false, true]) {
    const how = withoutWorklet ? 'rendered on the page\'s thread where there is no audio worklet' : 'in an audio worklet';
    test(`a tune reaches the synthesiser note for note, ${how}; nothing of the sound is fetched before a program plays`, async () => {
        const { page, soundRequests } = await openPage({ withoutWorklet });
        // A program that makes no sound fetches none of it.
        await typeProgram(page, ['0 REM "VAREDUD"', '10 REM "PRINT 5"', '20 REM "END"']);
        await page.click('#run');
        await ended(page);
        assert.deepEqual(soundRequests, []);
        assert.equal(await page.locator('#soundNote').isHidden(), true);

        await typeProgram(page, twoTunes);
        await page.click('#run');
        // Held at the first tune while the synthesiser loads, so that the
        // whole second tune plays through it.
        await page.click('#pause');
        await page.waitForFunction(() => window.vevuzaPage.app.sound.synthReady, null, { timeout: 30000 });
        assert.deepEqual(soundRequests.filter((r) => r.endsWith('.sf2')), ['TimGM6mb.sf2']);
        assert.ok(soundRequests.includes('synth.js'), soundRequests.join(' '));
        await page.click('#continue');
        await ended(page);
        // Let the last frames drain.
        await page.waitForTimeout(300);

        const heard = await page.evaluate(() => window.vevuzaPage.app.sound.heard);
        const played = JSON.parse(await page.evaluate(() => window.vevuzaPage.engine().runnerJson(6000))).events.filter((e) => e.kind === 'midi');
        const expected = noteOns(played.map((e) => [e.status, e.data1, e.data2]));
        assert.equal(expected.length, 8, 'the runner plays both tunes');
        // The second tune whole, as the runner plays it (channel, key,
        // velocity); of the first, only what came once the synthesiser was ready.
        const got = noteOns(heard);
        assert.ok(got.length >= 4 && got.length <= 8, JSON.stringify(got));
        assert.deepEqual(got, expected.slice(expected.length - got.length));
        // The run's end releases the pedal the tune held and every note.
        const channel = got.at(-1)[0] & 0xf;
        const afterLast = heard.slice(heard.findLastIndex((m) => (m[0] & 0xf0) === 0x90 && m[2] > 0) + 1);
        for (const cc of [64, 123]) assert.ok(afterLast.some(([s, c, v]) => s === (0xb0 | channel) && c === cc && v === 0), `controller ${cc} off at the end`);
        // And it is heard: well above the noise floor.
        assert.ok((await page.evaluate(() => window.loudest)) > 0.02);
        assert.equal(await page.locator('#soundNote').isHidden(), true);
        await page.close();
    });
}

test('the talking clock and a voice ask for their clips in order, each fetched when first needed', async () => {
    const { page, soundRequests } = await openPage();
    await page.clock.setFixedTime(new Date(2026, 11, 16, 14, 35, 0));
    await typeProgram(page, ['0 REM "VAREDUD"', '10 REM "VOICEX 7"', '20 REM "CLOCK"', '30 REM "VOICEX 112"', '40 REM "END"']);
    await page.click('#run');
    await ended(page);
    await page.waitForTimeout(300);
    const sentence = ['XZ', 'XIAWU', 'LIANG', 'DIAN', '3', 'SHI', '5', 'FEN'].map((w) => `BS_${w}WAV`);
    assert.deepEqual(await page.evaluate(() => window.vevuzaPage.app.sound.clips), ['M_07WAV', ...sentence, 'F_12WAV']);
    // The clips the run asked for and no others, each once; no synthesiser.
    const fetched = soundRequests.filter((r) => r.startsWith('voice/'));
    assert.deepEqual(fetched, ['voice/M_07.wav', ...sentence.map((n) => `voice/${n.slice(0, -3)}.wav`), 'voice/F_12.wav']);
    assert.ok(!soundRequests.some((r) => r.endsWith('.sf2')));
    await page.close();
});

test('a page without audio, or with audio not allowed, runs a tune to the same state at the same tick, and says so quietly', async () => {
    // Both pages on a stopped clock, moved on by the same frames.
    const start = new Date(2026, 11, 16, 9, 0, 0);
    const snapshots = [];
    for (const audio of ['yes', 'none', 'suspended']) {
        const { page, soundRequests } = await openPage({ audio, clock: start });
        await typeProgram(page, twoTunes);
        await page.clock.pauseAt(new Date(start.getTime() + 60000));
        await page.click('#run');
        const framesThenState = (frames) =>
            page.evaluate((frames) => {
                const { app } = window.vevuzaPage;
                for (let i = 0; i < frames; ++i) app.frameStep(16);
                const e = app.engine;
                return { ticks: e.tickCount(), messages: e.messages(), parts: e.parts().map((p) => p.state), buttons: e.buttons() };
            }, frames);
        const t0 = (await framesThenState(0)).ticks;
        // Inside the first tune (2 s long): still waiting at PLAY.
        const during = await framesThenState(94);
        // The sound fetched meanwhile, where there is sound, changes nothing.
        await page.waitForTimeout(500);
        const later = await framesThenState(188);
        snapshots.push([during, later].map((s) => ({ ...s, ticks: s.ticks - t0 })));
        if (audio !== 'yes') {
            assert.equal(await page.textContent('#soundNote'), '无法播放声音');
            assert.equal(await page.locator('#soundNote').isVisible(), true);
            // Nothing saved up to burst out once audio is allowed.
            assert.deepEqual(await page.evaluate(() => window.vevuzaPage.app.sound.heard), []);
            await page.screenshot({ path: path.join(out, `audio-${audio}.png`) });
        }
        if (audio === 'none') assert.ok(!soundRequests.some((r) => r.endsWith('.sf2')), 'no synthesiser is fetched where nothing can play');
        await page.close();
    }
    const [[during, later], silent, suspended] = snapshots;
    assert.ok(during.ticks === 94 * 16 && !during.messages.includes('> 1 <'), JSON.stringify(during));
    assert.ok(later.messages.includes('> 2 <') && later.buttons.run, JSON.stringify(later));
    assert.deepEqual(silent, [during, later]);
    assert.deepEqual(suspended, [during, later]);
});
