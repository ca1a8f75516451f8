#include "mainwindow/main_window.h"

#include "canvas/canvas_view.h"
#include "dialogs/delete_part_dialog.h"
#include "dialogs/wire_style_dialog.h"
#include "instruments/scope_window.h"
#include "mainwindow/autosave.h"
#include "mainwindow/findings_list.h"
#include "mainwindow/message_view_sync.h"
#include "mainwindow/part_palette.h"
#include "mainwindow/program_editor.h"
#include "mainwindow/variables_panel.h"
#include "mainwindow/window_document_ui.h"
#include "render/palette_icons.h"
#include "render/part_painter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyleHints>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kCalibrationMs = 2000;

QPushButton *topButton(QWidget *parent, const char *name, const QString &caption, int x,
                       int w = 46) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, 2, w, 46);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}
} // namespace

QString MainWindow::applicationTitle() {
    return qtText(DocumentState::applicationTitle());
}

MainWindow::MainWindow(Clock *clock, DocumentUi *ui, QWidget *parent)
    : QWidget(parent), m_ownClock(clock ? nullptr : new SystemClock),
      m_sim(clock ? clock : m_ownClock.get()), m_editing(m_sim.circuit()),
      m_history(m_sim.circuit()) {
    setObjectName(QStringLiteral("mainWindow"));
    if (!ui) {
        m_ownUi = std::make_unique<WindowDocumentUi>(this);
        ui = m_ownUi.get();
    }
    m_document = std::make_unique<DocumentState>(m_sim, *this, *ui, m_files);
    runModal = [](QDialog *d) { return d->exec(); };
    buildLayout();
    connectCanvas();
    resetSession();
    setUpEditing();
    setUpExtras();
    autosave = new Autosave(this);
    // Input anywhere in the application may change the circuit (a button, a
    // key, a knob, a capture started in an instrument window); whatever else
    // changes what the canvas shows is seen by the repaint it asks for.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    // FormDestroy: the parts go before the widgets that show them.
    frameTimer->stop();
    canvasView->OnDrawObject = nullptr;
    m_sim.circuit().removeAll();
}

