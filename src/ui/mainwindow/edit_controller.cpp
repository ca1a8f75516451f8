/*
 * Turns canvas input, palette clicks, menu choices and keys into changes of the circuit, grouped
 * into undo steps by the shared history. A canvas gesture is bracketed by actionBegan and
 * actionEnded, while palette, menu and dialog edits open a scope of their own. Questions follow
 * one path: the input queues a call, the call opens a dialog without blocking, and the answer is
 * handled when it finishes. The circuit can change between those stages, so the targets are looked
 * up again before they are touched.
 */
#include "mainwindow/edit_controller.h"

#include "canvas/canvas_view.h"
#include "dialogs/delete_part_dialog.h"
#include "dialogs/wire_style_dialog.h"
#include "document/document_state.h"
#include "editor/edit_history.h"
#include "editor/editing.h"
#include "editor/false_contacts.h"
#include "editor/placement.h"
#include "editor/refusal_texts.h"
#include "qt_core_types.h"

#include <QCursor>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QToolTip>

const QString EditController::MoveRefusedText = QString::fromUtf8(refusal::MoveText);
const QString EditController::PinOnPinRefusedText = QString::fromUtf8(refusal::PinOnPinText);
const QString EditController::WireRefusedText = QString::fromUtf8(refusal::WireText);

namespace {
// Compares addresses only and never looks inside w, so it can be asked about a wire that has been
// deleted meanwhile.
bool canvasHolds(const Canvas &c, const Wire *w) {
    for (int i = 0; i < c.connectionCount(); ++i)
        if (c.connectionAt(i) == w) return true;
    return false;
}
} // namespace

EditController::EditController(Circuit &circuit, Editing &editing, EditHistory &history,
                               DocumentState &document, CanvasView *canvas, QPushButton *undoButton,
                               QPushButton *redoButton, QWidget *shortcutScope, QObject *parent)
    : QObject(parent), m_circuit(circuit), m_editing(editing), m_history(history),
      m_document(document), m_canvasView(canvas), m_undoButton(undoButton),
      m_redoButton(redoButton) {
    setObjectName(QStringLiteral("editController"));
    connect(m_undoButton, &QPushButton::clicked, this, [this] { undo(); });
    connect(m_redoButton, &QPushButton::clicked, this, [this] { redo(); });

    // On the canvas and the palette only: the program editor keeps its own undo,
    // Delete and select-all for its text.
    auto shortcut = [this, shortcutScope](const QKeySequence &keys,
                                          void (EditController::*slot)()) {
        auto *s = new QShortcut(keys, shortcutScope);
        // The default context is the whole window, which would take these keys from the program
        // editor as well.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), &EditController::undo);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), &EditController::redo);
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &EditController::redo);
    shortcut(QKeySequence(Qt::Key_Delete), &EditController::deleteSelection);

    m_historyChanged = m_history.changed.add([this] { refreshUndoButtons(); });
    // The recorded steps belong to the circuit that was replaced, so they are dropped before the
    // new one is shown.
    m_circuitReplaced = m_document.circuitReplaced.add([this] {
        m_history.clear();
        m_canvasView->showCircuit();
    });
    // No change has been reported yet, so the buttons take their first state from here.
    refreshUndoButtons();
}

// Until this is called both pointers are null, and Delete or a double click raises no question.
void EditController::setDialogs(WireStyleDialog *wireStyle, DeletePartDialog *deletePart) {
    m_wireStyleDialog = wireStyle;
    m_deletePartDialog = deletePart;
}

void EditController::explainRefusal(QPoint client, const QString &why) {
    QToolTip::showText(m_canvasView->viewport()->mapToGlobal(client), why,
                       m_canvasView->viewport());
}

// The reason is not passed in but read from the interaction's last refusal, so the text fits only
// while that refusal is still the latest.
void EditController::moveRefused(int x, int y) {
    const bool onPin = anyPinOnPin(m_canvasView->Interaction().lastRefusal());
    explainRefusal(QPoint(x, y), onPin ? PinOnPinRefusedText : MoveRefusedText);
}

void EditController::refreshUndoButtons() {
    const bool u = m_history.canUndo(), r = m_history.canRedo();
    m_undoButton->setEnabled(u);
    m_redoButton->setEnabled(r);
    m_undoButton->setToolTip(QStringLiteral("撤销%1 (Ctrl+Z)").arg(qtText(m_history.undoText())));
    m_redoButton->setToolTip(QStringLiteral("重做%1 (Ctrl+Y)").arg(qtText(m_history.redoText())));
}

