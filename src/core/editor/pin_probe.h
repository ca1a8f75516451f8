#pragma once
// What the pointer resting on a pin tells the student: the pin's name, the
// level or value its net carries now, and which outputs drive that net. Read
// from the committed pin state on demand, so the tick pays nothing for it.

#include "circuit/circuit.h"

#include <string>

// "LED0 的引脚 K": the part's name and the pin's label.
std::string pinTitle(const CanvasObject *pin);
// Title, reading and drivers, one per line; empty when `pin` is no pin.
std::string describePin(const Circuit &circuit, const CanvasObject *pin);
