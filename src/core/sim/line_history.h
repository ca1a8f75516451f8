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

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

struct ProgramLine {
    static constexpr std::uint16_t NoRow = 0xFFFF;
    std::int16_t number = 0;
    std::uint16_t row = NoRow; // editor row; NoRow when no program ran
    bool valid() const { return row != NoRow; }
    bool operator==(const ProgramLine &) const = default;

    std::uint32_t packed() const {
        return std::uint32_t(std::uint16_t(number)) | (std::uint32_t(row) << 16);
    }
    static ProgramLine unpack(std::uint32_t w) {
        return {std::int16_t(std::uint16_t(w & 0xFFFF)), std::uint16_t(w >> 16)};
    }
};

class LineHistory {
public:
    static constexpr int BlockShift = 12;
    static constexpr int BlockPoints = 1 << BlockShift;

    int count() const { return m_count; }
    int firstKept() const { return m_firstKept; }
    // The line of position `index`; invalid before FirstKept and past the end.
    ProgramLine at(int index) const {
        if (index < m_firstKept || index >= m_count) return {};
        const auto &block = m_blocks[std::size_t(index >> BlockShift)];
        return block ? m_lines[block[index & (BlockPoints - 1)]] : ProgramLine{};
    }
    // Every line without a row reads back as ProgramLine{}. Past 65,535
    // distinct lines since the last Clear (a session of many different
    // programs) a new line is recorded as no line rather than a wrong one.
    void append(ProgramLine line);
    // Frees every block that lies wholly before `firstKept`; positions keep
    // counting from the start.
    void keepFrom(int firstKept);
    void clear();
    std::size_t storageBytes() const;

private:
    std::uint16_t codeOf(ProgramLine line);

    std::vector<std::unique_ptr<std::uint16_t[]>> m_blocks;
    // Code -> line; code 0 is no line.
    std::vector<ProgramLine> m_lines{ProgramLine{}};
    std::unordered_map<std::uint32_t, std::uint16_t> m_codes;
    std::uint32_t m_lastPacked = ProgramLine{}.packed();
    std::uint16_t m_lastCode = 0;
    int m_count = 0;
    int m_firstKept = 0;
};
