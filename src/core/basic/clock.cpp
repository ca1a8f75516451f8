/*
 * Supplies time from the system clocks, and random numbers for both the system and the manual
 * clock. The manual generator advances its stored seed, so equal seeds and calls give equal
 * results.
 */
#include "basic/clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <random>

std::int64_t SystemClock::counter() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t SystemClock::frequency() {
    return 1000000000;
}

ClockTime SystemClock::timeOfDay() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    if (!localtime_r(&now, &local)) return ClockTime(-1, -1, -1);
    // A leap second reads as the last second of its minute.
    return ClockTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59));
}

int SystemClock::random(int n) {
    if (n <= 0) return 0;
    std::minstd_rand gen{std::uint32_t(counter())};
    return int(gen() % std::uint32_t(n));
}

int ManualClock::random(int n) {
    if (n <= 0) return 0;
    seed = seed * 1103515245u + 12345u;
    // The low bits of a generator that wraps at a power of two repeat quickly, so eight are
    // dropped before the remainder.
    return int((seed >> 8) % std::uint32_t(n));
}
