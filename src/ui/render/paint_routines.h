#pragma once
// One drawing routine per part class. Each expects the painter's origin at the
// body's top-left corner and leaves the painter as it found it.

#include "circuit/parts.h"

#include <QtGlobal>

class QPainter;

namespace render {

void paintMotor(QPainter &p, const TSimuMotor &m);
// kyLocal: the knob centre's y relative to the body's top.
void paintPotentiometer(QPainter &p, const TSimuResistance &r, int kyLocal);
void paintLedToVcc(QPainter &p, const TSimuLEDA &led);
void paintLedToGnd(QPainter &p, const TSimuLEDB &led);
void paintPushButton(QPainter &p, const TSimuAnNiuSwitch &b);
void paintToggleSwitch(QPainter &p, const TSimuZhaDaoSwitch &s);
void paintMcu(QPainter &p, const TSimuMCU &m);
void paintVcc(QPainter &p, const TSimuVCC &v);
void paintGnd(QPainter &p, const TSimuGND &g);
void paintSpeaker(QPainter &p, const TSimuSpeaker &s);
void paintKeypad(QPainter &p, const TSimuKeypad &k);
void paintMicrophone(QPainter &p, const TSimuMicphone &m);
void paintServo(QPainter &p, const TSimuServo &s);

void paintGate(QPainter &p, const TSimuPart &gate);
void paintDFlipFlop(QPainter &p, const TSimuDFlipFlop &f);
void paintJKFlipFlop(QPainter &p, const TSimuJKFlipFlop &f);

void paintSegDispTwo(QPainter &p, const TSimuSegDispTwo &d);
void paintSegDispSix(QPainter &p, const TSimuSegDispSix &d);
void paintLcd(QPainter &p, const TSimuLCD1602 &lcd);
// The LCD drawn from an explicit dot image (layout as lcdDotImage); null draws
// the power-on look: line 1 all dots off, line 2 not shown.
void paintLcdDots(QPainter &p, const quint8 *dots);
void paintOScopes(QPainter &p, const TSimuOScopes &s);
void paintAudioas(QPainter &p, const TSimuAudioas &a);
void paintDac(QPainter &p, const TSimuDAC8Bit &d);
void paintBitDisp(QPainter &p, const TSimuBitDisp &b);
void paintVoMeter(QPainter &p, const TSimuVoMeter &v);

} // namespace render