void MainWindow::buildLayout() {
    resize(828, 589);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    topPanel = new QWidget(this);
    topPanel->setObjectName(QStringLiteral("topPanel"));
    topPanel->setFixedHeight(50);
    topPanel->setFont(QFont(QStringLiteral("宋体"), 9));
    runButton = topButton(topPanel, "runButton", QStringLiteral("运行"), 2);
    pauseButton = topButton(topPanel, "pauseButton", QStringLiteral("暂停"), 49);
    continueButton = topButton(topPanel, "continueButton", QStringLiteral("继续"), 96);
    stopButton = topButton(topPanel, "stopButton", QStringLiteral("停止"), 143);
    stepButton = topButton(topPanel, "stepButton", QStringLiteral("单步"), 190);
    newButton = topButton(topPanel, "newButton", QStringLiteral("新建"), 308);
    openButton = topButton(topPanel, "openButton", QStringLiteral("打开"), 355);
    saveButton = topButton(topPanel, "saveButton", QStringLiteral("保存"), 402);
    saveAsButton = topButton(topPanel, "saveAsButton", QStringLiteral("另存"), 449);
    exitButton = topButton(topPanel, "exitButton", QStringLiteral("退出"), 559);
    openProgramButton = topButton(topPanel, "openProgramButton", QString(), 627, 56);
    saveProgramButton = topButton(topPanel, "saveProgramButton", QString(), 684, 56);
    outer->addWidget(topPanel);

    mainSplitter = new QSplitter(Qt::Horizontal, this);
    mainSplitter->setObjectName(QStringLiteral("mainSplitter"));
    mainSplitter->setHandleWidth(5);
    mainSplitter->setChildrenCollapsible(false);

    canvasPanel = new QWidget(mainSplitter);
    canvasPanel->setObjectName(QStringLiteral("canvasPanel"));
    auto *gl = new QHBoxLayout(canvasPanel);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->setSpacing(0);
    partPalette = new PartPalette(render::paletteIcon, canvasPanel);
    partPalette->setFixedWidth(145);
    gl->addWidget(partPalette);
    canvasView = new CanvasView(&m_sim.canvas(), canvasPanel);
    canvasView->setObjectName(QStringLiteral("canvasView"));
    gl->addWidget(canvasView, 1);
    canvasPanel->setMinimumWidth(128 + 145);

    // The right-hand column: the speed bar, the editor, the checker's findings,
    // and the message pane beside the variables panel. Its share of the default
    // width lets an ordinary program line and a WAIT cell be read whole; past
    // it the column and the canvas share every new pixel, and inside the
    // column the editor, the findings and the variables each take a part.
    editorPanel = new QWidget(mainSplitter);
    editorPanel->setObjectName(QStringLiteral("editorPanel"));
    editorPanel->setMinimumWidth(128);
    auto *edit = new QVBoxLayout(editorPanel);
    edit->setContentsMargins(0, 0, 0, 0);
    edit->setSpacing(0);
    speedBar = new QWidget(editorPanel);
    speedBar->setObjectName(QStringLiteral("speedBar"));
    speedBar->setFont(QFont(QStringLiteral("宋体"), 9));
    auto *bar = new QHBoxLayout(speedBar);
    bar->setContentsMargins(4, 2, 2, 2);
    edit->addWidget(speedBar);
    editorSplitter = new QSplitter(Qt::Vertical, editorPanel);
    editorSplitter->setObjectName(QStringLiteral("editorSplitter"));
    editorSplitter->setHandleWidth(5);
    editorSplitter->setChildrenCollapsible(false);
    programEditor = new ProgramEditor(editorSplitter);
    programEditor->setObjectName(QStringLiteral("programEditor"));
    programEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
    programEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    programEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    findingsList = new FindingsList(editorSplitter);
    findingsList->onLineChosen = [this](int line) { selectEditorLine(line); };
    m_sim.setFindingsInPane(false); // the list shows them; the pane keeps PRINT output
    messageSplitter = new QSplitter(Qt::Horizontal, editorSplitter);
    messageSplitter->setObjectName(QStringLiteral("messageSplitter"));
    messageSplitter->setHandleWidth(5);
    messageSplitter->setChildrenCollapsible(false);
    messageView = new QPlainTextEdit(messageSplitter);
    messageView->setObjectName(QStringLiteral("messageView"));
    messageView->setReadOnly(true);
    // A narrow pane wraps a long line rather than hiding its end.
    messageView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    messageView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_messageSync = new MessageViewSync(m_sim.messages(), messageView, this);
    variablesPanel = new VariablesPanel(messageSplitter);
    messageSplitter->setStretchFactor(0, 2);
    messageSplitter->setStretchFactor(1, 1);
    const int panelWidth = variablesPanel->minimumSizeHint().width();
    // Values are short: past half as wide again the message pane takes the width.
    variablesPanel->setMaximumWidth(panelWidth * 3 / 2);
    constexpr int ColumnWidth = 330, CanvasWidth = 828 - 5 - ColumnWidth;
    messageSplitter->setSizes({ColumnWidth - 5 - panelWidth, panelWidth});
    edit->addWidget(editorSplitter, 1);
    editorSplitter->setSizes({210, 75, 225});
    editorSplitter->setStretchFactor(0, 3);
    editorSplitter->setStretchFactor(1, 1);
    editorSplitter->setStretchFactor(2, 2);

    mainSplitter->setSizes({CanvasWidth, ColumnWidth});
    mainSplitter->setStretchFactor(0, 1);
    mainSplitter->setStretchFactor(1, 1);
    outer->addWidget(mainSplitter, 1);

    frameTimer = new QTimer(this);
    frameTimer->setObjectName(QStringLiteral("frameTimer"));
    frameTimer->setTimerType(Qt::PreciseTimer);
    calibrationTimer = new QTimer(this);
    calibrationTimer->setObjectName(QStringLiteral("calibrationTimer"));
    calibrationTimer->setSingleShot(true);
    calibrationTimer->setInterval(kCalibrationMs);
    doubleClickTimer = new QTimer(this);
    doubleClickTimer->setObjectName(QStringLiteral("doubleClickTimer"));
    doubleClickTimer->setSingleShot(true);

    connect(runButton, &QPushButton::clicked, this, [this] { run(); });
    connect(pauseButton, &QPushButton::clicked, this, [this] { m_sim.pause(); });
    connect(continueButton, &QPushButton::clicked, this, [this] { m_sim.resume(); });
    connect(stopButton, &QPushButton::clicked, this, [this] { m_sim.stop(); });
    connect(newButton, &QPushButton::clicked, this, [this] { m_document->newDocument(); });
    connect(openButton, &QPushButton::clicked, this, [this] { m_document->openDocument(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { m_document->saveDocument(); });
    connect(saveAsButton, &QPushButton::clicked, this, [this] { m_document->saveDocumentAs(); });
    connect(exitButton, &QPushButton::clicked, this, [this] { close(); });
    connect(openProgramButton, &QPushButton::clicked, this,
            [this] { m_document->openProgramText(); });
    connect(saveProgramButton, &QPushButton::clicked, this,
            [this] { m_document->saveProgramText(); });
    connect(frameTimer, &QTimer::timeout, this, [this] { tick(); });
    buildDebugControls();
    connect(calibrationTimer, &QTimer::timeout, this, [this] { calibrationTimeout(); });
    connect(doubleClickTimer, &QTimer::timeout, this, [this] { openPendingWindow(); });
    partPalette->onItemClick = [this](int slot) { paletteItemClicked(slot); };
}

void MainWindow::connectCanvas() {
    canvasView->OnDrawObject = [this](CanvasView *, CanvasObject *o, QPainter &p, const QRect &r) {
        drawObject(o, p, r);
    };
    // A canvas drag stands the simulation still and merges its repaints into one.
    canvasView->onDragStart = [this](CanvasView *) {
        m_canvasDragging = true;
        frameTimer->stop();
        canvasView->holdRepaints();
    };
    canvasView->onDragEnd = [this](CanvasView *) {
        m_canvasDragging = false;
        canvasView->releaseRepaints();
        wakeFrameClock();
    };
    canvasView->onObjectClick = [this](CanvasView *, CanvasObject *o) { canvasObjectClicked(o); };
    canvasView->onMouseDown = [this](CanvasView *, Qt::MouseButton b, Qt::KeyboardModifiers m,
                                     int x, int y) { canvasMousePressed(b, m, x, y); };
    canvasView->onMouseUp = [this](CanvasView *, Qt::MouseButton b, Qt::KeyboardModifiers m, int x,
                                   int y) { canvasMouseReleased(b, m, x, y); };
    canvasView->onDoubleClick = [this](CanvasView *) { canvasDoubleClicked(); };
}

void MainWindow::resetSession() {
    m_document->setCurrentFile({});
    setWindowTitle(qtText(m_document->caption()));
    m_subscriptions.push_back(
        m_document->captionChanged.add([this] { setWindowTitle(qtText(m_document->caption())); }));
    m_sim.runState().minimized = false;
    m_sim.runState().paused = false;
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    messageView->clear();
    programEditor->clear();
    m_messageSync->attach();
    m_subscriptions.push_back(m_sim.buttonsChanged.add([this] { refreshButtons(); }));
    refreshButtons();
    openProgramButton->setText(QStringLiteral("打开\nVAREDUD"));
    saveProgramButton->setText(QStringLiteral("保存\nVAREDUD"));
    m_sim.canvas().resizeHandles = false;
    m_sim.canvas().options = OptionCanDrag | OptionCanSelect | OptionExtendedSelection;
    doubleClickTimer->stop();
    doubleClickTimer->setInterval(QApplication::styleHints()->mouseDoubleClickInterval());
    m_pendingWindow = 0;
    partPalette->setItemCaption(paletteSlotOf(PartClass::AudioAnalyser, 0),
                                QStringLiteral("单通道示波器"));
}

void MainWindow::setSecondaryWindows(WireStyleDialog *wireStyle, DeletePartDialog *deletePart,
                                     QWidget *oscilloscope, QWidget *audioAnalyser) {
    m_wireStyleDialog = wireStyle;
    m_deletePartDialog = deletePart;
    m_oscilloscopeWindow = oscilloscope;
    m_audioAnalyserWindow = audioAnalyser;
    for (QWidget *w : {oscilloscope, audioAnalyser})
        if (auto *scope = qobject_cast<ScopeWindow *>(w)) {
            scope->rememberPlaceBeside(this, editorPanel);
            connect(scope, &ScopeWindow::lineChosen, this, &MainWindow::highlightProgramLine);
        }
}

void MainWindow::highlightProgramLine(int row) {
    // The row is the running program's; the text may have moved since.
    selectEditorLine(programEditor->lineNowOf(row + 1));
}

void MainWindow::selectEditorLine(int line) {
    if (line <= 0) return;
    const QTextBlock block = programEditor->document()->findBlockByNumber(line - 1);
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    programEditor->setTextCursor(cursor);
    programEditor->centerCursor();
    programEditor->setFocus(Qt::OtherFocusReason);
}

void MainWindow::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (!m_started) {
        m_started = true;
        startCalibration();
    }
}

void MainWindow::startCalibration() {
    // The banner covers the canvas's client area at start-up; the calibration
    // frames paint it off-screen to measure how fast this machine paints.
    const QSize client = canvasView->viewport()->size();
    m_banner = m_sim.canvas().newObject(10, 10, std::max(1, client.width() - 20),
                                        std::max(1, client.height() - 20), ShapeRectangle);
    m_banner->text = "欢迎使用云岫软件";
    m_banner->backgroundColor = 0xFFFFEBAA;
    m_banner->hasBackground = true;
    m_banner->bevel = 1;
    m_banner->horizontalAlign = 1;
    m_banner->verticalAlign = 1;
    m_banner->fontName = "宋体";
    m_banner->fontBold = true;
    auto bitmap = std::make_shared<QImage>(client.expandedTo(QSize(1, 1)), QImage::Format_RGB888);
    m_sim.calibrationPainter = [this, bitmap] {
        QPainter p(bitmap.get());
        canvasView->PaintCanvas(p, bitmap->rect());
    };
    m_sim.startCalibration();
    calibrationTimer->start();
    m_frameClock.start();
    m_lastFrameNs = 0;
    frameTimer->setInterval(0);
    frameTimer->start();
}

void MainWindow::calibrationTimeout() {
    calibrationTimer->stop();
    m_sim.calibrationTimeout();
    m_sim.calibrationPainter = nullptr;
    if (m_banner) {
        m_sim.canvas().removeObject(m_banner);
        m_banner = nullptr;
        // A circuit opened from the command line arrived under the banner,
        // which spans the view from its corner: only now can it be brought into view.
        canvasView->showCircuit();
    }
    applyTickRate();
}

void MainWindow::tick() {
    const qint64 now = m_frameClock.nsecsElapsed();
    if (m_sim.tickRate() > 0 && !m_sim.calibrating()) {
        tickAtChosenRate(now);
    } else {
        const double deltaTime = double(now - m_lastFrameNs) * 1e-9;
        m_lastFrameNs = now;
        m_sim.tick(deltaTime, double(now) * 1e-9);
    }
    // "结束" shows at once; while a program runs its lines come in batches.
    if (!m_sim.runState().running) m_messageSync->flush();
    refreshDebugView(false);
    if (m_sim.atRest()) frameTimer->stop();
}

void MainWindow::wakeFrameClock() {
    if (!m_started || m_canvasDragging || frameTimer->isActive()) return;
    restartPacing();
    frameTimer->start();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: wakeFrameClock(); break;
    case QEvent::Paint:
        if (watched == canvasView->viewport()) wakeFrameClock();
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, e);
}

