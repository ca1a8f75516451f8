#include "basic/message_pane.h"

#include <algorithm>

MessagePane::MessagePane(int headLines, int tailLines)
    : m_headLimit(std::max(0, headLines)), m_tailLimit(std::max(1, tailLines)) {}

void MessagePane::appendLine(const QString &line) {
    if (m_head.size() < m_headLimit) {
        m_head.append(line);
    } else if (m_tail.size() < m_tailLimit) {
        m_tail.append(line);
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

qint64 MessagePane::droppedCount() const {
    return m_appended - m_head.size() - m_tail.size();
}

QString MessagePane::droppedNote(qint64 dropped) {
    return QStringLiteral("……已省略 %1 行……").arg(dropped);
}

QString MessagePane::lineAt(qint64 n) const {
    if (n < 0 || n >= m_appended) return {};
    if (n < m_head.size()) return m_head.at(int(n));
    const qint64 firstTail = m_appended - m_tail.size();
    if (n < firstTail) return {};
    return m_tail.at(int((m_tailStart + (n - firstTail)) % m_tail.size()));
}

QStringList MessagePane::lines() const {
    QStringList out;
    out.reserve(m_head.size() + m_tail.size() + 1);
    out += m_head;
    if (const qint64 dropped = droppedCount(); dropped > 0) out.append(droppedNote(dropped));
    for (int i = 0; i < m_tail.size(); ++i)
        out.append(m_tail.at((m_tailStart + i) % m_tail.size()));
    return out;
}
