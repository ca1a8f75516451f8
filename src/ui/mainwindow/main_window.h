#pragma once
// The main window: the top panel's buttons, the palette and the canvas on the
// left, the program editor and the message pane on the right. It owns the
// simulator and delegates to it; everything it shows (button states, message
// lines, caption) is core state.

#include "document/document_state.h"
#include "editor/edit_history.h"
#include "editor/editing.h"
#include "mainwindow/program_editor.h"
#include "qt_document_files.h"
#include "sim/simulator.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QSettings;
class QDialog;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTimer;
class CanvasView;
class PartPalette;
class VariablesPanel;
class DeletePartDialog;
class WireStyleDialog;
class Autosave;
class CanvasOverlay;
class PaletteDrag;
class QMenu;
class MessageViewSync;
class FindingsList;

class MainWindow : public QWidget, public EditorText {
    Q_OBJECT
public:
    // `clock` and `ui` stand in for the system's clock and real dialogs in tests.
    explicit MainWindow(Clock *clock = nullptr, DocumentUi *ui = nullptr,
                        QWidget *parent = nullptr);
    ~MainWindow() override;

    static QString applicationTitle();
    // Shown at the pointer when a drag is put back because a wire would be
    // drawn across a pin it is not joined to, or a pin would lie on another
    // part's pin; and when a new wire is not made because it would cross a pin.
    static const QString MoveRefusedText, PinOnPinRefusedText, WireRefusedText;

    Simulator &simulator() { return m_sim; }
    DocumentState &document() { return *m_document; }
    // The program editor's lines, as the document commands read them.
    QStringList programLines() const;
    Editing &editing() { return m_editing; }

    // The secondary windows, created by the program entry after this one.
    void setSecondaryWindows(WireStyleDialog *wireStyle, DeletePartDialog *deletePart,
                             QWidget *oscilloscope, QWidget *audioAnalyser);
    // How modal dialogs run; tests answer them without an event loop of their own.
    std::function<int(QDialog *)> runModal;

    // Controls, by their names.
    QWidget *topPanel;
    QPushButton *runButton, *pauseButton, *continueButton, *stopButton, *stepButton;
    QComboBox *speedBox; // the chosen tick rate
    QPushButton *newButton, *openButton, *saveButton, *saveAsButton, *exitButton;
    QPushButton *openProgramButton, *saveProgramButton;
    QWidget *canvasPanel;
    PartPalette *partPalette;
    CanvasView *canvasView;
    QSplitter *mainSplitter, *editorSplitter, *messageSplitter;
    QWidget *editorPanel;
    QWidget *speedBar; // the speed control, above the editor
    ProgramEditor *programEditor;
    FindingsList *findingsList;
    QPlainTextEdit *messageView;
    VariablesPanel *variablesPanel;
    QTimer *checkTimer; // re-checks the program a moment after typing stops
    QTimer *frameTimer;
    QTimer *calibrationTimer;
    QTimer *doubleClickTimer;
    Autosave *autosave;

    // ---- menus, tooltips, the pin probe, placing parts and export
    //      (main_window_extras.cpp)
    CanvasOverlay *canvasOverlay;
    PaletteDrag *paletteDrag;
    QTimer *probeTimer;
    // The file dialog of 导出图片; tests answer it.
    std::function<QString()> choosePictureFile;
    // The right-click menu for what lies at a client point of the canvas.
    QMenu *openCanvasMenu(QPoint client, QPoint global);
    bool exportPicture();
    // A part just created from the palette: at the drop point when dragged
    // there, otherwise where it covers no other part in the visible canvas.
    void placeNewPart(Part *part, const QPoint *dropClient = nullptr);

    CanvasObject *welcomeBanner() const { return m_banner; }
    int pendingWindow() const { return m_pendingWindow; }

