#pragma once
// The delete dialog: "删除" removes the part, "取消" keeps it.

#include <QDialog>

class DeletePartDialog : public QDialog {
    Q_OBJECT
public:
    explicit DeletePartDialog(QWidget *parent = nullptr);
    enum Result { ResultCancel = 2, ResultDelete = 7 };
};
