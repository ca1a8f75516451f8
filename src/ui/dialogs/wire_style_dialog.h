#pragma once
// The wire style dialog: straight, horizontal elbow or vertical elbow, or delete.

#include <QDialog>

class QRadioButton;

class WireStyleDialog : public QDialog {
    Q_OBJECT
public:
    explicit WireStyleDialog(QWidget *parent = nullptr);
    // Modal results as the editor reads them.
    enum Result { ResultOk = 1, ResultCancel = 2, ResultDelete = 7 };

    QRadioButton *straightRadio;        // "直线"
    QRadioButton *horizontalElbowRadio; // "肘形水平"
    QRadioButton *verticalElbowRadio;   // "肘形垂直"

    // -1 when none is checked.
    int chosenStyle() const;
    // Checks radio button i (0..2); any other value leaves the last choice.
    void checkRadio(int i);
};
