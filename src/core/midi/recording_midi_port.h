#pragma once
// A MidiPort that plays in simulated time: it keeps every message with the
// time it was played, and delivers "position reached" and "buffer done" when
// advanceTo passes them. Used by tests and the headless runner, where time is
// simulated and nothing may wait on the wall clock.

#include "midi/midi_port.h"
#include "midi/sound_event_log.h"

#include <cstdint>
#include <functional>
#include <vector>

class RecordingMidiPort final : public MidiPort {
public:
    static constexpr int MsPerTick = 10;

    struct Message {
        std::int64_t timeMs = 0;
        std::uint32_t message = 0; // status | data1 << 8 | data2 << 16
        std::uint8_t status() const { return midiStatus(message); }
        std::uint8_t data1() const { return midiData1(message); }
        std::uint8_t data2() const { return midiData2(message); }
    };

    // Without output the port behaves like a machine with no sound: nothing opens.
    bool available = true;
    int devices = 1;
    // Make that step fail, to reach the generator's error paths.
    bool failQueue = false;
    bool failRestart = false;

    std::vector<Message> messages;
    std::vector<MidiStreamRecord> lastQueued;
    int opened = 0;
    int closed = 0;
    SoundEventLog *log = nullptr;
    // Told when the output is reset (notes off) or silenced (sustain released
    // too), with the time: a front end that plays the log live must cut what
    // still sounds there, since the log itself keeps only the messages.
    std::function<void(std::int64_t timeMs, bool silence)> onReset;

    // Plays everything due up to and including timeMs.
    void advanceTo(std::int64_t timeMs);
    void advanceBy(std::int64_t ms) { advanceTo(m_nowMs + ms); }
    std::int64_t now() const { return m_nowMs; }
    bool streamOpen() const { return m_open; }
    // When the queued stream will have played its last record, or -1.
    std::int64_t streamEndMs() const;

    int deviceCount() override { return available ? devices : 0; }
    bool canOpen(int device) override;
    bool openStream(int device, MidiPortListener *listener) override;
    void closeStream() override;
    bool resetOutput() override;
    bool setTimeDivision(int ticksPerQuarter) override;
    bool queueBuffer(const std::vector<MidiStreamRecord> &records) override;
    bool restartStream() override;
    bool stopStream() override;
    void silenceAll() override;

private:
    std::int64_t streamSpanMs() const;

    MidiPortListener *m_listener = nullptr;
    bool m_open = false;
    bool m_running = false;
    std::vector<MidiStreamRecord> m_queued;
    size_t m_next = 0;
    std::int64_t m_nextMs = 0;
    std::int64_t m_nowMs = 0;
};
