#pragma once
// The variables panel beside the message pane: the interpreter's registers as
// the debugger lists them, with the values the last step changed standing out.

#include "sim/debugger.h"

#include <QTableWidget>

class VariablesPanel : public QTableWidget {
public:
    explicit VariablesPanel(QWidget *parent = nullptr);
    // Shows the rows; cells already showing their value are left alone.
    void showRows(const std::vector<RegisterRow> &rows);
    // The value shown for a name, and whether it stands out; for tests.
    QString valueOf(const QString &name, bool *changed = nullptr) const;

private:
    void markCell(QTableWidgetItem *it, bool changed);

    std::vector<RegisterRow> m_shown;
};
