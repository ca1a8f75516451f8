#pragma once
// The delete dialog: "删除" removes the part, "取消" keeps it.

#include <QDialog>

class DeletePartDialog : public QDialog {
    Q_OBJECT
public:
    explicit DeletePartDialog(QWidget *parent = nullptr);
    enum Result { ResultCancel = 2, ResultDelete = 7 };

protected:
    // A longer title ("删除2个元件和3条连线") widens the dialog, so the window
    // frame shows it whole.
    void changeEvent(QEvent *e) override;
};
