#pragma once
// OutputLink: keeps an AudioDevice open while sound is wanted. Opening and
// closing run on the link's own thread, so neither a slow nor a stalled sound
// server ever blocks the caller. A device that stops pulling frames (its server
// went away or hangs) counts as lost; a lost or missing device is tried again
// when sound is next wanted, at most once per retry interval. After a quiet
// spell the device is closed, so a silent program costs what it would without
// a sound server; the next sound opens it again at once.

#include "audio_device.h"

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class OutputLink {
public:
    struct Timing {
        qint64 retryMs = 3000; // between attempts on a lost or missing device
        qint64 lossMs = 1000;  // without a pull, an open device counts as lost
        qint64 idleMs = 3000;  // of silence before the device is closed
    };
    enum class Event { None, Lost };

    OutputLink(AudioDevice &device, AudioDevice::RenderFunction render, void *context,
               Timing timing);
    // Closes the device; waits for the link's thread.
    ~OutputLink();
    // The same, while the owner still stands: no render call comes after it.
    void shutdown();
    OutputLink(const OutputLink &) = delete;
    OutputLink &operator=(const OutputLink &) = delete;

    // Sound is wanted now (any thread). True when the device is open or being
    // opened, so the sound will be heard; false while a failed device waits
    // for its next attempt.
    bool request();
    // Whether request() would succeed, without asking for anything.
    bool usable() const;
    // Open or being opened.
    bool wanted() const;
    // Nothing open, opening or closing: nothing left to watch.
    bool settled() const;
    bool open() const;
    // The device thread's heartbeat, from render.
    void pulled() { m_lastPull.store(nowMs(), std::memory_order_relaxed); }
    // From the owner's watch timer: notices a lost device (Lost, once per loss
    // or failed attempt) and closes a device that has been silent long enough.
    Event poll(bool silent);

    static qint64 nowMs();

private:
    void run();
    bool retryAllowed(qint64 now) const;

    AudioDevice &m_device;
    AudioDevice::RenderFunction m_render;
    void *m_context;
    Timing m_timing;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_want = false; // the state the thread works towards
    bool m_busy = false; // the thread is opening or closing
    bool m_quit = false;
    bool m_failed = false; // an attempt failed or the device was lost: tell the owner
    bool m_inLoss = false; // lost and not yet back: logged once each way
    bool m_hasStream = false;
    qint64 m_failedAt = -1; // of the last failure, for the retry interval
    qint64 m_lastSound = 0;
    std::unique_ptr<AudioStream> m_stream;
    std::atomic<qint64> m_lastPull{0};
    std::thread m_thread;
};
