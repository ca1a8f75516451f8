#pragma once
// Where the core takes time from: the high-resolution counter, the time of day
// and random numbers. Injectable so that tests and the headless runner are
// deterministic; the window uses the system's.

#include <cstdint>

// A local time of day to the second: what HOUR, MINUTE and SECOND read and the
// talking clock says.
class ClockTime {
public:
    constexpr ClockTime() = default;
    constexpr ClockTime(int hour, int minute, int second = 0)
        : m_hour(hour), m_minute(minute), m_second(second) {}
    constexpr int hour() const { return m_hour; }
    constexpr int minute() const { return m_minute; }
    constexpr int second() const { return m_second; }
    // A time a clock could show; an unknown time is kept as -1, -1, -1.
    constexpr bool isValid() const {
        return m_hour >= 0 && m_hour < 24 && m_minute >= 0 && m_minute < 60 && m_second >= 0 &&
               m_second < 60;
    }
    friend constexpr bool operator==(const ClockTime &, const ClockTime &) = default;

private:
    int m_hour = 0;
    int m_minute = 0;
    int m_second = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t counter() = 0;   // high-resolution counter
    virtual std::int64_t frequency() = 0; // counter ticks per second
    virtual ClockTime timeOfDay() = 0;    // local time
    // A pseudo-random integer in 0..n-1 for n > 0, the generator re-seeded from
    // the counter at every call as the dialect's RANDOM does.
    virtual int random(int n) = 0;
};

class SystemClock final : public Clock {
public:
    std::int64_t counter() override;
    std::int64_t frequency() override;
    ClockTime timeOfDay() override;
    int random(int n) override;
};

// A clock that only moves when told to: counter in microseconds.
class ManualClock final : public Clock {
public:
    std::int64_t now = 0;
    std::int64_t freq = 1000000;
    ClockTime time = ClockTime(12, 0, 0);
    std::uint32_t seed = 12345;
    std::int64_t counter() override { return now; }
    std::int64_t frequency() override { return freq; }
    ClockTime timeOfDay() override { return time; }
    int random(int n) override;
};
