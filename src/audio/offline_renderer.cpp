/*
 * Turns a list of timed events into stereo samples in memory. Each event is first given a sample
 * position and clips are decoded up front, which also fixes the total length. The sorted events
 * are then fed to the synthesiser and the clip channel while the output is rendered in short
 * blocks that stop at the next event, so each starts on its exact sample.
 */
#include "offline_renderer.h"

#include "qt_core_types.h"
#include "synth_core.h"
#include "wav_clip.h"

#include <algorithm>

namespace {

struct Timed {
    qint64 sample;
    const SoundEvent *event;
};

ClipSamples loadClip(const SoundEvent &e, int rate) {
    const QByteArray data = e.kind == SoundEvent::Clip ? readClipResource(qtText(e.name))
                                                       : readClipFile(qtText(e.name));
    return resampleClip(parseWav(data), rate);
}

} // namespace

bool OfflineRenderer::ok() const {
    return SynthCore().ok();
}

QString OfflineRenderer::error() const {
    return SynthCore().error();
}

RenderedAudio OfflineRenderer::render(const std::vector<SoundEvent> &events, qint64 tailMs) const {
    SynthCore core;
    const int rate = int(SynthCore::SampleRate);
    RenderedAudio out;
    out.sampleRate = rate;

    std::vector<Timed> timed;
    // Indexed like events, not like the sorted list; entries of MIDI events stay null.
    std::vector<ClipSamples> clips(size_t(events.size()));
    qint64 end = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        const SoundEvent &e = events[i];
        // Negative times start at 0; 250 ms at 44100 Hz gives sample 11025.
        const qint64 at = std::max<qint64>(0, e.timeMs) * rate / 1000;
        timed.push_back({at, &e});
        qint64 last = at;
        if (e.kind != SoundEvent::Midi) {
            clips[i] = loadClip(e, rate);
            last += qint64(clips[i]->size());
        }
        end = std::max(end, last);
    }
    // Equal times keep their recorded order.
    std::stable_sort(timed.begin(), timed.end(),
                     [](const Timed &a, const Timed &b) { return a.sample < b.sample; });
    end += std::max<qint64>(0, tailMs) * rate / 1000;

    out.left.assign(size_t(end), 0.0f);
    out.right.assign(size_t(end), 0.0f);
    ClipChannel channel;
    size_t next = 0;
    constexpr int Block = 64;
    for (qint64 pos = 0; pos < end;) {
        while (next < timed.size() && timed[next].sample <= pos) {
            const SoundEvent &e = *timed[next].event;
            if (e.kind == SoundEvent::Midi)
                core.send(e.message);
            else
                channel.start(clips[size_t(timed[next].event - events.data())]);
            ++next;
        }
        qint64 len = std::min<qint64>(Block, end - pos);
        // Events due at pos are already consumed, so len stays above zero. With the next event at
        // sample 100, the blocks from 0 are 64 and 36 frames.
        if (next < timed.size()) len = std::min(len, timed[next].sample - pos);
        float *l = out.left.data() + pos;
        float *r = out.right.data() + pos;
        // The synthesiser overwrites the block and the clip is added to it, so this order must
        // stay.
        core.render(l, r, int(len));
        channel.mix(l, r, int(len));
        pos += len;
    }
    return out;
}

bool OfflineRenderer::renderToWav(const std::vector<SoundEvent> &events, const QString &path,
                                  QString *error) const {
    SynthCore probe;
    if (!probe.ok()) {
        if (error) *error = probe.error();
        return false;
    }
    const RenderedAudio audio = render(events);
    return writeStereoWav(path, audio.sampleRate, audio.left, audio.right, error);
}
