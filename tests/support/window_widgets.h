/*
 * Generates one accessor function template per widget or timer, so a test writes runButton(w) and
 * gets a typed pointer. The accessor turns its argument into a QObject pointer through the
 * windowOf overloads, then has find search below that window. Nothing is cached: each call
 * searches again, and the pointer is good only while the widget lives.
 */
#pragma once
// The main window's widgets and timers for tests, found by their object names:
// the window keeps them to itself. `w` is the window by reference, by pointer
// or in a unique_ptr. The controllers' headers come with it. Header only: the
// support library links the core alone.

#include "canvas/canvas_view.h"
#include "mainwindow/autosave.h"
#include "mainwindow/canvas_overlay.h"
#include "mainwindow/canvas_tools.h"
#include "mainwindow/debugger_view.h"
#include "mainwindow/edit_controller.h"
#include "mainwindow/findings_list.h"
#include "mainwindow/instrument_windows.h"
#include "mainwindow/main_window.h"
#include "mainwindow/part_palette.h"
#include "mainwindow/program_editor.h"
#include "mainwindow/run_controller.h"
#include "mainwindow/variables_panel.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace window_widgets {
// Ordinary functions in a header need inline, or two source files including it would clash at link
// time; the templates below do not.
inline const QObject *windowOf(const QObject &w) {
    return &w;
}
inline const QObject *windowOf(const QObject *w) {
    return w;
}
// An empty unique_ptr gives null, which find dereferences, so the window must exist before an
// accessor is called.
template <class T> const QObject *windowOf(const std::unique_ptr<T> &w) {
    return w.get();
}
template <class T> T *find(const QObject *window, const char *name) {
    // The search covers the whole tree below the window and needs both type and name to match. A
    // widget of another class under the right name therefore also ends in qFatal, which aborts the
    // test program.
    T *child = window->findChild<T *>(QLatin1String(name));
    if (!child) qFatal("the main window has no %s", name);
    return child;
}
} // namespace window_widgets

// The function's name is also the object name looked up, so the two must stay identical: the
// runButton entry looks for a QPushButton named "runButton".
#define VEVUZA_WINDOW_CHILD(Type, name)                                                            \
    template <class W> Type *name(const W &w) {                                                    \
        return window_widgets::find<Type>(window_widgets::windowOf(w), #name);                     \
    }
VEVUZA_WINDOW_CHILD(QWidget, topPanel)
VEVUZA_WINDOW_CHILD(QPushButton, runButton)
VEVUZA_WINDOW_CHILD(QPushButton, pauseButton)
VEVUZA_WINDOW_CHILD(QPushButton, continueButton)
VEVUZA_WINDOW_CHILD(QPushButton, stopButton)
VEVUZA_WINDOW_CHILD(QPushButton, stepButton)
VEVUZA_WINDOW_CHILD(QPushButton, undoButton)
VEVUZA_WINDOW_CHILD(QPushButton, redoButton)
VEVUZA_WINDOW_CHILD(QPushButton, newButton)
VEVUZA_WINDOW_CHILD(QPushButton, openButton)
VEVUZA_WINDOW_CHILD(QPushButton, saveButton)
VEVUZA_WINDOW_CHILD(QPushButton, saveAsButton)
VEVUZA_WINDOW_CHILD(QPushButton, exitButton)
VEVUZA_WINDOW_CHILD(QPushButton, openProgramButton)
VEVUZA_WINDOW_CHILD(QPushButton, saveProgramButton)
VEVUZA_WINDOW_CHILD(QComboBox, speedBox)
VEVUZA_WINDOW_CHILD(QWidget, canvasPanel)
VEVUZA_WINDOW_CHILD(PartPalette, partPalette)
VEVUZA_WINDOW_CHILD(CanvasView, canvasView)
VEVUZA_WINDOW_CHILD(CanvasOverlay, canvasOverlay)
VEVUZA_WINDOW_CHILD(QWidget, editorPanel)
VEVUZA_WINDOW_CHILD(ProgramEditor, programEditor)
VEVUZA_WINDOW_CHILD(FindingsList, findingsList)
VEVUZA_WINDOW_CHILD(QPlainTextEdit, messageView)
VEVUZA_WINDOW_CHILD(VariablesPanel, variablesPanel)
VEVUZA_WINDOW_CHILD(QTimer, frameTimer)
VEVUZA_WINDOW_CHILD(QTimer, calibrationTimer)
VEVUZA_WINDOW_CHILD(QTimer, doubleClickTimer)
VEVUZA_WINDOW_CHILD(QTimer, checkTimer)
VEVUZA_WINDOW_CHILD(QTimer, probeTimer)
VEVUZA_WINDOW_CHILD(QTimer, autosaveTimer)
#undef VEVUZA_WINDOW_CHILD
