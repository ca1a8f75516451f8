// SPDX-License-Identifier: GPL-3.0-or-later
// The SoundFont synthesiser. Bundled apart from the page (synth.js) so that
// its code, like the SoundFont, is fetched only when a program first plays.
import { WorkletSynthesizer } from 'spessasynth_lib';

export interface Synth {
    // One MIDI message at an AudioContext time in seconds.
    send(message: readonly number[], time: number): void;
    // Every note on every channel released now; with the pedal released too.
    notesOff(time: number, pedalToo: boolean): void;
}

const AllNotesOff = 123;
const Sustain = 64;

// `base` is the folder that holds the worklet processor and the SoundFont.
export async function createSynth(ctx: AudioContext, base: string, soundFont: ArrayBuffer): Promise<Synth> {
    await ctx.audioWorklet.addModule(new URL('spessasynth_processor.min.js', base).href);
    const synth = new WorkletSynthesizer(ctx);
    synth.connect(ctx.destination);
    await synth.soundBankManager.addSoundBank(soundFont, 'main');
    await synth.isReady;
    return {
        send: (message, time) => synth.sendMessage(message, 0, { time }),
        notesOff: (time, pedalToo) => {
            for (let ch = 0; ch < 16; ++ch) {
                if (pedalToo) synth.sendMessage([0xb0 | ch, Sustain, 0], 0, { time });
                synth.sendMessage([0xb0 | ch, AllNotesOff, 0], 0, { time });
            }
        },
    };
}
