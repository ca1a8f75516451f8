#pragma once
// The names of an instrument's traces, after what each probe is wired to, so a
// student sees "A: PB1" or "B: D F/F 1 Q" instead of a bare letter.

#include <cstdint>
#include <string>
#include <vector>

class Circuit;
struct Part;

// What the net of `instrument`'s pin `pin` is wired to, without the letter:
// the microcontroller pin's name, else a driving pin's part and pin, else any
// other pin on the net; "未连接" when nothing else is on it.
std::string probeSource(const Circuit &circuit, const Part *instrument, int pin);

// "A: PB1", ... for each trace; with no instrument placed, the letters alone.
std::vector<std::string> probeLabels(const Circuit &circuit, const Part *instrument,
                                     int traceCount);

enum class PartClass : std::uint8_t;
// The first placed part of that class (an instrument has one palette slot).
const Part *firstPartOf(const Circuit &circuit, PartClass cls);
