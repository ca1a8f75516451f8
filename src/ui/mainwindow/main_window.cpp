#include "mainwindow/main_window.h"

#include "canvas/flowchart_view.h"
#include "dialogs/form_shanchu.h"
#include "dialogs/form_xian.h"
#include "mainwindow/nav_bar.h"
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

QString TFormVEVuza::applicationTitle() {
    return DocumentState::applicationTitle();
}

TFormVEVuza::TFormVEVuza(Clock *clock, DocumentUi *ui, QWidget *parent)
    : QWidget(parent), m_ownClock(clock ? nullptr : new SystemClock),
      m_sim(clock ? clock : m_ownClock.get()), m_editing(m_sim.circuit()) {
    setObjectName(QStringLiteral("FormVEVuza"));
    if (!ui) {
        m_ownUi = std::make_unique<WindowDocumentUi>(this);
        ui = m_ownUi.get();
    }
    m_document = std::make_unique<DocumentState>(m_sim, *this, *ui);
    runModal = [](QDialog *d) { return d->exec(); };
    buildLayout();
    connectCanvas();
    FormCreate();
}

TFormVEVuza::~TFormVEVuza() {
    // FormDestroy: the parts go before the widgets that show them.
    GLCadencer1->stop();
    dxFlowChart1->OnDrawObject = nullptr;
    m_sim.circuit().removeAll();
}

void TFormVEVuza::buildLayout() {
    resize(828, 589);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    PanelTop = new QWidget(this);
    PanelTop->setObjectName(QStringLiteral("PanelTop"));
    PanelTop->setFixedHeight(50);
    PanelTop->setFont(QFont(QStringLiteral("宋体"), 9));
    ButtonRUN = topButton(PanelTop, "ButtonRUN", QStringLiteral("运行"), 2);
    ButtonPAUSE = topButton(PanelTop, "ButtonPAUSE", QStringLiteral("暂停"), 49);
    ButtonCONTINUE = topButton(PanelTop, "ButtonCONTINUE", QStringLiteral("继续"), 96);
    ButtonSTOP = topButton(PanelTop, "ButtonSTOP", QStringLiteral("停止"), 143);
    ButtonNew = topButton(PanelTop, "ButtonNew", QStringLiteral("新建"), 308);
    ButtonOpen = topButton(PanelTop, "ButtonOpen", QStringLiteral("打开"), 355);
    ButtonSave = topButton(PanelTop, "ButtonSave", QStringLiteral("保存"), 402);
    ButtonSaveAs = topButton(PanelTop, "ButtonSaveAs", QStringLiteral("另存"), 449);
    ButtonExit = topButton(PanelTop, "ButtonExit", QStringLiteral("退出"), 559);
    ButtonOpenBas = topButton(PanelTop, "ButtonOpenBas", QString(), 627, 56);
    ButtonSaveBas = topButton(PanelTop, "ButtonSaveBas", QString(), 684, 56);
    outer->addWidget(PanelTop);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(5);
    Splitter1->setChildrenCollapsible(false);

    PanelGL = new QWidget(Splitter1);
    PanelGL->setObjectName(QStringLiteral("PanelGL"));
    auto *gl = new QHBoxLayout(PanelGL);
    gl->setContentsMargins(0, 0, 0, 0);
    gl->setSpacing(0);
    dxNavBar1 = new TdxNavBar(render::paletteIcon, PanelGL);
    dxNavBar1->setFixedWidth(145);
    gl->addWidget(dxNavBar1);
    dxFlowChart1 = new TdxFlowChart(&m_sim.canvas(), PanelGL);
    dxFlowChart1->setObjectName(QStringLiteral("dxFlowChart1"));
    gl->addWidget(dxFlowChart1, 1);
    PanelGL->setMinimumWidth(128 + 145);

    PanelEdit = new QWidget(Splitter1);
    PanelEdit->setObjectName(QStringLiteral("PanelEdit"));
    PanelEdit->setMinimumWidth(128);
    auto *edit = new QVBoxLayout(PanelEdit);
    edit->setContentsMargins(0, 0, 0, 0);
    Splitter2 = new QSplitter(Qt::Vertical, PanelEdit);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setHandleWidth(5);
    Splitter2->setChildrenCollapsible(false);
    MemoEditor = new QPlainTextEdit(Splitter2);
    MemoEditor->setObjectName(QStringLiteral("MemoEditor"));
    MemoEditor->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoEditor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoMessage = new QPlainTextEdit(Splitter2);
    MemoMessage->setObjectName(QStringLiteral("MemoMessage"));
    MemoMessage->setReadOnly(true);
    MemoMessage->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->addWidget(Splitter2);
    Splitter2->setSizes({589 - 50 - 160 - 5, 160});
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);

    Splitter1->setSizes({620, 828 - 620 - 5});
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    outer->addWidget(Splitter1, 1);

    GLCadencer1 = new QTimer(this);
    GLCadencer1->setObjectName(QStringLiteral("GLCadencer1"));
    GLCadencer1->setTimerType(Qt::PreciseTimer);
    TimerPerfTest = new QTimer(this);
    TimerPerfTest->setObjectName(QStringLiteral("TimerPerfTest"));
    TimerPerfTest->setSingleShot(true);
    TimerPerfTest->setInterval(kCalibrationMs);
    ClickTimer = new QTimer(this);
    ClickTimer->setObjectName(QStringLiteral("ClickTimer"));
    ClickTimer->setSingleShot(true);

    connect(ButtonRUN, &QPushButton::clicked, this, [this] { ButtonRUNClick(); });
    connect(ButtonPAUSE, &QPushButton::clicked, this, [this] { m_sim.ButtonPAUSEClick(); });
    connect(ButtonCONTINUE, &QPushButton::clicked, this, [this] { m_sim.ButtonCONTINUEClick(); });
    connect(ButtonSTOP, &QPushButton::clicked, this, [this] { m_sim.ButtonSTOPClick(); });
    connect(ButtonNew, &QPushButton::clicked, this, [this] { m_document->newDocument(); });
    connect(ButtonOpen, &QPushButton::clicked, this, [this] { m_document->openDocument(); });
    connect(ButtonSave, &QPushButton::clicked, this, [this] { m_document->saveDocument(); });
    connect(ButtonSaveAs, &QPushButton::clicked, this, [this] { m_document->saveDocumentAs(); });
    connect(ButtonExit, &QPushButton::clicked, this, [this] { close(); });
    connect(ButtonOpenBas, &QPushButton::clicked, this, [this] { m_document->openProgramText(); });
    connect(ButtonSaveBas, &QPushButton::clicked, this, [this] { m_document->saveProgramText(); });
    connect(GLCadencer1, &QTimer::timeout, this, [this] { GLCadencer1Progress(); });
    connect(TimerPerfTest, &QTimer::timeout, this, [this] { TimerPerfTestTimer(); });
    connect(ClickTimer, &QTimer::timeout, this, [this] { ClickTimerTimer(); });
    dxNavBar1->onItemClick = [this](int slot) { dxNavBar1ItemClick(slot); };
}

