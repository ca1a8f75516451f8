#include "mainwindow/variables_panel.h"

#include "qt_core_types.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

VariablesPanel::VariablesPanel(QWidget *parent) : QTableWidget(0, 2, parent) {
    setObjectName(QStringLiteral("variablesPanel"));
    setHorizontalHeaderLabels({QStringLiteral("变量"), QStringLiteral("值")});
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setStretchLastSection(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    // A draggable name column as wide as the longest fixed name; the values
    // take the rest.
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    setColumnWidth(0, fontMetrics().horizontalAdvance(QStringLiteral("GOSUB 返回行")) + 12);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QSize VariablesPanel::minimumSizeHint() const {
    const int value = fontMetrics().horizontalAdvance(QStringLiteral("WAIT，剩 9999 拍")) + 12;
    // Room for the scroll bar too: a long FOR list must not squeeze the values.
    return QSize(columnWidth(0) + value + 2 * frameWidth() +
                     verticalScrollBar()->sizeHint().width(),
                 QTableWidget::minimumSizeHint().height());
}

QString VariablesPanel::variablesIn(const QStringList &editorLines) {
    return qtText(::variablesIn(stdTexts(editorLines)));
}

void VariablesPanel::setListedVariables(const QString &letters) {
    m_listed = letters;
    updateHiddenRows();
}

void VariablesPanel::updateHiddenRows() {
    const std::string listed = stdText(m_listed);
    for (int i = 0; i < int(m_shown.size()); ++i)
        setRowHidden(i, !rowListed(m_shown[std::size_t(i)], listed));
}

void VariablesPanel::showRows(const std::vector<RegisterRow> &rows) {
    // Only the cells whose text or mark changed are touched, so only they
    // repaint: a running program refreshes the panel many times a second and
    // usually changes one or two rows (the wait counter, a loop variable).
    if (int(rows.size()) != rowCount()) setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const RegisterRow &r = rows[std::size_t(i)];
        const RegisterRow *was =
            std::size_t(i) < m_shown.size() ? &m_shown[std::size_t(i)] : nullptr;
        for (int c = 0; c < 2; ++c) {
            QTableWidgetItem *it = item(i, c);
            const std::string &text = c == 0 ? r.name : r.value;
            if (!it) {
                it = new QTableWidgetItem;
                setItem(i, c, it);
                was = nullptr;
            }
            if (!was || (c == 0 ? was->name : was->value) != text) {
                it->setText(qtText(text));
                it->setToolTip(qtText(text));
            }
            if (!was || was->changed != r.changed) markCell(it, r.changed);
        }
    }
    m_shown = rows;
    updateHiddenRows();
}

void VariablesPanel::markCell(QTableWidgetItem *it, bool changed) {
    QFont f = font();
    f.setBold(changed);
    it->setFont(f);
    it->setBackground(changed ? QColor(255, 230, 120) : QColor(Qt::transparent));
    it->setForeground(changed ? QColor(150, 0, 0) : palette().text().color());
}

QString VariablesPanel::valueOf(const QString &name, bool *changed) const {
    for (const RegisterRow &r : m_shown) {
        if (r.name != stdText(name)) continue;
        if (changed) *changed = r.changed;
        return qtText(r.value);
    }
    return QString();
}
