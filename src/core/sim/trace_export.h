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

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class InstrumentTraces;

// Where an export's bytes go, in pieces of up to about 64 KiB: a file, a pipe,
// a string. The front end that owns the destination writes it.
class ExportWriter {
public:
    virtual ~ExportWriter() = default;
    // False when the bytes could not be taken; the export stops there.
    virtual bool write(std::string_view bytes) = 0;
};

// Gathers the whole export in memory.
class StringExportWriter final : public ExportWriter {
public:
    std::string text;
    bool write(std::string_view bytes) override {
        text.append(bytes);
        return true;
    }
};

struct ExportChannel {
    const InstrumentTraces *traces = nullptr;
    int trace = 0;
    std::string name;
};

struct ExportSource {
    std::vector<ExportChannel> channels;
    // Whose line history fills the CSV's `line` column; none leaves it out.
    const InstrumentTraces *lines = nullptr;
    double tickSeconds = 0.001;

    // [first, end) over every channel's kept points.
    std::int64_t firstPosition() const;
    std::int64_t endPosition() const;
};

enum class ExportFormat { Csv, Vcd };

// The header `tick,time,<names...>,line`, then one row per position: a gap is
// an empty cell, a position without a line leaves `line` empty.
bool writeCsv(ExportWriter &out, const ExportSource &source);
// One 1-bit wire per trace holding only 0 and 1 (x for a gap), a real for any
// other; the timescale is one tick when that is a whole 1, 10 or 100 of a unit.
bool writeVcd(ExportWriter &out, const ExportSource &source);
// The VCD timescale for a tick length, e.g. "1 ms", and how many of its units
// one tick lasts.
std::string vcdTimescale(double tickSeconds, std::int64_t *unitsPerTick);
// The export in the format asked for.
bool writeRecording(ExportWriter &out, ExportFormat format, const ExportSource &source);
