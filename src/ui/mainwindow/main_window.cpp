/*
 * Builds the main window, starts its controllers and joins them together, then leaves the
 * behaviour to them. The constructor sets up the simulator and editing core first, then the
 * widgets, then the program text and document that read those widgets, and last the controllers,
 * because each stage takes references to the one before. Clicks and drags on the canvas reach the
 * controllers through callbacks, while the controllers reach one another through signals connected
 * in a single function. The dialogs and instrument windows come in later, by a call that needs the
 * controllers to exist. Destruction runs by hand in a fixed order, since the controllers refer to
 * members of the window.
 */
#include "mainwindow/main_window.h"

#include "canvas/canvas_view.h"
#include "dialogs/delete_part_dialog.h"
#include "dialogs/wire_style_dialog.h"
#include "editor/false_contacts.h"
#include "mainwindow/autosave.h"
#include "mainwindow/canvas_tools.h"
#include "mainwindow/debugger_view.h"
#include "mainwindow/edit_controller.h"
#include "mainwindow/file_controller.h"
#include "mainwindow/findings_list.h"
#include "mainwindow/instrument_windows.h"
#include "mainwindow/message_view_sync.h"
#include "mainwindow/part_palette.h"
#include "mainwindow/part_tooltips.h"
#include "mainwindow/program_editor.h"
#include "mainwindow/run_controller.h"
#include "mainwindow/variables_panel.h"
#include "mainwindow/window_document_ui.h"
#include "render/palette_icons.h"
#include "sim/scope_readout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidgetItem>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

// The window's widgets, each with an object name by which tests find it.
struct MainWindow::Widgets {
    // These are plain pointers to widgets owned by their Qt parents, so destroying this struct
    // deletes no widget. They are null until buildLayout fills them, because make_unique
    // value-initialises the struct.
    QWidget *topPanel;
    QPushButton *runButton, *pauseButton, *continueButton, *stopButton, *stepButton;
    QPushButton *undoButton, *redoButton;
    QPushButton *newButton, *openButton, *saveButton, *saveAsButton, *exitButton;
    QPushButton *openProgramButton, *saveProgramButton;
    QWidget *canvasPanel;
    PartPalette *partPalette;
    CanvasView *canvasView;
    QSplitter *mainSplitter, *editorSplitter, *messageSplitter;
    QWidget *editorPanel;
    QWidget *speedBar;   // the speed control, above the editor
    QComboBox *speedBox; // the chosen tick rate
    ProgramEditor *programEditor;
    FindingsList *findingsList;
    QPlainTextEdit *messageView;
    VariablesPanel *variablesPanel;
    // Not a widget: it links the simulator's messages to messageView and has the window as its
    // parent.
    MessageViewSync *messageSync;
};

namespace {
// Places a button by hand, as the top panel has no layout. With y = 2 and a height of 46 it leaves
// 2 pixels above and below in the 50-pixel panel. The default width of 46 suits a step of 47 in x,
// which leaves one pixel between neighbours.
QPushButton *topButton(QWidget *parent, const char *name, const QString &caption, int x,
                       int w = 46) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, 2, w, 46);
    b->setFocusPolicy(Qt::TabFocus); // a click leaves the focus on the canvas
    return b;
}
} // namespace

QString MainWindow::applicationTitle() {
    return qtText(DocumentState::applicationTitle());
}

// Members are initialised in the order the header declares them, so m_ownClock must stay declared
// before m_sim, and m_sim before m_editing and m_history, which take its circuit. A clock passed
// in is not owned here and has to outlive the window.
MainWindow::MainWindow(Clock *clock, DocumentUi *ui, QWidget *parent)
    : QWidget(parent), m_ownClock(clock ? nullptr : new SystemClock),
      m_sim(clock ? clock : m_ownClock.get()), m_editing(m_sim.circuit()),
      m_history(m_sim.circuit()), m_w(std::make_unique<Widgets>()) {
    setObjectName(QStringLiteral("mainWindow"));
    // The window makes and owns a dialog provider when the caller gives none; one passed in stays
    // the caller's.
    if (!ui) {
        m_ownUi = std::make_unique<WindowDocumentUi>(this);
        ui = m_ownUi.get();
    }
    // The order matters from here on: ProgramText takes the editor that buildLayout makes,
    // DocumentState takes *m_program, and wireUp dereferences both m_document and m_program.
    buildLayout();
    m_program = std::make_unique<ProgramText>(m_w->programEditor);
    m_document = std::make_unique<DocumentState>(m_sim, *m_program, *ui, m_files);
    // This changes the working directory of the whole process, so relative paths resolve beside
    // the executable from now on, wherever it was started. It needs the application object to
    // exist already.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    wireUp();
}

