#include "render/part_painter.h"

#include "circuit/circuit.h"
#include "render/paint_routines.h"

#include <QPainter>

using namespace render;

namespace {

// The knob centre's height relative to the body. Both are canvas objects, so
// the scroll offset cancels out.
int knobCentreY(const Potentiometer &r) {
    if (!r.knob || !r.body) return 83;
    return r.knob->top() + r.knob->height() / 2 - r.body->top();
}

template <typename T> const T &as(const Part *part) {
    return *static_cast<const T *>(part);
}

} // namespace

// The one dispatch over part classes for drawing.
void paintPart(QPainter &p, const Part *part, const QRect &R) {
    if (!part) return;
    p.save();
    p.translate(R.topLeft());
    // Schematic strokes are drawn aliased so that lines and fills land on whole
    // pixels, as the coordinates were laid out for.
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (part->kind) {
    case PartClass::Motor: paintMotor(p, as<Motor>(part)); break;
    case PartClass::Potentiometer:
        paintPotentiometer(p, as<Potentiometer>(part), knobCentreY(as<Potentiometer>(part)));
        break;
    case PartClass::CathodeLed: paintLedToVcc(p, as<CathodeLed>(part)); break;
    case PartClass::AnodeLed: paintLedToGnd(p, as<AnodeLed>(part)); break;
    case PartClass::PushButton: paintPushButton(p, as<PushButton>(part)); break;
    case PartClass::ToggleSwitch: paintToggleSwitch(p, as<ToggleSwitch>(part)); break;
    case PartClass::Microcontroller: paintMcu(p, as<Microcontroller>(part)); break;
    case PartClass::PowerRail: paintVcc(p, as<PowerRail>(part)); break;
    case PartClass::GroundRail: paintGnd(p, as<GroundRail>(part)); break;
    case PartClass::Speaker: paintSpeaker(p, as<Speaker>(part)); break;
    case PartClass::Keypad: paintKeypad(p, as<Keypad>(part)); break;
    case PartClass::Microphone: paintMicrophone(p, as<Microphone>(part)); break;
    case PartClass::Servo: paintServo(p, as<Servo>(part)); break;
    case PartClass::TwoDigitDisplay: paintSegDispTwo(p, as<TwoDigitDisplay>(part)); break;
    case PartClass::SixDigitDisplay: paintSegDispSix(p, as<SixDigitDisplay>(part)); break;
    case PartClass::LcdModule: paintLcd(p, as<LcdModule>(part)); break;
    case PartClass::Oscilloscope: paintOscilloscope(p, as<Oscilloscope>(part)); break;
    case PartClass::AudioAnalyser: paintAudioAnalyser(p, as<AudioAnalyser>(part)); break;
    case PartClass::Dac8Bit: paintDac(p, as<Dac8Bit>(part)); break;
    case PartClass::LedBar: paintBitDisp(p, as<LedBar>(part)); break;
    case PartClass::NotGate:
    case PartClass::AndGate:
    case PartClass::OrGate:
    case PartClass::NandGate:
    case PartClass::NorGate: paintGate(p, *part); break;
    case PartClass::DFlipFlop: paintDFlipFlop(p, as<DFlipFlop>(part)); break;
    case PartClass::JkFlipFlop: paintJKFlipFlop(p, as<JkFlipFlop>(part)); break;
    case PartClass::Voltmeter: paintVoltmeter(p, as<Voltmeter>(part)); break;
    }
    p.restore();
}

void paintPartBody(QPainter &p, Circuit &circuit, CanvasObject *body, const QRect &rect) {
    Part *part = circuit.partOfBody(body);
    if (!part) return;
    paintPart(p, part, rect);
    if (part->kind == PartClass::Potentiometer)
        circuit.updateWiperFromKnob(static_cast<Potentiometer *>(part));
}
