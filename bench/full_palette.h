#pragma once
// The circuit the tick and soak benchmarks share: every palette part placed,
// 93 wires between their pins (LCD, both seven-segment displays, LED bar and DAC
// on port D; the LCD's control lines, LEDs, servo and flip-flop clocks on port
// B; the six-digit display's digit lines and the keypad rows on port C; motors
// on PD4..PD7; a switch and a button into a gate chain; the DAC into the audio
// analyser, the voltmeter and the scope), ports left as outputs and both
// instruments capturing.

#include "sim/simulator.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace bench {

inline Part *partOf(Circuit &c, PartClass cls, int variant = 0) {
    return c.slot(paletteSlotOf(cls, variant));
}

// Builds the circuit on sim's (empty) canvas; returns the number of wires.
inline int buildFullPalette(Simulator &sim) {
    Circuit &c = sim.circuit();
    int wires = 0;
    auto wire = [&](Part *a, int pa, Part *b, int pb) {
        c.canvas().newConnection(a->pins[pa], b->pins[pb], 0, 0);
        ++wires;
    };
    for (int s = 0; s < PaletteSlotCount; ++s) c.paletteItemClick(s);
    Part *mcu = c.mcu();
    auto part = [&](PartClass cls, int variant = 0) { return partOf(c, cls, variant); };
    constexpr int PD[8] = {1, 2, 3, 4, 5, 10, 11, 12};
    constexpr int PB[8] = {13, 14, 15, 16, 17, 18, 8, 9};
    constexpr int PC[6] = {22, 23, 24, 25, 26, 27};
    Part *lcd = part(PartClass::LcdModule), *six = part(PartClass::SixDigitDisplay),
         *two = part(PartClass::TwoDigitDisplay), *bar = part(PartClass::LedBar),
         *dac = part(PartClass::Dac8Bit), *scope = part(PartClass::Oscilloscope),
         *audio = part(PartClass::AudioAnalyser), *meter = part(PartClass::Voltmeter),
         *vcc = part(PartClass::PowerRail), *gnd = part(PartClass::GroundRail);
    // The data bus: LCD, both displays' segments, the LED bar and the DAC.
    for (int i = 0; i < 8; ++i) {
        wire(mcu, PD[i], lcd, 3 + i);
        wire(mcu, PD[i], six, i);
        wire(mcu, PD[i], two, i);
        wire(mcu, PD[i], bar, i);
        wire(mcu, PD[i], dac, i);
    }
    for (int i = 0; i < 3; ++i) wire(mcu, PB[i], lcd, i);
    for (int d = 0; d < 6; ++d) wire(mcu, PC[d], six, 8 + d);
    wire(mcu, PB[3], two, 8);
    wire(mcu, PB[4], two, 9);
    wire(dac, 8, audio, 0);
    wire(dac, 8, meter, 0);
    for (int i = 0; i < 4; ++i) wire(mcu, PD[i], scope, i);
    wire(dac, 8, scope, 4);
    wire(part(PartClass::Potentiometer), 0, scope, 5);
    wire(mcu, PB[0], scope, 6); // probe H stays open: a gap every tick
    wire(mcu, PD[4], part(PartClass::Motor, 1), 0);
    wire(mcu, PD[5], part(PartClass::Motor, 1), 1);
    wire(mcu, PD[6], part(PartClass::Motor, 2), 0);
    wire(mcu, PD[7], part(PartClass::Motor, 2), 1);
    wire(mcu, PB[1], part(PartClass::Servo), 0);
    for (int i = 0; i < 3; ++i) wire(mcu, PB[3 + i], part(PartClass::CathodeLed, i + 1), 0);
    for (int i = 0; i < 2; ++i) wire(mcu, PB[6 + i], part(PartClass::AnodeLed, i + 1), 0);
    wire(mcu, PB[2], part(PartClass::Speaker), 0);
    // Logic: a switch into an inverter chain clocking both flip-flop pairs.
    Part *k0 = part(PartClass::ToggleSwitch, 1);
    Part *not1 = part(PartClass::NotGate, 1), *not2 = part(PartClass::NotGate, 2);
    Part *and1 = part(PartClass::AndGate, 1), *or1 = part(PartClass::OrGate, 1);
    Part *nand1 = part(PartClass::NandGate, 1), *nor1 = part(PartClass::NorGate, 1);
    Part *d1 = part(PartClass::DFlipFlop, 1), *jk1 = part(PartClass::JkFlipFlop, 1);
    wire(gnd, 0, k0, 1);
    wire(k0, 0, not1, 0);
    wire(not1, 1, not2, 0);
    wire(not2, 1, and1, 0);
    wire(vcc, 0, and1, 1);
    wire(and1, 2, or1, 0);
    wire(part(PartClass::PushButton, 1), 0, or1, 1);
    wire(or1, 2, nand1, 0);
    wire(or1, 2, nand1, 1);
    wire(nand1, 2, nor1, 0);
    wire(gnd, 0, nor1, 1);
    wire(mcu, PB[5], d1, 2); // clock from the port
    wire(d1, 5, d1, 1);      // Q-bar to D: divide by two
    wire(d1, 4, jk1, 2);
    wire(mcu, PB[5], part(PartClass::DFlipFlop, 2), 2);
    wire(mcu, PB[5], part(PartClass::JkFlipFlop, 2), 2);
    wire(part(PartClass::Microphone), 0, part(PartClass::AndGate, 2), 0);
    wire(part(PartClass::OrGate, 2), 0, part(PartClass::NandGate, 2), 2);
    for (int i = 0; i < 4; ++i) wire(mcu, PC[i], part(PartClass::Keypad), i);

    // As the program would leave them: ports B, C, D outputs, motor PWM on PD5.
    c.writeDdr('B', 0xFF);
    c.writeDdr('C', 0x7F);
    c.writeDdr('D', 0xFF);
    c.stagePwmOut(c.mcuPin(PD[5]), MOTOR_PWM_OUT, 0.5);
    c.stagePwmOut(c.mcuPin(PB[1]), SERVO_PWM_OUT, 0.5);
    c.commitPending();
    c.setKnobValue(static_cast<Potentiometer *>(part(PartClass::Potentiometer)), 0.66);
    sim.scopeTraces().startCapture();
    sim.audioTraces().startCapture();
    return wires;
}

