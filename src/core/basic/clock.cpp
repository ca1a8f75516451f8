#include "basic/clock.h"

#include <chrono>
#include <random>

qint64 SystemClock::counter() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 SystemClock::frequency() {
    return 1000000000;
}

QTime SystemClock::timeOfDay() {
    return QTime::currentTime();
}

int SystemClock::random(int n) {
    if (n <= 0) return 0;
    std::minstd_rand gen{quint32(counter())};
    return int(gen() % quint32(n));
}

int ManualClock::random(int n) {
    if (n <= 0) return 0;
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 8) % quint32(n));
}
