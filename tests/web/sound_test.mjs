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
import { launch, pageTestSetup, serveStatic } from './browser.mjs';

const { chromium, buildApp, engineDir, out, pageDir } = await pageTestSetup('sound_test.mjs');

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
async function openPage({ withoutAudio = false, clock } = {}) {
    const page = await browser.context.newPage();
    page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
    const soundRequests = [];
    page.on('request', (r) => {
        const p = new URL(r.url()).pathname;
        if (p.startsWith('/sound/')) soundRequests.push(p.slice('/sound/'.length));
    });
    if (withoutAudio)
        await page.addInitScript(() => {
            delete window.AudioContext;
            delete window.webkitAudioContext;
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

test('a tune reaches the synthesiser note for note; nothing of the sound is fetched before a program plays', async () => {
    const { page, soundRequests } = await openPage();
    // A program that makes no sound fetches none of it.
    await typeProgram(page, ['0 REM "VAREDUD"', '10 REM "PRINT 5"', '20 REM "END"']);
    await page.click('#run');
    await ended(page);
    assert.deepEqual(soundRequests, []);
    assert.equal(await page.locator('#soundNote').isHidden(), true);

    await typeProgram(page, twoTunes);
    await page.click('#run');
    // Held at the first tune while the synthesiser loads, so that the whole
    // second tune plays through it.
    await page.click('#pause');
    await page.waitForFunction(() => window.vevuzaPage.app.sound.synthReady, null, { timeout: 30000 });
    assert.deepEqual(soundRequests.filter((r) => r.endsWith('.sf2')), ['TimGM6mb.sf2']);
    assert.ok(soundRequests.includes('synth.js') && soundRequests.includes('spessasynth_processor.min.js'), soundRequests.join(' '));
    await page.click('#continue');
    await ended(page);
    // Let the last notes' frames drain.
    await page.waitForTimeout(300);

    const heard = await page.evaluate(() => window.vevuzaPage.app.sound.heard);
    const played = JSON.parse(await page.evaluate(() => window.vevuzaPage.engine().runnerJson(6000))).events.filter((e) => e.kind === 'midi');
    const expected = noteOns(played.map((e) => [e.status, e.data1, e.data2]));
    assert.equal(expected.length, 8, 'the runner plays both tunes');
    // The second tune whole, as the runner plays it (channel, key, velocity);
    // of the first, only what came after the synthesiser was ready.
    const got = noteOns(heard);
    assert.ok(got.length >= 4 && got.length <= 8, JSON.stringify(got));
    assert.deepEqual(got, expected.slice(expected.length - got.length));
    assert.deepEqual(got.slice(-4).map(([, key]) => key), [60, 62, 64, 60]);
    // The run's end silences what still sounds.
    assert.ok(heard.length > got.length, 'the tunes set their channels up too');
    assert.equal(await page.locator('#soundNote').isHidden(), true);
    await page.close();
});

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

test('a page without audio runs a tune to the same state at the same tick, and says so quietly', async () => {
    // Both pages on a stopped clock, moved on frame by frame alike.
    const start = new Date(2026, 11, 16, 9, 0, 0);
    const snapshots = [];
    for (const withoutAudio of [false, true]) {
        const { page, soundRequests } = await openPage({ withoutAudio, clock: start });
        await typeProgram(page, twoTunes);
        await page.clock.pauseAt(new Date(start.getTime() + 60000));
        const t0 = await page.evaluate(() => window.vevuzaPage.engine().tickCount());
        await page.click('#run');
        const at = async () =>
            page.evaluate((t0) => {
                const e = window.vevuzaPage.engine();
                return { ticks: e.tickCount() - t0, messages: e.messages(), parts: e.parts().map((p) => p.state), buttons: e.buttons() };
            }, t0);
        // Inside the first tune (2 s long): still waiting at PLAY.
        await page.clock.runFor(1500);
        const during = await at();
        await page.clock.runFor(3000);
        const later = await at();
        snapshots.push({ during, later });
        if (withoutAudio) {
            assert.equal(await page.textContent('#soundNote'), '无法播放声音');
            assert.equal(await page.locator('#soundNote').isVisible(), true);
            assert.ok(!soundRequests.some((r) => r.endsWith('.sf2')), 'no synthesiser is fetched where nothing can play');
            await page.screenshot({ path: path.join(out, 'no-audio.png') });
        }
        await page.close();
    }
    const [sound, silent] = snapshots;
    assert.ok(sound.during.ticks > 1000 && !sound.during.messages.includes('> 1 <'), JSON.stringify(sound.during));
    assert.ok(sound.later.messages.includes('> 1 <'), JSON.stringify(sound.later));
    assert.deepEqual(silent, sound);
});
