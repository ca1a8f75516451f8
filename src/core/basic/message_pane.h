#pragma once
// The run's message pane as core state: "开始", "结束" and PRINT's lines. The
// window's read-only memo and the headless runner show the same lines.

#include <QStringList>

#include <functional>

class MessagePane {
public:
    void appendLine(const QString &line) {
        m_lines.append(line);
        if (onAppend) onAppend(line);
    }
    void clear() {
        m_lines.clear();
        if (onClear) onClear();
    }
    const QStringList &lines() const { return m_lines; }

    std::function<void(const QString &)> onAppend;
    std::function<void()> onClear;

private:
    QStringList m_lines;
};
