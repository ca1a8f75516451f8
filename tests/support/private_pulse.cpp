/*
 * Runs a throwaway PulseAudio daemon and a parec client as child processes, both working in one
 * temporary folder. start launches the daemon and fixes the socket path that server() hands to
 * clients. startRecording then attaches parec to the null sink's monitor, and stopRecording turns
 * the captured bytes into float samples. A recording needs a start that succeeded.
 */
#include "private_pulse.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

PrivatePulse::~PrivatePulse() {
    // The recorder goes first, while the server it is connected to still runs. Each process gets 2
    // s to end by itself and 1 s after the kill, so teardown waits about 6 s at worst.
    for (QProcess *p : {&m_recorder, &m_server}) {
        if (p->state() == QProcess::NotRunning) continue;
        p->terminate();
        if (!p->waitForFinished(2000)) {
            p->kill();
            p->waitForFinished(1000);
        }
    }
}

QString PrivatePulse::start() {
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (exe.isEmpty()) return QStringLiteral("pulseaudio is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty())
        return QStringLiteral("parec (pulseaudio-utils) is not installed");
    if (!m_dir.isValid()) return QStringLiteral("no temporary folder");
    const QDir d(m_dir.path());
    for (const char *sub : {"run", "home", "state"}) d.mkpath(QString::fromLatin1(sub));
    // Owner-only access, as the XDG specification demands of a runtime directory.
    QFile::setPermissions(d.filePath("run"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_socket = d.filePath(QStringLiteral("native"));

    // Nothing of the caller's session: no bus, no display, no user folders.
    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("HOME", d.filePath("home"));
    env.insert("XDG_RUNTIME_DIR", d.filePath("run"));
    env.insert("PULSE_RUNTIME_PATH", d.filePath("run/pulse"));
    env.insert("PULSE_STATE_PATH", d.filePath("state"));
    m_server.setProcessEnvironment(env);
    // Puts the log, sent to stderr below, into the output that the failure message quotes.
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // -n: no default script, so no hardware is probed and nothing is
    // autoloaded; as root the daemon only warns in this per-user mode.
    m_server.start(exe, {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                         "--log-target=stderr",
                         "--load=module-native-protocol-unix auth-anonymous=1 socket=" + m_socket,
                         "--load=module-null-sink sink_name=vevuza_test rate=44100"});
    if (!m_server.waitForStarted(3000)) return QStringLiteral("pulseaudio did not start");
    QElapsedTimer t;
    t.start();
    // A started process is not yet listening, so the socket file is the sign of readiness. A
    // daemon that exits early ends the wait before the 5 s are up.
    while (!QFileInfo::exists(m_socket) && t.elapsed() < 5000 &&
           m_server.state() == QProcess::Running)
        QTest::qWait(20);
    if (!QFileInfo::exists(m_socket))
        return "pulseaudio did not come up: " +
               QString::fromLocal8Bit(m_server.readAll()).simplified().left(300);
    return {};
}

bool PrivatePulse::startRecording(bool keep) {
    m_recorder.setProgram(QStringLiteral("parec"));
    m_recorder.setArguments({"--server=" + server(), "-d", "vevuza_test.monitor", "--raw",
                             "--format=s16le", "--rate=44100", "--channels=1",
                             "--latency-msec=20"});
    const QString file = QDir(m_dir.path()).filePath(QStringLiteral("monitor.raw"));
    // Given a file name, parec writes there instead of to stdout, so nothing piles up in this
    // process.
    if (!keep) m_recorder.setArguments(m_recorder.arguments() << file);
    m_recorder.start();
    if (!m_recorder.waitForStarted(3000)) return false;
    if (!keep) {
        // The loop builds a new QFileInfo on each pass because an existing one caches the size.
        QElapsedTimer t;
        t.start();
        while (QFileInfo(file).size() == 0 && t.elapsed() < 3000) QTest::qWait(10);
        return QFileInfo(file).size() > 0;
    }
    // A null sink runs in real time only while its monitor is read.
    QElapsedTimer t;
    t.start();
    while (m_recorder.bytesAvailable() == 0 && t.elapsed() < 3000) QTest::qWait(10);
    return m_recorder.bytesAvailable() > 0;
}

std::vector<float> PrivatePulse::stopRecording() {
    m_recorder.terminate();
    m_recorder.waitForFinished(2000);
    const QByteArray raw = m_recorder.readAllStandardOutput();
    // Two bytes make a sample and an odd last byte is dropped: 5 bytes give 2 samples. Dividing by
    // 32768 maps -32768 to -1.0 and 16384 to 0.5.
    std::vector<float> out(size_t(raw.size() / 2));
    const auto *s = reinterpret_cast<const qint16 *>(raw.constData());
    for (size_t i = 0; i < out.size(); ++i) out[i] = float(s[i]) / 32768.0f;
    return out;
}
