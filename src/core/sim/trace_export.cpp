/*
 * Turns recorded traces into CSV or VCD text and hands it to an ExportWriter. writeRecording picks
 * the format; both writers take the range [first, end) from the ExportSource and walk it position
 * by position, and within a position channel by channel. Their text goes through a Sink, which
 * batches it and remembers a failed write, so success is known only from finish(). The VCD writer
 * measures each channel over the whole range before writing anything, because the declarations,
 * which come ahead of the values, must say whether a channel is a wire or a real.
 */
#include "sim/trace_export.h"

#include "sim/instrument_traces.h"
#include "sim/trace_measure.h"

#include "base/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Output is gathered in a buffer and handed to the writer in large pieces.
class Sink {
public:
    explicit Sink(ExportWriter &out) : m_out(out) { m_buf.reserve(Chunk + 256); }
    // The size check follows the append, so a piece handed to the writer can exceed Chunk by the
    // length of the last addition; the extra 256 reserved bytes absorb that for short additions
    // without a reallocation.
    void add(const char *s, std::size_t n) {
        m_buf.append(s, n);
        if (m_buf.size() >= Chunk) flush();
    }
    void add(std::string_view b) { add(b.data(), b.size()); }
    void add(char c) { add(&c, 1); }
    // Must be called last: nothing else writes out a remainder shorter than Chunk.
    bool finish() {
        flush();
        return m_ok;
    }

private:
    static constexpr std::size_t Chunk = 1 << 16;
    void flush() {
        // After one failed write the writer is not called again. The buffer is still cleared, so a
        // caller that keeps adding does not make it grow.
        if (m_ok && !m_buf.empty() && !m_out.write(m_buf)) m_ok = false;
        m_buf.clear();
    }
    ExportWriter &m_out;
    std::string m_buf;
    bool m_ok = true;
};

// Returns the number of characters written. The comparison with 0.0 also holds for negative zero,
// which therefore prints as "0" and not "-0". Nine significant digits are enough to read a float
// back exactly.
int formatNumber(char *buf, int size, double v) {
    if (v == 0.0) return std::snprintf(buf, size, "0");
    if (v == 1.0) return std::snprintf(buf, size, "1");
    return std::snprintf(buf, size, "%.9g", v);
}

std::string csvField(const std::string &s) {
    // Only a name with a comma, quote or line break needs quoting; inner quotes are doubled, so
    // a"b becomes "a""b".
    if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
    std::string b = "\"";
    for (const char c : s) {
        if (c == '"') b += '"';
        b += c;
    }
    return b + '"';
}

// VCD identifiers: short codes from the printable ASCII range.
std::string vcdCode(int n) {
    std::string id;
    // Base 94 with the lowest digit first, from '!' (33) to '~' (126): 0 gives !, 93 gives ~ and
    // 94 gives !". The loop tests at its end so that 0 still gets one character.
    do {
        id += char(33 + n % 94);
        n /= 94;
    } while (n > 0);
    return id;
}

// A reference name may not hold white space: each run of it becomes one '_'.
std::string vcdName(const std::string &s) {
    std::u32string out;
    bool blank = false;
    for (const char32_t c : toUtf32(trimmedView(s))) {
        if (isSpaceChar(c)) {
            blank = true;
            continue;
        }
        if (blank) out += U'_';
        blank = false;
        out += c;
    }
    return out.empty() ? std::string("trace") : toUtf8(out);
}

std::uint32_t bitsOf(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

} // namespace

std::int64_t ExportSource::firstPosition() const {
    // -1 stands for "no channel with points yet"; starting from 0 would make the minimum 0 every
    // time. Channels that keep no points are passed over, and if none has any the result is 0.
    std::int64_t first = -1;
    for (const ExportChannel &c : channels)
        if (c.traces && c.traces->pointCount(c.trace) > c.traces->firstKept())
            first = first < 0 ? c.traces->firstKept()
                              : std::min<std::int64_t>(first, c.traces->firstKept());
    return std::max<std::int64_t>(first, 0);
}

std::int64_t ExportSource::endPosition() const {
    std::int64_t end = 0;
    for (const ExportChannel &c : channels)
        if (c.traces) end = std::max<std::int64_t>(end, c.traces->pointCount(c.trace));
    // Keeps the range from running backwards. Channels keeping [100, 500) and [0, 300) give [0,
    // 500) together.
    return std::max(end, firstPosition());
}

bool writeCsv(ExportWriter &out, const ExportSource &src) {
    Sink sink(out);
    std::string header = "tick,time";
    for (const ExportChannel &c : src.channels) header += ',' + csvField(c.name);
    if (src.lines) header += ",line";
    header += "\r\n";
    sink.add(header);
    const std::int64_t first = src.firstPosition(), end = src.endPosition();
    char buf[64];
    for (std::int64_t k = first; k < end; ++k) {
        int n = std::snprintf(buf, sizeof buf, "%lld,%.9g", static_cast<long long>(k),
                              double(k) * src.tickSeconds);
        sink.add(buf, n);
        for (const ExportChannel &c : src.channels) {
            // The comma is written before the gap test, so a gap leaves an empty cell and later
            // columns stay in place.
            sink.add(',');
            const float v = c.traces ? c.traces->at(c.trace, int(k)) : NAN;
            if (!InstrumentTraces::isGap(v)) sink.add(buf, formatNumber(buf, sizeof buf, v));
        }
        if (src.lines) {
            sink.add(',');
            const ProgramLine line = src.lines->lineAt(int(k));
            if (line.valid()) sink.add(buf, std::snprintf(buf, sizeof buf, "%d", line.number));
        }
        sink.add("\r\n", 2);
    }
    return sink.finish();
}

