/*
 * Records one small code per tick in fixed blocks, with a table turning codes back into lines.
 * append asks codeOf for the code, which adds a line to the table when first seen; keepFrom frees
 * old blocks, while clear also empties the table.
 */
#include "sim/line_history.h"

#include <algorithm>
#include <limits>

std::uint16_t LineHistory::codeOf(ProgramLine line) {
    if (!line.valid()) return 0;
    // A program stays on one line for many ticks in a row (a WAIT, a loop).
    const std::uint32_t packed = line.packed();
    if (packed == m_lastPacked) return m_lastCode;
    std::uint16_t code = 0;
    if (const auto found = m_codes.find(packed); found != m_codes.end()) {
        code = found->second;
    } else if (m_lines.size() <= std::numeric_limits<std::uint16_t>::max()) {
        // The code is the line's index in m_lines. Entry 0 is taken by the empty line, so the
        // first real line gets 1.
        code = std::uint16_t(m_lines.size());
        m_lines.push_back(line);
        m_codes.emplace(packed, code);
    }
    m_lastPacked = packed;
    m_lastCode = code;
    return code;
}

void LineHistory::append(ProgramLine line) {
    if (m_count == std::numeric_limits<int>::max()) return;
    const int slot = m_count & (BlockPoints - 1);
    if (slot == 0 && (m_count >> BlockShift) == int(m_blocks.size()))
        m_blocks.push_back(std::make_unique<std::uint16_t[]>(BlockPoints));
    m_blocks[std::size_t(m_count >> BlockShift)][slot] = codeOf(line);
    ++m_count;
}

void LineHistory::keepFrom(int firstKept) {
    firstKept = std::clamp(firstKept, 0, m_count);
    if (firstKept <= m_firstKept) return;
    m_firstKept = firstKept;
    const int whole = firstKept >> BlockShift;
    // Freed blocks leave a null slot, so later positions still find their block by shifting. With
    // firstKept 5000, whole is 1: block 0 goes, block 1 stays.
    for (int b = 0; b < whole && b < int(m_blocks.size()); ++b) m_blocks[std::size_t(b)].reset();
}

void LineHistory::clear() {
    m_blocks.clear();
    m_lines.assign(1, ProgramLine{});
    m_codes.clear();
    // No valid line packs to this value, so the first append after a clear cannot match the cache.
    m_lastPacked = ProgramLine{}.packed();
    m_lastCode = 0;
    m_count = 0;
    m_firstKept = 0;
}

std::size_t LineHistory::storageBytes() const {
    std::size_t n = m_blocks.size() * sizeof(std::unique_ptr<std::uint16_t[]>);
    for (const auto &b : m_blocks)
        if (b) n += BlockPoints * sizeof(std::uint16_t);
    // The table of lines: an entry, and a hash node of about four words.
    return n + m_lines.size() * (sizeof(ProgramLine) + 4 * sizeof(void *));
}
