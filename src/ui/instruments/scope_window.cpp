#include "instruments/scope_window.h"

#include "instruments/trace_plot.h"
#include "qt_core_types.h"
#include "sim/instrument_traces.h"
#include "sim/scope_readout.h"
#include "sim/simulator.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>

namespace {

// Client area: the chart with its scroll bar on the left, the button panel on
// the right.
constexpr int ChartLeft = 1;
constexpr int ChartWidth = 558;
constexpr int ChartHeight = 435;
constexpr int BarHeight = 16;
constexpr int LeftWidth = 560;
constexpr int PanelWidth = 150;
constexpr int ClientWidth = LeftWidth + PanelWidth;
constexpr int ClientHeight = ChartHeight + BarHeight;
constexpr int ReadoutHeight = 40;
// The main window's row of buttons, which a scope window never covers.
constexpr int ButtonRowHeight = 50;

QPushButton *makeButton(QWidget *panel, const char *name, const QString &text, int y) {
    auto *b = new QPushButton(text, panel);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(24, y, 75, 25);
    return b;
}

} // namespace

ScopeWindow::ScopeWindow(InstrumentTraces &traces, int bands, const QString &caption,
                         QWidget *parent)
    : QWidget(parent, Qt::Window), m_traces(traces) {
    setWindowTitle(caption);
    // A secondary window: closing it only hides it, and it never keeps the
    // program alive after the main window has gone.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_DeleteOnClose, false);

    canvas = new TracePlot(traces, bands, this);
    canvas->setObjectName(QStringLiteral("Chart"));
    ScrollBar = new QScrollBar(Qt::Horizontal, this);
    ScrollBar->setObjectName(QStringLiteral("ScrollBar"));
    ScrollBar->setSingleStep(ScopeScrollModel::SmallChange);
    m_panel = new QWidget(this);
    runButton = makeButton(m_panel, "runButton", QStringLiteral("运行"), 16);
    stopButton = makeButton(m_panel, "stopButton", QStringLiteral("停止"), 48);
    clearButton = makeButton(m_panel, "clearButton", QStringLiteral("清除"), 80);
    droppedLabel = new QLabel(m_panel);
    droppedLabel->setObjectName(QStringLiteral("droppedLabel"));
    droppedLabel->setWordWrap(true);
    droppedLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    droppedLabel->setGeometry(8, 120, PanelWidth - 16, 80);
    droppedLabel->hide();
    connect(runButton, &QPushButton::clicked, this, &ScopeWindow::startCapture);
    connect(stopButton, &QPushButton::clicked, this, &ScopeWindow::stopCapture);
    connect(clearButton, &QPushButton::clicked, this, &ScopeWindow::clearCapture);
    connect(ScrollBar, &QScrollBar::actionTriggered, this, &ScopeWindow::scrollBarAction);
    connect(ScrollBar, &QScrollBar::valueChanged, this, &ScopeWindow::showPageAt);

    m_poll.setInterval(PollInterval);
    connect(&m_poll, &QTimer::timeout, this, &ScopeWindow::refresh);

    m_bands = bands;
    buildTools(bands);
    connect(canvas, &TracePlot::pointClicked, this,
            [this](int band, qint64 position, int x) { choosePoint(band, position, x); });
    connect(canvas, &TracePlot::cursorMoved, this, [this](int which, qint64 position) {
        m_view.setCursor(which, position);
        m_table.invalidate();
        updateMeasurements();
    });

    resize(ClientWidth, ClientHeight + bottomHeight());
    showScrollBar();
    refresh();
}

void ScopeWindow::startCapture() {
    m_traces.startCapture();
    m_view.started();
    refresh();
}

void ScopeWindow::stopCapture() {
    if (!m_traces.buttons().stop) return;
    m_traces.stopCapture();
    recomputeScrollBar();
    refresh();
}

void ScopeWindow::clearCapture() {
    if (!m_traces.buttons().clear) return;
    m_traces.clearCapture();
    m_view.setPageWidth(m_view.pageWidth());
    recomputeScrollBar();
    refresh();
}