void TFormVEVuza::connectCanvas() {
    dxFlowChart1->OnDrawObject = [this](TdxFlowChart *, TdxFcObject *o, QPainter &p,
                                        const QRect &r) { drawObject(o, p, r); };
    // A canvas drag stands the simulation still and merges its repaints into one.
    dxFlowChart1->OnDragHandlerOn = [this](TdxFlowChart *) {
        GLCadencer1->stop();
        dxFlowChart1->LockRepaint();
    };
    dxFlowChart1->OnDragHandlerOff = [this](TdxFlowChart *) {
        dxFlowChart1->UnlockRepaint();
        m_frameClock.restart();
        m_lastFrameNs = 0;
        GLCadencer1->start();
    };
    dxFlowChart1->OnObjectClick = [this](TdxFlowChart *, TdxFcObject *o) {
        dxFlowChart1ObjectClick(o);
    };
    dxFlowChart1->OnMouseDown = [this](TdxFlowChart *, Qt::MouseButton b, Qt::KeyboardModifiers m,
                                       int x, int y) { dxFlowChart1MouseDown(b, m, x, y); };
    dxFlowChart1->OnMouseUp = [this](TdxFlowChart *, Qt::MouseButton b, Qt::KeyboardModifiers m,
                                     int x, int y) { dxFlowChart1MouseUp(b, m, x, y); };
    dxFlowChart1->OnDblClick = [this](TdxFlowChart *) { dxFlowChart1DblClick(); };
}