void EditController::actionBegan() {
    m_history.begin();
}

void EditController::actionEnded(int mergeKey) {
    m_history.end(mergeKey);
}

// Ignored during a drag: the gesture is still under way, and stepping the circuit back would
// change it beneath the pointer. When the history has nothing to undo, no follow-up runs.
void EditController::undo() {
    if (m_canvasView->Interaction().drag() != CanvasInteraction::DragNone) return;
    if (m_history.undo()) afterHistoryStep();
}

void EditController::redo() {
    if (m_canvasView->Interaction().drag() != CanvasInteraction::DragNone) return;
    if (m_history.redo()) afterHistoryStep();
}

// Shared end of undo and redo, reached only when a step was really taken. The pending pins go
// first, so that listeners to historyStepped do not meet a half-made wire.
void EditController::afterHistoryStep() {
    // A pin waiting for its second end may be gone or elsewhere now.
    m_editing.forgetPendingPins();
    emit historyStepped();
    m_document.modifiedTest();
}

void EditController::selectAll() {
    m_canvasView->Interaction().selectAll();
}

// The selection is copied into the queued call, so the question concerns what was selected when
// the key was pressed, even if the selection changes before the dialog opens.
void EditController::deleteSelection() {
    if (m_canvasView->Interaction().drag() != CanvasInteraction::DragNone) return;
    DeletableSelection chosen = deletableSelection(m_circuit);
    if (chosen.empty() || !m_deletePartDialog) return;
    QMetaObject::invokeMethod(
        this, [this, chosen] { askDeleteSelection(chosen); }, Qt::QueuedConnection);
}

void EditController::askDeleteSelection(const DeletableSelection &chosen) {
    // One part asks as the double-click does; anything more names what goes,
    // the wires on the parts' pins included.
    if (m_deletePartDialog->isVisible()) return;
    // The dialog also serves the single-part question, so its title is only borrowed here and is
    // put back whatever the answer.
    const QString title = m_deletePartDialog->windowTitle();
    m_deletePartDialog->setWindowTitle(qtText(chosen.questionTitle()));
    ask(m_deletePartDialog, [this, title, parts = chosen.parts, wires = chosen.wires](int answer) {
        m_deletePartDialog->setWindowTitle(title);
        if (answer != DeletePartDialog::ResultDelete) return;
        // Whatever went while the question was open is not deleted twice.
        Canvas &canvas = m_circuit.canvas();
        // One scope spans both loops, so a single undo brings back the whole selection.
        const EditHistory::Scope edit(m_history);
        for (Wire *w : wires)
            if (canvas.contains(w)) canvas.removeConnection(w);
        for (Part *p : parts)
            if (m_circuit.indexOfPart(p) >= 0) emit instrumentPartDeleted(m_editing.deletePart(p));
    });
}

// The dialogs are reused, so the connection must end after one result; otherwise the handlers of
// earlier questions would run again with each new answer. open returns at once, so code after a
// call to ask runs before the answer.
void EditController::ask(QDialog *dialog, std::function<void(int result)> answered) {
    connect(dialog, &QDialog::finished, this, std::move(answered), Qt::SingleShotConnection);
    dialog->open();
}

// ---------------------------------------------------------- new parts

void EditController::paletteItemClicked(int slot) {
    // The scope covers both creating and placing the part, so one undo removes it rather than just
    // moving it back.
    const EditHistory::Scope edit(m_history);
    placeNewPart(m_circuit.paletteItemClick(slot));
}

void EditController::paletteItemDropped(int slot, QPoint client) {
    // A filled slot places nothing, as its click does.
    if (m_circuit.slot(slot)) return;
    const EditHistory::Scope edit(m_history);
    placeNewPart(m_circuit.paletteItemClick(slot), &client);
}

// A null part means the palette created nothing, and is ignored. A drop point centres the part
// there; without one a free place is searched for.
void EditController::placeNewPart(Part *part, const QPoint *dropClient) {
    if (!part) return;
    if (dropClient) {
        placeCentredAt(m_circuit, part, corePoint(m_canvasView->clientToCanvas(*dropClient)));
        return;
    }
    // Both viewport corners are mapped to canvas coordinates, so the search covers what is on
    // screen after scrolling.
    const QRect visible(
        m_canvasView->clientToCanvas(QPoint(0, 0)),
        m_canvasView->clientToCanvas(m_canvasView->viewport()->rect().bottomRight()));
    placeWhereFree(m_circuit, part, coreRect(visible));
}

