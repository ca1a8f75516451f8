#pragma once
// The texts of a scope window's read-outs: the cursors' positions and the
// measurement table, from the core's measurements. No widget here.

#include <QString>
#include <QStringList>

struct TraceStats;
class InstrumentTraces;

namespace readout {

// "12 ms", "1.5 s", "250 µs"; "—" for no value.
QString seconds(double s);
// "40 Hz", "1.2 kHz"; "—" for no value.
QString hertz(double f);
// "第 120 拍 (0.12 s)"
QString position(qint64 tick, double tickSeconds);
// The cursors' line: both positions and their difference.
QString cursors(qint64 a, qint64 b, double tickSeconds);
// The level of a trace at a position: "1", "0", "0.42" or "—" for a gap.
QString level(const InstrumentTraces &t, int trace, qint64 position);

QStringList tableHeaders();
// One row of the table: levels at the cursors (empty strings when hidden),
// edges, period, frequency, duty, high and low time, minimum and maximum.
QStringList tableRow(const TraceStats &s, double tickSeconds, const QString &atCursor1,
                     const QString &atCursor2);

} // namespace readout
