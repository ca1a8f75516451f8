#pragma once
// Everything a run made audible, with the time it started: MIDI messages as the
// port played them and clips as the clip player started them. The headless
// runner lists it and renders it offline; tests read it.

#include <cstdint>
#include <string>
#include <vector>

struct SoundEvent {
    enum Kind { Midi, Clip, File };
    std::int64_t timeMs = 0;
    Kind kind = Midi;
    std::uint32_t message = 0; // Midi: status | data1 << 8 | data2 << 16
    std::string name;          // Clip: resource name such as "M_07WAV"; File: its path
};

class SoundEventLog {
public:
    void midi(std::int64_t timeMs, std::uint32_t message) {
        m_events.push_back({timeMs, SoundEvent::Midi, message & 0xFFFFFF, {}});
    }
    void clip(std::int64_t timeMs, const std::string &name) {
        m_events.push_back({timeMs, SoundEvent::Clip, 0, name});
    }
    void file(std::int64_t timeMs, const std::string &path) {
        m_events.push_back({timeMs, SoundEvent::File, 0, path});
    }
    const std::vector<SoundEvent> &events() const { return m_events; }
    void clear() { m_events.clear(); }

private:
    std::vector<SoundEvent> m_events;
};
