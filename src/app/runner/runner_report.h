#pragma once
// What the runner reports: per-tick watches while running, and at the end the
// run state, the variables and every part's pins and visible state.

#include "runner.h"

#include <QJsonArray>
#include <QJsonObject>

#include <vector>

class Simulator;
struct Part;

class RunnerRecorder {
public:
    RunnerRecorder(Simulator &sim, const RunnerOptions &options);
    void afterTick(qint64 tick);
    QJsonObject report(qint64 ticks, const QStringList &notes) const;

private:
    Simulator &m_sim;
    const RunnerOptions &m_options;
    std::vector<QByteArray> m_watch;
};

// The state fields a student sees on the part, by class.
QJsonObject partStateJson(Simulator &sim, Part *part);
struct SoundEvent;
// Every MIDI message and clip with the tick and time at which it started.
QJsonArray eventsJson(const std::vector<SoundEvent> &events, double tickMs);
struct ExportSource;
// Both instrument windows' recordings, the oscilloscope's traces first, named
// as the windows name them.
ExportSource recordingSource(Simulator &sim, double tickSeconds);
