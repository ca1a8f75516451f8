// LEDs, seven-segment displays, the LED bar and the LCD: each repaints only when
// what it shows changed.

#include "circuit/behaviour_steps.h"

#include <cstring>

void stepLed(Circuit &c, Part *led, std::uint8_t &lit, int litLevel) {
    // An undriven LED is dark whichever way round it is wired.
    const std::uint8_t now = c.readPartPinLevel(led, 0) == litLevel;
    if (now == lit) return;
    lit = now;
    led->body->repaintObject();
}

void stepSegmentDisplay(Circuit &c, Part *disp, std::uint8_t *segments, int digits) {
    // Digits latch: a digit whose line is not driven low keeps its last pattern,
    // which is what keeps a multiplexed display steady.
    std::uint8_t pattern[6 * 8];
    std::memcpy(pattern, segments, std::size_t(digits) * 8);
    std::uint8_t segs[8];
    bool segsRead = false;
    for (int d = 0; d < digits; ++d) {
        if (c.readPartPinLevel(disp, 8 + d) != 0) continue;
        if (!segsRead) {
            // Every reading sees the committed state, so one read serves all digits.
            for (int s = 0; s < 8; ++s) segs[s] = c.readPartPinLevel(disp, s) == 1;
            segsRead = true;
        }
        std::memcpy(pattern + d * 8, segs, 8);
    }
    if (std::memcmp(pattern, segments, std::size_t(digits) * 8) == 0) return;
    std::memcpy(segments, pattern, std::size_t(digits) * 8);
    disp->body->repaintObject();
}

void stepBitDisp(Circuit &c, LedBar *bar) {
    bool changed = false;
    for (int i = 0; i < 8; ++i) {
        const std::uint8_t lit = c.readPartPinLevel(bar, i) == 0;
        if (lit != bar->leds[i]) {
            bar->leds[i] = lit;
            changed = true;
        }
    }
    if (changed) bar->body->repaintObject();
}

void stepLcd(Circuit &c, LcdModule *lcd) {
    enum { RS = 0, RW = 1, E = 2, D0 = 3 };
    Lcd1602 &ctl = lcd->controller;
    // E counts only when driven high: an unconnected E never starts a transfer.
    const int e = c.readPartPinLevel(lcd, E) == 1;
    int rs = 0, rw = 0;
    std::uint8_t data = 0;
    if (ctl.edgeAt(e)) {
        // Undriven RS, R/W and data lines read as 1.
        rs = c.readPartPinLevel(lcd, RS) != 0;
        rw = c.readPartPinLevel(lcd, RW) != 0;
        for (int i = 0; i < 8; ++i)
            if (c.readPartPinLevel(lcd, D0 + i) != 0) data |= std::uint8_t(1u << i);
    }
    const Lcd1602::StepResult r = ctl.step(rs, rw, e, data);
    switch (r.drive) {
    case Lcd1602::BusDrive::None: break;
    case Lcd1602::BusDrive::Byte:
        for (int i = 0; i < 8; ++i) c.stageDigitalOut(lcd->pin(D0 + i), (r.driveValue >> i) & 1);
        break;
    case Lcd1602::BusDrive::Nibble:
        for (int i = 4; i < 8; ++i) c.stageDigitalOut(lcd->pin(D0 + i), (r.driveValue >> i) & 1);
        break;
    case Lcd1602::BusDrive::Release:
        for (int i = 0; i < 8; ++i) c.stageDigitalIn(lcd->pin(D0 + i));
        break;
    }
    if (r.dotsChanged) lcd->body->repaintObject();
}
