// Gates, flip-flops and the DAC: an undriven input counts as high, as an open
// TTL input would.

#include "circuit/behaviour_steps.h"

namespace {
bool high(const Circuit &c, const Part *p, int pin) {
    return c.readPartPinLevel(p, pin) != 0;
}

// Direct inputs S and R act when low; true when they decided the outputs.
bool directInputs(bool s, bool r, std::uint8_t &q, std::uint8_t &qBar) {
    if (!s && r) {
        q = 1, qBar = 0;
    } else if (s && !r) {
        q = 0, qBar = 1;
    } else if (!s && !r) {
        q = 1, qBar = 1;
    } else {
        return false;
    }
    return true;
}

void storeOutputs(Circuit &c, FlipFlop *ff, std::uint8_t q, std::uint8_t qBar, int qPin,
                  int qBarPin) {
    // Outputs are staged only on a change; until then the construction levels hold.
    if (q == ff->q && qBar == ff->qBar) return;
    ff->q = q;
    ff->qBar = qBar;
    c.stageDigitalOut(ff->pin(qPin), q);
    c.stageDigitalOut(ff->pin(qBarPin), qBar);
}
} // namespace

void stepGate(Circuit &c, Part *gate) {
    const bool a = high(c, gate, 0);
    if (gate->kind == PartClass::NotGate) {
        c.stageDigitalOut(gate->pin(1), !a);
        return;
    }
    const bool b = high(c, gate, 1);
    bool out = false;
    switch (gate->kind) {
    case PartClass::AndGate: out = a && b; break;
    case PartClass::OrGate: out = a || b; break;
    case PartClass::NandGate: out = !(a && b); break;
    case PartClass::NorGate: out = !(a || b); break;
    default: return;
    }
    c.stageDigitalOut(gate->pin(2), out);
}

void stepDFlipFlop(Circuit &c, DFlipFlop *ff) {
    const bool s = high(c, ff, 0), d = high(c, ff, 1), cp = high(c, ff, 2), r = high(c, ff, 3);
    std::uint8_t q = ff->q, qBar = ff->qBar;
    if (!directInputs(s, r, q, qBar) && cp && ff->lastClock == 0) { // rising edge
        q = d;
        qBar = !d;
    }
    storeOutputs(c, ff, q, qBar, 4, 5);
    ff->lastClock = cp;
}

void stepJKFlipFlop(Circuit &c, JkFlipFlop *ff) {
    const bool s = high(c, ff, 0), j = high(c, ff, 1), cp = high(c, ff, 2), k = high(c, ff, 3),
               r = high(c, ff, 4);
    std::uint8_t q = ff->q, qBar = ff->qBar;
    if (!directInputs(s, r, q, qBar) && ff->lastClock == 1 && !cp) { // falling edge
        if (!j && k) {
            q = 0, qBar = 1;
        } else if (j && !k) {
            q = 1, qBar = 0;
        } else if (j && k) {
            // Each output inverts on its own, so (1, 1) left by S and R goes to (0, 0).
            q = !ff->q;
            qBar = !ff->qBar;
        }
    }
    storeOutputs(c, ff, q, qBar, 5, 6);
    ff->lastClock = cp;
}

void stepDac(Circuit &c, Dac8Bit *dac) {
    int n = 0;
    for (int i = 0; i < 8; ++i)
        if (high(c, dac, i)) n |= 1 << i;
    c.stageAnalogOut(dac->pin(8), n / 255.0);
}
