#include "sim/trace_export.h"

#include "sim/instrument_traces.h"
#include "sim/trace_measure.h"

#include <QIODevice>
#include <QSaveFile>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

namespace {

// Output is gathered in a buffer and handed to the device in large pieces.
class Sink {
public:
    explicit Sink(QIODevice &out) : m_out(out) { m_buf.reserve(Chunk + 256); }
    void add(const char *s, qsizetype n) {
        m_buf.append(s, n);
        if (m_buf.size() >= Chunk) flush();
    }
    void add(const QByteArray &b) { add(b.constData(), b.size()); }
    void add(char c) { add(&c, 1); }
    bool finish() {
        flush();
        return m_ok;
    }

private:
    static constexpr qsizetype Chunk = 1 << 16;
    void flush() {
        if (m_ok && !m_buf.isEmpty() && m_out.write(m_buf) != m_buf.size()) m_ok = false;
        m_buf.clear();
    }
    QIODevice &m_out;
    QByteArray m_buf;
    bool m_ok = true;
};

int formatNumber(char *buf, int size, double v) {
    if (v == 0.0) return std::snprintf(buf, size, "0");
    if (v == 1.0) return std::snprintf(buf, size, "1");
    return std::snprintf(buf, size, "%.9g", v);
}

QByteArray csvField(const QString &s) {
    QByteArray b = s.toUtf8();
    if (!b.contains(',') && !b.contains('"') && !b.contains('\n') && !b.contains('\r')) return b;
    b.replace("\"", "\"\"");
    return '"' + b + '"';
}

// VCD identifiers: short codes from the printable ASCII range.
QByteArray vcdCode(int n) {
    QByteArray id;
    do {
        id.append(char(33 + n % 94));
        n /= 94;
    } while (n > 0);
    return id;
}

// A reference name may not hold white space.
QByteArray vcdName(const QString &s) {
    QByteArray b = s.simplified().toUtf8();
    b.replace(' ', '_');
    return b.isEmpty() ? QByteArrayLiteral("trace") : b;
}

} // namespace

qint64 ExportSource::firstPosition() const {
    qint64 first = -1;
    for (const ExportChannel &c : channels)
        if (c.traces && c.traces->PointCount(c.trace) > c.traces->FirstKept())
            first =
                first < 0 ? c.traces->FirstKept() : std::min<qint64>(first, c.traces->FirstKept());
    return std::max<qint64>(first, 0);
}

qint64 ExportSource::endPosition() const {
    qint64 end = 0;
    for (const ExportChannel &c : channels)
        if (c.traces) end = std::max<qint64>(end, c.traces->PointCount(c.trace));
    return std::max(end, firstPosition());
}

bool writeCsv(QIODevice &out, const ExportSource &src) {
    Sink sink(out);
    QByteArray header = "tick,time";
    for (const ExportChannel &c : src.channels) header += ',' + csvField(c.name);
    if (src.lines) header += ",line";
    header += "\r\n";
    sink.add(header);
    const qint64 first = src.firstPosition(), end = src.endPosition();
    char buf[64];
    for (qint64 k = first; k < end; ++k) {
        int n = std::snprintf(buf, sizeof buf, "%lld,%.9g", static_cast<long long>(k),
                              double(k) * src.tickSeconds);
        sink.add(buf, n);
        for (const ExportChannel &c : src.channels) {
            sink.add(',');
            const float v = c.traces ? c.traces->At(c.trace, int(k)) : NAN;
            if (!InstrumentTraces::IsGap(v)) sink.add(buf, formatNumber(buf, sizeof buf, v));
        }
        if (src.lines) {
            sink.add(',');
            const ProgramLine line = src.lines->LineAt(int(k));
            if (line.valid()) sink.add(buf, std::snprintf(buf, sizeof buf, "%d", line.number));
        }
        sink.add("\r\n", 2);
    }
    return sink.finish();
}

QString vcdTimescale(double tickSeconds, qint64 *unitsPerTick) {
    static const char *const Units[] = {"s", "ms", "us", "ns", "ps", "fs"};
    double perUnit = 1.0;
    for (const char *unit : Units) {
        const double n = tickSeconds / perUnit;
        const double r = std::round(n);
        if (r >= 1.0 && std::fabs(n - r) <= 1e-9 * r) {
            // The timescale itself may only be 1, 10 or 100 units.
            for (qint64 scale : {100, 10, 1}) {
                if (qint64(r) % scale == 0) {
                    *unitsPerTick = qint64(r) / scale;
                    return QStringLiteral("%1 %2").arg(scale).arg(QLatin1String(unit));
                }
            }
        }
        perUnit /= 1000.0;
    }
    // Finer than a femtosecond or not a whole number of them: round to fs.
    *unitsPerTick = std::max<qint64>(1, std::llround(tickSeconds * 1e15));
    return QStringLiteral("1 fs");
}

bool writeVcd(QIODevice &out, const ExportSource &src) {
    Sink sink(out);
    const qint64 first = src.firstPosition(), end = src.endPosition();
    qint64 unitsPerTick = 1;
    const QString timescale = vcdTimescale(src.tickSeconds, &unitsPerTick);
    const int n = int(src.channels.size());
    std::vector<bool> digital(n);
    std::vector<QByteArray> codes(n);
    QByteArray head = "$version vevuza $end\n$timescale " + timescale.toLatin1() +
                      " $end\n$scope module scope $end\n";
    for (int i = 0; i < n; ++i) {
        const ExportChannel &c = src.channels[i];
        digital[i] = !c.traces || measureTrace(*c.traces, c.trace, first, end).digital;
        codes[i] = vcdCode(i);
        head += digital[i] ? "$var wire 1 " : "$var real 64 ";
        head += codes[i] + ' ' + vcdName(c.name) + " $end\n";
    }
    head += "$upscope $end\n$enddefinitions $end\n";
    sink.add(head);

    // Bit patterns of the last value written, so NaN (a gap) compares with itself.
    std::vector<quint32> last(n, 0);
    std::vector<bool> written(n, false);
    char buf[64];
    for (qint64 k = first; k < end; ++k) {
        bool stamped = false;
        for (int i = 0; i < n; ++i) {
            const ExportChannel &c = src.channels[i];
            const float v = c.traces ? c.traces->At(c.trace, int(k)) : NAN;
            const quint32 bits = std::bit_cast<quint32>(v);
            if (written[i] && bits == last[i]) continue;
            if (!stamped) {
                sink.add(buf, std::snprintf(buf, sizeof buf, "#%lld\n",
                                            static_cast<long long>(k * unitsPerTick)));
                stamped = true;
            }
            written[i] = true;
            last[i] = bits;
            if (digital[i]) {
                sink.add(InstrumentTraces::IsGap(v) ? 'x' : v != 0.0f ? '1' : '0');
            } else {
                sink.add('r');
                if (InstrumentTraces::IsGap(v))
                    sink.add("nan", 3);
                else
                    sink.add(buf, std::snprintf(buf, sizeof buf, "%.9g", double(v)));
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

bool exportRecording(const QString &path, ExportFormat format, const ExportSource &source,
                     QString *error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    const bool ok = format == ExportFormat::Csv ? writeCsv(file, source) : writeVcd(file, source);
    if (!ok || !file.commit()) {
        if (error) *error = QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}
