#include "engine_sound.h"

namespace web {

SoundFeed::SoundFeed(HeadlessSession &session) : m_session(session) {
    session.forgetSoundLog();
    session.setMidiResetListener([this](std::int64_t timeMs, bool silence) {
        m_resets.push_back({m_session.soundLog().events().size(), timeMs, silence});
    });
}

SoundFeed::~SoundFeed() {
    m_session.setMidiResetListener({});
}

std::vector<PageSoundEvent> SoundFeed::drain() {
    const std::vector<SoundEvent> &log = m_session.soundLog().events();
    std::vector<PageSoundEvent> out;
    out.reserve(log.size() + m_resets.size());
    std::size_t r = 0;
    // A reset goes where it happened among the messages: a note begun after it
    // must sound, one begun before it must stop.
    auto resetsUpTo = [&](std::size_t index) {
        for (; r < m_resets.size() && m_resets[r].after <= index; ++r)
            out.push_back({m_resets[r].timeMs,
                           m_resets[r].silence ? PageSoundEvent::Silence : PageSoundEvent::NotesOff,
                           0,
                           {}});
    };
    for (std::size_t i = 0; i < log.size(); ++i) {
        resetsUpTo(i);
        const SoundEvent &e = log[i];
        // Voice files beside the desktop's program have no counterpart here.
        if (e.kind == SoundEvent::File) continue;
        out.push_back({e.timeMs,
                       e.kind == SoundEvent::Midi ? PageSoundEvent::Midi : PageSoundEvent::Clip,
                       e.message, e.kind == SoundEvent::Clip ? e.name : std::string()});
    }
    resetsUpTo(log.size());
    m_resets.clear();
    m_session.forgetSoundLog();
    return out;
}

} // namespace web
