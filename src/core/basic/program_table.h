#pragma once
// The program table: one row per editor line (line number, statement as written,
// preprocessed statement), built once per Run, and the line lookup that fills the
// executor's statement buffer.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The executor's working copy of one statement: up to 128 characters and a
// terminating 0. The executor may overwrite characters while it parses.
struct StatementBuffer {
    static constexpr int Capacity = 128;
    std::array<char32_t, Capacity + 1> text{};
    char32_t at(int i) const { return i >= 0 && i <= Capacity ? text[i] : char32_t(0); }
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
    std::string number;       // canonical decimal, "-1" for an error row
    std::string written;      // quotes included, "*ERROR*" for an error row
    std::string preprocessed; // "*ERROR*" for an error row
    std::int32_t numberValue = -1;
    std::u32string statement; // preprocessed, as the buffer receives it
};

// Program lines are UTF-8 text. Every length and position a student meets
// counts characters; the parts of a line that matter (separators, quotes,
// keywords) are ASCII, so splitting, quoting and replacing work on the bytes.

class ProgramTable {
public:
    static int parseProgramLine(const std::string &line, std::int32_t *number = nullptr,
                                std::string *written = nullptr);
    // Fields cut at runs of space, tab and ";", quotes keeping separators inside.
    static std::vector<std::string> splitFields(std::string_view line);
    // A leading double quote up to the matching one, doubled quotes made single;
    // text that is not a quoted string comes back unchanged.
    static std::string dequote(const std::string &s);
    static std::string quote(std::string_view s);
    // The double quote that closes the quoted stretch opened at byte `open`
    // (doubled quotes inside stay part of it), as a byte position; the text's
    // size when it is not closed.
    static std::size_t closingQuote(std::string_view s, std::size_t open);
    static std::string preprocess(const std::string &written);
    // Full-width ASCII forms (U+FF01..U+FF5E), the ideographic space and curly
    // double quotes as their ASCII forms: what a Chinese input method types for
    // a program line reads as the student meant it. Everything else is kept.
    static std::string foldFullWidth(const std::string &line);
    static bool hasFullWidth(std::string_view line);

    void buildProgramTable(const std::vector<std::string> &editorLines);
    void clear() {
        m_rows.clear();
        m_foundRow = -1;
    }
    int rowCount() const { return int(m_rows.size()); }
    const ProgramRow &row(int i) const { return m_rows[i]; }
    const std::string &cell(int row, int column) const;

    // The first row in editor order whose number is at least `target`; fills the
    // statement buffer from it. -1 when there is none. Editor order rather than a
    // sorted search: programs whose lines were typed out of order run the rows as
    // typed, and a GOTO to a missing number lands on the next row that is higher,
    // which saved programs rely on.
    std::int32_t findLine(std::int32_t target);
    // The row the last FindLine filled the buffer from; -1 when it found none.
    int lastFoundRow() const { return m_lastFoundRow; }
    // The row FindLine would take for `target`, without touching the buffer; -1
    // when there is none. The debugger maps it to the editor line (row + 1).
    int findRow(std::int32_t target) const;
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