void ScopeWindow::refresh() {
    updateLabels();
    const bool wasCapturing = m_traces.capturing();
    m_view.update();
    // A single trigger whose page has filled stopped the capture.
    if (wasCapturing && !m_traces.capturing()) recomputeScrollBar();
    const quint64 revision = m_traces.revision();
    if (m_seenAny && revision == m_seen) return;
    m_seen = revision;
    m_seenAny = true;
    const InstrumentTraces::Buttons &b = m_traces.buttons();
    runButton->setEnabled(b.run);
    stopButton->setEnabled(b.stop);
    clearButton->setEnabled(b.clear);
    const int firstKept = m_traces.firstKept();
    if (firstKept != m_firstKeptSeen) {
        m_firstKeptSeen = firstKept;
        droppedLabel->setText(QStringLiteral("记录过长，最早的 %1 点已丢弃").arg(firstKept));
        droppedLabel->setVisible(firstKept > 0);
        // The bar must never stand for points that are gone.
        if (m_scroll.last() > m_scroll.first() && m_scroll.first() < firstKept)
            recomputeScrollBar();
    }
    canvas->update();
    updateMeasurements();
}

void ScopeWindow::recomputeScrollBar() {
    int count = 0;
    for (int t = 0; t < m_traces.traceCount(); ++t) count = std::max(count, m_traces.pointCount(t));
    // The extent runs from the first point still held: a long recording drops
    // its oldest blocks, and positions keep counting from the capture's start.
    const qint64 last = qint64(count) - 1;
    m_scroll.recompute(std::min<qint64>(m_traces.firstKept(), last), last, m_traces.axisMinimum(),
                       m_traces.axisMaximum());
    showScrollBar();
}

void ScopeWindow::showScrollBar() {
    // Setting the bar up must not move the visible range.
    const QSignalBlocker block(ScrollBar);
    ScrollBar->setRange(ScopeScrollModel::BarMinimum,
                        ScopeScrollModel::BarMinimum + m_scroll.maxPosition());
    ScrollBar->setPageStep(m_scroll.page());
    ScrollBar->setValue(m_scroll.position());
}

void ScopeWindow::scrollBarAction(int action) {
    // The widget pages by its thumb size; this bar pages by its own, larger,
    // step, which always reaches an end.
    // After Stop the arrows step through the recording a page at a time.
    if (!m_traces.capturing() && (action == QAbstractSlider::SliderSingleStepAdd ||
                                  action == QAbstractSlider::SliderSingleStepSub)) {
        m_view.stepPage(action == QAbstractSlider::SliderSingleStepAdd ? 1 : -1);
        recomputeScrollBar();
        ScrollBar->setSliderPosition(m_scroll.position());
        refresh();
        return;
    }
    if (action == QAbstractSlider::SliderPageStepAdd)
        ScrollBar->setSliderPosition(m_scroll.positionAfterPageClick(1));
    else if (action == QAbstractSlider::SliderPageStepSub)
        ScrollBar->setSliderPosition(m_scroll.positionAfterPageClick(-1));
    // While stopped, any use of the bar shows the page its thumb stands for,
    // even when the thumb cannot move: Stop may leave the range on the empty
    // page past the last point, and with barely more than a page recorded the
    // thumb fills the bar and would otherwise never lead back. While capturing
    // only a real move counts, so a stray click does not strand the paging.
    if (!m_traces.capturing()) showPageAt(ScrollBar->sliderPosition());
}

void ScopeWindow::showPageAt(int position) {
    m_scroll.setPosition(position - ScopeScrollModel::BarMinimum);
    const qint64 width = m_traces.axisMaximum() - m_traces.axisMinimum();
    const qint64 minimum = m_scroll.minimumFor(m_scroll.position(), width);
    if (minimum != m_traces.axisMinimum()) m_traces.scrollTo(minimum);
    refresh();
}

