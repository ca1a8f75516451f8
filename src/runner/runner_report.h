#pragma once
// What the runner reports: per-tick watches while running, and at the end the
// run state, the variables and every part's pins and visible state.

#include "report_json.h"
#include "runner.h"

class Simulator;
struct Part;

class RunnerRecorder {
public:
    RunnerRecorder(Simulator &sim, const RunnerOptions &options);
    void afterTick(std::int64_t tick);
    JsonValue report(std::int64_t ticks, const std::vector<std::string> &notes) const;

private:
    Simulator &m_sim;
    const RunnerOptions &m_options;
    std::vector<std::string> m_watch;
};

// The state fields a student sees on the part, by class.
JsonValue partStateJson(Simulator &sim, Part *part);
struct SoundEvent;
// Every MIDI message and clip with the tick and time at which it started.
JsonValue eventsJson(const RunnerSoundEvents &events, double tickMs);
struct ExportSource;
// Both instrument windows' recordings, the oscilloscope's traces first, named
// as the windows name them.
ExportSource recordingSource(Simulator &sim, double tickSeconds);
