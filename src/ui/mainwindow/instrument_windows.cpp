/*
 * Opens, raises and hides the oscilloscope and audio analyser windows. A click on a canvas object
 * only notes which window is wanted and starts a timer of one double-click interval; the window
 * opens when it runs out, unless cancelPending stops it first. open skips the wait but shares the
 * same last step.
 */
#include "mainwindow/instrument_windows.h"

#include "canvas/canvas_view.h"
#include "editor/editing.h"
#include "instruments/scope_window.h"
#include "qt_core_types.h"

#include <QApplication>
#include <QCursor>
#include <QStyleHints>
#include <QTimer>

InstrumentWindows::InstrumentWindows(Circuit &circuit, Editing &editing, CanvasView *canvas,
                                     QObject *parent)
    : QObject(parent), m_circuit(circuit), m_editing(editing), m_canvasView(canvas) {
    setObjectName(QStringLiteral("instrumentWindows"));
    m_doubleClickTimer = new QTimer(this);
    m_doubleClickTimer->setObjectName(QStringLiteral("doubleClickTimer"));
    m_doubleClickTimer->setSingleShot(true);
    m_doubleClickTimer->setInterval(QApplication::styleHints()->mouseDoubleClickInterval());
    connect(m_doubleClickTimer, &QTimer::timeout, this, [this] { openPendingWindow(); });
}

void InstrumentWindows::setWindows(QWidget *oscilloscope, QWidget *audioAnalyser, QWidget *anchor,
                                   QWidget *keepClear) {
    m_oscilloscopeWindow = oscilloscope;
    m_audioAnalyserWindow = audioAnalyser;
    // qobject_cast yields null for a null pointer or another widget type, so such a window is kept
    // but gets no placing and no lineChosen link.
    for (QWidget *w : {oscilloscope, audioAnalyser})
        if (auto *scope = qobject_cast<ScopeWindow *>(w)) {
            scope->rememberPlaceBeside(anchor, keepClear);
            connect(scope, &ScopeWindow::lineChosen, this, &InstrumentWindows::lineChosen);
        }
}

void InstrumentWindows::objectClicked(CanvasObject *item) {
    const QPoint pointer = m_canvasView->viewport()->mapFromGlobal(QCursor::pos());
    const PendingWindow w = m_editing.objectClick(item, corePoint(pointer));
    // A click that asks for no window leaves an earlier pending one running.
    if (w == WindowNone) return;
    // Restart, so the full double-click time passes before the window opens.
    m_doubleClickTimer->stop();
    m_doubleClickTimer->start();
    m_pendingWindow = w;
}

void InstrumentWindows::open(int kind) {
    m_pendingWindow = kind;
    openPendingWindow();
}

void InstrumentWindows::openPendingWindow() {
    // Needed when open is called during the wait: the timer would otherwise fire later and raise
    // the window again.
    m_doubleClickTimer->stop();
    QWidget *w = m_pendingWindow == WindowOscilloscope    ? m_oscilloscopeWindow
                 : m_pendingWindow == WindowAudioAnalyser ? m_audioAnalyserWindow
                                                          : nullptr;
    if (!w) return;
    // Clears the minimised state, since show alone would leave the window minimised.
    w->setWindowState(Qt::WindowNoState);
    w->show();
    // Already open: bring it forward rather than leave it behind the main window.
    w->raise();
    w->activateWindow();
}

// The pending kind stays set, but without the timer nothing acts on it.
void InstrumentWindows::cancelPending() {
    m_doubleClickTimer->stop();
}

void InstrumentWindows::hide(int kind) {
    if (kind == WindowOscilloscope && m_oscilloscopeWindow) m_oscilloscopeWindow->hide();
    if (kind == WindowAudioAnalyser && m_audioAnalyserWindow) m_audioAnalyserWindow->hide();
}

// A window whose part is no longer in its palette slot is hidden, not destroyed, so it can be
// opened again.
void InstrumentWindows::hideOrphans() {
    if (!m_circuit.slot(paletteSlotOf(PartClass::Oscilloscope, 0))) hide(WindowOscilloscope);
    if (!m_circuit.slot(paletteSlotOf(PartClass::AudioAnalyser, 0))) hide(WindowAudioAnalyser);
}
