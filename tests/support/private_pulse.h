#pragma once
// A PulseAudio server for one test or benchmark alone: a null sink, its own
// runtime folder under a temporary directory, no session bus, no display, and
// stopped when this object goes. Works as root too (the per-user daemon only
// warns there). The sink's monitor can be recorded with parec.

#include <QProcess>
#include <QTemporaryDir>

#include <vector>

class PrivatePulse {
public:
    static constexpr int Rate = 44100;
    ~PrivatePulse();

    // Empty on success, else why no server could start.
    QString start();
    // For PULSE_SERVER and --server.
    QString server() const { return "unix:" + m_socket; }

    // Records the sink's monitor, mono, at Rate; returns once data flows
    // (a null sink runs in real time only while its monitor is read).
    // Without keep the recording goes nowhere and costs the caller nothing.
    bool startRecording(bool keep = true);
    std::vector<float> stopRecording();

private:
    QTemporaryDir m_dir;
    QString m_socket;
    QProcess m_server;
    QProcess m_recorder;
};
