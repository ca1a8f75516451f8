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
#include "sim/scope_readout.h"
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

// Builds the panel's controls, then the read-out and the measurement table, which are children of
// the window itself because resizeEvent lays them out under the chart. The constructor has to call
// this before its first refresh, which uses these widgets without a null check.
void ScopeWindow::buildTools(int bands) {
    auto *tools = new QWidget(m_panel);
    tools->setGeometry(8, 116, 140, 340);
    auto *box = new QVBoxLayout(tools);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(3);

    box->addWidget(new QLabel(QStringLiteral("每页点数"), tools));
    zoomBox = new QComboBox(tools);
    zoomBox->setObjectName(QStringLiteral("zoomBox"));
    // Each item carries its width as data, so the handler and findData work on numbers and do not
    // depend on the displayed names.
    for (qint64 w : scope_readout::ZoomSteps)
        zoomBox->addItem(qtText(scope_readout::zoomName(w)), w);
    zoomBox->setCurrentIndex(zoomBox->findData(qint64(ScopeView::DefaultWidth)));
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
    rangeBox->addItems(qtTexts(scope_readout::rangeNames()));
    // The row number is cast straight to Range, so rangeNames must keep the enum's order.
    // triggerKindNames is tied to TriggerKind in the same way through applyTrigger.
    connect(rangeBox, &QComboBox::activated, this, [this](int i) { setMeasureRange(Range(i)); });
    box->addWidget(rangeBox);

    triggerBox = new QCheckBox(QStringLiteral("触发"), tools);
    triggerBox->setObjectName(QStringLiteral("triggerBox"));
    box->addWidget(triggerBox);
    triggerTrace = new QComboBox(tools);
    // Letters serve as names, A for band 0 and H for band 7, until updateLabels puts in the
    // probes' labels.
    for (int i = 0; i < bands; ++i) triggerTrace->addItem(QString(QChar(u'A' + i)));
    box->addWidget(triggerTrace);
    triggerKind = new QComboBox(tools);
    triggerKind->addItems(qtTexts(scope_readout::triggerKindNames()));
    box->addWidget(triggerKind);
    triggerLevel = new QDoubleSpinBox(tools);
    triggerLevel->setRange(0.0, 1.0);
    triggerLevel->setSingleStep(0.05);
    triggerLevel->setValue(0.5);
    triggerLevel->setPrefix(QStringLiteral("电平 "));
    box->addWidget(triggerLevel);
    triggerSingle = new QCheckBox(QStringLiteral("单次"), tools);
    box->addWidget(triggerSingle);
    // The trigger controls are connected only once they all exist and the level holds its 0.5,
    // because applyTrigger reads all five whichever one changed. The combo boxes use activated,
    // which is emitted for a user's choice and not when code sets an index.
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
    readout->setText(qtText(scope_readout::ChooseHint));
    measureTable = new QTableWidget(bands, int(readout::tableHeaders().size()), this);
    measureTable->setObjectName(QStringLiteral("measureTable"));
    measureTable->setHorizontalHeaderLabels(readout::tableHeaders());
    measureTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    measureTable->verticalHeader()->setDefaultSectionSize(22);
    measureTable->horizontalHeader()->setDefaultSectionSize(64);
    // A new table has null items, and updateMeasurements writes to item(t, c) unchecked, so each
    // cell gets its item here.
    for (int r = 0; r < bands; ++r)
        for (int c = 0; c < measureTable->columnCount(); ++c)
            measureTable->setItem(r, c, new QTableWidgetItem);
}

// The derived constructors call this after the base constructor has already refreshed once without
// a simulator, so the labels are filled in here.
void ScopeWindow::setSource(Simulator *sim, PartClass instrument) {
    m_sim = sim;
    m_instrument = instrument;
    updateLabels();
}

// refresh calls this ahead of its revision check, so a changed probe label shows even when no new
// point was recorded.
void ScopeWindow::updateLabels() {
    if (!m_sim) return;
    const Circuit &c = m_sim->circuit();
    const QStringList labels = qtTexts(probeLabels(c, firstPartOf(c, m_instrument), m_bands));
    // The canvas holds the labels last shown; comparing with them keeps the 40 ms poll from
    // rewriting headers and combo texts each time.
    if (labels == canvas->labels()) return;
    canvas->setLabels(labels);
    measureTable->setVerticalHeaderLabels(labels);
    // Renaming the items in place keeps the selected trigger trace. The loop needs at least
    // m_bands labels.
    for (int i = 0; i < m_bands; ++i) triggerTrace->setItemText(i, labels[i]);
}

void ScopeWindow::setMeasureRange(Range r) {
    m_range = r;
    rangeBox->setCurrentIndex(int(r));
    // m_range is already Cursors here, so the nested showCursors finds the range in agreement and
    // does not call back into this method.
    if (r == Range::Cursors && !m_view.cursorsShown()) showCursors(true);
    m_table.invalidate();
    updateMeasurements();
}

void ScopeWindow::setPageWidth(qint64 width) {
    m_view.setPageWidth(width);
    // The width is read back from the view, so the box shows what the view holds. A width that is
    // not on offer makes findData return -1, and the first entry is selected.
    zoomBox->setCurrentIndex(std::max(0, zoomBox->findData(qint64(m_view.pageWidth()))));
    // The thumb's size is the page's share of the extent, so a new width needs a new thumb.
    recomputeScrollBar();
    m_table.invalidate();
    refresh();
}

