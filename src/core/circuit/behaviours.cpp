#include "circuit/behaviours.h"

#include "circuit/behaviour_steps.h"

void stepPart(StepContext &ctx, TSimuPart *part, double deltaTime, double newTime) {
    Circuit &c = ctx.circuit;
    switch (part->kind) {
    // Parts without a step: their pins act through fixed or user-set state.
    case PartClass::Resistance:
    case PartClass::AnNiuSwitch:
    case PartClass::ZhaDaoSwitch:
    case PartClass::VCC:
    case PartClass::GND:
    case PartClass::Speaker:
    case PartClass::Keypad:
    case PartClass::Micphone:
    case PartClass::MCU: // stepped by the interpreter
        return;
    case PartClass::Motor:
        stepMotor(c, static_cast<TSimuMotor *>(part), deltaTime, ctx.motorRate);
        return;
    case PartClass::LEDA: {
        auto *led = static_cast<TSimuLEDA *>(part);
        stepLed(c, led, led->Lit, 0); // lit when driven low
        return;
    }
    case PartClass::LEDB: {
        auto *led = static_cast<TSimuLEDB *>(part);
        stepLed(c, led, led->Lit, 1); // lit when driven high
        return;
    }
    case PartClass::Servo: stepServo(c, static_cast<TSimuServo *>(part)); return;
    case PartClass::SegDispTwo: {
        auto *d = static_cast<TSimuSegDispTwo *>(part);
        stepSegmentDisplay(c, d, d->Segments.data(), int(d->Segments.size() / 8));
        return;
    }
    case PartClass::SegDispSix: {
        auto *d = static_cast<TSimuSegDispSix *>(part);
        stepSegmentDisplay(c, d, d->Segments.data(), int(d->Segments.size() / 8));
        return;
    }
    case PartClass::LCD1602: stepLcd(c, static_cast<TSimuLCD1602 *>(part)); return;
    case PartClass::OScopes: stepProbes(c, part, ctx.scope); return;
    case PartClass::Audioas: stepProbes(c, part, ctx.audio); return;
    case PartClass::DAC8Bit: stepDac(c, static_cast<TSimuDAC8Bit *>(part)); return;
    case PartClass::BitDisp: stepBitDisp(c, static_cast<TSimuBitDisp *>(part)); return;
    case PartClass::NOTGate:
    case PartClass::ANDGate:
    case PartClass::ORGate:
    case PartClass::ANDNGate:
    case PartClass::ORNGate: stepGate(c, part); return;
    case PartClass::DFlipFlop: stepDFlipFlop(c, static_cast<TSimuDFlipFlop *>(part)); return;
    case PartClass::JKFlipFlop: stepJKFlipFlop(c, static_cast<TSimuJKFlipFlop *>(part)); return;
    case PartClass::VoMeter: stepVoMeter(c, static_cast<TSimuVoMeter *>(part)); return;
    }
}