void TFormVEVuza::FormCreate() {
    m_document->setCurrentFile(QString());
    setWindowTitle(m_document->caption());
    m_document->onCaptionChanged = [this] { setWindowTitle(m_document->caption()); };
    m_sim.runState().minimized = false;
    m_sim.runState().paused = false;
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    MemoMessage->clear();
    MemoEditor->clear();
    m_sim.messages().onAppend = [this](const QString &line) { MemoMessage->appendPlainText(line); };
    m_sim.messages().onClear = [this] { MemoMessage->clear(); };
    m_sim.onButtonsChanged = [this] { refreshButtons(); };
    refreshButtons();
    ButtonOpenBas->setText(QStringLiteral("打开\nVAREDUD"));
    ButtonSaveBas->setText(QStringLiteral("保存\nVAREDUD"));
    m_sim.canvas().HandleResize = false;
    m_sim.canvas().Options = fcoCanDrag | fcoCanSelect;
    m_sim.canvas().DoubleBuffered = true;
    ClickTimer->stop();
    ClickTimer->setInterval(QApplication::styleHints()->mouseDoubleClickInterval());
    m_pendingWindow = 0;
    dxNavBar1->setItemCaption(paletteSlotOf(PartClass::Audioas, 0), QStringLiteral("单通道示波器"));
}

void TFormVEVuza::setSecondaryWindows(TFormXian *xian, TFormShanChu *shanChu, QWidget *oscopes,
                                      QWidget *audioas) {
    m_formXian = xian;
    m_formShanChu = shanChu;
    m_formOScopes = oscopes;
    m_formAudioas = audioas;
}

void TFormVEVuza::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (!m_started) {
        m_started = true;
        startCalibration();
    }
}

void TFormVEVuza::startCalibration() {
    // The banner covers the canvas's client area at start-up; the calibration
    // frames paint it off-screen to measure how fast this machine paints.
    const QSize client = dxFlowChart1->viewport()->size();
    m_banner = m_sim.canvas().NewObject(10, 10, std::max(1, client.width() - 20),
                                        std::max(1, client.height() - 20), fcsRectangle);
    m_banner->Text = QStringLiteral("欢迎使用云岫软件");
    m_banner->BkColor = 0xFFFFEBAA;
    m_banner->HasBkColor = true;
    m_banner->EdgeStyle = 1;
    m_banner->HorzTextPos = 1;
    m_banner->VertTextPos = 1;
    m_banner->FontName = QStringLiteral("宋体");
    m_banner->FontBold = true;
    auto bitmap = std::make_shared<QImage>(client.expandedTo(QSize(1, 1)), QImage::Format_RGB888);
    m_sim.calibrationPainter = [this, bitmap] {
        QPainter p(bitmap.get());
        dxFlowChart1->PaintCanvas(p, bitmap->rect());
    };
    m_sim.startCalibration();
    TimerPerfTest->start();
    m_frameClock.start();
    m_lastFrameNs = 0;
    GLCadencer1->setInterval(0);
    GLCadencer1->start();
}

void TFormVEVuza::TimerPerfTestTimer() {
    TimerPerfTest->stop();
    m_sim.TimerPerfTestTimer();
    m_sim.calibrationPainter = nullptr;
    if (m_banner) {
        m_sim.canvas().RemoveObject(m_banner);
        m_banner = nullptr;
    }
    GLCadencer1->setInterval(std::max(0, m_sim.sleepLength()));
}

void TFormVEVuza::GLCadencer1Progress() {
    const qint64 now = m_frameClock.nsecsElapsed();
    const double deltaTime = double(now - m_lastFrameNs) * 1e-9;
    m_lastFrameNs = now;
    m_sim.GLCadencer1Progress(deltaTime, double(now) * 1e-9);
}

void TFormVEVuza::refreshButtons() {
    const RunButtons &b = m_sim.buttons();
    ButtonRUN->setEnabled(b.run);
    ButtonPAUSE->setEnabled(b.pause);
    ButtonCONTINUE->setEnabled(b.cont);
    ButtonSTOP->setEnabled(b.stop);
}

void TFormVEVuza::ButtonRUNClick() {
    m_sim.ButtonRUNClick(lines());
}

void TFormVEVuza::dxNavBar1ItemClick(int slot) {
    m_sim.circuit().paletteItemClick(slot);
}

// ------------------------------------------------------------- canvas events

