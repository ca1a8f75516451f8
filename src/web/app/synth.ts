// SPDX-License-Identifier: GPL-3.0-or-later
// The SoundFont synthesiser. Bundled apart from the page (synth.js) so that
// its code, like the SoundFont, is fetched only when a program first plays.
import { SoundBankLoader, SpessaSynthProcessor } from 'spessasynth_core';
import { WorkletSynthesizer } from 'spessasynth_lib';

export interface Synth {
    // One MIDI message at an AudioContext time in seconds.
    send(message: readonly number[], time: number): void;
}

// `base` is the folder that holds the worklet processor and the SoundFont.
export async function createSynth(ctx: AudioContext, base: string, soundFont: ArrayBuffer): Promise<Synth> {
    // A page served over plain http from another machine (a classroom server)
    // is no secure context: browsers give it no audio worklet.
    if (!ctx.audioWorklet) return mainThreadSynth(ctx, soundFont);
    await ctx.audioWorklet.addModule(new URL('spessasynth_processor.min.js', base).href);
    const synth = new WorkletSynthesizer(ctx);
    synth.connect(ctx.destination);
    await synth.soundBankManager.addSoundBank(soundFont, 'main');
    await synth.isReady;
    return { send: (message, time) => synth.sendMessage(message, 0, { time }) };
}

// Rendered on the page's own thread in blocks large enough that a busy frame
// does not starve the output.
const BlockFrames = 4096;

async function mainThreadSynth(ctx: AudioContext, soundFont: ArrayBuffer): Promise<Synth> {
    const synth = new SpessaSynthProcessor(ctx.sampleRate, { maxBufferSize: BlockFrames });
    await synth.processorInitialized;
    synth.soundBankManager.addSoundBank(SoundBankLoader.fromArrayBuffer(soundFont), 'main');
    const node = ctx.createScriptProcessor(BlockFrames, 0, 2);
    node.onaudioprocess = (e) => synth.process(e.outputBuffer.getChannelData(0), e.outputBuffer.getChannelData(1));
    node.connect(ctx.destination);
    // The synthesiser keeps its own clock, counted in the samples it rendered.
    const at = (time: number) => synth.currentTime + Math.max(0, time - ctx.currentTime);
    return { send: (message, time) => synth.processMessage([...message], 0, { time: at(time) }) };
}
