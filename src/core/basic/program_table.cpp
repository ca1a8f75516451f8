/*
 * Turns editor lines into table rows and finds the row a jump goes to. Each line is folded to
 * ASCII forms, split into fields, tested for a number, REM and a properly quoted statement, and
 * the statement is then rewritten with one-character operators and no blanks. A line that fails
 * still gets a row, so row indexes keep matching editor lines. findLine copies the chosen
 * statement into the shared buffer and records the row, while findRow makes the same choice and
 * changes nothing.
 */
#include "basic/program_table.h"

#include "base/text.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {
bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == ';';
}

// Decimal with an optional sign, in 32 bits.
bool toInt32(std::string_view s, std::int32_t *out) {
    if (s.empty()) return false;
    std::size_t i = 0;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        i = 1;
    }
    // A sign with no digits after it is not a number.
    if (i >= s.size()) return false;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        // One above the maximum is let through because -2147483648 needs it; the test after the
        // sign is applied rejects +2147483648. Checking at every digit also keeps the 64-bit value
        // from overflowing on long input.
        if (v > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1) return false;
    }
    if (neg) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max() ||
        v < std::numeric_limits<std::int32_t>::min())
        return false;
    *out = std::int32_t(v);
    return true;
}

// Every occurrence, left to right, never looking into what was put in.
void replaceAll(std::string &s, std::string_view from, std::string_view to) {
    // Resuming after the inserted text matters when it contains the searched text: quote()
    // replaces one double quote with two, and searching from the same place again would never end.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}
} // namespace

// The bound makes a buffer without a terminator count as 128 characters instead of reading on.
int StatementBuffer::length() const {
    int n = 0;
    while (n < Capacity && text[n] != 0) ++n;
    return n;
}

std::vector<std::string> ProgramTable::splitFields(std::string_view line) {
    std::vector<std::string> fields;
    const std::size_t n = line.size();
    std::size_t i = 0;
    while (i < n) {
        while (i < n && isSeparator(line[i])) ++i;
        // Separators at the end of the line add no empty field.
        if (i >= n) break;
        std::string f;
        char quote = 0;
        bool quoted = false;
        while (i < n && (quoted || !isSeparator(line[i]))) {
            const char c = line[i];
            if (quoted) {
                // The other kind of quote does not close the stretch. A doubled quote closes it
                // and opens it again at once, so separators after it are still protected.
                if (c == quote) quoted = false;
            } else if (c == '"' || c == '\'') {
                quoted = true;
                quote = c;
            }
            // Quotes stay in the field, because parseProgramLine later compares it with its
            // requoted form.
            f += c;
            ++i;
        }
        fields.push_back(std::move(f));
    }
    return fields;
}

std::string ProgramTable::dequote(const std::string &s) {
    if (s.empty() || s[0] != '"') return s;
    std::string out;
    std::size_t i = 1;
    const std::size_t n = s.size();
    while (i < n) {
        if (s[i] == '"') {
            // A doubled quote stands for one quote in the text and does not end it. If no closing
            // quote comes, everything up to the end is taken.
            if (i + 1 < n && s[i + 1] == '"') {
                out += '"';
                i += 2;
                continue;
            }
            break; // the closing quote
        }
        out += s[i];
        ++i;
    }
    // Nothing extracted (an empty pair of quotes) leaves the text as it was.
    return out.empty() ? s : out;
}

// In "a""b" with open at 0, the pair at 2 and 3 is stepped over and the result is 5.
std::size_t ProgramTable::closingQuote(std::string_view s, std::size_t open) {
    std::size_t i = open + 1;
    while (i < s.size()) {
        if (s[i] == '"') {
            if (i + 1 < s.size() && s[i + 1] == '"') {
                i += 2;
                continue;
            }
            return i;
        }
        ++i;
    }
    return s.size();
}

std::string ProgramTable::quote(std::string_view s) {
    std::string inner(s);
    replaceAll(inner, "\"", "\"\"");
    return '"' + inner + '"';
}

int ProgramTable::parseProgramLine(const std::string &line, std::int32_t *number,
                                   std::string *written) {
    if (utf8Length(line) <= 8) return LineTooShort;
    const std::vector<std::string> f = splitFields(line);
    // Fields after the third are not looked at.
    if (f.size() < 3) return LineTooFewFields;
    std::int32_t value = 0;
    int code = LineValid;
    // The highest-numbered failing test wins.
    if (!toInt32(f[0], &value)) code = LineBadNumber;
    if (!f[1].starts_with("REM")) code = LineNoRem;
    const std::string statement = dequote(f[2]);
    // Quoting the extracted text again must give back the same field. This rejects a statement
    // without quotes, one whose quote is not closed, one with text after the closing quote, and an
    // empty pair of quotes.
    if (quote(statement) != f[2]) code = LineNotQuoted;
    if (statement.starts_with("REM")) code = LineRemStatement;
    // The outputs are written for a valid line alone, so a caller's variables keep their values
    // after a failure.
    if (code == LineValid) {
        if (number) *number = value;
        if (written) *written = f[2];
    }
    return code;
}

