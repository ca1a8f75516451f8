#pragma once
// The main window: the top panel's buttons, the palette and the canvas on the
// left, the program editor and the message pane on the right. It builds that
// layout, owns the simulator and the controllers that give the widgets their
// behaviour (one per concern), and connects the controllers to one another in
// one place. Its widgets are its own: tests find them by object name.

#include "document/document_state.h"
#include "editor/edit_history.h"
#include "editor/editing.h"
#include "mainwindow/program_text.h"
#include "qt_document_files.h"
#include "sim/simulator.h"

#include <QWidget>

#include <memory>

class Autosave;
class CanvasTools;
class DebuggerView;
class DeletePartDialog;
class EditController;
class FileController;
class InstrumentWindows;
class RunController;
class WireStyleDialog;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // `clock` and `ui` stand in for the system's clock and real dialogs in tests.
    explicit MainWindow(Clock *clock = nullptr, DocumentUi *ui = nullptr,
                        QWidget *parent = nullptr);
    ~MainWindow() override;

    static QString applicationTitle();

    Simulator &simulator() { return m_sim; }
    DocumentState &document() { return *m_document; }
    Editing &editing() { return m_editing; }
    EditHistory &history() { return m_history; }
    // The program editor's lines, as the document commands read them.
    QStringList programLines() const { return m_program->programLines(); }

    // The secondary windows, created by the program entry after this one.
    void setSecondaryWindows(WireStyleDialog *wireStyle, DeletePartDialog *deletePart,
                             QWidget *oscilloscope, QWidget *audioAnalyser);

    // The controllers, each the behaviour of one concern.
    RunController &runControl() { return *m_run; }
    DebuggerView &debugger() { return *m_debugger; }
    EditController &edits() { return *m_edits; }
    FileController &files() { return *m_fileControl; }
    CanvasTools &canvasTools() { return *m_tools; }
    InstrumentWindows &instruments() { return *m_instruments; }
    Autosave &autosave() { return *m_autosave; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    struct Widgets;
    void buildLayout();
    void wireUp();

    std::unique_ptr<Clock> m_ownClock;
    Simulator m_sim;
    Editing m_editing;
    EditHistory m_history;
    std::unique_ptr<DocumentUi> m_ownUi;
    QtDocumentFiles m_files;
    std::unique_ptr<Widgets> m_w;
    std::unique_ptr<ProgramText> m_program;
    std::unique_ptr<DocumentState> m_document;
    // Children of the window, made after the widgets they drive.
    RunController *m_run = nullptr;
    DebuggerView *m_debugger = nullptr;
    EditController *m_edits = nullptr;
    FileController *m_fileControl = nullptr;
    CanvasTools *m_tools = nullptr;
    InstrumentWindows *m_instruments = nullptr;
    Autosave *m_autosave = nullptr;
};