// The controllers are children of the window, but Qt would delete them in the base destructor,
// after m_sim, m_document and the other members have gone. Deleting them in this body keeps the
// references they were given valid to the end, and a deleted child leaves its parent's list, so it
// is not deleted twice.
MainWindow::~MainWindow() {
    // FormDestroy: the parts go before the widgets that show them, and the
    // controllers before the core they drive.
    m_run->stop();
    // The callback draws through m_run, which is deleted below, so it is taken off before the
    // parts go.
    m_w->canvasView->OnDrawObject = nullptr;
    m_sim.circuit().removeAll();
    // Users go before what they use: the file controller was given the autosave, and the debugger
    // view the run controller's frame clock, so m_autosave and m_run come last.
    delete m_tools;
    delete m_instruments;
    delete m_fileControl;
    delete m_edits;
    delete m_debugger;
    delete m_run;
    delete m_autosave;
}

// Makes the widgets and stores them in m_w without connecting any controller. The tips come at the
// end, because they need the buttons and the palette's captions to be there.
void MainWindow::buildLayout() {
    Widgets &w = *m_w;
    // The default width of 828 is used again in the CanvasWidth sum below; change the two
    // together.
    resize(828, 589);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    w.topPanel = new QWidget(this);
    w.topPanel->setObjectName(QStringLiteral("topPanel"));
    w.topPanel->setFixedHeight(50);
    w.topPanel->setFont(QFont(QStringLiteral("宋体"), 9));
    // The run buttons start at 2, 49, 96, 143 and 190, and the last one ends at 236.
    w.runButton = topButton(w.topPanel, "runButton", QStringLiteral("运行"), 2);
    w.pauseButton = topButton(w.topPanel, "pauseButton", QStringLiteral("暂停"), 49);
    w.continueButton = topButton(w.topPanel, "continueButton", QStringLiteral("继续"), 96);
    w.stopButton = topButton(w.topPanel, "stopButton", QStringLiteral("停止"), 143);
    w.stepButton = topButton(w.topPanel, "stepButton", QStringLiteral("单步"), 190);
    // Narrower than the run buttons: they share the gap between 单步 and 新建.
    w.undoButton = topButton(w.topPanel, "undoButton", QStringLiteral("撤销"), 238, 34);
    // Undo covers 238 to 272, redo 273 to 307, and the next button starts at 308, so a wider
    // button here would overlap its neighbour.
    w.redoButton = topButton(w.topPanel, "redoButton", QStringLiteral("重做"), 273, 34);
    w.newButton = topButton(w.topPanel, "newButton", QStringLiteral("新建"), 308);
    w.openButton = topButton(w.topPanel, "openButton", QStringLiteral("打开"), 355);
    w.saveButton = topButton(w.topPanel, "saveButton", QStringLiteral("保存"), 402);
    w.saveAsButton = topButton(w.topPanel, "saveAsButton", QStringLiteral("另存"), 449);
    w.exitButton = topButton(w.topPanel, "exitButton", QStringLiteral("退出"), 559);
    w.openProgramButton = topButton(w.topPanel, "openProgramButton", QString(), 627, 56);
    w.saveProgramButton = topButton(w.topPanel, "saveProgramButton", QString(), 684, 56);
    w.openProgramButton->setText(QStringLiteral("打开\nVAREDUD"));
    w.saveProgramButton->setText(QStringLiteral("保存\nVAREDUD"));
    outer->addWidget(w.topPanel);

    w.mainSplitter = new QSplitter(Qt::Horizontal, this);
    w.mainSplitter->setObjectName(QStringLiteral("mainSplitter"));
    w.mainSplitter->setHandleWidth(5);
    // Dragging the handle stops at a side's minimum width instead of hiding that side.
    w.mainSplitter->setChildrenCollapsible(false);

    w.canvasPanel = new QWidget(w.mainSplitter);
    w.canvasPanel->setObjectName(QStringLiteral("canvasPanel"));
    auto *gl = new QHBoxLayout(w.canvasPanel);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->setSpacing(0);
    w.partPalette = new PartPalette(render::paletteIcon, w.canvasPanel);
    w.partPalette->setFixedWidth(145);
    gl->addWidget(w.partPalette);
    w.canvasView = new CanvasView(&m_sim.canvas(), w.canvasPanel);
    w.canvasView->setObjectName(QStringLiteral("canvasView"));
    // The palette has a fixed width, so the stretch of 1 hands the rest of the panel to the canvas
    // view.
    gl->addWidget(w.canvasView, 1);
    // The palette takes 145 pixels of this minimum, so at least 128 remain for the canvas.
    w.canvasPanel->setMinimumWidth(128 + 145);
    // These settings belong to the simulator's canvas, not to the view that shows it.
    m_sim.canvas().resizeHandles = false;
    m_sim.canvas().options = OptionCanDrag | OptionCanSelect | OptionExtendedSelection;

    // The right-hand column: the speed bar, the editor, the checker's findings,
    // and the message pane beside the variables panel. Its share of the default
    // width lets an ordinary program line and a WAIT cell be read whole; past
    // it the column and the canvas share every new pixel, and inside the
    // column the editor, the findings and the variables each take a part.
    w.editorPanel = new QWidget(w.mainSplitter);
    w.editorPanel->setObjectName(QStringLiteral("editorPanel"));
    w.editorPanel->setMinimumWidth(128);
    auto *edit = new QVBoxLayout(w.editorPanel);
    edit->setContentsMargins(0, 0, 0, 0);
    edit->setSpacing(0);
    w.speedBar = new QWidget(w.editorPanel);
    w.speedBar->setObjectName(QStringLiteral("speedBar"));
    w.speedBar->setFont(QFont(QStringLiteral("宋体"), 9));
    auto *bar = new QHBoxLayout(w.speedBar);
    bar->setContentsMargins(4, 2, 2, 2);
    w.speedBox = new QComboBox(w.speedBar);
    w.speedBox->setObjectName(QStringLiteral("speedBox"));
    w.speedBox->setToolTip(QStringLiteral("运行速度：标准速度由启动时的测速决定；"
                                          "固定速度在每台电脑上一样快，1 拍 = 1 毫秒的电机转动"));
    // Each item carries its rate as data, so the choice is read from the data and not from the
    // position in the list.
    for (int rate : ChoosableTickRates) w.speedBox->addItem(qtText(tickRateName(rate)), rate);
    // Looks for the item whose data is 0, wherever it stands; without such an item findData gives
    // -1 and the box would show no choice.
    w.speedBox->setCurrentIndex(w.speedBox->findData(0));
    w.speedBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    w.speedBox->setFocusPolicy(Qt::TabFocus);
    auto *label = new QLabel(QStringLiteral("运行速度"), w.speedBar);
    label->setBuddy(w.speedBox);
    bar->addWidget(label);
    bar->addWidget(w.speedBox);
    // The stretch takes the spare width, which keeps the label and the box at the left.
    bar->addStretch(1);
    edit->addWidget(w.speedBar);
    w.editorSplitter = new QSplitter(Qt::Vertical, w.editorPanel);
    w.editorSplitter->setObjectName(QStringLiteral("editorSplitter"));
    w.editorSplitter->setHandleWidth(5);
    w.editorSplitter->setChildrenCollapsible(false);
    w.programEditor = new ProgramEditor(w.editorSplitter);
    w.programEditor->setObjectName(QStringLiteral("programEditor"));
    // A program row stays on one screen line however long it is; the horizontal scroll bar shows
    // the rest.
    w.programEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
    w.programEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    w.programEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    w.findingsList = new FindingsList(w.editorSplitter);
    w.messageSplitter = new QSplitter(Qt::Horizontal, w.editorSplitter);
    w.messageSplitter->setObjectName(QStringLiteral("messageSplitter"));
    w.messageSplitter->setHandleWidth(5);
    w.messageSplitter->setChildrenCollapsible(false);
    w.messageView = new QPlainTextEdit(w.messageSplitter);
    w.messageView->setObjectName(QStringLiteral("messageView"));
    w.messageView->setReadOnly(true);
    // A narrow pane wraps a long line rather than hiding its end.
    w.messageView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    w.messageView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    w.messageSync = new MessageViewSync(m_sim.messages(), w.messageView, this);
    w.messageSync->attach();
    w.variablesPanel = new VariablesPanel(w.messageSplitter);
    w.messageSplitter->setStretchFactor(0, 2);
    w.messageSplitter->setStretchFactor(1, 1);
    // The panel's own smallest width drives the sums below. If it were 100, the panel could grow
    // to 150, and the message pane would start at 330 - 5 - 100 = 225, the 5 being the splitter
    // handle.
    const int panelWidth = w.variablesPanel->minimumSizeHint().width();
    // Values are short: past half as wide again the message pane takes the width.
    w.variablesPanel->setMaximumWidth(panelWidth * 3 / 2);
    // The two columns and the handle between them fill the default width: 493 + 5 + 330 = 828. Of
    // the 493, the palette takes 145 and the canvas view 348.
    constexpr int ColumnWidth = 330, CanvasWidth = 828 - 5 - ColumnWidth;
    w.messageSplitter->setSizes({ColumnWidth - 5 - panelWidth, panelWidth});
    edit->addWidget(w.editorSplitter, 1);
    // QSplitter treats these as weights when they don't add up to the real height, so they fix the
    // opening proportions rather than exact pixels. The stretch factors below govern later
    // resizing: of 60 more pixels the editor gets 30, the findings 10 and the bottom row 20.
    w.editorSplitter->setSizes({210, 75, 225});
    w.editorSplitter->setStretchFactor(0, 3);
    w.editorSplitter->setStretchFactor(1, 1);
    w.editorSplitter->setStretchFactor(2, 2);

    w.mainSplitter->setSizes({CanvasWidth, ColumnWidth});
    w.mainSplitter->setStretchFactor(0, 1);
    w.mainSplitter->setStretchFactor(1, 1);
    outer->addWidget(w.mainSplitter, 1);

    // The tips hold Chinese text as UTF-8 bytes, so they go through fromUtf8; the fromLatin1 used
    // for object names would garble them. Undo and redo are not in this table.
    const std::pair<QPushButton *, const char *> tips[] = {
        {w.runButton, "运行：从头执行编辑器里的 VAREDUD 程序"},
        {w.pauseButton, "暂停：程序停在当前语句，元件保持现在的状态"},
        {w.continueButton, "继续：从暂停处接着运行"},
        {w.stepButton, "单步：暂停时执行一拍（一条语句，或等待中的一步），然后再暂停"},
        {w.stopButton, "停止：结束程序的运行"},
        {w.newButton, "新建：清空画布，开始一个新电路（有未保存的更改时先询问）"},
        {w.openButton, "打开：读入一个电路文件（.dps）"},
        {w.saveButton, "保存：把电路保存到当前文件，没有文件名时先询问"},
        {w.saveAsButton, "另存：把电路保存为另一个文件"},
        {w.exitButton, "退出：关闭程序（有未保存的更改时先询问）"},
        {w.openProgramButton, "打开 VAREDUD：把程序文本文件（.txt）读入编辑器"},
        {w.saveProgramButton, "保存 VAREDUD：把编辑器里的程序保存为文本文件（.txt）"},
    };
    for (const auto &[button, tip] : tips) button->setToolTip(QString::fromUtf8(tip));
    // This has to come before the loop below, which builds each tip from the caption the palette
    // has at that moment.
    w.partPalette->setItemCaption(paletteSlotOf(PartClass::AudioAnalyser, 0),
                                  qtText(scope_readout::AudioAnalyserCaption));
    for (int s = 0; s < PaletteSlotCount; ++s)
        w.partPalette->item(s)->setToolTip(paletteToolTip(s, w.partPalette->itemCaption(s)));
}

