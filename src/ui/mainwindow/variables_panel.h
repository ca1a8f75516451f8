#pragma once
// The variables panel beside the message pane: the interpreter's registers as
// the debugger lists them, with the values the last step changed standing out.

#include "sim/debugger.h"

#include <QTableWidget>

class VariablesPanel : public QTableWidget {
public:
    explicit VariablesPanel(QWidget *parent = nullptr);
    // Wide enough for the longest name and the longest wait cell.
    QSize minimumSizeHint() const override;
    // The variables (letters A..Z) a program's statements name. The panel
    // lists only these and any other that is not 0, so the rows a program uses
    // stand together instead of below 26 mostly idle ones.
    static QString variablesIn(const QStringList &editorLines);
    void setListedVariables(const QString &letters);
    // Shows the rows; cells already showing their value are left alone.
    void showRows(const std::vector<RegisterRow> &rows);
    // The value shown for a name, and whether it stands out; for tests.
    QString valueOf(const QString &name, bool *changed = nullptr) const;

private:
    void markCell(QTableWidgetItem *it, bool changed);

    void updateHiddenRows();

    std::vector<RegisterRow> m_shown;
    QString m_listed;
};
