/*
 * Declares the routines that each append one part's picture to a draw list, reading the part
 * through a const reference and choosing their own pens and brushes.
 */
#pragma once
// One drawing routine per part class, for the dispatch in part_drawing.cpp.

#include "circuit/parts.h"
#include "draw/draw_list.h"

namespace draw {

void drawMotor(DrawList &l, const Motor &m);
// The knob centre's y relative to the body's top.
int knobCentreY(const Potentiometer &r);
void drawPotentiometer(DrawList &l, const Potentiometer &r);
void drawLedToVcc(DrawList &l, const CathodeLed &led);
void drawLedToGnd(DrawList &l, const AnodeLed &led);
void drawPushButton(DrawList &l, const PushButton &b);
void drawToggleSwitch(DrawList &l, const ToggleSwitch &s);
// Takes metrics because the turned chip name is placed by the height of its font.
void drawMcu(DrawList &l, const Microcontroller &m, const TextMetrics &metrics);
void drawVcc(DrawList &l, const PowerRail &v);
void drawGnd(DrawList &l, const GroundRail &g);
void drawSpeaker(DrawList &l, const Speaker &s);
void drawKeypad(DrawList &l, const Keypad &k);
void drawMicrophone(DrawList &l, const Microphone &m);
void drawServo(DrawList &l, const Servo &s);

// Picks the layout by gate.kind and draws nothing for a kind that is not a gate.
void drawGate(DrawList &l, const Part &gate);
void drawDFlipFlop(DrawList &l, const DFlipFlop &f);
void drawJKFlipFlop(DrawList &l, const JkFlipFlop &f);

// Reads eight bytes per digit, 16 here and 48 for six digits: segments a to g, then the decimal
// point.
void drawSegDispTwo(DrawList &l, const TwoDigitDisplay &d);
void drawSegDispSix(DrawList &l, const SixDigitDisplay &d);
void drawOscilloscope(DrawList &l, const Oscilloscope &s);
void drawAudioAnalyser(DrawList &l, const AudioAnalyser &a);
void drawDac(DrawList &l, const Dac8Bit &d);
void drawBitDisp(DrawList &l, const LedBar &b);
void drawVoltmeter(DrawList &l, const Voltmeter &v);

} // namespace draw
