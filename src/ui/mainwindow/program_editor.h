#pragma once
// The program editor: a plain text editor with a gutter that numbers the editor
// lines, toggles breakpoints on a click, shows the line that runs next and the
// checker's marks; the finding is the tooltip of a marked line.

#include "basic/program_checker.h"

#include <QPlainTextEdit>

#include <functional>
#include <map>
#include <set>

class ProgramHighlighter;

class ProgramEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ProgramEditor(QWidget *parent = nullptr);

    // A click in the gutter on an editor line (from 1).
    std::function<void(int editorLine)> onGutterClicked;
    // Lines typed or deleted above a breakpoint moved it with its line.
    std::function<void(const std::set<int> &editorLines)> onBreakpointsMoved;

    void setBreakpoints(const std::set<int> &editorLines);
    // The line that runs next (from 1), 0 for none. `reveal` scrolls it into view.
    void setCurrentLine(int editorLine, bool reveal);
    int currentLine() const { return m_current; }
    void setFindings(const std::vector<ProgramFinding> &findings);
    // The findings' text for an editor line, one per line; empty when none.
    QString findingsAt(int editorLine) const;

    QWidget *gutter() const { return m_gutter; }
    int gutterWidth() const;
    // The gutter point in the middle of an editor line, for a click.
    QPoint gutterPointOf(int editorLine) const;
    void paintGutter(QPaintEvent *e);
    void gutterPressed(const QPoint &p);
    // The editor line (from 1) at a height in the viewport; 0 below the last.
    int lineAtY(int y) const;

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool viewportEvent(QEvent *e) override;

private:
    void updateGutterWidth();
    void updateGutter(const QRect &rect, int dy);
    void updateSelections();
    void updateGutterLine(int editorLine);
    void followEdit(int position);

    QWidget *m_gutter;
    ProgramHighlighter *m_highlighter;
    std::set<int> m_breakpoints;
    int m_current = 0;
    int m_blockCount = 1;
    // Editor line -> (worst severity, messages).
    std::map<int, std::pair<FindingSeverity, QStringList>> m_findings;
};
