// The scope window's measuring tools: zoom, roll mode, cursors, trigger, the
// measurement table, the chosen point and its program line, and export.

#include "instruments/scope_readout.h"
#include "instruments/scope_window.h"
#include "instruments/trace_plot.h"
#include "mainwindow/chinese_reasons.h"
#include "mainwindow/dialog_folders.h"
#include "qt_trace_export.h"
#include "sim/instrument_traces.h"
#include "sim/probe_labels.h"
#include "sim/simulator.h"
#include "sim/trace_measure.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace {
// Points per page the zoom offers; 0 shows the whole recording.
constexpr qint64 ZoomSteps[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 100000, 1000000, 0};
// How near (in pixels) a click must come to an edge to take it.
constexpr int EdgeReach = 4;
} // namespace

void ScopeWindow::buildTools(int bands) {
    auto *tools = new QWidget(m_panel);
    tools->setGeometry(8, 116, 140, 340);
    auto *box = new QVBoxLayout(tools);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(3);

    box->addWidget(new QLabel(QStringLiteral("每页点数"), tools));
    zoomBox = new QComboBox(tools);
    zoomBox->setObjectName(QStringLiteral("zoomBox"));
    for (qint64 w : ZoomSteps) zoomBox->addItem(w ? QString::number(w) : QStringLiteral("全部"), w);
    zoomBox->setCurrentIndex(zoomBox->findData(ScopeView::DefaultWidth));
    connect(zoomBox, &QComboBox::activated, this,
            [this] { setPageWidth(zoomBox->currentData().toLongLong()); });
    box->addWidget(zoomBox);

    rollBox = new QCheckBox(QStringLiteral("滚动显示"), tools);
    rollBox->setObjectName(QStringLiteral("rollBox"));
    connect(rollBox, &QCheckBox::toggled, this, &ScopeWindow::setRollMode);
    box->addWidget(rollBox);

    cursorBox = new QCheckBox(QStringLiteral("光标"), tools);
    cursorBox->setObjectName(QStringLiteral("cursorBox"));
    connect(cursorBox, &QCheckBox::toggled, this, &ScopeWindow::showCursors);
    box->addWidget(cursorBox);

    box->addWidget(new QLabel(QStringLiteral("测量范围"), tools));
    rangeBox = new QComboBox(tools);
    rangeBox->setObjectName(QStringLiteral("rangeBox"));
    rangeBox->addItems(
        {QStringLiteral("当前页"), QStringLiteral("全部记录"), QStringLiteral("光标之间")});
    connect(rangeBox, &QComboBox::activated, this, [this](int i) { setMeasureRange(Range(i)); });
    box->addWidget(rangeBox);

    triggerBox = new QCheckBox(QStringLiteral("触发"), tools);
    triggerBox->setObjectName(QStringLiteral("triggerBox"));
    box->addWidget(triggerBox);
    triggerTrace = new QComboBox(tools);
    for (int i = 0; i < bands; ++i) triggerTrace->addItem(QString(QChar(u'A' + i)));
    box->addWidget(triggerTrace);
    triggerKind = new QComboBox(tools);
    triggerKind->addItems({QStringLiteral("上升沿"), QStringLiteral("下降沿"),
                           QStringLiteral("向上越过"), QStringLiteral("向下越过")});
    box->addWidget(triggerKind);
    triggerLevel = new QDoubleSpinBox(tools);
    triggerLevel->setRange(0.0, 1.0);
    triggerLevel->setSingleStep(0.05);
    triggerLevel->setValue(0.5);
    triggerLevel->setPrefix(QStringLiteral("电平 "));
    box->addWidget(triggerLevel);
    triggerSingle = new QCheckBox(QStringLiteral("单次"), tools);
    box->addWidget(triggerSingle);
    for (QWidget *w : {static_cast<QWidget *>(triggerBox), static_cast<QWidget *>(triggerSingle)})
        connect(static_cast<QCheckBox *>(w), &QCheckBox::toggled, this, &ScopeWindow::applyTrigger);
    connect(triggerTrace, &QComboBox::activated, this, &ScopeWindow::applyTrigger);
    connect(triggerKind, &QComboBox::activated, this, &ScopeWindow::applyTrigger);
    connect(triggerLevel, &QDoubleSpinBox::valueChanged, this, &ScopeWindow::applyTrigger);

    exportButton = new QPushButton(QStringLiteral("导出…"), tools);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    auto *menu = new QMenu(exportButton);
    menu->addAction(QStringLiteral("导出 CSV…"), this, [this] { exportAs(Export::Csv); });
    menu->addAction(QStringLiteral("导出 VCD…"), this, [this] { exportAs(Export::Vcd); });
    menu->addAction(QStringLiteral("保存图片 PNG…"), this, [this] { exportAs(Export::Png); });
    exportButton->setMenu(menu);
    box->addWidget(exportButton);
    box->addStretch(1);

    readout = new QLabel(this);
    readout->setObjectName(QStringLiteral("readout"));
    readout->setWordWrap(true);
    readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    readout->setText(QStringLiteral("点击波形上的一点，可看到它的拍数、时间和产生它的程序行。"));
    measureTable = new QTableWidget(bands, int(readout::tableHeaders().size()), this);
    measureTable->setObjectName(QStringLiteral("measureTable"));
    measureTable->setHorizontalHeaderLabels(readout::tableHeaders());
    measureTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    measureTable->verticalHeader()->setDefaultSectionSize(22);
    measureTable->horizontalHeader()->setDefaultSectionSize(64);
    for (int r = 0; r < bands; ++r)
        for (int c = 0; c < measureTable->columnCount(); ++c)
            measureTable->setItem(r, c, new QTableWidgetItem);
}