    // Handlers, public so tests can drive them like the toolkit does.
    void run();
    void paletteItemClicked(int slot);
    void openPendingWindow();
    // Selects an editor row (counted from 0) and scrolls it into view, as when a
    // point of a scope trace names the line that made it.
    void highlightProgramLine(int row);
    // Selects an editor line (from 1) as it stands now and hands the editor the focus.
    void selectEditorLine(int line);
    void calibrationTimeout();
    void tick();
    // Starts the frame clock again after a rest (see Simulator::atRest). Any
    // input to the application and every run control call it; a rest never
    // costs a tick that would have changed something.
    void wakeFrameClock();
    // The debugger's view: the line that runs next and the variables panel.
    // Called after ticks, never from inside one; `force` skips the throttle.
    void refreshDebugView(bool force);
    // The speed control's choice, as if picked there; a rate it does not offer
    // picks the calibrated one.
    void chooseTickRate(int perSecond);
    // Keeps the chosen speed in `settings` (which must outlive the window) and
    // restores the one kept there, so a class keeps its speed across starts.
    // Without it (as in tests) nothing is remembered.
    void rememberTickRateIn(QSettings *settings);

    // Editing the circuit (main_window_edits.cpp). Every change to the circuit
    // made outside the canvas's own mouse and key input goes between beginEdit
    // and endEdit, so that it can be undone.
    EditHistory &history() { return m_history; }
    QPushButton *undoButton, *redoButton;
    void beginEdit();
    void endEdit(int mergeKey = 0);
    void undo();
    void redo();
    void selectAll();
    // Deletes the selected parts (with their wires) and wires after one question.
    void deleteSelection();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    // EditorText
    std::vector<std::string> lines() const override;
    void setLines(const std::vector<std::string> &lines) override;
    void clear() override;
    bool modified() const override;
    void setModified(bool modified) override;

    void buildLayout();
    void connectCanvas();
    void resetSession();
    void startCalibration();
    void refreshButtons();
    // window_debugger.cpp
    void buildDebugControls();
    void applyTickRate();
    // The frame clock goes on from now: no time passed while it stood still
    // (a drag, a rest) is owed to the tick rate or to deltaTime.
    void restartPacing();
    void tickAtChosenRate(qint64 nowNs);
    void drawObject(CanvasObject *object, QPainter &painter, const QRect &r);
    void drawWelcomeBanner(QPainter &p, const CanvasObject *o, const QRect &r);
    void canvasMousePressed(Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y);
    void canvasMouseReleased(Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y);
    void canvasObjectClicked(CanvasObject *item);
    void canvasDoubleClicked();
    void hideInstrumentWindow(int kind);
    void setUpExtras();
    bool canvasToolTip(QPoint client, QPoint global);
    void refreshProbe();
    void setUpEditing();
    void refreshUndoButtons();
    void afterHistoryStep();
    void explainRefusal(QPoint client, const QString &why);

    std::unique_ptr<Clock> m_ownClock;
    Simulator m_sim;
    Editing m_editing;
    EditHistory m_history;
    std::unique_ptr<DocumentUi> m_ownUi;
    QtDocumentFiles m_files;
    std::unique_ptr<DocumentState> m_document;
    WireStyleDialog *m_wireStyleDialog = nullptr;
    DeletePartDialog *m_deletePartDialog = nullptr;
    QWidget *m_oscilloscopeWindow = nullptr;
    QWidget *m_audioAnalyserWindow = nullptr;
    CanvasObject *m_banner = nullptr;
    MessageViewSync *m_messageSync = nullptr;
    int m_pendingWindow = 0;
    bool m_started = false;
    bool m_canvasDragging = false; // the frame clock stands still for the drag
    QElapsedTimer m_frameClock;
    qint64 m_lastFrameNs = 0;
    QPoint m_probeClient, m_probeGlobal;
    qint64 m_lastDebugRefreshNs = 0;
    qint64 m_lastPanelRefreshNs = 0;
    qint64 m_rateStartNs = 0;
    qint64 m_rateDone = 0;  // ticks run at the chosen rate since m_rateStartNs
    qint64 m_rateTicks = 0; // ticks run at a chosen rate: their simulated time
    bool m_stepAsked = false;
    QSettings *m_tickRateSettings = nullptr;
    bool m_shownPaused = false;
    std::vector<Subscription> m_subscriptions; // first to go
};
