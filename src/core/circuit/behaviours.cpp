/*
 * Routes a part to the step for its family, choosing by its kind tag and handing on whatever that
 * step needs from the context, such as the motor rate or an instrument sink.
 */
#include "circuit/behaviours.h"

#include "circuit/behaviour_steps.h"

// The casts below are unchecked, so kind must match the object's real type. With no default case,
// an unlisted class would silently do nothing, though compilers can warn about it.
void stepPart(StepContext &ctx, Part *part, double deltaTime, double newTime) {
    Circuit &c = ctx.circuit;
    switch (part->kind) {
    // Parts without a step: their pins act through fixed or user-set state.
    case PartClass::Potentiometer:
    case PartClass::PushButton:
    case PartClass::ToggleSwitch:
    case PartClass::PowerRail:
    case PartClass::GroundRail:
    case PartClass::Speaker:
    case PartClass::Keypad:
    case PartClass::Microphone:
    case PartClass::Microcontroller: // stepped by the interpreter
        return;
    case PartClass::Motor:
        stepMotor(c, static_cast<Motor *>(part), deltaTime, ctx.motorRate);
        return;
    case PartClass::CathodeLed: {
        auto *led = static_cast<CathodeLed *>(part);
        // The flag goes by reference, so one step serves both LED classes and only the lit level
        // differs.
        stepLed(c, led, led->lit, 0); // lit when driven low
        return;
    }
    case PartClass::AnodeLed: {
        auto *led = static_cast<AnodeLed *>(part);
        stepLed(c, led, led->lit, 1); // lit when driven high
        return;
    }
    case PartClass::Servo: stepServo(c, static_cast<Servo *>(part)); return;
    case PartClass::TwoDigitDisplay: {
        auto *d = static_cast<TwoDigitDisplay *>(part);
        // The digit count follows from the buffer at 8 bytes each: 16 bytes give 2 digits, with
        // digit lines on pins 8 and 9.
        stepSegmentDisplay(c, d, d->segments.data(), int(d->segments.size() / 8));
        return;
    }
    case PartClass::SixDigitDisplay: {
        auto *d = static_cast<SixDigitDisplay *>(part);
        stepSegmentDisplay(c, d, d->segments.data(), int(d->segments.size() / 8));
        return;
    }
    case PartClass::LcdModule: stepLcd(c, static_cast<LcdModule *>(part)); return;
    // The sink stays null unless the context's creator set it, and is passed on unchecked.
    case PartClass::Oscilloscope: stepProbes(c, part, ctx.scope); return;
    case PartClass::AudioAnalyser: stepProbes(c, part, ctx.audio); return;
    case PartClass::Dac8Bit: stepDac(c, static_cast<Dac8Bit *>(part)); return;
    case PartClass::LedBar: stepBitDisp(c, static_cast<LedBar *>(part)); return;
    case PartClass::NotGate:
    case PartClass::AndGate:
    case PartClass::OrGate:
    case PartClass::NandGate:
    // All five gates go in as plain Part, so kind is what still tells them apart.
    case PartClass::NorGate: stepGate(c, part); return;
    case PartClass::DFlipFlop: stepDFlipFlop(c, static_cast<DFlipFlop *>(part)); return;
    case PartClass::JkFlipFlop: stepJKFlipFlop(c, static_cast<JkFlipFlop *>(part)); return;
    case PartClass::Voltmeter: stepVoltmeter(c, static_cast<Voltmeter *>(part)); return;
    }
}
