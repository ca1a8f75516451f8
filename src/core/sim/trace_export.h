#pragma once
// Recordings out: CSV for spreadsheets and VCD (value change dump) for wave
// viewers. Core writers with no window behind them; the instrument windows and
// the headless runner call them.
//
// Positions are the recording's own (counted from the start of the capture);
// only the positions still kept are written. A tick lasts tickSeconds of
// simulated time. A break (ticks that went by unrecorded, see
// InstrumentTraces) is a position without a value on every channel: a CSV
// row whose every channel is empty, x (or nan for a real) in a VCD, so
// nothing reads one stretch as running on into the next.

#include <QString>

#include <vector>

class InstrumentTraces;
class QIODevice;

struct ExportChannel {
    const InstrumentTraces *traces = nullptr;
    int trace = 0;
    QString name;
};

struct ExportSource {
    std::vector<ExportChannel> channels;
    // Whose line history fills the CSV's `line` column; none leaves it out.
    const InstrumentTraces *lines = nullptr;
    double tickSeconds = 0.001;

    // [first, end) over every channel's kept points.
    qint64 firstPosition() const;
    qint64 endPosition() const;
};

enum class ExportFormat { Csv, Vcd };

// The header `tick,time,<names...>,line`, then one row per position: a gap is
// an empty cell, a position without a line leaves `line` empty.
bool writeCsv(QIODevice &out, const ExportSource &source);
// One 1-bit wire per trace holding only 0 and 1 (x for a gap), a real for any
// other; the timescale is one tick when that is a whole 1, 10 or 100 of a unit.
bool writeVcd(QIODevice &out, const ExportSource &source);
// The VCD timescale for a tick length, e.g. "1 ms", and how many of its units
// one tick lasts.
QString vcdTimescale(double tickSeconds, qint64 *unitsPerTick);

// Writes the whole file or nothing (the previous file stays); on failure a
// Chinese message for the user in `error`. The recording is only read.
bool exportRecording(const QString &path, ExportFormat format, const ExportSource &source,
                     QString *error);