void TFormVEVuza::drawObject(TdxFcObject *object, QPainter &painter, const QRect &r) {
    if (object == m_banner) {
        drawWelcomeBanner(painter, object, r);
        return;
    }
    dxFlowChart1DrawObject(painter, m_sim.circuit(), object, r);
}

void TFormVEVuza::drawWelcomeBanner(QPainter &p, const TdxFcObject *o, const QRect &r) {
    p.save();
    p.fillRect(r, QColor::fromRgba(o->BkColor));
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
    QFont f(o->FontName);
    f.setPixelSize(16);
    f.setBold(o->FontBold);
    p.setFont(f);
    p.setPen(Qt::red);
    p.drawText(r, Qt::AlignCenter, o->Text);
    p.restore();
}

void TFormVEVuza::dxFlowChart1MouseDown(Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
    if (b != Qt::LeftButton || (m & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)))
        return;
    TdxFcObject *o = dxFlowChart1->ObjectAtPoint(x, y);
    const quint16 code = dxFlowChart1->HitCodeAtPoint(x, y);
    m_editing.mouseDown(QPoint(x, y), o, code);
}

void TFormVEVuza::dxFlowChart1MouseUp(Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
    if (b != Qt::LeftButton || (m & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)))
        return;
    m_editing.mouseUp(QPoint(x, y), dxFlowChart1->ObjectAtPoint(x, y));
}

void TFormVEVuza::dxFlowChart1ObjectClick(TdxFcObject *item) {
    const QPoint pointer = dxFlowChart1->viewport()->mapFromGlobal(QCursor::pos());
    const PendingWindow w = m_editing.objectClick(item, pointer);
    if (w == WindowNone) return;
    // Restart, so the full double-click time passes before the window opens.
    ClickTimer->stop();
    ClickTimer->start();
    m_pendingWindow = w;
}

void TFormVEVuza::ClickTimerTimer() {
    ClickTimer->stop();
    QWidget *w = m_pendingWindow == WindowOScopes   ? m_formOScopes
                 : m_pendingWindow == WindowAudioas ? m_formAudioas
                                                    : nullptr;
    if (!w) return;
    w->setWindowState(Qt::WindowNoState);
    w->show();
}

void TFormVEVuza::dxFlowChart1DblClick() {
    TdxFcConnection *wire = nullptr;
    TSimuPart *part = nullptr;
    switch (m_editing.doubleClickTarget(&wire, &part)) {
    case Editing::DoubleClick::WireStyle: {
        if (!m_formXian) return;
        m_formXian->checkRadio(Editing::radioForStyle(wire->Style()));
        const int r = runModal(m_formXian);
        m_editing.applyWireDialog(wire, r, m_formXian->checkedRadio());
        return;
    }
    case Editing::DoubleClick::DeletePart: {
        ClickTimer->stop(); // a window scheduled by the first click never opens
        if (!m_formShanChu) return;
        if (runModal(m_formShanChu) != TFormShanChu::ResultDelete) return;
        hideInstrumentWindow(m_editing.deletePart(part));
        return;
    }
    case Editing::DoubleClick::Nothing: return;
    }
}

void TFormVEVuza::hideInstrumentWindow(int kind) {
    if (kind == WindowOScopes && m_formOScopes) m_formOScopes->hide();
    if (kind == WindowAudioas && m_formAudioas) m_formAudioas->hide();
}

// ----------------------------------------------------------- window events

void TFormVEVuza::closeEvent(QCloseEvent *e) {
    if (!m_document->closeQuery()) {
        e->ignore();
        return;
    }
    e->accept();
}

void TFormVEVuza::changeEvent(QEvent *e) {
    QWidget::changeEvent(e);
    if (e->type() != QEvent::WindowStateChange) return;
    if (windowState() & Qt::WindowMinimized)
        m_sim.ApplicationEvents1Minimize();
    else
        m_sim.ApplicationEvents1Restore();
}

// ------------------------------------------------------ the program editor

QStringList TFormVEVuza::lines() const {
    // As a memo counts lines: an empty memo has none, and a final line break
    // opens no further line.
    QString text = MemoEditor->toPlainText();
    if (text.isEmpty()) return {};
    if (text.endsWith(u'\n')) text.chop(1);
    return text.split(u'\n');
}

void TFormVEVuza::setLines(const QStringList &lines) {
    MemoEditor->setPlainText(lines.join(u'\n'));
}

void TFormVEVuza::clear() {
    MemoEditor->clear();
}
