#include "dialogs/delete_part_dialog.h"

#include <QPushButton>

DeletePartDialog::DeletePartDialog(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("deletePartDialog"));
    setWindowTitle(QStringLiteral("删除元件"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    setFixedSize(194, 40);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    auto *del = new QPushButton(QStringLiteral("删除"), this);
    cancel->setGeometry(12, 8, 75, 25);
    del->setGeometry(107, 8, 75, 25);
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    connect(del, &QPushButton::clicked, this, [this] { done(ResultDelete); });
}
