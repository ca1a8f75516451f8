#pragma once
// The real output: a FluidSynth audio driver, the sound server's own where one
// runs (PulseAudio, which PipeWire also serves, or PipeWire itself), else
// FluidSynth's default driver.

#include "audio_device.h"

#include <QStringList>

class FluidAudioDevice final : public AudioDevice {
public:
    FluidAudioDevice();

    std::unique_ptr<AudioStream> open(RenderFunction render, void *context) override;
    QString name() const override { return m_used; }
    // The drivers tried, in order.
    QStringList drivers() const { return m_drivers; }

    // A buffer long enough to ride out a busy machine and short enough for a
    // first note within 50 ms of Run: the server's own driver keeps about one
    // period queued (35 ms), the others period-size x periods frames (93 ms).
    static constexpr int ServerPeriodFrames = 1536;
    static constexpr int OtherPeriodFrames = 512;
    static constexpr int OtherPeriods = 8;

private:
    QStringList m_drivers;
    QString m_used;
};
