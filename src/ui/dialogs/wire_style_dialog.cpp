/*
 * Asks for one of three line forms and reports the answer in two parts: the dialog's result code
 * says which button closed it, and chosenStyle() says which radio button is checked. The numbers 0
 * to 2 mean the same form in linePicture, the captions, chosenStyle and checkRadio, so their order
 * must change together.
 */
#include "dialogs/wire_style_dialog.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace {
// 11 by 11 drawings of the three line forms beside the radio buttons.
QPixmap linePicture(int form) {
    // A new QPixmap is uninitialised, so it is filled before drawing.
    QPixmap pm(11, 11);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    switch (form) {
    case 0: p.drawLine(0, 10, 10, 0); break;
    case 1: p.drawPolyline(QPolygon({{0, 1}, {9, 1}, {9, 10}})); break;
    default: p.drawPolyline(QPolygon({{1, 0}, {1, 9}, {10, 9}})); break;
    }
    return pm;
}

// A label that checks its radio button when clicked.
class ClickLabel : public QLabel {
public:
    ClickLabel(QRadioButton *target, QWidget *parent) : QLabel(parent), m_target(target) {}

protected:
    void mousePressEvent(QMouseEvent *) override { m_target->setChecked(true); }

private:
    QRadioButton *m_target;
};
} // namespace

WireStyleDialog::WireStyleDialog(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("wireStyleDialog"));
    setWindowTitle(QStringLiteral("连接线"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    setFixedSize(313, 163);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *box = new QGroupBox(QStringLiteral("请选择"), this);
    box->setGeometry(12, 8, 200, 140);
    const char *captions[3] = {"直线", "肘形水平", "肘形垂直"};
    // Addresses of the member pointers, so the loop can fill the fields that the methods below
    // read.
    QRadioButton **radios[3] = {&straightRadio, &horizontalElbowRadio, &verticalElbowRadio};
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto *rb = new QRadioButton(box);
        // Rows are 36 pixels apart. The picture starts 4 lower than the 18-pixel button, which
        // puts both centres on the same line: 28 + 9 = 32 + 5.
        rb->setGeometry(16, 28 + 36 * i, 18, 18);
        group->addButton(rb, i);
        *radios[i] = rb;
        auto *pic = new ClickLabel(rb, box);
        pic->setPixmap(linePicture(i));
        pic->setGeometry(40, 32 + 36 * i, 11, 11);
        auto *label = new ClickLabel(rb, box);
        label->setText(QString::fromUtf8(captions[i]));
        label->setGeometry(60, 28 + 36 * i, 120, 18);
    }
    // Something is checked from the start, so chosenStyle() has an answer if the user just presses
    // Enter.
    straightRadio->setChecked(true);

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    auto *del = new QPushButton(QStringLiteral("删除"), this);
    ok->setGeometry(224, 16, 75, 25);
    cancel->setGeometry(224, 62, 75, 25);
    del->setGeometry(224, 108, 75, 25);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { done(ResultOk); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    connect(del, &QPushButton::clicked, this, [this] { done(ResultDelete); });
}

// Reads the buttons as they stand, whichever way the dialog was closed; callers need the result
// code to tell a confirmed choice. -1 means none is checked.
int WireStyleDialog::chosenStyle() const {
    if (straightRadio->isChecked()) return 0;
    if (horizontalElbowRadio->isChecked()) return 1;
    if (verticalElbowRadio->isChecked()) return 2;
    return -1;
}

// Checking one button unchecks the others through their group. Numbers outside 0 to 2 leave the
// choice as it was.
void WireStyleDialog::checkRadio(int i) {
    if (i == 0)
        straightRadio->setChecked(true);
    else if (i == 1)
        horizontalElbowRadio->setChecked(true);
    else if (i == 2)
        verticalElbowRadio->setChecked(true);
}