void ScopeWindow::setSource(Simulator *sim, PartClass instrument) {
    m_sim = sim;
    m_instrument = instrument;
    updateLabels();
}

void ScopeWindow::updateLabels() {
    if (!m_sim) return;
    const Circuit &c = m_sim->circuit();
    const QStringList labels = qtTexts(probeLabels(c, firstPartOf(c, m_instrument), m_bands));
    if (labels == canvas->labels()) return;
    canvas->setLabels(labels);
    measureTable->setVerticalHeaderLabels(labels);
    for (int i = 0; i < m_bands; ++i) triggerTrace->setItemText(i, labels[i]);
}

void ScopeWindow::setMeasureRange(Range r) {
    m_range = r;
    rangeBox->setCurrentIndex(int(r));
    if (r == Range::Cursors && !m_view.cursorsShown()) showCursors(true);
    m_measuredRevision = ~quint64(0);
    updateMeasurements();
}

void ScopeWindow::setPageWidth(qint64 width) {
    m_view.setPageWidth(width);
    zoomBox->setCurrentIndex(std::max(0, zoomBox->findData(m_view.pageWidth())));
    recomputeScrollBar();
    m_measuredRevision = ~quint64(0);
    refresh();
}

void ScopeWindow::setRollMode(bool on) {
    m_view.setFollow(on ? ScopeView::Follow::Roll : ScopeView::Follow::Pages);
    if (rollBox->isChecked() != on) rollBox->setChecked(on);
    if (m_anchor) QSettings().setValue(objectName() + QStringLiteral("/roll"), on);
    refresh();
}

void ScopeWindow::showCursors(bool on) {
    m_view.showCursors(on);
    if (cursorBox->isChecked() != on) cursorBox->setChecked(on);
    canvas->setCursors(on, m_view.cursor(0), m_view.cursor(1));
    // Cursors come out to measure what lies between them; put away, the table
    // goes back to the page.
    if (on != (m_range == Range::Cursors)) {
        setMeasureRange(on ? Range::Cursors : Range::Page);
        return;
    }
    m_measuredRevision = ~quint64(0);
    updateMeasurements();
}

void ScopeWindow::applyTrigger() {
    ScopeView::Trigger t;
    t.enabled = triggerBox->isChecked();
    t.trace = triggerTrace->currentIndex();
    t.kind = ScopeView::TriggerKind(triggerKind->currentIndex());
    t.level = triggerLevel->value();
    t.single = triggerSingle->isChecked();
    m_view.setTrigger(t);
    refresh();
}

