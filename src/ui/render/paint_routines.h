#pragma once
// One drawing routine per part class. Each expects the painter's origin at the
// body's top-left corner and leaves the painter as it found it.

#include "circuit/parts.h"

#include <QtGlobal>

class QPainter;

namespace render {

void paintMotor(QPainter &p, const Motor &m);
// kyLocal: the knob centre's y relative to the body's top.
void paintPotentiometer(QPainter &p, const Potentiometer &r, int kyLocal);
void paintLedToVcc(QPainter &p, const CathodeLed &led);
void paintLedToGnd(QPainter &p, const AnodeLed &led);
void paintPushButton(QPainter &p, const PushButton &b);
void paintToggleSwitch(QPainter &p, const ToggleSwitch &s);
void paintMcu(QPainter &p, const Microcontroller &m);
void paintVcc(QPainter &p, const PowerRail &v);
void paintGnd(QPainter &p, const GroundRail &g);
void paintSpeaker(QPainter &p, const Speaker &s);
void paintKeypad(QPainter &p, const Keypad &k);
void paintMicrophone(QPainter &p, const Microphone &m);
void paintServo(QPainter &p, const Servo &s);

void paintGate(QPainter &p, const Part &gate);
void paintDFlipFlop(QPainter &p, const DFlipFlop &f);
void paintJKFlipFlop(QPainter &p, const JkFlipFlop &f);

void paintSegDispTwo(QPainter &p, const TwoDigitDisplay &d);
void paintSegDispSix(QPainter &p, const SixDigitDisplay &d);
void paintLcd(QPainter &p, const LcdModule &lcd);
// The LCD drawn from an explicit dot image (layout as lcdDotImage).
void paintLcdDots(QPainter &p, const quint8 *dots);
void paintOscilloscope(QPainter &p, const Oscilloscope &s);
void paintAudioAnalyser(QPainter &p, const AudioAnalyser &a);
void paintDac(QPainter &p, const Dac8Bit &d);
void paintBitDisp(QPainter &p, const LedBar &b);
void paintVoltmeter(QPainter &p, const Voltmeter &v);

} // namespace render
