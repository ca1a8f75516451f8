/*
 * Plays a scripted run on a clock that only step moves. setActions sorts the script by tick, and
 * each step applies the actions due, then brings clock, port and clips forward before the
 * simulator ticks.
 */
#include "sim/headless_session.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

HeadlessSession::HeadlessSession(double deltaTime, SessionTimeOfDay timeOfDay,
                                 SimulatedClips::LengthOf clipLength, VoiceFileLookup voiceFiles)
    : m_deltaTime(deltaTime),
      m_clips(m_log, std::move(clipLength), [this] { return m_clock.timeOfDay(); }),
      m_board(m_midi, m_clips, m_clips, std::move(voiceFiles)) {
    m_clock.time = timeOfDay;
    m_sim.skipCalibration();
    m_port.log = &m_log;
    m_midi.setSustain(true);
    m_sim.setSound(&m_board);
}

HeadlessSession::~HeadlessSession() {
    // m_board is declared after m_sim, so it is destroyed first; the simulator must drop its
    // pointer before that.
    m_sim.setSound(nullptr);
}

void HeadlessSession::setActions(std::vector<ScriptedAction> actions,
                                 const std::vector<std::string> &program) {
    m_actions = std::move(actions);
    std::stable_sort(
        m_actions.begin(), m_actions.end(),
        [](const ScriptedAction &x, const ScriptedAction &y) { return x.tick < y.tick; });
    m_next = 0;
    m_program = program;
}

void HeadlessSession::step(std::int64_t t) {
    while (m_next < m_actions.size() && m_actions[m_next].tick <= t) {
        const ScriptedAction &a = m_actions[m_next++];
        // A script set midway restarts m_next at 0; its past actions are skipped, not run late.
        if (a.tick < t) continue; // a tick already run
        const std::string note = applyScriptedAction(m_sim, a, m_program);
        if (!note.empty()) m_notes.push_back(fmt::format("tick {}: {}", t, note));
    }
    m_clock.now += std::int64_t(m_deltaTime * 1e6);
    const double tickMs = m_deltaTime * 1000.0;
    // Computed from t rather than summed, so rounding cannot build up: at 0.0004 s, tick 3 is 1.2
    // ms, giving 1.
    const std::int64_t nowMs = std::int64_t(std::llround(double(t) * tickMs));
    m_port.advanceTo(nowMs);
    m_clips.advanceTo(nowMs);
    m_sim.tick(m_deltaTime, m_deltaTime * double(t));
}