// Tries units from seconds down and takes the first in which the tick is a whole number, then
// moves a factor of 100 or 10 into the scale if it divides evenly. For 0.0025 s, 2.5 ms is not
// whole but 2500 us is, giving "100 us" and 25 units per tick; 0.001 s gives "1 ms" and 1.
std::string vcdTimescale(double tickSeconds, std::int64_t *unitsPerTick) {
    static const char *const Units[] = {"s", "ms", "us", "ns", "ps", "fs"};
    double perUnit = 1.0;
    for (const char *unit : Units) {
        const double n = tickSeconds / perUnit;
        const double r = std::round(n);
        // The first test rejects units longer than the tick. The tolerance is relative because the
        // division rarely gives an exact whole number.
        if (r >= 1.0 && std::fabs(n - r) <= 1e-9 * r) {
            // The timescale itself may only be 1, 10 or 100 units.
            for (std::int64_t scale : {100, 10, 1}) {
                if (std::int64_t(r) % scale == 0) {
                    *unitsPerTick = std::int64_t(r) / scale;
                    return fmt::format("{} {}", scale, unit);
                }
            }
        }
        perUnit /= 1000.0;
    }
    // Finer than a femtosecond or not a whole number of them: round to fs.
    *unitsPerTick = std::max<std::int64_t>(1, std::llround(tickSeconds * 1e15));
    // The minimum of one unit above keeps time stamps increasing even for a tick that rounds to
    // zero.
    return "1 fs";
}

bool writeVcd(ExportWriter &out, const ExportSource &src) {
    Sink sink(out);
    const std::int64_t first = src.firstPosition(), end = src.endPosition();
    std::int64_t unitsPerTick = 1;
    const std::string timescale = vcdTimescale(src.tickSeconds, &unitsPerTick);
    const int n = int(src.channels.size());
    std::vector<bool> digital(n);
    std::vector<std::string> codes(n);
    std::string head =
        "$version vevuza $end\n$timescale " + timescale + " $end\n$scope module scope $end\n";
    for (int i = 0; i < n; ++i) {
        const ExportChannel &c = src.channels[i];
        // A channel without traces is declared as a wire; it reads as a gap throughout and yields
        // a single x.
        digital[i] = !c.traces || measureTrace(*c.traces, c.trace, first, end).digital;
        codes[i] = vcdCode(i);
        head += digital[i] ? "$var wire 1 " : "$var real 64 ";
        head += codes[i] + ' ' + vcdName(c.name) + " $end\n";
    }
    head += "$upscope $end\n$enddefinitions $end\n";
    sink.add(head);

    // Bit patterns of the last value written, so NaN (a gap) compares with itself.
    std::vector<std::uint32_t> last(n, 0);
    // Needed beside last, whose initial 0 is also the bit pattern of 0.0f: without it a channel
    // starting at 0 would get no initial value.
    std::vector<bool> written(n, false);
    char buf[64];
    for (std::int64_t k = first; k < end; ++k) {
        bool stamped = false;
        for (int i = 0; i < n; ++i) {
            const ExportChannel &c = src.channels[i];
            const float v = c.traces ? c.traces->at(c.trace, int(k)) : NAN;
            const std::uint32_t bits = bitsOf(v);
            // Only changes are written. At the first position no channel has been written, so each
            // one gets its starting value there.
            if (written[i] && bits == last[i]) continue;
            // The stamp waits for the first change at this position, so positions without changes
            // take no space. With 25 units per tick, position 4 is stamped #100.
            if (!stamped) {
                sink.add(buf, std::snprintf(buf, sizeof buf, "#%lld\n",
                                            static_cast<long long>(k * unitsPerTick)));
                stamped = true;
            }
            written[i] = true;
            last[i] = bits;
            if (digital[i]) {
                sink.add(InstrumentTraces::isGap(v) ? 'x' : v != 0.0f ? '1' : '0');
            } else {
                sink.add('r');
                if (InstrumentTraces::isGap(v))
                    sink.add("nan", 3);
                else
                    sink.add(buf, std::snprintf(buf, sizeof buf, "%.9g", double(v)));
                // A real value needs a space before its code, as in "r0.5 !", while a wire's value
                // is joined to it, as in "1!".
                sink.add(' ');
            }
            sink.add(codes[i]);
            sink.add('\n');
        }
    }
    // The last value holds to the end of the recording.
    if (end > first)
        sink.add(buf, std::snprintf(buf, sizeof buf, "#%lld\n",
                                    static_cast<long long>(end * unitsPerTick)));
    return sink.finish();
}

bool writeRecording(ExportWriter &out, ExportFormat format, const ExportSource &source) {
    return format == ExportFormat::Csv ? writeCsv(out, source) : writeVcd(out, source);
}
