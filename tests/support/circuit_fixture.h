#pragma once
// Small helpers for building circuits in tests: place parts by palette caption,
// wire pins, run ticks.

#include "sim/simulator.h"

#include <QString>

// The palette slot of the item with this caption; -1 when none.
int slotOf(const char *caption);

// Places the palette item with this caption; fails the test when that is impossible.
TSimuPart *place(Circuit &c, const char *caption);
template <typename T> T *placeAs(Circuit &c, const char *caption) {
    return static_cast<T *>(place(c, caption));
}

TdxFcConnection *wire(Circuit &c, TSimuPart *a, int pinA, TSimuPart *b, int pinB);
TdxFcConnection *wireMcu(Circuit &c, int mcuPin, TSimuPart *b, int pinB);

// Runs n ticks of 1 ms each.
void runTicks(Simulator &sim, int n);

// A net level as a character: '1', '0' or '-' for undriven.
char levelChar(const Circuit &c, const TdxFcObject *pin);
