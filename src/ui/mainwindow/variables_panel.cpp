#include "mainwindow/variables_panel.h"

#include <QHeaderView>

VariablesPanel::VariablesPanel(QWidget *parent) : QTableWidget(0, 2, parent) {
    setObjectName(QStringLiteral("variablesPanel"));
    setHorizontalHeaderLabels({QStringLiteral("变量"), QStringLiteral("值")});
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setStretchLastSection(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    // A fixed, draggable name column: sized to its longest name it would leave
    // the values no room in the narrow default panel. Long names show whole as
    // tooltips.
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    setColumnWidth(0, 64);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void VariablesPanel::showRows(const std::vector<RegisterRow> &rows) {
    const bool same = rows.size() == m_shown.size() &&
                      std::equal(rows.begin(), rows.end(), m_shown.begin(), [](auto &a, auto &b) {
                          return a.name == b.name && a.value == b.value && a.changed == b.changed;
                      });
    if (same) return;
    m_shown = rows;
    setUpdatesEnabled(false);
    setRowCount(int(rows.size()));
    QFont bold = font();
    bold.setBold(true);
    for (int i = 0; i < int(rows.size()); ++i) {
        const RegisterRow &r = rows[std::size_t(i)];
        for (int c = 0; c < 2; ++c) {
            QTableWidgetItem *it = item(i, c);
            if (!it) {
                it = new QTableWidgetItem;
                setItem(i, c, it);
            }
            it->setText(c == 0 ? r.name : r.value);
            it->setToolTip(c == 0 ? r.name : r.value);
            it->setFont(r.changed ? bold : font());
            it->setBackground(r.changed ? QColor(255, 230, 120) : QColor(Qt::transparent));
            it->setForeground(r.changed ? QColor(150, 0, 0) : palette().text().color());
        }
    }
    setUpdatesEnabled(true);
}

QString VariablesPanel::valueOf(const QString &name, bool *changed) const {
    for (const RegisterRow &r : m_shown) {
        if (r.name != name) continue;
        if (changed) *changed = r.changed;
        return r.value;
    }
    return QString();
}
