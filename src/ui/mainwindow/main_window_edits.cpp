// The main window's editing commands: undo and redo with their buttons and
// keys, select all, and deleting the selection.
#include "mainwindow/main_window.h"

#include "canvas/canvas_view.h"
#include "dialogs/delete_part_dialog.h"

#include "editor/false_contacts.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QToolTip>

const QString MainWindow::MoveRefusedText =
    QStringLiteral("放在这里，导线会从不相连的引脚上经过，看起来像连上了，其实没有。\n"
                   "已放回原处：请换个位置，或改一改导线的走法。");
const QString MainWindow::PinOnPinRefusedText =
    QStringLiteral("放在这里，引脚会压在另一个元件的引脚上，看起来像连上了，其实没有。\n"
                   "已放回原处：请换个位置；要相连，请画一条导线。");
const QString MainWindow::WireRefusedText =
    QStringLiteral("这样连，导线会从不相连的引脚上经过，看起来像连上了，其实没有。\n"
                   "这条导线没有画出来：请先把挡在中间的元件挪开，再连一次。");

void MainWindow::setUpEditing() {
    // Narrower than the run buttons: they share the gap between 单步 and 新建.
    auto button = [this](const char *name, const QString &caption, int x) {
        auto *b = new QPushButton(caption, topPanel);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, 2, 34, 46);
        b->setFocusPolicy(Qt::TabFocus); // a click leaves the focus on the canvas
        return b;
    };
    undoButton = button("undoButton", QStringLiteral("撤销"), 238);
    redoButton = button("redoButton", QStringLiteral("重做"), 273);
    connect(undoButton, &QPushButton::clicked, this, [this] { undo(); });
    connect(redoButton, &QPushButton::clicked, this, [this] { redo(); });

    // On the canvas and the palette only: the program editor keeps its own undo,
    // Delete and select-all for its text.
    auto shortcut = [this](const QKeySequence &keys, void (MainWindow::*slot)()) {
        auto *s = new QShortcut(keys, canvasPanel);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), &MainWindow::undo);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), &MainWindow::redo);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &MainWindow::redo);
    shortcut(QKeySequence(Qt::Key_Delete), &MainWindow::deleteSelection);

    // Each press with its release, and each key, is one action; a held arrow key
    // moving the same parts is one step.
    canvasView->OnActionBegin = [this](CanvasView *) { beginEdit(); };
    canvasView->OnActionEnd = [this](CanvasView *, int key) { endEdit(key ? 1 : 0); };
    canvasView->Interaction().pinAt = [this](Point client) { return m_editing.pinAtPoint(client); };
    canvasView->Interaction().dropMisleads = [this](const std::vector<CanvasObject *> &moving,
                                                    const Wire *reshaped) {
        return falseContactsOf(m_sim.circuit(), moving, reshaped);
    };
    canvasView->onMoveRefused = [this](CanvasView *, int x, int y) {
        const bool onPin = anyPinOnPin(canvasView->Interaction().lastRefusal());
        explainRefusal(QPoint(x, y), onPin ? PinOnPinRefusedText : MoveRefusedText);
    };
    m_subscriptions.push_back(m_history.changed.add([this] { refreshUndoButtons(); }));
    m_subscriptions.push_back(m_document->circuitReplaced.add([this] {
        m_history.clear();
        canvasView->showCircuit();
    }));
    refreshUndoButtons();
}

void MainWindow::explainRefusal(QPoint client, const QString &why) {
    QToolTip::showText(canvasView->viewport()->mapToGlobal(client), why, canvasView->viewport());
}

void MainWindow::refreshUndoButtons() {
    const bool u = m_history.canUndo(), r = m_history.canRedo();
    undoButton->setEnabled(u);
    redoButton->setEnabled(r);
    undoButton->setToolTip(QStringLiteral("撤销%1 (Ctrl+Z)").arg(qtText(m_history.undoText())));
    redoButton->setToolTip(QStringLiteral("重做%1 (Ctrl+Y)").arg(qtText(m_history.redoText())));
}

void MainWindow::beginEdit() {
    m_history.begin();
}

void MainWindow::endEdit(int mergeKey) {
    m_history.end(mergeKey);
}

void MainWindow::undo() {
    if (canvasView->Interaction().drag() != CanvasInteraction::DragNone) return;
    if (m_history.undo()) afterHistoryStep();
}

void MainWindow::redo() {
    if (canvasView->Interaction().drag() != CanvasInteraction::DragNone) return;
    if (m_history.redo()) afterHistoryStep();
}

void MainWindow::afterHistoryStep() {
    // A pin waiting for its second end may be gone or elsewhere now.
    m_editing.forgetPendingPins();
    const Circuit &c = m_sim.circuit();
    if (!c.slot(paletteSlotOf(PartClass::Oscilloscope, 0)))
        hideInstrumentWindow(WindowOscilloscope);
    if (!c.slot(paletteSlotOf(PartClass::AudioAnalyser, 0)))
        hideInstrumentWindow(WindowAudioAnalyser);
    m_document->modifiedTest();
}

void MainWindow::selectAll() {
    canvasView->Interaction().selectAll();
}

void MainWindow::deleteSelection() {
    if (canvasView->Interaction().drag() != CanvasInteraction::DragNone) return;
    Canvas &canvas = m_sim.canvas();
    std::vector<Part *> parts;
    std::vector<Wire *> wires;
    for (int i = 0; i < canvas.selectedObjectCount(); ++i)
        if (Part *p = m_sim.circuit().partOfBody(canvas.selectedObjects(i))) parts.push_back(p);
    for (int i = 0; i < canvas.selectedConnectionCount(); ++i)
        if (canvas.selectedConnections(i)->visible())
            wires.push_back(canvas.selectedConnections(i));
    if ((parts.empty() && wires.empty()) || !m_deletePartDialog) return;

    // One part asks as the double-click does; anything more names what goes,
    // the wires on the parts' pins included.
    const QString title = m_deletePartDialog->windowTitle();
    const int going = wiresDeletedWith(parts, wires);
    if (parts.size() != 1 || !wires.empty())
        m_deletePartDialog->setWindowTitle(
            parts.empty() ? QStringLiteral("删除%1条连线").arg(going)
            : going == 0  ? QStringLiteral("删除%1个元件").arg(parts.size())
                         : QStringLiteral("删除%1个元件和%2条连线").arg(parts.size()).arg(going));
    const int answer = runModal(m_deletePartDialog);
    m_deletePartDialog->setWindowTitle(title);
    if (answer != DeletePartDialog::ResultDelete) return;

    beginEdit();
    for (Wire *w : wires)
        if (canvas.contains(w)) canvas.removeConnection(w);
    for (Part *p : parts) hideInstrumentWindow(m_editing.deletePart(p));
    endEdit();
}