// Blanks go last so that words do not fuse too early: IF A = F OR B = 1 becomes IFA=F|B=1, but
// with the blanks removed first, F and OR would read as FOR and the operator would be lost. For
// the same reason "< =" is not joined into "$".
std::string ProgramTable::preprocess(const std::string &written) {
    // The shield-and-restore pairs keep the O-R and A-N-D inside FOR, PORT,
    // MOTOR, COLOR and RANDOM from becoming operators.
    static constexpr std::pair<std::string_view, std::string_view> steps[] = {
        {"<>", "#"},      {"<=", "$"},          {">=", "!"},        {"FOR", "FZR"},
        {"PORT", "PZRT"}, {"MOTOR", "MOTZR"},   {"COLOR", "COLZR"}, {"OR", "|"},
        {"FZR", "FOR"},   {"PZRT", "PORT"},     {"MOTZR", "MOTOR"}, {"COLZR", "COLOR"},
        {"NOT", "~"},     {"RANDOM", "RAZDOM"}, {"AND", "}"},       {"RAZDOM", "RANDOM"},
        {" ", ""},        {"\t", ""},
    };
    std::string s = dequote(written);
    for (const auto &[from, to] : steps) replaceAll(s, from, to);
    return s;
}

namespace {
char32_t foldedChar(char32_t c) {
    // Both ranges run in the same order, so one subtraction is enough: U+FF21 becomes 0x41, the
    // letter A.
    if (c >= 0xFF01 && c <= 0xFF5E) return char32_t(c - 0xFF01 + 0x21);
    if (c == 0x3000) return U' ';
    if (c == 0x201C || c == 0x201D) return U'"';
    return c;
}
} // namespace

std::string ProgramTable::foldFullWidth(const std::string &line) {
    if (!hasFullWidth(line)) return line;
    std::u32string out = toUtf32(line);
    for (char32_t &c : out) c = foldedChar(c);
    return toUtf8(out);
}

bool ProgramTable::hasFullWidth(std::string_view line) {
    if (std::all_of(line.begin(), line.end(), [](char c) { return (c & 0x80) == 0; }))
        return false; // the usual ASCII line, read without decoding
    for (const char32_t c : toUtf32(line))
        if (foldedChar(c) != c) return true;
    return false;
}

void ProgramTable::buildProgramTable(const std::vector<std::string> &editorLines) {
    m_rows.clear();
    m_foundRow = -1;
    m_rows.reserve(editorLines.size());
    static const std::string error = "*ERROR*";
    for (const std::string &line : editorLines) {
        ProgramRow row;
        std::int32_t number = 0;
        std::string written;
        // The editor keeps the text as typed; only the table reads it folded.
        if (parseProgramLine(foldFullWidth(line), &number, &written) != LineValid) {
            // With -1 as its number, an error row is never chosen for a target of 0 or more.
            row.number = "-1";
            row.written = error;
            row.preprocessed = error;
            row.numberValue = -1;
        } else {
            row.number = std::to_string(number);
            row.written = written;
            row.preprocessed = preprocess(written);
            row.numberValue = number;
        }
        // One element per character, so the buffer's limit of 128 counts characters and not UTF-8
        // bytes.
        row.statement = toUtf32(row.preprocessed);
        m_rows.push_back(std::move(row));
    }
}

// Column 0 is the number and 1 the written statement; other values give the preprocessed one. The
// row index must be in range, as it is not checked.
const std::string &ProgramTable::cell(int r, int column) const {
    const ProgramRow &row = m_rows[r];
    return column == 0 ? row.number : column == 1 ? row.written : row.preprocessed;
}

int ProgramTable::findRow(std::int32_t target) const {
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].numberValue >= target) return int(i);
    return -1;
}

std::int32_t ProgramTable::findLine(std::int32_t target) {
    // Editor order, not the smallest number: the first row that reaches the target.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const ProgramRow &row = m_rows[i];
        if (row.numberValue >= target) {
            m_lastFoundRow = int(i);
            m_foundRow = int(i);
            const std::size_t n =
                std::min<std::size_t>(row.statement.size(), StatementBuffer::Capacity);
            // At most 128 characters are copied into 129 places, which leaves room for the 0. The
            // executor can overwrite this copy without changing the row.
            std::copy_n(row.statement.data(), n, m_buffer.text.begin());
            m_buffer.text[n] = 0;
            return row.numberValue;
        }
    }
    // On a miss the buffer and m_foundRow keep what the last successful lookup left there.
    m_lastFoundRow = -1;
    return -1;
}
