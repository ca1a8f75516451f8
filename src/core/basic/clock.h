#pragma once
// Where the core takes time from: the high-resolution counter, the time of day
// and random numbers. Injectable so that tests and the headless runner are
// deterministic; the window uses the system's.

#include <QTime>
#include <QtGlobal>

class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 counter() = 0;   // high-resolution counter
    virtual qint64 frequency() = 0; // counter ticks per second
    virtual QTime timeOfDay() = 0;  // local time
    // A pseudo-random integer in 0..n-1 for n > 0, the generator re-seeded from
    // the counter at every call as the dialect's RANDOM does.
    virtual int random(int n) = 0;
};

class SystemClock final : public Clock {
public:
    qint64 counter() override;
    qint64 frequency() override;
    QTime timeOfDay() override;
    int random(int n) override;
};

// A clock that only moves when told to: counter in microseconds.
class ManualClock final : public Clock {
public:
    qint64 now = 0;
    qint64 freq = 1000000;
    QTime time = QTime(12, 0, 0);
    quint32 seed = 12345;
    qint64 counter() override { return now; }
    qint64 frequency() override { return freq; }
    QTime timeOfDay() override { return time; }
    int random(int n) override;
};
