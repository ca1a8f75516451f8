#include "sim/line_history.h"

#include <algorithm>
#include <limits>

void LineHistory::Append(ProgramLine line) {
    if (m_count == std::numeric_limits<int>::max()) return;
    const int slot = m_count & (BlockPoints - 1);
    if (slot == 0 && (m_count >> BlockShift) == int(m_blocks.size()))
        m_blocks.push_back(std::make_unique<quint32[]>(BlockPoints));
    m_blocks[std::size_t(m_count >> BlockShift)][slot] = line.packed();
    ++m_count;
}

void LineHistory::KeepFrom(int firstKept) {
    firstKept = std::clamp(firstKept, 0, m_count);
    if (firstKept <= m_firstKept) return;
    m_firstKept = firstKept;
    const int whole = firstKept >> BlockShift;
    for (int b = 0; b < whole && b < int(m_blocks.size()); ++b) m_blocks[std::size_t(b)].reset();
}

void LineHistory::Clear() {
    m_blocks.clear();
    m_count = 0;
    m_firstKept = 0;
}

std::size_t LineHistory::StorageBytes() const {
    std::size_t n = m_blocks.size() * sizeof(std::unique_ptr<quint32[]>);
    for (const auto &b : m_blocks)
        if (b) n += BlockPoints * sizeof(quint32);
    return n;
}
