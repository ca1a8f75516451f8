/*
 * Lines fill the head first, then the tail, which becomes a ring once full. No line stores its
 * number; lookups derive it from the append count and the two sizes, so these must change
 * together. Callbacks run last and see the updated state.
 */
#include "basic/message_pane.h"

#include <fmt/format.h>

#include <algorithm>

// A tail of at least 1 keeps the modulo in appendLine from dividing by zero; the head may be 0.
MessagePane::MessagePane(int headLines, int tailLines)
    : m_headLimit(std::max(0, headLines)), m_tailLimit(std::max(1, tailLines)) {}

void MessagePane::appendLine(const std::string &line) {
    if (int(m_head.size()) < m_headLimit) {
        m_head.push_back(line);
    } else if (int(m_tail.size()) < m_tailLimit) {
        m_tail.push_back(line);
    } else {
        // Full: the oldest of the newest lines gives way. Overwriting in place
        // keeps a long run from moving 10,000 strings for every line.
        m_tail[m_tailStart] = line;
        m_tailStart = (m_tailStart + 1) % m_tailLimit;
    }
    ++m_appended;
    if (onAppend) onAppend(line);
}

void MessagePane::clear() {
    m_head.clear();
    m_tail.clear();
    m_tailStart = 0;
    m_appended = 0;
    if (onClear) onClear();
}

std::int64_t MessagePane::droppedCount() const {
    return m_appended - std::int64_t(m_head.size()) - std::int64_t(m_tail.size());
}

std::string MessagePane::droppedNote(std::int64_t dropped) {
    return fmt::format("……已省略 {} 行……", dropped);
}

std::string MessagePane::lineAt(std::int64_t n) const {
    if (n < 0 || n >= m_appended) return {};
    const auto head = std::int64_t(m_head.size());
    if (n < head) return m_head[std::size_t(n)];
    const auto tail = std::int64_t(m_tail.size());
    const std::int64_t firstTail = m_appended - tail;
    if (n < firstTail) return {};
    return m_tail[std::size_t((m_tailStart + (n - firstTail)) % tail)];
}

std::vector<std::string> MessagePane::lines() const {
    std::vector<std::string> out;
    // The extra slot is for the note, which shifts later indices away from line numbers.
    out.reserve(m_head.size() + m_tail.size() + 1);
    out.insert(out.end(), m_head.begin(), m_head.end());
    if (const std::int64_t dropped = droppedCount(); dropped > 0)
        out.push_back(droppedNote(dropped));
    for (std::size_t i = 0; i < m_tail.size(); ++i)
        out.push_back(m_tail[(std::size_t(m_tailStart) + i) % m_tail.size()]);
    return out;
}
