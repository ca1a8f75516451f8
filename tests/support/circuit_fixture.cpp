/*
 * Builds test circuits from palette captions and steps the simulator; placing a part goes through
 * the slot search, and wiring joins pins by their index in the parts.
 */
#include "circuit_fixture.h"

#include <QTest>

int slotOf(const char *caption) {
    for (int s = 0; s < PaletteSlotCount; ++s)
        if (qstrcmp(PaletteItems[s].caption, caption) == 0) return s;
    return -1;
}

Part *place(Circuit &c, const char *caption) {
    const int s = slotOf(caption);
    if (s < 0) qFatal("no palette item %s", caption);
    Part *p = c.paletteItemClick(s);
    if (!p) qFatal("palette item %s already placed", caption);
    return p;
}

Wire *wire(Circuit &c, Part *a, int pinA, Part *b, int pinB) {
    return c.canvas().newConnection(a->pins[pinA], b->pins[pinB], 0, 0);
}

Wire *wireMcu(Circuit &c, int mcuPin, Part *b, int pinB) {
    return wire(c, c.mcu(), mcuPin, b, pinB);
}

void runTicks(Simulator &sim, int n) {
    // The second argument is the time at the end of the coming tick, so repeated calls carry on:
    // with tickCount() at 300 it is 0.301.
    for (int i = 0; i < n; ++i) sim.tick(0.001, 0.001 * double(sim.tickCount() + 1));
}

char levelChar(const Circuit &c, const CanvasObject *pin) {
    const int l = c.readNetLevel(pin);
    return l < 0 ? '-' : l ? '1' : '0';
}
