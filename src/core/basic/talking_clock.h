#pragma once
// The speak-time sentence: which time-speaking clips say a time of day, in
// order, as names without the "BS_" prefix and "WAV" suffix (XZ, SHANGWU, 9,
// DIAN, ...). timeClipResource turns a name into its resource name.

#include <QStringList>
#include <QTime>

QStringList talkingClockClips(const QTime &time);
QString timeClipResource(const QString &name);

// The talking clock as the sound statements see it: one sentence at a time.
class TalkingClock {
public:
    virtual ~TalkingClock() = default;
    // Starts speaking the current time unless a sentence is still being spoken.
    virtual void start() = 0;
    virtual bool running() const = 0;
};
