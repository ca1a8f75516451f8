// The voltmeter and the two recording instruments.

#include "circuit/behaviour_steps.h"
#include "circuit/instrument_sink.h"

#include <QLatin1String>

#include <algorithm>

#include <charconv>
#include <cmath>
#include <cstdio>

int formatVoltmeterText(double volts, char *buf, int size) {
    // Fixed, five decimals; beyond 15 significant digits fixed notation would
    // show noise, so such values (never produced by a real circuit) go
    // scientific. std::to_chars ignores the process locale: printf would
    // follow LC_NUMERIC, which a Qt application takes from the user's
    // environment, and show "2,50980" under a comma locale.
    if (size <= 0) return 0;
    char *const end = buf + size - 1;
    std::to_chars_result r;
    if (std::isfinite(volts) && std::fabs(volts) < 1e15) {
        r = std::to_chars(buf, end, volts, std::chars_format::fixed, 5);
    } else {
        r = std::to_chars(buf, end, volts, std::chars_format::scientific, 14);
        // Upper case, as printf's %E writes the exponent, INF and NAN.
        std::transform(buf, r.ptr, buf,
                       [](char ch) { return ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch; });
    }
    if (r.ec != std::errc()) r.ptr = buf;
    *r.ptr = '\0';
    return int(r.ptr - buf);
}

void stepVoltmeter(Circuit &c, Voltmeter *meter) {
    const NetReading r = c.ReadPartPinReading(meter, 0);
    char buf[48];
    if (r.Kind == NET_CONFLICT || r.Kind == NET_UNDRIVEN)
        std::snprintf(buf, sizeof buf, "0.00000");
    else
        formatVoltmeterText(r.Value * 5.0, buf, sizeof buf);
    // Compared in place: the text is only rebuilt when it changes.
    const QLatin1String text(buf);
    if (meter->Reading == text) return;
    meter->Reading = text;
    meter->Body->RepaintObject();
}

void stepProbes(Circuit &c, Part *part, InstrumentSink *sink) {
    if (!sink || !sink->Capturing()) return;
    const int n = std::min(part->pinCount(), sink->TraceCount());
    NetReading readings[8];
    // All probes are read before anything is appended.
    for (int i = 0; i < n && i < 8; ++i) readings[i] = c.ReadPartPinReading(part, i);
    for (int i = 0; i < n && i < 8; ++i) {
        if (readings[i].Kind == NET_CONFLICT || readings[i].Kind == NET_UNDRIVEN)
            sink->AppendGap(i);
        else
            sink->AppendSample(i, readings[i].Value);
    }
    const int count = sink->PointCount(0);
    // Flip to an empty page whenever one has just been filled.
    if (count >= 100 && count % 100 == 0) sink->ScrollTimeAxis(100);
}
