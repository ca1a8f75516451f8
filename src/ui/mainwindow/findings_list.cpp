/*
 * Shows the checker's findings as coloured, wrapped items and reports the line of a clicked one
 * through onLineChosen. Each call to showFindings replaces the whole list.
 */
#include "mainwindow/findings_list.h"

#include "qt_core_types.h"

#include <QResizeEvent>

FindingsList::FindingsList(QWidget *parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("findingsList"));
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setFocusPolicy(Qt::NoFocus); // a click hands the focus to the editor it selects in
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int line = item->data(EditorLineRole).toInt();
        if (line > 0 && onLineChosen) onLineChosen(line);
    });
    // Starts with the "no problems" entry instead of a blank list.
    showFindings({});
}

void FindingsList::showFindings(const std::vector<ProgramFinding> &findings) {
    clear();
    if (findings.empty()) {
        auto *none = new QListWidgetItem(QStringLiteral("检查结果：没有发现问题"), this);
        none->setForeground(QColor(110, 110, 110));
        // Enabled but not selectable, as it names no finding.
        none->setFlags(Qt::ItemIsEnabled);
        return;
    }
    for (const ProgramFinding &f : findings) {
        auto *item = new QListWidgetItem(qtText(formatFinding(f)), this);
        item->setData(EditorLineRole, f.editorLine);
        item->setForeground(f.severity == FindingSeverity::Error ? QColor(190, 20, 20)
                                                                 : QColor(150, 90, 0));
        item->setToolTip(item->text());
    }
}

void FindingsList::resizeEvent(QResizeEvent *e) {
    QListWidget::resizeEvent(e);
    // Wrapped items take their height from the width: lay them out again.
    if (e->oldSize().width() != e->size().width()) doItemsLayout();
}
