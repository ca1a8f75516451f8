#pragma once
// The checker's findings as a list under the program editor: one item per
// finding, wrapped to the list's width so a whole sentence can be read, and a
// click selects the line it names in the editor.

#include "basic/program_checker.h"

#include <QListWidget>

#include <functional>
#include <vector>

class FindingsList : public QListWidget {
    Q_OBJECT
public:
    explicit FindingsList(QWidget *parent = nullptr);

    void showFindings(const std::vector<ProgramFinding> &findings);
    // An item was clicked that names an editor line (from 1).
    std::function<void(int editorLine)> onLineChosen;

    // The editor line an item names; 0 for the program as a whole.
    static constexpr int EditorLineRole = Qt::UserRole;

protected:
    void resizeEvent(QResizeEvent *e) override;
};