// The controllers, and every connection between them and the canvas.
void MainWindow::wireUp() {
    Widgets &w = *m_w;
    CanvasView *canvas = w.canvasView;
    // Creation order follows the constructor arguments: the file controller needs the autosave,
    // and the debugger view needs the run controller's frame clock. Each controller gets the
    // window as its parent.
    m_autosave = new Autosave(*m_document, m_sim.circuit(), *m_program, this, this);
    m_run = new RunController(
        m_sim, *m_program,
        {w.runButton, w.pauseButton, w.continueButton, w.stopButton, w.stepButton}, w.speedBox,
        canvas, this);
    m_debugger = new DebuggerView(m_sim, *m_program, w.programEditor, w.findingsList,
                                  w.variablesPanel, w.messageSync, m_run->frameClock(), this);
    m_edits = new EditController(m_sim.circuit(), m_editing, m_history, *m_document, canvas,
                                 w.undoButton, w.redoButton, w.canvasPanel, this);
    m_fileControl = new FileController(*m_document, *m_autosave,
                                       {w.newButton, w.openButton, w.saveButton, w.saveAsButton,
                                        w.exitButton, w.openProgramButton, w.saveProgramButton},
                                       this, this);
    m_instruments = new InstrumentWindows(m_sim.circuit(), m_editing, canvas, this);
    m_tools = new CanvasTools(m_sim.circuit(), m_editing, canvas, w.partPalette, this);

    // Running, and the debugger's view of it.
    connect(m_run, &RunController::aboutToRun, m_debugger, &DebuggerView::prepareRun);
    // Sender and receiver live in the GUI thread, so for a signal emitted there the slot runs
    // inside the emit. The debugger has therefore finished its part before the run controller
    // carries on.
    connect(m_run, &RunController::runStarted, m_debugger, &DebuggerView::showRunStart);
    connect(m_run, &RunController::stepAsked, m_debugger, &DebuggerView::stepAsked);
    connect(m_run, &RunController::ticked, m_debugger, &DebuggerView::afterTick);
    // A click on a point of a scope trace ends up here as a program row to highlight in the
    // editor.
    connect(m_instruments, &InstrumentWindows::lineChosen, m_debugger,
            &DebuggerView::highlightProgramLine);

    // The canvas: painting, its drags, presses and clicks.
    canvas->OnDrawObject = [this](CanvasView *, CanvasObject *o, QPainter &p, const QRect &r) {
        m_run->drawObject(o, p, r);
    };
    // Each canvas hook holds one function, and a later assignment replaces it. Code that wants to
    // add to a hook must copy the old function and call it.
    canvas->onDragStart = [this](CanvasView *) { m_run->canvasDragStarted(); };
    canvas->onDragEnd = [this](CanvasView *) { m_run->canvasDragEnded(); };
    canvas->onMouseDown = [this](CanvasView *, Qt::MouseButton b, Qt::KeyboardModifiers m, int x,
                                 int y) { m_edits->canvasPressed(b, m, x, y); };
    canvas->onMouseUp = [this](CanvasView *, Qt::MouseButton b, Qt::KeyboardModifiers m, int x,
                               int y) { m_edits->canvasReleased(b, m, x, y); };
    canvas->onDoubleClick = [this](CanvasView *) { m_edits->canvasDoubleClicked(); };
    canvas->onObjectClick = [this](CanvasView *, CanvasObject *o) {
        m_instruments->objectClicked(o);
    };
    // Each press with its release, and each key, is one action; a held arrow key
    // moving the same parts is one step.
    canvas->OnActionBegin = [this](CanvasView *) { m_edits->actionBegan(); };
    // Any non-zero key becomes 1, so two different keys carry the same merge key, while an action
    // that reports no key carries 0.
    canvas->OnActionEnd = [this](CanvasView *, int key) { m_edits->actionEnded(key ? 1 : 0); };
    // This hook and the next are questions, not notices: the interaction uses what they return.
    // The point is in the view's client coordinates.
    canvas->Interaction().pinAt = [this](Point client) { return m_editing.pinAtPoint(client); };
    canvas->Interaction().dropMisleads = [this](const std::vector<CanvasObject *> &moving,
                                                const Wire *reshaped) {
        // Lists the false contacts found for the objects being moved and the wire being reshaped.
        // A refused move is then reported separately, through onMoveRefused.
        return falseContactsOf(m_sim.circuit(), moving, reshaped);
    };
    canvas->onMoveRefused = [this](CanvasView *, int x, int y) { m_edits->moveRefused(x, y); };
    w.partPalette->onItemClick = [this](int slot) { m_edits->paletteItemClicked(slot); };

    // Edits and what follows them.
    connect(m_edits, &EditController::wiringStepChanged, m_tools, &CanvasTools::wiringStepChanged);
    // The signal carries the window kind of the deleted part, so just that window is hidden.
    connect(m_edits, &EditController::instrumentPartDeleted, m_instruments,
            &InstrumentWindows::hide);
    // A step through the history can remove parts without naming them, so the instrument windows
    // are checked against the circuit instead.
    connect(m_edits, &EditController::historyStepped, m_instruments,
            &InstrumentWindows::hideOrphans);
    // The first click of a double-click has already scheduled the instrument's window, so the
    // schedule is dropped here before it opens.
    connect(m_edits, &EditController::partDoubleClicked, m_instruments,
            &InstrumentWindows::cancelPending);

    // The canvas's menu and drops ask the editing side.
    connect(m_tools, &CanvasTools::openInstrumentAsked, m_instruments, &InstrumentWindows::open);
    // CanvasTools is built without the history or the document, so the menu's edits are passed to
    // the edit controller, which has both.
    connect(m_tools, &CanvasTools::deletePartAsked, m_edits, &EditController::deletePart);
    connect(m_tools, &CanvasTools::restyleWireAsked, m_edits, &EditController::restyleWire);
    connect(m_tools, &CanvasTools::deleteWireAsked, m_edits, &EditController::deleteWire);
    connect(m_tools, &CanvasTools::selectAllAsked, m_edits, &EditController::selectAll);
    connect(m_tools, &CanvasTools::paletteItemDropped, m_edits,
            &EditController::paletteItemDropped);
}

