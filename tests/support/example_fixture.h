#pragma once
// A shipped example (examples/NAME.dps and NAME.txt) loaded into a simulator,
// run headless with both instrument windows capturing from the first tick.

#include "sim/simulator.h"

#include <QStringList>

struct ExampleRun {
    Simulator sim;
    QStringList program;

    // False (and a test failure message) when the example cannot be read.
    bool load(const char *name);
    // Presses Run, starts capturing and runs `ticks` ticks of 1 ms.
    void capture(int ticks);
};
