#include "basic/program_table.h"

#include <limits>

namespace {
bool isSeparator(QChar c) {
    return c == u' ' || c == u'\t' || c == u';';
}

// Decimal with an optional sign, in 32 bits.
bool toInt32(const QString &s, qint32 *out) {
    if (s.isEmpty()) return false;
    int i = 0;
    bool neg = false;
    if (s[0] == u'+' || s[0] == u'-') {
        neg = s[0] == u'-';
        i = 1;
    }
    if (i >= s.size()) return false;
    qint64 v = 0;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c.unicode() - u'0');
        if (v > qint64(std::numeric_limits<qint32>::max()) + 1) return false;
    }
    if (neg) v = -v;
    if (v > std::numeric_limits<qint32>::max() || v < std::numeric_limits<qint32>::min())
        return false;
    *out = qint32(v);
    return true;
}
} // namespace

int StatementBuffer::length() const {
    int n = 0;
    while (n < Capacity && text[n] != 0) ++n;
    return n;
}

QStringList ProgramTable::SplitFields(const QString &line) {
    QStringList fields;
    const int n = int(line.size());
    int i = 0;
    while (i < n) {
        while (i < n && isSeparator(line[i])) ++i;
        if (i >= n) break;
        QString f;
        QChar quote;
        bool quoted = false;
        while (i < n && (quoted || !isSeparator(line[i]))) {
            const QChar c = line[i];
            if (quoted) {
                if (c == quote) quoted = false;
            } else if (c == u'"' || c == u'\'') {
                quoted = true;
                quote = c;
            }
            f.append(c);
            ++i;
        }
        fields.append(f);
    }
    return fields;
}

QString ProgramTable::Dequote(const QString &s) {
    if (s.isEmpty() || s[0] != u'"') return s;
    QString out;
    int i = 1;
    const int n = int(s.size());
    while (i < n) {
        if (s[i] == u'"') {
            if (i + 1 < n && s[i + 1] == u'"') {
                out.append(u'"');
                i += 2;
                continue;
            }
            break; // the closing quote
        }
        out.append(s[i]);
        ++i;
    }
    // Nothing extracted (an empty pair of quotes) leaves the text as it was.
    return out.isEmpty() ? s : out;
}

int ProgramTable::ClosingQuote(const QString &s, int open) {
    int i = open + 1;
    while (i < s.size()) {
        if (s[i] == u'"') {
            if (i + 1 < s.size() && s[i + 1] == u'"') {
                i += 2;
                continue;
            }
            return i;
        }
        ++i;
    }
    return int(s.size());
}

QString ProgramTable::Quote(const QString &s) {
    QString inner = s;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

int ProgramTable::ParseProgramLine(const QString &line, qint32 *number, QString *written) {
    if (line.size() <= 8) return LineTooShort;
    const QStringList f = SplitFields(line);
    if (f.size() < 3) return LineTooFewFields;
    qint32 value = 0;
    int code = LineValid;
    // The highest-numbered failing test wins.
    if (!toInt32(f[0], &value)) code = LineBadNumber;
    if (!f[1].startsWith(QStringLiteral("REM"))) code = LineNoRem;
    const QString statement = Dequote(f[2]);
    if (Quote(statement) != f[2]) code = LineNotQuoted;
    if (statement.startsWith(QStringLiteral("REM"))) code = LineRemStatement;
    if (code == LineValid) {
        if (number) *number = value;
        if (written) *written = f[2];
    }
    return code;
}

QString ProgramTable::Preprocess(const QString &written) {
    // The shield-and-restore pairs keep the O-R and A-N-D inside FOR, PORT,
    // MOTOR, COLOR and RANDOM from becoming operators.
    static const char16_t *const steps[][2] = {
        {u"<>", u"#"},      {u"<=", u"$"},          {u">=", u"!"},        {u"FOR", u"FZR"},
        {u"PORT", u"PZRT"}, {u"MOTOR", u"MOTZR"},   {u"COLOR", u"COLZR"}, {u"OR", u"|"},
        {u"FZR", u"FOR"},   {u"PZRT", u"PORT"},     {u"MOTZR", u"MOTOR"}, {u"COLZR", u"COLOR"},
        {u"NOT", u"~"},     {u"RANDOM", u"RAZDOM"}, {u"AND", u"}"},       {u"RAZDOM", u"RANDOM"},
        {u" ", u""},        {u"\t", u""},
    };
    // The pairs as QStrings once, not two new strings per step and statement.
    static const std::vector<std::pair<QString, QString>> pairs = [] {
        std::vector<std::pair<QString, QString>> out;
        for (const auto &st : steps)
            out.emplace_back(QString::fromUtf16(st[0]), QString::fromUtf16(st[1]));
        return out;
    }();
    QString s = Dequote(written);
    for (const auto &[from, to] : pairs) s.replace(from, to, Qt::CaseSensitive);
    return s;
}

namespace {
char16_t foldedChar(char16_t c) {
    if (c >= 0xFF01 && c <= 0xFF5E) return char16_t(c - 0xFF01 + 0x21);
    if (c == 0x3000) return u' ';
    if (c == 0x201C || c == 0x201D) return u'"';
    return c;
}
} // namespace

QString ProgramTable::FoldFullWidth(const QString &line) {
    if (!HasFullWidth(line)) return line;
    QString out = line;
    for (QChar &c : out) c = QChar(foldedChar(c.unicode()));
    return out;
}

bool ProgramTable::HasFullWidth(const QString &line) {
    for (const QChar c : line)
        if (foldedChar(c.unicode()) != c.unicode()) return true;
    return false;
}

void ProgramTable::BuildProgramTable(const QStringList &editorLines) {
    m_rows.clear();
    m_foundRow = -1;
    m_rows.reserve(editorLines.size());
    static const QString error = QStringLiteral("*ERROR*");
    for (const QString &line : editorLines) {
        ProgramRow row;
        qint32 number = 0;
        QString written;
        // The editor keeps the text as typed; only the table reads it folded.
        if (ParseProgramLine(FoldFullWidth(line), &number, &written) != LineValid) {
            row.number = QStringLiteral("-1");
            row.written = error;
            row.preprocessed = error;
            row.numberValue = -1;
        } else {
            row.number = QString::number(number);
            row.written = written;
            row.preprocessed = Preprocess(written);
            row.numberValue = number;
        }
        row.statement = row.preprocessed.toStdU16String();
        m_rows.push_back(std::move(row));
    }
}

QString ProgramTable::cell(int r, int column) const {
    const ProgramRow &row = m_rows[r];
    return column == 0 ? row.number : column == 1 ? row.written : row.preprocessed;
}

int ProgramTable::FindRow(qint32 target) const {
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].numberValue >= target) return int(i);
    return -1;
}

qint32 ProgramTable::FindLine(qint32 target) {
    // Editor order, not the smallest number: the first row that reaches the target.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const ProgramRow &row = m_rows[i];
        if (row.numberValue >= target) {
            m_lastFoundRow = int(i);
            m_foundRow = int(i);
            const std::size_t n =
                std::min<std::size_t>(row.statement.size(), StatementBuffer::Capacity);
            std::copy_n(row.statement.data(), n, m_buffer.text.begin());
            m_buffer.text[n] = 0;
            return row.numberValue;
        }
    }
    m_lastFoundRow = -1;
    return -1;
}
