#include "render/part_painter.h"

#include "circuit/circuit.h"
#include "render/paint_routines.h"

#include <QPainter>

using namespace render;

namespace {

// The knob centre's height relative to the body. Both are canvas objects, so
// the scroll offset cancels out.
int knobCentreY(const TSimuResistance &r) {
    if (!r.Knob || !r.Body) return 83;
    return r.Knob->Top() + r.Knob->Height() / 2 - r.Body->Top();
}

template <typename T> const T &as(const TSimuPart *part) {
    return *static_cast<const T *>(part);
}

} // namespace

// The one dispatch over part classes for drawing.
void paintPart(QPainter &p, const TSimuPart *part, const QRect &R) {
    if (!part) return;
    p.save();
    p.translate(R.topLeft());
    // Schematic strokes are drawn aliased so that lines and fills land on whole
    // pixels, as the coordinates were laid out for.
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (part->kind) {
    case PartClass::Motor: paintMotor(p, as<TSimuMotor>(part)); break;
    case PartClass::Resistance:
        paintPotentiometer(p, as<TSimuResistance>(part), knobCentreY(as<TSimuResistance>(part)));
        break;
    case PartClass::LEDA: paintLedToVcc(p, as<TSimuLEDA>(part)); break;
    case PartClass::LEDB: paintLedToGnd(p, as<TSimuLEDB>(part)); break;
    case PartClass::AnNiuSwitch: paintPushButton(p, as<TSimuAnNiuSwitch>(part)); break;
    case PartClass::ZhaDaoSwitch: paintToggleSwitch(p, as<TSimuZhaDaoSwitch>(part)); break;
    case PartClass::MCU: paintMcu(p, as<TSimuMCU>(part)); break;
    case PartClass::VCC: paintVcc(p, as<TSimuVCC>(part)); break;
    case PartClass::GND: paintGnd(p, as<TSimuGND>(part)); break;
    case PartClass::Speaker: paintSpeaker(p, as<TSimuSpeaker>(part)); break;
    case PartClass::Keypad: paintKeypad(p, as<TSimuKeypad>(part)); break;
    case PartClass::Micphone: paintMicrophone(p, as<TSimuMicphone>(part)); break;
    case PartClass::Servo: paintServo(p, as<TSimuServo>(part)); break;
    case PartClass::SegDispTwo: paintSegDispTwo(p, as<TSimuSegDispTwo>(part)); break;
    case PartClass::SegDispSix: paintSegDispSix(p, as<TSimuSegDispSix>(part)); break;
    case PartClass::LCD1602: paintLcd(p, as<TSimuLCD1602>(part)); break;
    case PartClass::OScopes: paintOScopes(p, as<TSimuOScopes>(part)); break;
    case PartClass::Audioas: paintAudioas(p, as<TSimuAudioas>(part)); break;
    case PartClass::DAC8Bit: paintDac(p, as<TSimuDAC8Bit>(part)); break;
    case PartClass::BitDisp: paintBitDisp(p, as<TSimuBitDisp>(part)); break;
    case PartClass::NOTGate:
    case PartClass::ANDGate:
    case PartClass::ORGate:
    case PartClass::ANDNGate:
    case PartClass::ORNGate: paintGate(p, *part); break;
    case PartClass::DFlipFlop: paintDFlipFlop(p, as<TSimuDFlipFlop>(part)); break;
    case PartClass::JKFlipFlop: paintJKFlipFlop(p, as<TSimuJKFlipFlop>(part)); break;
    case PartClass::VoMeter: paintVoMeter(p, as<TSimuVoMeter>(part)); break;
    }
    p.restore();
}

void dxFlowChart1DrawObject(QPainter &p, Circuit &circuit, TdxFcObject *AObject, const QRect &R) {
    TSimuPart *part = circuit.partOfBody(AObject);
    if (!part) return;
    paintPart(p, part, R);
    if (part->kind == PartClass::Resistance)
        circuit.updateWiperFromKnob(static_cast<TSimuResistance *>(part));
}