void ScopeWindow::showEvent(QShowEvent *e) {
    if (m_anchor && !m_placed) {
        m_placed = true;
        QSettings settings;
        const QByteArray saved =
            settings.value(objectName() + QStringLiteral("/geometry")).toByteArray();
        if (saved.isEmpty() || !restoreGeometry(saved)) {
            // Beside the main window, on its right when there is room, else on
            // its left, else over its canvas below the button row: never over
            // its buttons. The frame is not known before the first show, so
            // the client area lines up with the main window's.
            const QRect a = m_anchor->frameGeometry();
            const QRect screen = m_anchor->screen() ? m_anchor->screen()->availableGeometry() : a;
            const int w = frameGeometry().width();
            int x = a.right() + 8;
            int y = m_anchor->geometry().top();
            if (x + w > screen.right() + 1) {
                x = a.left() - w - 8;
                if (x < screen.left()) {
                    // Over the canvas, ending before the editor: narrower
                    // when the canvas is not wide enough.
                    const int clear = m_keepClear ? m_keepClear->mapToGlobal(QPoint(0, 0)).x() - 4
                                                  : a.right() + 1;
                    x = std::max(screen.left(), clear - w);
                    if (x + w > clear) {
                        const int frame = w - width();
                        resize(std::max({minimumWidth(), 360, clear - x - frame}), height());
                    }
                    y += ButtonRowHeight;
                }
            }
            move(x, y);
        }
    }
    QWidget::showEvent(e);
    refresh();
    m_poll.start();
}

void ScopeWindow::hideEvent(QHideEvent *e) {
    QWidget::hideEvent(e);
    savePlace();
    m_poll.stop();
}

void ScopeWindow::moveEvent(QMoveEvent *e) {
    QWidget::moveEvent(e);
    if (isVisible()) savePlace();
}

void ScopeWindow::savePlace() {
    if (m_anchor && m_placed)
        QSettings().setValue(objectName() + QStringLiteral("/geometry"), saveGeometry());
}

void ScopeWindow::rememberPlaceBeside(QWidget *anchor, QWidget *keepClear) {
    m_anchor = anchor;
    m_keepClear = keepClear;
    setRollMode(QSettings().value(objectName() + QStringLiteral("/roll"), false).toBool());
}

int ScopeWindow::bottomHeight() const {
    // The read-out line and a table row per trace under its header.
    return ReadoutHeight + 26 + 22 * m_bands + 18;
}

void ScopeWindow::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    if (isVisible()) savePlace();
    // The chart takes what the panel and the read-outs leave; at the designed
    // size it is 558 x 435.
    const int chartWidth = std::max(40, width() - PanelWidth - (LeftWidth - ChartWidth));
    const int bottom = std::min(bottomHeight(), std::max(0, height() - BarHeight - 80));
    const int chartHeight = std::max(40, height() - BarHeight - bottom);
    canvas->setGeometry(ChartLeft, 0, chartWidth, chartHeight);
    ScrollBar->setGeometry(ChartLeft, chartHeight, chartWidth, BarHeight);
    readout->setGeometry(ChartLeft + 2, chartHeight + BarHeight, chartWidth - 2, ReadoutHeight);
    measureTable->setGeometry(ChartLeft, chartHeight + BarHeight + ReadoutHeight, chartWidth,
                              std::max(0, bottom - ReadoutHeight));
    m_panel->setGeometry(width() - PanelWidth, 0, PanelWidth, height());
}

OscilloscopeWindow::OscilloscopeWindow(Simulator &sim, QWidget *parent)
    : ScopeWindow(sim.scopeTraces(), 8, qtText(scope_readout::OscilloscopeCaption), parent) {
    setObjectName(QStringLiteral("oscilloscopeWindow"));
    setSource(&sim, PartClass::Oscilloscope);
}

AudioAnalyserWindow::AudioAnalyserWindow(Simulator &sim, QWidget *parent)
    : ScopeWindow(sim.audioTraces(), 1, qtText(scope_readout::AudioAnalyserCaption), parent) {
    setObjectName(QStringLiteral("audioAnalyserWindow"));
    setSource(&sim, PartClass::AudioAnalyser);
}
