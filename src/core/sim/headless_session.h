#pragma once
// A simulator without a window, in simulated time: every tick lasts exactly
// deltaTime, nothing waits on the wall clock, and sound goes to a recording
// port and simulated clips, so a PLAY or speech wait lasts as many ticks as it
// would live and every note is logged. The runner and the grader run their
// circuits through this, so both see the same run.

#include "basic/simulated_sound.h"
#include "basic/sound_board.h"
#include "midi/note_generator.h"
#include "midi/recording_midi_port.h"
#include "midi/sound_event_log.h"
#include "sim/scripted_actions.h"
#include "sim/simulator.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The time of day in the clock's own type, which a session starts its clock at.
using SessionTimeOfDay = decltype(std::declval<Clock &>().timeOfDay());

class HeadlessSession {
public:
    // `clipLength` reports a speech clip's playing time in ms; `voiceFiles`
    // finds the optional voice files (none when empty).
    HeadlessSession(double deltaTime, SessionTimeOfDay timeOfDay,
                    SimulatedClips::LengthOf clipLength, VoiceFileLookup voiceFiles);
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession &) = delete;
    HeadlessSession &operator=(const HeadlessSession &) = delete;

    Simulator &simulator() { return m_sim; }
    // A front end that shows the run live (the page) keeps the time of day
    // its clock reads in step with the wall clock.
    void setTimeOfDay(SessionTimeOfDay t) { m_clock.time = t; }
    const SoundEventLog &soundLog() const { return m_log; }
    // A front end that plays the log as it grows (the page) forgets what it
    // has played, so a long lesson does not keep every note it ever heard.
    void forgetSoundLog() { m_log.clear(); }
    // Resets and silences of the MIDI output, which the log does not keep.
    void setMidiResetListener(std::function<void(std::int64_t timeMs, bool silence)> f) {
        m_port.onReset = std::move(f);
    }
    double deltaTime() const { return m_deltaTime; }

    // The scripted actions (any order; several at one tick keep their order) and
    // the program the run action presses Run with.
    void setActions(std::vector<ScriptedAction> actions, const std::vector<std::string> &program);
    // Runs tick `t` (counted from 1, one after the other): the actions due, then
    // the clock, the sound and the simulation tick.
    void step(std::int64_t t);
    // "tick N: ..." for every action that named no suitable part.
    const std::vector<std::string> &actionNotes() const { return m_notes; }

private:
    double m_deltaTime;
    ManualClock m_clock;
    Simulator m_sim{&m_clock};
    SoundEventLog m_log;
    RecordingMidiPort m_port;
    NoteGenerator m_midi{&m_port};
    SimulatedClips m_clips;
    SoundBoard m_board;
    std::vector<ScriptedAction> m_actions;
    std::size_t m_next = 0;
    std::vector<std::string> m_program;
    std::vector<std::string> m_notes;
};