void MainWindow::refreshButtons() {
    wakeFrameClock(); // a run started, paused, stepped or stopped
    const RunButtons &b = m_sim.buttons();
    runButton->setEnabled(b.run);
    pauseButton->setEnabled(b.pause);
    continueButton->setEnabled(b.cont);
    stopButton->setEnabled(b.stop);
    stepButton->setEnabled(b.step);
}

void MainWindow::run() {
    programEditor->endRunLines();
    m_sim.setBreakpoints(programEditor->breakpoints());
    variablesPanel->setListedVariables(VariablesPanel::variablesIn(programLines()));
    m_sim.run(lines());
    if (m_sim.runState().running) programEditor->beginRunLines();
    m_messageSync->flush();
    programEditor->setFindings(m_sim.findings());
    findingsList->showFindings(m_sim.findings());
    refreshDebugView(true);
}

void MainWindow::paletteItemClicked(int slot) {
    beginEdit();
    placeNewPart(m_sim.circuit().paletteItemClick(slot));
    endEdit();
}

// ------------------------------------------------------------- canvas events

void MainWindow::drawObject(CanvasObject *object, QPainter &painter, const QRect &r) {
    if (object == m_banner) {
        drawWelcomeBanner(painter, object, r);
        return;
    }
    paintPartBody(painter, m_sim.circuit(), object, r);
}