void ScopeWindow::setRollMode(bool on) {
    m_view.setFollow(on ? ScopeView::Follow::Roll : ScopeView::Follow::Pages);
    // setChecked emits toggled, which enters this method again; the comparison ends that after one
    // round.
    if (rollBox->isChecked() != on) rollBox->setChecked(on);
    // The anchor is set only by rememberPlaceBeside, so a window without one does not store its
    // mode. The key starts with the object name, which keeps the two instruments' settings apart.
    if (m_anchor) QSettings().setValue(objectName() + QStringLiteral("/roll"), on);
    refresh();
}

// Keeps the check box, the canvas and the measuring range in step. Showing the cursors switches
// any other range to Cursors, while hiding them resets the range only if it was Cursors.
void ScopeWindow::showCursors(bool on) {
    m_view.showCursors(on);
    if (cursorBox->isChecked() != on) cursorBox->setChecked(on);
    canvas->setCursors(on, m_view.cursor(0), m_view.cursor(1));
    // Cursors come out to measure what lies between them; put away, the table
    // goes back to the page.
    if (on != (m_range == Range::Cursors)) {
        // setMeasureRange invalidates and updates the table itself, so this path returns without
        // doing it again.
        setMeasureRange(on ? Range::Cursors : Range::Page);
        return;
    }
    m_table.invalidate();
    updateMeasurements();
}

// Builds the whole trigger from the controls on every change, so the view does not receive a
// partial setting.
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

// Rewrites the table only when m_table reports a change; callers that alter the range or the
// cursors invalidate it first to force one.
void ScopeWindow::updateMeasurements() {
    if (!m_table.update(m_traces, m_bands, m_range, m_view, m_tickSeconds)) return;
    const std::vector<std::vector<std::string>> &rows = m_table.rows();
    for (int t = 0; t < m_bands; ++t) {
        const std::vector<std::string> &cells = rows[std::size_t(t)];
        // A row must not have more cells than there are headers, since item() returns null beyond
        // the last column.
        for (int c = 0; c < int(cells.size()); ++c)
            measureTable->item(t, c)->setText(qtText(cells[std::size_t(c)]));
    }
    // With the cursors shown, their line replaces the text of a chosen point at the next table
    // change.
    if (m_view.cursorsShown())
        readout->setText(readout::cursors(m_view.cursor(0), m_view.cursor(1), m_tickSeconds));
}

void ScopeWindow::choosePoint(int band, qint64 position, int x) {
    // The core gets the canvas's position-to-pixel mapping as a function, so it can compare the
    // click's x with points on screen without knowing the widget.
    const scope_readout::ChosenPoint c = scope_readout::choosePoint(
        m_traces, band, position, x, [this](std::int64_t p) { return canvas->xOf(p); },
        stdText(canvas->labels().value(band)), m_tickSeconds);
    canvas->setMarker(band, c.point);
    readout->setText(qtText(c.text));
    // A point with no valid program line still gets its marker and text, but the editor's
    // selection is left alone.
    if (c.line.valid()) emit lineChosen(c.line.row);
}

// The result points at the window's traces and does not copy them, so it must not outlive them.
ExportSource ScopeWindow::exportSource() const {
    ExportSource src;
    src.tickSeconds = m_tickSeconds;
    src.lines = &m_traces;
    // A band without a label is exported under its letter, such as C for band 2.
    for (int i = 0; i < m_bands; ++i)
        src.channels.push_back(
            {&m_traces, i, stdText(canvas->labels().value(i, QString(QChar(u'A' + i))))});
    return src;
}

bool ScopeWindow::exportTo(const QString &path, Export format, QString *error) {
    if (format == Export::Png) {
        QSaveFile file(path);
        // QSaveFile replaces the target only at commit, so a failed open, encode or write leaves
        // an existing picture intact. The error pointer must not be null.
        if (!file.open(QIODevice::WriteOnly) || !grab().save(&file, "PNG") || !file.commit()) {
            *error = QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString());
            return false;
        }
        return true;
    }
    // Png has returned above, so whatever is not Csv here is Vcd.
    return exportRecording(path, format == Export::Csv ? ExportFormat::Csv : ExportFormat::Vcd,
                           exportSource(), error);
}

void ScopeWindow::exportAs(Export format) {
    // Indexed by the Export value, so the order must stay Csv, Vcd, Png.
    static const char *const filters[] = {"CSV (*.csv)", "VCD (*.vcd)", "PNG (*.png)"};
    // The window's other file dialogs share the last folder, not the working
    // folder (the program's own).
    std::unique_ptr<QSettings> settings(dialog_folders::openPreferences());
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("导出"),
        dialog_folders::startFolder(*settings, dialog_folders::Purpose::Save),
        QLatin1String(filters[int(format)]));
    // An empty path means the dialog was cancelled, and the remembered folder stays as it was.
    if (path.isEmpty()) return;
    // The folder is remembered before writing, so it is kept even when the export fails.
    dialog_folders::remember(*settings, path);
    QString error;
    if (!exportTo(path, format, &error))
        QMessageBox::warning(this, QStringLiteral("导出"), chinese_reasons::translate(error));
}
