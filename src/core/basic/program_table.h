#pragma once
// The program table: one row per editor line (line number, statement as written,
// preprocessed statement), built once per Run, and the line lookup that fills the
// executor's statement buffer.

#include <QString>
#include <QStringList>

#include <array>
#include <string>
#include <vector>

// The executor's working copy of one statement: up to 128 characters and a
// terminating 0. The executor may overwrite characters while it parses.
struct StatementBuffer {
    static constexpr int Capacity = 128;
    std::array<char16_t, Capacity + 1> text{};
    char16_t at(int i) const { return i >= 0 && i <= Capacity ? text[i] : char16_t(0); }
    int length() const;
};

enum ProgramLineCode {
    LineValid = 0,
    LineTooShort = 1,
    LineTooFewFields = 2,
    LineBadNumber = 3,
    LineNoRem = 4,
    LineNotQuoted = 5,
    LineRemStatement = 6,
};

struct ProgramRow {
    QString number;       // canonical decimal, "-1" for an error row
    QString written;      // quotes included, "*ERROR*" for an error row
    QString preprocessed; // "*ERROR*" for an error row
    qint32 numberValue = -1;
    std::u16string statement; // preprocessed, as the buffer receives it
};

class ProgramTable {
public:
    static int ParseProgramLine(const QString &line, qint32 *number = nullptr,
                                QString *written = nullptr);
    // Fields cut at runs of space, tab and ";", quotes keeping separators inside.
    static QStringList SplitFields(const QString &line);
    // A leading double quote up to the matching one, doubled quotes made single;
    // text that is not a quoted string comes back unchanged.
    static QString Dequote(const QString &s);
    static QString Quote(const QString &s);
    // The double quote that closes the quoted stretch opened at `open` (doubled
    // quotes inside stay part of it); the text's length when it is not closed.
    static int ClosingQuote(const QString &s, int open);
    static QString Preprocess(const QString &written);
    // Full-width ASCII forms (U+FF01..U+FF5E), the ideographic space and curly
    // double quotes as their ASCII forms: what a Chinese input method types for
    // a program line reads as the student meant it. Everything else is kept.
    static QString FoldFullWidth(const QString &line);
    static bool HasFullWidth(const QString &line);

    void BuildProgramTable(const QStringList &editorLines);
    void clear() {
        m_rows.clear();
        m_foundRow = -1;
    }
    int rowCount() const { return int(m_rows.size()); }
    const ProgramRow &row(int i) const { return m_rows[i]; }
    QString cell(int row, int column) const;

    // The first row in editor order whose number is at least `target`; fills the
    // statement buffer from it. -1 when there is none. Editor order rather than a
    // sorted search: programs whose lines were typed out of order run the rows as
    // typed, and a GOTO to a missing number lands on the next row that is higher,
    // which saved programs rely on.
    qint32 FindLine(qint32 target);
    // The row the last FindLine filled the buffer from; -1 when it found none.
    int lastFoundRow() const { return m_lastFoundRow; }
    // The row FindLine would take for `target`, without touching the buffer; -1
    // when there is none. The debugger maps it to the editor line (row + 1).
    int FindRow(qint32 target) const;
    // The row the last successful FindLine took.
    int foundRow() const { return m_foundRow; }
    StatementBuffer &buffer() { return m_buffer; }
    const StatementBuffer &buffer() const { return m_buffer; }

private:
    std::vector<ProgramRow> m_rows;
    StatementBuffer m_buffer;
    int m_lastFoundRow = -1;
    int m_foundRow = -1;
};
