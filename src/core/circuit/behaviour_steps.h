#pragma once
// The per-class steps behind stepPart, one file per part family. Every step
// reads the pin state committed at the end of the previous tick and stages its
// outputs for the commit at the end of this one; none allocates.

#include "circuit/behaviours.h"
#include "circuit/circuit.h"

// Logic: gates, flip-flops, the DAC.
void stepGate(Circuit &c, Part *gate);
void stepDFlipFlop(Circuit &c, DFlipFlop *ff);
void stepJKFlipFlop(Circuit &c, JkFlipFlop *ff);
void stepDac(Circuit &c, Dac8Bit *dac);

// Displays: LEDs, seven-segment displays, the LED bar, the LCD.
void stepLed(Circuit &c, Part *led, std::uint8_t &lit, int litLevel);
// `segments` holds 8 bytes (A..G, DP) per digit; the digit lines are pins 8..8+digits-1.
void stepSegmentDisplay(Circuit &c, Part *disp, std::uint8_t *segments, int digits);
void stepBitDisp(Circuit &c, LedBar *bar);
void stepLcd(Circuit &c, LcdModule *lcd);

// Actuators.
void stepMotor(Circuit &c, Motor *motor, double deltaTime, double motorRate);
void stepServo(Circuit &c, Servo *servo);

// Instruments.
void stepVoltmeter(Circuit &c, Voltmeter *meter);
// The voltmeter's text for a value in volts; returns its length.
int formatVoltmeterText(double volts, char *buf, int size);
void stepProbes(Circuit &c, Part *part, InstrumentSink *sink);
