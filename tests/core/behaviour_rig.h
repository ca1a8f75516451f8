#pragma once
// A circuit with a microcontroller whose pins the test drives directly between
// ticks, standing in for a program: drive() and release() stage a pin and commit
// at once, so the next tick reads the new level.

#include "circuit_fixture.h"

#include <QTest>

struct Rig {
    Simulator sim;
    Circuit &c = sim.circuit();
    Microcontroller *mcu = nullptr;

    Rig() { mcu = static_cast<Microcontroller *>(place(c, "单片机MCU")); }

    Part *add(const char *caption, int x = -1, int y = -1) {
        Part *p = place(c, caption);
        // Apart from everything else, so its repaint rectangle is its own.
        static int next = 1000;
        c.movePartTo(p->body, x >= 0 ? x : (next += 400), y >= 0 ? y : 1000);
        return p;
    }
    void connect(int mcuPin, Part *p, int pin) { wireMcu(c, mcuPin, p, pin); }
    void join(Part *a, int pa, Part *b, int pb) { wire(c, a, pa, b, pb); }

    // level: '0', '1' drive; '-' leaves the pin undriven.
    void set(int mcuPin, char level) {
        PinRecord *r = c.mcuPin(mcuPin);
        if (level == '-')
            c.stageDigitalIn(r);
        else
            c.stageDigitalOut(r, level == '1');
        c.commitPending();
    }
    void pwm(int mcuPin, quint8 kind, double duty) {
        c.stagePwmOut(c.mcuPin(mcuPin), kind, duty);
        c.commitPending();
    }
    void tick(int n = 1) { runTicks(sim, n); }

    // Repaint requests for this part's body since the last call.
    int repaints(const Part *p) {
        int n = 0;
        for (const Rect &r : c.canvas().pendingRepaints().rects)
            if (r == p->body->boundsRect()) ++n;
        return n;
    }
    void forgetRepaints() { c.canvas().takeRepaints(); }
};

// Port B pins by bit, handy as free MCU pins.
constexpr int PB[8] = {13, 14, 15, 16, 17, 18, 8, 9};
constexpr int PD[8] = {1, 2, 3, 4, 5, 10, 11, 12};
