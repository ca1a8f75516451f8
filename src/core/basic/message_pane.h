#pragma once
// The run's message pane as core state: "开始", "结束", the checker's findings
// and PRINT's lines. The window's read-only memo and the headless runner show
// the same lines.
//
// A program left printing for a lesson must not grow without end, so the pane
// keeps the first lines of a run (where "开始", the findings and the program's
// first output stand) and its newest lines, and drops from the middle. Where
// lines were dropped one note line says how many. Lines are numbered from the
// last clear, so a view can ask which of them are still held.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class MessagePane {
public:
    static constexpr int DefaultHeadLines = 100;
    static constexpr int DefaultTailLines = 10000;

    explicit MessagePane(int headLines = DefaultHeadLines, int tailLines = DefaultTailLines);

    void appendLine(const std::string &line);
    void clear();

    // What the pane shows: the first lines, the note when lines were dropped,
    // the newest lines.
    std::vector<std::string> lines() const;
    // How many lines were appended since the last clear, dropped ones included.
    std::int64_t appendedCount() const { return m_appended; }
    std::int64_t droppedCount() const;
    // Line n (counted from 0 at the last clear) if it is still held, else empty.
    std::string lineAt(std::int64_t n) const;
    int headLimit() const { return m_headLimit; }
    int tailLimit() const { return m_tailLimit; }
    static std::string droppedNote(std::int64_t dropped);

    std::function<void(const std::string &)> onAppend;
    std::function<void()> onClear;

private:
    int m_headLimit;
    int m_tailLimit;
    std::vector<std::string> m_head;
    // The newest lines as a ring: m_tail[m_tailStart] is the oldest once full.
    std::vector<std::string> m_tail;
    int m_tailStart = 0;
    std::int64_t m_appended = 0;
};
