#pragma once
// The program editor: a plain text editor with a gutter that numbers the editor
// lines, toggles breakpoints on a click, shows the line that runs next and the
// checker's marks; the finding is the tooltip of a marked line.

#include "basic/program_checker.h"

#include <QPlainTextEdit>

#include <functional>
#include <map>
#include <set>
#include <vector>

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
    const std::set<int> &breakpoints() const { return m_breakpoints; }

    // While a program runs, the lines it was started from follow the text as
    // it is edited, as breakpoints do, so the highlight and the breakpoints
    // keep naming the statements that run. Without a run both maps are the
    // identity.
    void beginRunLines();
    void endRunLines();
    bool runLinesActive() const { return m_runLinesActive; }
    // Where a line of the running program stands now; 0 when it was deleted.
    int lineNowOf(int runLine) const;
    // The running program's line a line of the text stands for; 0 for a line
    // typed since Run.
    int runLineOf(int lineNow) const;
    // The breakpoints as lines of the running program, for the simulator.
    std::set<int> breakpointsInRunLines() const;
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
    std::vector<int> m_runLines; // run line - 1 -> line now (0: deleted)
    bool m_runLinesActive = false;
    int m_current = 0;
    int m_blockCount = 1;
    // Editor line -> (worst severity, messages).
    std::map<int, std::pair<FindingSeverity, QStringList>> m_findings;
};
