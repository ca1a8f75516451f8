#pragma once
// The canvas's helps beyond editing: the part and pin tooltips with the live
// pin probe, the right-click menu, the pending wire's mark, dragging parts in
// from the palette, and exporting the diagram as a picture. What the menu or a
// drop would change in the circuit goes out as a request to the editing side.

#include "canvas/canvas.h"
#include "circuit/circuit.h"

#include <QObject>
#include <QPoint>

#include <functional>

class CanvasOverlay;
class CanvasView;
class Editing;
class PaletteDrag;
class PartPalette;
class QMenu;
class QTimer;
class QWidget;

class CanvasTools : public QObject {
    Q_OBJECT
public:
    // Menus and message boxes open over `window`.
    CanvasTools(Circuit &circuit, Editing &editing, CanvasView *canvas, PartPalette *palette,
                QWidget *window);

    // The right-click menu for what lies at a client point of the canvas.
    QMenu *openCanvasMenu(QPoint client, QPoint global);
    bool exportPicture();
    // The file dialog of 导出图片; tests answer it.
    std::function<QString()> choosePictureFile;
    // The wiring step changed: the pending pin's mark follows.
    void wiringStepChanged();

signals:
    void openInstrumentAsked(int kind);
    void deletePartAsked(Part *part);
    void restyleWireAsked(Wire *wire, int radio);
    void deleteWireAsked(Wire *wire);
    void selectAllAsked();
    void paletteItemDropped(int slot, QPoint client);

private:
    bool canvasToolTip(QPoint client, QPoint global);
    void refreshProbe();

    Circuit &m_circuit;
    Editing &m_editing;
    CanvasView *m_canvasView;
    PartPalette *m_palette;
    QWidget *m_window;
    CanvasOverlay *m_overlay;
    PaletteDrag *m_paletteDrag;
    QTimer *m_probeTimer;
    QPoint m_probeClient, m_probeGlobal;
};
