#include "mainwindow/debugger_view.h"

#include "mainwindow/findings_list.h"
#include "mainwindow/message_view_sync.h"
#include "mainwindow/program_editor.h"
#include "mainwindow/program_text.h"
#include "mainwindow/variables_panel.h"
#include "qt_core_types.h"
#include "sim/simulator.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTimer>

namespace {
// The panel and the highlight follow a running program ten times a second:
// enough to read, and each refresh repaints the editor and the table, which
// costs the running window more than the ticks themselves. A pause or a step
// shows at once.
constexpr qint64 RefreshNs = 100'000'000;
constexpr qint64 PanelRefreshNs = 250'000'000;
} // namespace

DebuggerView::DebuggerView(Simulator &sim, const ProgramText &program, ProgramEditor *editor,
                           FindingsList *findings, VariablesPanel *variables,
                           MessageViewSync *messages, const QElapsedTimer &frameClock,
                           QObject *parent)
    : QObject(parent), m_sim(sim), m_program(program), m_editor(editor), m_findings(findings),
      m_variables(variables), m_messages(messages), m_frameClock(frameClock) {
    setObjectName(QStringLiteral("debuggerView"));
    m_checkTimer = new QTimer(this);
    m_checkTimer->setObjectName(QStringLiteral("checkTimer"));
    m_checkTimer->setSingleShot(true);
    m_checkTimer->setInterval(400);

    // The editor holds the breakpoints on the text as it stands; the
    // simulator gets them as lines of the program it runs.
    m_editor->onGutterClicked = [this](int line) {
        std::set<int> b = m_editor->breakpoints();
        if (!b.erase(line)) b.insert(line);
        m_editor->setBreakpoints(b);
        m_sim.setBreakpoints(m_editor->breakpointsInRunLines());
    };
    m_editor->onBreakpointsMoved = [this](const std::set<int> &) {
        m_sim.setBreakpoints(m_editor->breakpointsInRunLines());
    };
    // The marks follow the text as it is typed; Run shows the same findings.
    connect(m_editor, &QPlainTextEdit::textChanged, m_checkTimer,
            [this] { m_checkTimer->start(); });
    connect(m_checkTimer, &QTimer::timeout, this, [this] {
        const auto found = checkProgram(m_program.lines(), true);
        m_editor->setFindings(found);
        m_findings->showFindings(found);
    });
    m_findings->onLineChosen = [this](int line) { selectEditorLine(line); };
    m_sim.setFindingsInPane(false); // the list shows them; the pane keeps PRINT output
}

void DebuggerView::prepareRun() {
    m_editor->endRunLines();
    m_sim.setBreakpoints(m_editor->breakpoints());
    m_variables->setListedVariables(VariablesPanel::variablesIn(m_program.programLines()));
}

void DebuggerView::showRunStart() {
    if (m_sim.runState().running) m_editor->beginRunLines();
    m_messages->flush();
    m_editor->setFindings(m_sim.findings());
    m_findings->showFindings(m_sim.findings());
    refresh(true);
}

void DebuggerView::afterTick() {
    // "结束" shows at once; while a program runs its lines come in batches.
    if (!m_sim.runState().running) m_messages->flush();
    refresh(false);
}

void DebuggerView::highlightProgramLine(int row) {
    // The row is the running program's; the text may have moved since.
    selectEditorLine(m_editor->lineNowOf(row + 1));
}

void DebuggerView::selectEditorLine(int line) {
    if (line <= 0) return;
    const QTextBlock block = m_editor->document()->findBlockByNumber(line - 1);
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
    m_editor->centerCursor();
    m_editor->setFocus(Qt::OtherFocusReason);
}

void DebuggerView::refresh(bool force) {
    const bool paused = m_sim.runState().running && m_sim.runState().paused;
    if (!m_sim.runState().running && m_editor->runLinesActive()) {
        // The run is over: the text is the program again, line for line.
        m_editor->endRunLines();
        m_sim.setBreakpoints(m_editor->breakpoints());
        force = true;
    }
    // A step that has run, or the moment a run pauses, shows at once.
    if (m_stepAsked && !m_sim.stepPending()) {
        m_stepAsked = false;
        force = true;
    }
    if (paused != m_shownPaused) force = true;
    const qint64 now = m_frameClock.isValid() ? m_frameClock.nsecsElapsed() : 0;
    if (!force && now - m_lastDebugRefreshNs < RefreshNs) return;
    m_lastDebugRefreshNs = now;
    // The pane's batch would show the breakpoint's message up to a frame late;
    // a paused run shows it with the highlighted line.
    if (force) m_messages->flush();
    m_shownPaused = paused;
    m_editor->setCurrentLine(m_editor->lineNowOf(m_sim.nextEditorLine()), paused);
    // The panel follows a running program more slowly than the highlight: a
    // counter changing ten times a second cannot be read anyway, and each
    // repaint of the table costs more than the editor's two lines. A panel
    // dragged shut behind the splitter costs nothing; it catches up at the
    // next refresh once it is opened again.
    if (!force && now - m_lastPanelRefreshNs < PanelRefreshNs) return;
    m_lastPanelRefreshNs = now;
    if (!m_variables->visibleRegion().isEmpty())
        m_variables->showRows(registerRows(m_sim.regs(), m_sim.registersBeforeStep()));
}
