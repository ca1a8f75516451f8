#pragma once
// Which program line ran at each recorded tick, kept beside a recording so that
// a point of a trace can be traced back to the statement that made it.
//
// Each tick's line is the line's number as the interpreter counts it (wrapped
// like the current line) and the editor row it stands in, so a click can both
// name the line and highlight it in the editor. A program has few distinct
// lines, so each tick stores a 16-bit code into a table of the lines seen:
// half the memory of storing the pair, which is what a long lesson's
// recordings grow by. Stored in blocks of the recording's size, and the blocks
// before the recording's first kept position are freed with the recording's,
// so the history never outgrows it and both stay aligned position for
// position.

#include <QtGlobal>

#include <memory>
#include <unordered_map>
#include <vector>

struct ProgramLine {
    static constexpr quint16 NoRow = 0xFFFF;
    qint16 number = 0;
    quint16 row = NoRow; // editor row; NoRow when no program ran
    bool valid() const { return row != NoRow; }
    bool operator==(const ProgramLine &) const = default;

    quint32 packed() const { return quint32(quint16(number)) | (quint32(row) << 16); }
    static ProgramLine unpack(quint32 w) { return {qint16(quint16(w & 0xFFFF)), quint16(w >> 16)}; }
};

class LineHistory {
public:
    static constexpr int BlockShift = 12;
    static constexpr int BlockPoints = 1 << BlockShift;

    int Count() const { return m_count; }
    int FirstKept() const { return m_firstKept; }
    // The line of position `index`; invalid before FirstKept and past the end.
    ProgramLine At(int index) const {
        if (index < m_firstKept || index >= m_count) return {};
        const auto &block = m_blocks[std::size_t(index >> BlockShift)];
        return block ? m_lines[block[index & (BlockPoints - 1)]] : ProgramLine{};
    }
    // Every line without a row reads back as ProgramLine{}. Past 65,535
    // distinct lines since the last Clear (a session of many different
    // programs) a new line is recorded as no line rather than a wrong one.
    void Append(ProgramLine line);
    // Frees every block that lies wholly before `firstKept`; positions keep
    // counting from the start.
    void KeepFrom(int firstKept);
    void Clear();
    std::size_t StorageBytes() const;

private:
    quint16 codeOf(ProgramLine line);

    std::vector<std::unique_ptr<quint16[]>> m_blocks;
    // Code -> line; code 0 is no line.
    std::vector<ProgramLine> m_lines{ProgramLine{}};
    std::unordered_map<quint32, quint16> m_codes;
    quint32 m_lastPacked = ProgramLine{}.packed();
    quint16 m_lastCode = 0;
    int m_count = 0;
    int m_firstKept = 0;
};
