// The voltmeter and the two recording instruments.

#include "circuit/behaviour_steps.h"
#include "circuit/instrument_sink.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

int formatVoltmeterText(double volts, char *buf, int size) {
    // Fixed, five decimals; beyond 15 significant digits fixed notation would
    // show noise, so such values (never produced by a real circuit) go
    // scientific, upper case as printf's %E writes the exponent, INF and NAN.
    // fmt ignores the process locale: printf would follow LC_NUMERIC, which a
    // desktop application takes from the user's environment, and show
    // "2,50980" under a comma locale.
    if (size <= 0) return 0;
    const std::size_t room = std::size_t(size - 1);
    const auto r = std::isfinite(volts) && std::fabs(volts) < 1e15
                       ? fmt::format_to_n(buf, room, "{:.5f}", volts)
                       : fmt::format_to_n(buf, room, "{:.14E}", volts);
    // A text that does not fit is left out whole rather than cut.
    const std::size_t n = r.size <= room ? r.size : 0;
    buf[n] = '\0';
    return int(n);
}

void stepVoltmeter(Circuit &c, Voltmeter *meter) {
    const NetReading r = c.readPartPinReading(meter, 0);
    char buf[48];
    if (r.kind == NET_CONFLICT || r.kind == NET_UNDRIVEN)
        std::snprintf(buf, sizeof buf, "0.00000");
    else
        formatVoltmeterText(r.value * 5.0, buf, sizeof buf);
    // Compared in place: the text is only rebuilt when it changes.
    if (meter->reading == buf) return;
    meter->reading = buf;
    meter->body->repaintObject();
}

void stepProbes(Circuit &c, Part *part, InstrumentSink *sink) {
    if (!sink || !sink->capturing()) return;
    const int n = std::min(part->pinCount(), sink->traceCount());
    NetReading readings[8];
    // All probes are read before anything is appended.
    for (int i = 0; i < n && i < 8; ++i) readings[i] = c.readPartPinReading(part, i);
    for (int i = 0; i < n && i < 8; ++i) {
        if (readings[i].kind == NET_CONFLICT || readings[i].kind == NET_UNDRIVEN)
            sink->appendGap(i);
        else
            sink->appendSample(i, readings[i].value);
    }
    const int count = sink->pointCount(0);
    // Flip to an empty page whenever one has just been filled.
    if (count >= 100 && count % 100 == 0) sink->scrollTimeAxis(100);
}
