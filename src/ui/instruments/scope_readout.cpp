#include "instruments/scope_readout.h"

#include "sim/instrument_traces.h"
#include "sim/trace_measure.h"

#include <cmath>

namespace readout {

namespace {
const QString NoValue = QStringLiteral("—");

// Three significant digits, trailing zeros dropped.
QString number(double v) {
    return QString::number(v, 'g', 3);
}
} // namespace

QString seconds(double s) {
    if (!std::isfinite(s)) return NoValue;
    const double a = std::fabs(s);
    if (a == 0.0) return QStringLiteral("0 s");
    if (a >= 1.0) return number(s) + QStringLiteral(" s");
    if (a >= 1e-3) return number(s * 1e3) + QStringLiteral(" ms");
    return number(s * 1e6) + QStringLiteral(" µs");
}

QString hertz(double f) {
    if (!std::isfinite(f)) return NoValue;
    if (std::fabs(f) >= 1e3) return number(f / 1e3) + QStringLiteral(" kHz");
    return number(f) + QStringLiteral(" Hz");
}

QString position(qint64 tick, double tickSeconds) {
    return QStringLiteral("第 %1 拍 (%2)").arg(tick).arg(seconds(double(tick) * tickSeconds));
}

QString cursors(qint64 a, qint64 b, double tickSeconds) {
    const qint64 d = b - a;
    return QStringLiteral("光标1：%1    光标2：%2    差：%3 拍 (%4)")
        .arg(position(a, tickSeconds), position(b, tickSeconds))
        .arg(d)
        .arg(seconds(double(d) * tickSeconds));
}

QString level(const InstrumentTraces &t, int trace, qint64 pos) {
    if (pos < t.firstKept() || pos >= t.pointCount(trace)) return NoValue;
    const float v = t.at(trace, int(pos));
    return InstrumentTraces::isGap(v) ? NoValue : number(v);
}

QStringList tableHeaders() {
    return {QStringLiteral("光标1"),  QStringLiteral("光标2"),      QStringLiteral("上升沿"),
            QStringLiteral("下降沿"), QStringLiteral("周期"),       QStringLiteral("频率"),
            QStringLiteral("占空比"), QStringLiteral("高电平时间"), QStringLiteral("低电平时间"),
            QStringLiteral("最小值"), QStringLiteral("最大值")};
}

QStringList tableRow(const TraceStats &s, double tickSeconds, const QString &atCursor1,
                     const QString &atCursor2) {
    const bool any = s.valued > 0;
    return {atCursor1,
            atCursor2,
            QString::number(s.rising),
            QString::number(s.falling),
            seconds(s.period * tickSeconds),
            hertz(s.frequency(tickSeconds)),
            std::isfinite(s.duty) ? number(s.duty * 100.0) + QStringLiteral(" %") : NoValue,
            seconds(s.highTime * tickSeconds),
            seconds(s.lowTime * tickSeconds),
            any ? number(s.minimum) : NoValue,
            any ? number(s.maximum) : NoValue};
}

} // namespace readout
