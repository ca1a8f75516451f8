#include "dialogs/delete_part_dialog.h"

#include "editor/delete_texts.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPushButton>

#include <algorithm>

namespace {
constexpr int DesignedWidth = 194;
// The frame's icon and its close, minimise and maximise buttons.
constexpr int TitleBarButtons = 110;
} // namespace

DeletePartDialog::DeletePartDialog(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("deletePartDialog"));
    setWindowTitle(QString::fromUtf8(deletion::PartTitle));
    setFont(QFont(QStringLiteral("宋体"), 9));
    setFixedSize(DesignedWidth, 40);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    auto *del = new QPushButton(QStringLiteral("删除"), this);
    cancel->setGeometry(12, 8, 75, 25);
    del->setGeometry(107, 8, 75, 25);
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    connect(del, &QPushButton::clicked, this, [this] { done(ResultDelete); });
}

void DeletePartDialog::changeEvent(QEvent *e) {
    QDialog::changeEvent(e);
    if (e->type() != QEvent::WindowTitleChange) return;
    // The frame's title font is the desktop's, usually larger than the
    // dialog's own; room is left for it and for the frame's buttons.
    QFont title = QApplication::font();
    title.setPointSizeF(std::max(title.pointSizeF(), 11.0));
    const int needed = QFontMetrics(title).horizontalAdvance(windowTitle()) + TitleBarButtons;
    setFixedSize(std::max(DesignedWidth, needed), height());
}