void MainWindow::drawWelcomeBanner(QPainter &p, const CanvasObject *o, const QRect &r) {
    p.save();
    p.fillRect(r, QColor::fromRgba(o->backgroundColor));
    // A raised edge, outer and inner.
    const QColor light(255, 255, 255), mid(227, 227, 227), shadow(160, 160, 160),
        dark(105, 105, 105);
    p.setPen(light);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(dark);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    const QRect in = r.adjusted(1, 1, -1, -1);
    p.setPen(mid);
    p.drawLine(in.topLeft(), in.topRight());
    p.drawLine(in.topLeft(), in.bottomLeft());
    p.setPen(shadow);
    p.drawLine(in.bottomLeft(), in.bottomRight());
    p.drawLine(in.topRight(), in.bottomRight());
    QFont f(qtText(o->fontName));
    f.setPixelSize(16);
    f.setBold(o->fontBold);
    p.setFont(f);
    p.setPen(Qt::red);
    p.drawText(r, Qt::AlignCenter, qtText(o->text));
    p.restore();
}

void MainWindow::canvasMousePressed(Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
    if (b != Qt::LeftButton || (m & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)))
        return;
    CanvasObject *o = canvasView->objectAtPoint(x, y);
    const quint16 code = canvasView->hitCodeAtPoint(x, y);
    m_editing.mouseDown(Point(x, y), o, code);
}

