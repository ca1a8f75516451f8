/*
 * Builds the text that tells which part each instrument pin is wired to. probeLabels asks
 * probeSource for each trace, which goes through the members of the pin's net, ranks them with
 * rankOf and has nameOf write out the winner.
 */
#include "sim/probe_labels.h"

#include "circuit/catalog.h"
#include "circuit/circuit.h"

#include <climits>

namespace {

// Lower is preferred: the microcontroller's pins name a net best, then pins
// that drive it, then whatever else is wired there.
int rankOf(const PartClass cls, const PinInfo &info) {
    if (cls == PartClass::Microcontroller) return 0;
    if (isPlainDriver(info.kind) || isPwmDriver(info.kind)) return 1;
    return 2;
}

std::string nameOf(const Part *part, int pin) {
    const PartClassInfo &info = classInfo(part->kind);
    const std::string label = info.pins[std::size_t(pin)].label;
    if (part->kind == PartClass::Microcontroller) return label;
    // A pin label adds nothing on a part with one pin, so the part's name stands alone.
    if (part->pinCount() == 1 || label.empty()) return part->name;
    return part->name + ' ' + label;
}

} // namespace

std::string probeSource(const Circuit &circuit, const Part *instrument, int pin) {
    static const std::string unwired = "未连接";
    if (!instrument || pin < 0 || pin >= instrument->pinCount()) return unwired;
    const Part *best = nullptr;
    int bestPin = -1, bestRank = INT_MAX;
    for (const CanvasObject *member : circuit.netMembers(instrument->pins[std::size_t(pin)])) {
        const PinRecord *rec = member->record;
        // Members without a pin record or owner cannot name the net, and the instrument's own pins
        // must not name it either.
        if (!rec || !rec->owner || rec->owner == instrument) continue;
        const Part *owner = rec->owner;
        const int index = rec->index;
        if (index < 0 || index >= owner->pinCount()) continue;
        const int rank = rankOf(owner->kind, classInfo(owner->kind).pins[std::size_t(index)]);
        // Strictly lower, so among equal ranks the first member met wins. A driver (1) found first
        // still gives way to a microcontroller pin (0).
        if (rank < bestRank) {
            best = owner;
            bestPin = index;
            bestRank = rank;
        }
    }
    return best ? nameOf(best, bestPin) : unwired;
}

std::vector<std::string> probeLabels(const Circuit &circuit, const Part *instrument,
                                     int traceCount) {
    std::vector<std::string> labels;
    for (int i = 0; i < traceCount; ++i) {
        // Trace i reads pin i: trace 2 is labelled C and describes pin 2. A trace beyond the
        // instrument's pins gets the unwired text.
        const std::string letter(1, char('A' + i));
        labels.push_back(instrument ? letter + ": " + probeSource(circuit, instrument, i) : letter);
    }
    return labels;
}

const Part *firstPartOf(const Circuit &circuit, PartClass cls) {
    for (const PartEntry &e : circuit.parts())
        if (e.part->kind == cls) return e.part;
    return nullptr;
}
