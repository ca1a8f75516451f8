#pragma once
// A wire drawn across a pin it does not end at looks connected to that pin and
// is not: a student reads the picture, not the netlist. The editor keeps any
// drag from making such a picture; the rule is geometry on the circuit's pins
// and visible wires only.

#include "circuit/circuit.h"

#include <vector>

// Canvas units between a pin and a wire's stroke within which the pin looks
// joined to the wire.
inline constexpr double FalseContactReach = 2.0;

// The false contacts (a visible wire and a pin it crosses without ending
// there) that involve `moving` (objects and their children) or the
// wire `reshaped`: a pin among them lying on any wire, and any wire with an end
// among them (or the reshaped one) lying on any pin. Contacts elsewhere on the
// canvas are not the drag's doing and are left out.
WirePinPairs falseContactsOf(const Circuit &circuit, const std::vector<CanvasObject *> &moving,
                             const Wire *reshaped = nullptr);

// Moves `part` by the smallest nudge (5-unit steps, nearest first, up to 40
// units each way) that leaves none of its pins on a wire and covers no part it
// did not cover already; stays put when none does.
void nudgeOffWires(Circuit &circuit, Part *part);