// Call this after construction, since it uses the controllers straight away. This window serves as
// the anchor the instrument windows are placed beside, and the editor column is what they must
// leave in sight. The pointers are just passed on here.
void MainWindow::setSecondaryWindows(WireStyleDialog *wireStyle, DeletePartDialog *deletePart,
                                     QWidget *oscilloscope, QWidget *audioAnalyser) {
    m_edits->setDialogs(wireStyle, deletePart);
    m_instruments->setWindows(oscilloscope, audioAnalyser, this, m_w->editorPanel);
}

// A show event comes again whenever the window is hidden and shown, so startCalibration is called
// on each showing and not just the first.
void MainWindow::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    m_run->startCalibration();
}

// The file controller decides whether closing may go on. Ignoring the event is what keeps the
// window open, because Qt hands a close event over already accepted.
void MainWindow::closeEvent(QCloseEvent *e) {
    if (!m_fileControl->closeQuery()) {
        e->ignore();
        return;
    }
    e->accept();
}

// Other changes, such as a new font or language, stop at the type test. The state is tested by its
// bit because a minimised window can also carry the maximised flag, and comparing for equality
// would then miss it.
void MainWindow::changeEvent(QEvent *e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange) return;
    m_run->windowStateChanged(windowState() & Qt::WindowMinimized);
}
