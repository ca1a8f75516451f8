#pragma once
// A wire drawn across a pin it does not end at looks connected to that pin and
// is not; so does a pin lying on another part's pin with no wire between them.
// A student reads the picture, not the netlist. The editor keeps any drag, drop
// or new wire from making such a picture; the rule is geometry on the circuit's
// pins and visible wires only.

#include "circuit/circuit.h"

#include <vector>

// Canvas units between a pin and a wire's stroke within which the pin looks
// joined to the wire.
inline constexpr double FalseContactReach = 2.0;
// Canvas units, in x and in y, within which two pins look like one: the reach
// of a click on a pin, so a click there could not tell them apart either.
inline constexpr int PinOnPinReach = 3;

// The false contacts that involve `moving` (objects and their children) or the
// wire `reshaped` (or a new one): a pin among them lying on any wire, any wire
// with an end among them (or the reshaped one) lying on any pin, and a pin
// among them lying on a pin of a part that stays, with no wire between the
// two. Contacts elsewhere on the canvas are not the edit's doing and are left
// out.
SeemingContacts falseContactsOf(const Circuit &circuit, const std::vector<CanvasObject *> &moving,
                                const Wire *reshaped = nullptr);

// Whether any of `contacts` is a pin lying on a pin (rather than on a wire).
bool anyPinOnPin(const SeemingContacts &contacts);

// Moves `part` by the smallest nudge (5-unit steps, nearest first, up to 40
// units each way) that leaves none of its pins on a wire or on another part's
// pin and covers no part it did not cover already; stays put when none does.
void nudgeOffFalseContacts(Circuit &circuit, Part *part);
