#pragma once
// Clips and the talking clock in simulated time, for the headless runner: no
// thread and no wall clock. Every clip start goes to the event log; a clip
// lasts the length its lookup reports; the speak-time sentence moves on to its
// next clip when advanceTo passes the end of the one before, or at once when
// another clip cuts it (one channel, as live).

#include "basic/clip_player.h"
#include "basic/talking_clock.h"
#include "midi/sound_event_log.h"

#include <QTime>

#include <functional>

class SimulatedClips final : public ClipPlayer, public TalkingClock {
public:
    using LengthOf = std::function<qint64(const QString &resourceName)>; // ms
    using TimeOfDay = std::function<QTime()>;

    SimulatedClips(SoundEventLog &log, LengthOf lengthOf, TimeOfDay timeOfDay);

    void advanceTo(qint64 timeMs);
    qint64 now() const { return m_now; }

    void playResourceAsync(const QString &name) override;
    void playFileAsync(const QString &path) override;
    void playResourceSync(const QString &name) override { playResourceAsync(name); }

    void start() override;
    bool running() const override { return m_running; }

private:
    void startSentenceClip();

    SoundEventLog &m_log;
    LengthOf m_lengthOf;
    TimeOfDay m_timeOfDay;
    qint64 m_now = 0;
    bool m_running = false;
    QStringList m_sentence;
    qsizetype m_index = 0;
    qint64 m_clipEnd = 0;
};
