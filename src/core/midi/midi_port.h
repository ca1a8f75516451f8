#pragma once
// The output the note generator plays its encoded streams on. Opening and
// closing complete synchronously (no waiting for window messages); the two
// notifications that really are asynchronous, "position reached" for a record
// carrying the callback flag and "buffer done" after the last record, are
// delivered to the listener on the thread that owns the generator. A port never
// delivers a notification of a stream that has been stopped or closed.

#include <cstdint>

#include <vector>

// One record of the encoded stream: delta time in ticks, stream id (always 0)
// and the event word (status, data 1, data 2 in the three low bytes).
struct MidiStreamRecord {
    std::uint32_t delta = 0;
    std::uint32_t streamId = 0;
    std::uint32_t event = 0;
};
static_assert(sizeof(MidiStreamRecord) == 12, "stream records are 12 bytes");

// Asks the player to report when it reaches the record.
constexpr std::uint32_t MEVT_F_CALLBACK = 0x40000000u;

inline std::uint8_t midiStatus(std::uint32_t event) {
    return std::uint8_t(event & 0xFF);
}
inline std::uint8_t midiData1(std::uint32_t event) {
    return std::uint8_t((event >> 8) & 0xFF);
}
inline std::uint8_t midiData2(std::uint32_t event) {
    return std::uint8_t((event >> 16) & 0xFF);
}

class MidiPortListener {
public:
    virtual ~MidiPortListener() = default;
    virtual void streamPositionReached() = 0;
    virtual void streamBufferDone() = 0;
};

class MidiPort {
public:
    virtual ~MidiPort() = default;
    virtual int deviceCount() = 0;
    // Whether a stream on the device could be opened right now.
    virtual bool canOpen(int device) = 0;
    virtual bool openStream(int device, MidiPortListener *listener) = 0;
    virtual void closeStream() = 0;
    // All notes off on the device.
    virtual bool resetOutput() = 0;
    virtual bool setTimeDivision(int ticksPerQuarter) = 0;
    // The port keeps its own copy; a stream opens paused until restartStream.
    virtual bool queueBuffer(const std::vector<MidiStreamRecord> &records) = 0;
    virtual bool restartStream() = 0;
    // Silences the stream and drops what is queued, without a buffer-done
    // notification: the generator finishes the buffer itself.
    virtual bool stopStream() = 0;
    // Everything that still sounds falls silent, sustained notes included.
    virtual void silenceAll() { resetOutput(); }
};