void MainWindow::canvasMouseReleased(Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
    if (b != Qt::LeftButton || (m & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)))
        return;
    if (!m_editing.mouseUp(Point(x, y), canvasView->objectAtPoint(x, y)))
        explainRefusal(QPoint(x, y), WireRefusedText);
}

void MainWindow::canvasObjectClicked(CanvasObject *item) {
    const QPoint pointer = canvasView->viewport()->mapFromGlobal(QCursor::pos());
    const PendingWindow w = m_editing.objectClick(item, corePoint(pointer));
    if (w == WindowNone) return;
    // Restart, so the full double-click time passes before the window opens.
    doubleClickTimer->stop();
    doubleClickTimer->start();
    m_pendingWindow = w;
}

void MainWindow::openPendingWindow() {
    doubleClickTimer->stop();
    QWidget *w = m_pendingWindow == WindowOscilloscope    ? m_oscilloscopeWindow
                 : m_pendingWindow == WindowAudioAnalyser ? m_audioAnalyserWindow
                                                          : nullptr;
    if (!w) return;
    w->setWindowState(Qt::WindowNoState);
    w->show();
    // Already open: bring it forward rather than leave it behind the main window.
    w->raise();
    w->activateWindow();
}

void MainWindow::canvasDoubleClicked() {
    Wire *wire = nullptr;
    Part *part = nullptr;
    switch (m_editing.doubleClickTarget(&wire, &part)) {
    case Editing::DoubleClick::WireStyle: {
        if (!m_wireStyleDialog) return;
        m_wireStyleDialog->checkRadio(Editing::radioForStyle(wire->style()));
        const int r = runModal(m_wireStyleDialog);
        const auto answer = r == WireStyleDialog::ResultOk ? Editing::WireDialogAnswer::Restyle
                            : r == WireStyleDialog::ResultDelete
                                ? Editing::WireDialogAnswer::Delete
                                : Editing::WireDialogAnswer::Cancel;
        m_editing.applyWireDialog(wire, answer, m_wireStyleDialog->chosenStyle());
        return;
    }
    case Editing::DoubleClick::DeletePart: {
        doubleClickTimer->stop(); // a window scheduled by the first click never opens
        if (!m_deletePartDialog) return;
        if (runModal(m_deletePartDialog) != DeletePartDialog::ResultDelete) return;
        hideInstrumentWindow(m_editing.deletePart(part));
        return;
    }
    case Editing::DoubleClick::Nothing: return;
    }
}

void MainWindow::hideInstrumentWindow(int kind) {
    if (kind == WindowOscilloscope && m_oscilloscopeWindow) m_oscilloscopeWindow->hide();
    if (kind == WindowAudioAnalyser && m_audioAnalyserWindow) m_audioAnalyserWindow->hide();
}

// ----------------------------------------------------------- window events

void MainWindow::closeEvent(QCloseEvent *e) {
    if (!m_document->closeQuery()) {
        e->ignore();
        return;
    }
    autosave->discard();
    e->accept();
}

void MainWindow::changeEvent(QEvent *e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange) return;
    if (windowState() & Qt::WindowMinimized)
        m_sim.windowMinimized();
    else
        m_sim.windowRestored();
    wakeFrameClock();
}

// ------------------------------------------------------ the program editor

std::vector<std::string> MainWindow::lines() const {
    return stdTexts(programLines());
}

QStringList MainWindow::programLines() const {
    // As a memo counts lines: an empty memo has none, and a final line break
    // opens no further line.
    QString text = programEditor->toPlainText();
    if (text.isEmpty()) return {};
    if (text.endsWith(u'\n')) text.chop(1);
    return text.split(u'\n');
}

void MainWindow::setLines(const std::vector<std::string> &lines) {
    programEditor->setPlainText(qtTexts(lines).join(u'\n'));
}

void MainWindow::clear() {
    programEditor->clear();
}

bool MainWindow::modified() const {
    return programEditor->document()->isModified();
}

void MainWindow::setModified(bool modified) {
    programEditor->document()->setModified(modified);
}
