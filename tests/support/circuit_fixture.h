#pragma once
// Small helpers for building circuits in tests: place parts by palette caption,
// wire pins, run ticks.

#include "sim/simulator.h"

#include <QString>

// The palette slot of the item with this caption; -1 when none.
int slotOf(const char *caption);

// Places the palette item with this caption; fails the test when that is impossible.
Part *place(Circuit &c, const char *caption);
template <typename T> T *placeAs(Circuit &c, const char *caption) {
    return static_cast<T *>(place(c, caption));
}

Wire *wire(Circuit &c, Part *a, int pinA, Part *b, int pinB);
Wire *wireMcu(Circuit &c, int mcuPin, Part *b, int pinB);

// Runs n ticks of 1 ms each.
void runTicks(Simulator &sim, int n);

// A net level as a character: '1', '0' or '-' for undriven.
char levelChar(const Circuit &c, const CanvasObject *pin);