void ScopeWindow::updateMeasurements() {
    const bool cursors = m_view.cursorsShown();
    const qint64 a = std::min(m_view.cursor(0), m_view.cursor(1));
    const qint64 b = std::max(m_view.cursor(0), m_view.cursor(1));
    qint64 from = m_traces.axisMinimum(), to = m_traces.axisMaximum();
    if (m_range == Range::Whole) from = 0, to = std::numeric_limits<int>::max();
    // Both cursors' own points belong to the range, and so do edges that land
    // on them: two cursors on neighbouring rising edges measure one period.
    if (m_range == Range::Cursors && cursors) from = a - 1, to = b + 1;
    if (m_measuredRevision == m_traces.revision() && from == m_measuredFrom && to == m_measuredTo)
        return;
    const qint64 previousTo = m_measuredTo;
    m_measuredRevision = m_traces.revision();
    m_measuredFrom = from;
    m_measuredTo = to;
    m_measurers.resize(std::size_t(m_bands));
    for (int t = 0; t < m_bands; ++t) {
        // Recorded points never change, so a measurement that ran to the end of
        // the recording goes on from there; anything else starts afresh.
        TraceMeasurer &m = m_measurers[std::size_t(t)];
        const qint64 first = std::max<qint64>(from, m_traces.firstKept());
        const bool resume = m.first() == first && m.end() < previousTo && to >= m.end() &&
                            m_traces.pointCount(t) >= m.end() && m.end() > m.first();
        if (!resume) m.start(first);
        m.extendTo(m_traces, t, to);
        const TraceStats s = m.stats();
        const QStringList cells = readout::tableRow(
            s, m_tickSeconds, cursors ? readout::level(m_traces, t, m_view.cursor(0)) : QString(),
            cursors ? readout::level(m_traces, t, m_view.cursor(1)) : QString());
        for (int c = 0; c < cells.size(); ++c) measureTable->item(t, c)->setText(cells[c]);
    }
    if (cursors)
        readout->setText(readout::cursors(m_view.cursor(0), m_view.cursor(1), m_tickSeconds));
}

void ScopeWindow::choosePoint(int band, qint64 position, int x) {
    // A click within a few pixels of an edge means the edge.
    const qint64 after = findEdge(m_traces, band, position, EdgeKind::Either, true);
    const qint64 before = findEdge(m_traces, band, position + 1, EdgeKind::Either, false);
    qint64 edge = -1;
    int best = EdgeReach + 1;
    for (qint64 e : {before, after}) {
        if (e < 0) continue;
        const int d = x >= 0 ? std::abs(canvas->xOf(e) - x)
                             : int(std::min<qint64>(std::abs(e - position), 1 << 20));
        if (d < best) best = d, edge = e;
    }
    if (x < 0 && edge != position) edge = -1;
    const qint64 point = edge >= 0 ? edge : position;
    canvas->setMarker(band, point);
    // The point of an edge shows what the tick before it staged, so that
    // tick's line made the edge; any other point is named by its own tick.
    const ProgramLine line = m_traces.lineAt(int(edge >= 0 ? edge - 1 : point));
    QString text = readout::position(point, m_tickSeconds) + QStringLiteral("  ") +
                   canvas->labels().value(band) + QStringLiteral(" = ") +
                   readout::level(m_traces, band, point);
    if (m_traces.isBreak(point))
        text += QStringLiteral("  这里有一段时间没有采集，前后两段并不相连");
    else if (line.valid())
        text += (edge >= 0 ? QStringLiteral("  这个跳变由第 %1 行产生")
                           : QStringLiteral("  此拍执行第 %1 行"))
                    .arg(line.row + 1);
    else
        text += QStringLiteral("  (没有程序行)");
    readout->setText(text);
    if (line.valid()) emit lineChosen(line.row);
}

ExportSource ScopeWindow::exportSource() const {
    ExportSource src;
    src.tickSeconds = m_tickSeconds;
    src.lines = &m_traces;
    for (int i = 0; i < m_bands; ++i)
        src.channels.push_back(
            {&m_traces, i, stdText(canvas->labels().value(i, QString(QChar(u'A' + i))))});
    return src;
}

bool ScopeWindow::exportTo(const QString &path, Export format, QString *error) {
    if (format == Export::Png) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !grab().save(&file, "PNG") || !file.commit()) {
            *error = QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString());
            return false;
        }
        return true;
    }
    return exportRecording(path, format == Export::Csv ? ExportFormat::Csv : ExportFormat::Vcd,
                           exportSource(), error);
}

void ScopeWindow::exportAs(Export format) {
    static const char *const filters[] = {"CSV (*.csv)", "VCD (*.vcd)", "PNG (*.png)"};
    // The window's other file dialogs share the last folder, not the working
    // folder (the program's own).
    std::unique_ptr<QSettings> settings(dialog_folders::openPreferences());
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("导出"),
        dialog_folders::startFolder(*settings, dialog_folders::Purpose::Save),
        QLatin1String(filters[int(format)]));
    if (path.isEmpty()) return;
    dialog_folders::remember(*settings, path);
    QString error;
    if (!exportTo(path, format, &error))
        QMessageBox::warning(this, QStringLiteral("导出"), chinese_reasons::translate(error));
}
