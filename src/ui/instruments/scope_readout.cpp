/*
 * Turns times, frequencies, tick positions, trace levels and table rows into Qt strings by handing
 * each call to the core function of the same name and converting its result. Nothing is computed
 * or kept here, so wording and rounding are changed in the core.
 */
#include "instruments/scope_readout.h"

#include "qt_core_types.h"
#include "sim/scope_readout.h"

// The texts are the core's, shared with the browser edition.
namespace readout {

QString seconds(double s) {
    return qtText(scope_readout::seconds(s));
}

QString hertz(double f) {
    return qtText(scope_readout::hertz(f));
}

QString position(qint64 tick, double tickSeconds) {
    return qtText(scope_readout::position(tick, tickSeconds));
}

QString cursors(qint64 a, qint64 b, double tickSeconds) {
    return qtText(scope_readout::cursors(a, b, tickSeconds));
}

QString level(const InstrumentTraces &t, int trace, qint64 pos) {
    return qtText(scope_readout::level(t, trace, pos));
}

QStringList tableHeaders() {
    return qtTexts(scope_readout::tableHeaders());
}

QStringList tableRow(const TraceStats &s, double tickSeconds, const QString &atCursor1,
                     const QString &atCursor2) {
    // The cursor texts become standard strings for the core, and empty ones stay empty.
    return qtTexts(scope_readout::tableRow(s, tickSeconds, stdText(atCursor1), stdText(atCursor2)));
}

} // namespace readout
