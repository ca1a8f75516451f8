#include "circuit/behaviours.h"

#include "circuit/circuit.h"

void stepPart(StepContext &ctx, TSimuPart *part, double deltaTime, double newTime) {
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
    default: return;
    }
}
