#pragma once
// The debugger as the program editor shows it: the gutter's breakpoints, the
// highlighted next line, the variables panel, and the checker's marks and
// findings as the text is typed and when a run starts. All of it shows
// simulator state.

#include <QObject>

class ProgramText;
class FindingsList;
class MessageViewSync;
class ProgramEditor;
class QElapsedTimer;
class QTimer;
class Simulator;
class VariablesPanel;

class DebuggerView : public QObject {
    Q_OBJECT
public:
    DebuggerView(Simulator &sim, const ProgramText &program, ProgramEditor *editor,
                 FindingsList *findings, VariablesPanel *variables, MessageViewSync *messages,
                 const QElapsedTimer &frameClock, QObject *parent);

    // Around the simulator's run: the breakpoints and the panel's variables
    // are taken from the text before it, the run's findings shown after it.
    void prepareRun();
    void showRunStart();
    // A step was asked for: it shows at once when it has run.
    void stepAsked() { m_stepAsked = true; }
    // After each frame's ticks.
    void afterTick();
    // The line that runs next and the variables panel. Called after ticks,
    // never from inside one; `force` skips the throttle.
    void refresh(bool force);
    // Selects an editor row (counted from 0) and scrolls it into view, as when a
    // point of a scope trace names the line that made it.
    void highlightProgramLine(int row);
    // Selects an editor line (from 1) as it stands now and hands the editor the focus.
    void selectEditorLine(int line);

private:
    Simulator &m_sim;
    const ProgramText &m_program;
    ProgramEditor *m_editor;
    FindingsList *m_findings;
    VariablesPanel *m_variables;
    MessageViewSync *m_messages;
    const QElapsedTimer &m_frameClock;
    QTimer *m_checkTimer; // re-checks the program a moment after typing stops
    qint64 m_lastDebugRefreshNs = 0;
    qint64 m_lastPanelRefreshNs = 0;
    bool m_stepAsked = false;
    bool m_shownPaused = false;
};