// ---------------------------------------------------- the menu's edits

void EditController::deletePart(Part *part) {
    // Checked before the scope opens, so a part that has gone leaves the history alone.
    // askDeletePart relies on this check when its answer arrives late.
    if (m_circuit.indexOfPart(part) < 0) return;
    const EditHistory::Scope edit(m_history);
    emit instrumentPartDeleted(m_editing.deletePart(part));
}

void EditController::restyleWire(Wire *wire, int radio) {
    if (!canvasHolds(m_circuit.canvas(), wire)) return;
    const EditHistory::Scope edit(m_history);
    m_editing.applyWireDialog(wire, Editing::WireDialogAnswer::Restyle, radio);
}

void EditController::deleteWire(Wire *wire) {
    if (!canvasHolds(m_circuit.canvas(), wire)) return;
    const EditHistory::Scope edit(m_history);
    // Deleting has no style to choose, hence -1 in place of a radio number.
    m_editing.applyWireDialog(wire, Editing::WireDialogAnswer::Delete, -1);
}

// ------------------------------------------------------- canvas input

void EditController::canvasPressed(Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
    // Only a plain left press reaches the editing rules; one with Shift, Alt or Ctrl held is
    // dropped here.
    if (b != Qt::LeftButton || (m & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)))
        return;
    CanvasObject *o = m_canvasView->objectAtPoint(x, y);
    const quint16 code = m_canvasView->hitCodeAtPoint(x, y);
    m_editing.mouseDown(Point(x, y), o, code);
}

void EditController::canvasReleased(Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
    // The test order matters: mouseUp runs only for a plain left release, and its false result is
    // what brings up the refusal hint.
    if (b == Qt::LeftButton && !(m & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)) &&
        !m_editing.mouseUp(Point(x, y), m_canvasView->objectAtPoint(x, y)))
        explainRefusal(QPoint(x, y), WireRefusedText);
    // The wiring step changes at releases; the mark follows at once.
    emit wiringStepChanged();
}

void EditController::canvasDoubleClicked() {
    Wire *wire = nullptr;
    Part *part = nullptr;
    switch (m_editing.doubleClickTarget(&wire, &part)) {
    case Editing::DoubleClick::WireStyle:
        if (!m_wireStyleDialog) return;
        // Asked once the press has been handled: no dialog inside the canvas's input.
        QMetaObject::invokeMethod(
            this, [this, wire] { askWireStyle(wire); }, Qt::QueuedConnection);
        return;
    case Editing::DoubleClick::DeletePart:
        // Sent before the dialog is checked, so a window waiting to open can be cancelled even
        // when no question follows.
        emit partDoubleClicked();
        if (!m_deletePartDialog) return;
        QMetaObject::invokeMethod(
            this, [this, part] { askDeletePart(part); }, Qt::QueuedConnection);
        return;
    case Editing::DoubleClick::Nothing: return;
    }
}

void EditController::askWireStyle(Wire *wire) {
    // This runs from the event queue, so the wire may have gone since the double click, or the
    // dialog may already be open for another one.
    if (!canvasHolds(m_circuit.canvas(), wire) || m_wireStyleDialog->isVisible()) return;
    m_wireStyleDialog->checkRadio(Editing::radioForStyle(wire->style()));
    ask(m_wireStyleDialog, [this, wire](int r) {
        if (!canvasHolds(m_circuit.canvas(), wire)) return;
        // A result that is neither OK nor Delete counts as Cancel.
        const auto answer = r == WireStyleDialog::ResultOk ? Editing::WireDialogAnswer::Restyle
                            : r == WireStyleDialog::ResultDelete
                                ? Editing::WireDialogAnswer::Delete
                                : Editing::WireDialogAnswer::Cancel;
        const EditHistory::Scope edit(m_history);
        m_editing.applyWireDialog(wire, answer, m_wireStyleDialog->chosenStyle());
    });
}

void EditController::askDeletePart(Part *part) {
    if (m_circuit.indexOfPart(part) < 0 || m_deletePartDialog->isVisible()) return;
    ask(m_deletePartDialog, [this, part](int answer) {
        if (answer == DeletePartDialog::ResultDelete) deletePart(part);
    });
}
