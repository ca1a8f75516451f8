#pragma once
// The sound server connection behind the live output: something that pulls
// rendered frames on its own thread for as long as it is open. The FluidSynth
// drivers are one; a test puts in one that can vanish or stall.

#include <QString>

#include <memory>

// An open output. Destroying it closes it; that may wait for the device's
// thread (a stalled server holds it), so it is never done on the UI thread.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    // Whether the device has reported that it can no longer play.
    virtual bool failed() const { return false; }
};

class AudioDevice {
public:
    // Overwrites left and right with n frames; called on the device's thread.
    using RenderFunction = void (*)(void *context, float *left, float *right, int n);

    virtual ~AudioDevice() = default;
    // Opens an output that calls render until it is destroyed; null when no
    // output can be opened now. May take a while: never called on the UI thread.
    virtual std::unique_ptr<AudioStream> open(RenderFunction render, void *context) = 0;
    // What the last successful open used, for the log ("pulseaudio").
    virtual QString name() const = 0;
};