// The circuit running: tick(n) is one statement's worth of port writes, then
// the tick, as the tick benchmark and the timing main both measure it.
struct FullPaletteRun {
    Simulator sim;
    Circuit &c = sim.circuit();
    int wires = buildFullPalette(sim);

    void tick(std::uint32_t n) {
        c.writePort('D', std::uint8_t(n * 37));
        c.writePort('B', std::uint8_t(n & 0x04 ? 0x24 : 0x20) | std::uint8_t(n >> 3 & 0x18));
        c.writePort('C', std::uint8_t(~(1u << (n % 6))));
        c.commitPending();
        sim.tick(0.001, 0.001 * n);
        // Bound the traces' memory in long runs; amortised over 2^18 ticks.
        if ((n & ((1u << 18) - 1)) == 0) {
            for (InstrumentTraces *t : {&sim.scopeTraces(), &sim.audioTraces()}) {
                t->stopCapture();
                t->clearCapture();
                t->startCapture();
            }
        }
    }
};

} // namespace bench

// Every palette part placed once, in rows flowing across a 1280-wide canvas as
// a full circuit would be laid out; the lower rows lie below a 1280x800 view.
inline std::vector<Part *> placeFullPalette(Circuit &c) {
    std::vector<Part *> parts;
    int x = 10, y = 10, rowHeight = 0;
    for (int s = 0; s < PaletteSlotCount; ++s) {
        Part *p = c.paletteItemClick(s);
        const Rect r = p->body->boundsRect();
        if (x + r.width() > 1270) {
            x = 10;
            y += rowHeight + 20;
            rowHeight = 0;
        }
        c.movePartTo(p->body, x, y);
        x += r.width() + 20;
        rowHeight = std::max(rowHeight, r.height());
        parts.push_back(p);
    }
    return parts;
}
