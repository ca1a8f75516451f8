#pragma once
// Editing the circuit: the canvas's presses and releases handed to the core's
// editing rules, undo and redo with their buttons and keys, select all,
// deleting the selection, the wire style and delete questions of a double
// click, the context menu's edits, placing parts from the palette, and the hint
// shown where an edit was refused. Every change to the circuit is made inside
// an EditHistory::Scope (or the canvas's own bracket), so that it can be undone.

#include "base/observers.h"
#include "canvas/canvas.h"
#include "circuit/circuit.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

class CanvasView;
struct DeletableSelection;
class DeletePartDialog;
class DocumentState;
class EditHistory;
class Editing;
class QDialog;
class QPushButton;
class QWidget;
class WireStyleDialog;

class EditController : public QObject {
    Q_OBJECT
public:
    // `shortcutScope` holds the canvas and the palette: the editing keys work there.
    EditController(Circuit &circuit, Editing &editing, EditHistory &history,
                   DocumentState &document, CanvasView *canvas, QPushButton *undoButton,
                   QPushButton *redoButton, QWidget *shortcutScope, QObject *parent);

    // Shown at the pointer when a drag is put back because a wire would be
    // drawn across a pin it is not joined to, or a pin would lie on another
    // part's pin; and when a new wire is not made because it would cross a pin.
    static const QString MoveRefusedText, PinOnPinRefusedText, WireRefusedText;

    // The questions of a double click and of Delete. Each is asked once the
    // input that raised it has been handled, window-modal without an event loop
    // of its own, and its answer is acted on when the dialog finishes.
    void setDialogs(WireStyleDialog *wireStyle, DeletePartDialog *deletePart);

    // The canvas's own bracket around each press with its release and each key:
    // the interaction begins and ends it across separate events.
    void actionBegan();
    void actionEnded(int mergeKey);
    void undo();
    void redo();
    void selectAll();
    // Deletes the selected parts (with their wires) and wires after one question.
    void deleteSelection();
    // The palette's click, or its drag dropped at a client point of the canvas.
    void paletteItemClicked(int slot);
    void paletteItemDropped(int slot, QPoint client);
    // A part just created from the palette: at the drop point when dragged
    // there, otherwise where it covers no other part in the visible canvas.
    void placeNewPart(Part *part, const QPoint *dropClient = nullptr);
    // The context menu's edits; each does nothing when its target has gone.
    void deletePart(Part *part);
    void restyleWire(Wire *wire, int radio);
    void deleteWire(Wire *wire);

    // The canvas's own input.
    void canvasPressed(Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y);
    void canvasReleased(Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y);
    void canvasDoubleClicked();
    void moveRefused(int x, int y);

signals:
    // A deleted part had an instrument window of this kind (PendingWindow).
    void instrumentPartDeleted(int kind);
    // An undo or redo stepped: parts may have come or gone.
    void historyStepped();
    // A double click is about to ask about deleting a part: a window the first
    // click scheduled never opens.
    void partDoubleClicked();
    // The wiring step may have changed (a release on the canvas).
    void wiringStepChanged();

private:
    void askWireStyle(Wire *wire);
    void askDeletePart(Part *part);
    void askDeleteSelection(const DeletableSelection &chosen);
    // Shows `dialog` and calls `answered` with its result when it finishes.
    void ask(QDialog *dialog, std::function<void(int result)> answered);
    void refreshUndoButtons();
    void afterHistoryStep();
    void explainRefusal(QPoint client, const QString &why);

    Circuit &m_circuit;
    Editing &m_editing;
    EditHistory &m_history;
    DocumentState &m_document;
    CanvasView *m_canvasView;
    QPushButton *m_undoButton, *m_redoButton;
    WireStyleDialog *m_wireStyleDialog = nullptr;
    DeletePartDialog *m_deletePartDialog = nullptr;
    Subscription m_historyChanged, m_circuitReplaced;
};
