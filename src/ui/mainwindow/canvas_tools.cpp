/*
 * Hooks event filters onto the canvas and its viewport and answers tooltips, right clicks, Esc and
 * palette drags from there. Pins are looked up through the editing side, and bodies and wires
 * through the canvas's hit tests. Circuit changes picked from the menu or made by a drop leave as
 * signals, while export, zoom to fit and giving up a pending wire are done directly. The pin probe
 * remembers its last client and global points, which its timer uses to renew the text while the
 * tooltip shows.
 */
#include "mainwindow/canvas_tools.h"

#include "canvas/canvas_export.h"
#include "canvas/canvas_view.h"
#include "circuit/part_descriptions.h"
#include "document/document_state.h"
#include "editor/editing.h"
#include "editor/pin_probe.h"
#include "mainwindow/canvas_overlay.h"
#include "mainwindow/chinese_reasons.h"
#include "mainwindow/dialog_folders.h"
#include "mainwindow/palette_drag.h"
#include "mainwindow/part_palette.h"
#include "qt_core_types.h"

#include <QActionGroup>
#include <QCursor>
#include <QFileDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <QToolTip>

#include <memory>

namespace {
constexpr int kProbeRefreshMs = 200;
constexpr int kProbeReach = 4; // pixels around the pin the probe stays up

// Runs `handle` for every event of `watched`; true swallows the event.
class EventHook : public QObject {
public:
    // The watched object is the parent and deletes the hook, so callers can create one and drop
    // the pointer.
    EventHook(QObject *watched, std::function<bool(QEvent *)> handle)
        : QObject(watched), m_handle(std::move(handle)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override { return m_handle(e); }

private:
    std::function<bool(QEvent *)> m_handle;
};

PendingWindow instrumentWindowOf(const Part *part) {
    if (part->kind == PartClass::Oscilloscope) return WindowOscilloscope;
    if (part->kind == PartClass::AudioAnalyser) return WindowAudioAnalyser;
    return WindowNone;
}
} // namespace

CanvasTools::CanvasTools(Circuit &circuit, Editing &editing, CanvasView *canvas,
                         PartPalette *palette, QWidget *window)
    : QObject(window), m_circuit(circuit), m_editing(editing), m_canvasView(canvas),
      m_palette(palette), m_window(window) {
    setObjectName(QStringLiteral("canvasTools"));
    QWidget *viewport = m_canvasView->viewport();
    m_overlay = new CanvasOverlay(viewport);
    // Only the first pending pin is marked. The overlay asks again at each paint, so the ring
    // follows zooming and scrolling once the overlay is repainted.
    m_overlay->pendingPin = [this](QPoint *client) {
        if (m_editing.pendingCount() == 0) return false;
        const CanvasObject *pin = m_editing.pendingPin(0);
        *client = m_canvasView->canvasToClient(pin->left(), pin->top());
        return true;
    };
    // Esc is swallowed only while a pin is pending; otherwise the canvas gets it as usual.
    new EventHook(m_canvasView, [this](QEvent *e) {
        if (e->type() != QEvent::KeyPress) return false;
        // Esc gives up a wire whose first pin is waiting.
        if (static_cast<QKeyEvent *>(e)->key() != Qt::Key_Escape || m_editing.pendingCount() == 0)
            return false;
        m_editing.forgetPendingPins();
        m_overlay->update();
        return true;
    });

    m_probeTimer = new QTimer(this);
    m_probeTimer->setObjectName(QStringLiteral("probeTimer"));
    m_probeTimer->setInterval(kProbeRefreshMs);
    connect(m_probeTimer, &QTimer::timeout, this, [this] { refreshProbe(); });
    new EventHook(viewport, [this](QEvent *e) {
        if (e->type() == QEvent::ToolTip) {
            auto *h = static_cast<QHelpEvent *>(e);
            return canvasToolTip(h->pos(), h->globalPos());
        }
        if (e->type() == QEvent::ContextMenu) {
            auto *c = static_cast<QContextMenuEvent *>(e);
            openCanvasMenu(c->pos(), c->globalPos());
            return true;
        }
        return false;
    });

    m_paletteDrag = new PaletteDrag(m_palette, viewport);
    m_paletteDrag->onHover = [this](int slot, QPoint client, bool over) {
        // The negative slot is ruled out first, since the number is then used to look into the
        // circuit and index PaletteItems. A slot for which the circuit already returns something
        // gets no outline.
        if (slot < 0 || !over || m_circuit.slot(slot)) {
            m_overlay->setDropOutline(QRect());
            return;
        }
        const PartClassInfo &info = classInfo(PaletteItems[slot].cls);
        // The outline has the part's size on screen, centred on the pointer: 60 by 40 at zoom 2
        // becomes 120 by 80, starting 60 left of and 40 above it.
        const QSize size = QSize(info.width, info.height) * m_canvasView->zoom();
        m_overlay->setDropOutline(
            QRect(client - QPoint(size.width() / 2, size.height() / 2), size));
    };
    m_paletteDrag->onDrop = [this](int slot, QPoint client) {
        emit paletteItemDropped(slot, client);
    };
}

void CanvasTools::wiringStepChanged() {
    m_overlay->update();
}

// ------------------------------------------------------------ pin probe

bool CanvasTools::canvasToolTip(QPoint client, QPoint global) {
    // Pins are asked before bodies, so where both lie under the pointer the pin's text is shown.
    // Each path returns true, which keeps the viewport's own tooltip handling out.
    if (CanvasObject *pin = m_editing.pinAtPoint(corePoint(client))) {
        m_probeClient = client;
        m_probeGlobal = global;
        // Qt hides the tip once the mouse leaves this rectangle, a 9 by 9 square with the pin
        // point in its middle.
        QToolTip::showText(global, qtText(describePin(m_circuit, pin)), m_canvasView->viewport(),
                           QRect(client - QPoint(kProbeReach, kProbeReach),
                                 QSize(2 * kProbeReach + 1, 2 * kProbeReach + 1)));
        // Refreshed from a timer of its own while it shows: the tick pays nothing.
        m_probeTimer->start();
        return true;
    }
    // A timer left running could put the previous pin's text back over the part's.
    m_probeTimer->stop();
    CanvasObject *o = m_canvasView->objectAtPoint(client.x(), client.y());
    const Part *part = o ? m_circuit.partOfBody(o) : nullptr;
    if (!part) {
        QToolTip::hideText();
        return true;
    }
    // Both corners go through canvasToClient, so the area matches the body as it appears on
    // screen.
    QToolTip::showText(global, qtText(partToolTip(m_circuit, part)), m_canvasView->viewport(),
                       QRect(m_canvasView->canvasToClient(qtPoint(o->boundsRect().topLeft())),
                             m_canvasView->canvasToClient(qtPoint(o->boundsRect().bottomRight()))));
    return true;
}

void CanvasTools::refreshProbe() {
    // The pin is looked up anew at each tick instead of being kept, because its part may have been
    // moved or deleted since. A hidden tooltip counts as no pin and ends the refresh.
    const CanvasObject *pin =
        QToolTip::isVisible() ? m_editing.pinAtPoint(corePoint(m_probeClient)) : nullptr;
    const QPoint pointer = m_canvasView->viewport()->mapFromGlobal(QCursor::pos());
    // The pointer went elsewhere, or the part under it did.
    if (!pin || (pointer - m_probeClient).manhattanLength() > 2 * kProbeReach) {
        m_probeTimer->stop();
        return;
    }
    QToolTip::showText(m_probeGlobal, qtText(describePin(m_circuit, pin)), m_canvasView->viewport(),
                       QRect(m_probeClient - QPoint(kProbeReach, kProbeReach),
                             QSize(2 * kProbeReach + 1, 2 * kProbeReach + 1)));
}

// ----------------------------------------------------------------- menus

QMenu *CanvasTools::openCanvasMenu(QPoint client, QPoint global) {
    auto *menu = new QMenu(m_window);
    menu->setObjectName(QStringLiteral("canvasMenu"));
    // The menu deletes itself when it closes, so the returned pointer is good only until then.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    Circuit &circuit = m_circuit;

    // A part: its body, or one of its pins.
    const HitResult hit = m_canvasView->Interaction().hitTestAt(corePoint(client));
    Part *part = nullptr;
    // A pin is tried before the hit object. One without a record leaves the part null, and the
    // tests below go on to the knob and the wire.
    if (CanvasObject *pin = m_editing.pinAtPoint(corePoint(client))) {
        part = pin->record ? pin->record->owner : nullptr;
    } else if (hit.object && (hit.code & HitOnObject)) {
        part = circuit.partOfBody(hit.object);
    }
    // The potentiometer's knob and its track belong to the part, not the wiring.
    if (!part && hit.object && hit.object->knobParent)
        part = circuit.partOfBody(hit.object->knobParent);
    // A wire counts only when no part was found, so a part lying over a wire gets the part's menu.
    Wire *wire = !part && (hit.code & HitConnectionMask) ? hit.connection : nullptr;
    // A wire that serves as a knob's track is traded for the knob's part. Clearing wire also ends
    // the loop through its condition; a knob without a parent leaves both null, which opens the
    // general menu.
    for (int i = 0; wire && i < circuit.canvas().objectCount(); ++i) {
        const CanvasObject *knob = circuit.canvas().objectAt(i);
        if (knob->knobTrack != wire) continue;
        part = knob->knobParent ? circuit.partOfBody(knob->knobParent) : nullptr;
        wire = nullptr;
    }

    if (part) {
        const PendingWindow window = instrumentWindowOf(part);
        if (window != WindowNone) {
            // The menu does not block, so the part may be gone when the action fires. Its pointer
            // is therefore looked up in the circuit before the request is sent.
            menu->addAction(QStringLiteral("打开窗口"), this, [this, part, window] {
                if (m_circuit.indexOfPart(part) < 0) return;
                emit openInstrumentAsked(window);
            });
            menu->addSeparator();
        }
        menu->addAction(QStringLiteral("删除"), this, [this, part] { emit deletePartAsked(part); });
    } else if (wire) {
        // The group makes the styles exclusive and goes away with the menu.
        auto *group = new QActionGroup(menu);
        const std::pair<const char *, int> styles[] = {
            {"直线", 0}, {"肘形水平", 1}, {"肘形垂直", 2}};
        for (const auto &[text, radio] : styles) {
            // The init capture is needed because a structured binding cannot be captured by plain
            // name before C++20.
            QAction *a =
                menu->addAction(QString::fromUtf8(text), this, [this, wire, radio = radio] {
                    emit restyleWireAsked(wire, radio);
                });
            a->setCheckable(true);
            // Setting the check emits no triggered signal, so opening the menu never restyles the
            // wire.
            a->setChecked(Editing::radioForStyle(wire->style()) == radio);
            group->addAction(a);
        }
        menu->addSeparator();
        menu->addAction(QStringLiteral("删除"), this, [this, wire] { emit deleteWireAsked(wire); });
    } else {
        menu->addAction(QStringLiteral("全选"), m_canvasView, [this] { emit selectAllAsked(); });
        menu->addAction(QStringLiteral("适合窗口"), m_canvasView,
                        [this] { m_canvasView->fitToWindow(); });
        menu->addSeparator();
        menu->addAction(QStringLiteral("导出图片"), this, [this] { exportPicture(); });
    }
    // Not exec(): no nested event loop, and a test can reach the open menu.
    menu->popup(global);
    return menu;
}

// ---------------------------------------------------------------- export

bool CanvasTools::exportPicture() {
    // False covers both a cancelled choice and a failed export; only the failure shows a message.
    QString path;
    if (choosePictureFile) {
        path = choosePictureFile();
    } else {
        std::unique_ptr<QSettings> settings(dialog_folders::openPreferences());
        QFileDialog d(m_window, QStringLiteral("导出图片"),
                      dialog_folders::startFolder(*settings, dialog_folders::Purpose::Save),
                      QStringLiteral("PNG 图片 (*.png);;SVG 图片 (*.svg)"));
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setDefaultSuffix(QStringLiteral("png"));
        // The suffix follows the chosen filter: "amp" typed under the SVG filter becomes amp.svg.
        // It starts as png to match the first filter.
        connect(&d, &QFileDialog::filterSelected, &d, [&d](const QString &filter) {
            d.setDefaultSuffix(filter.contains(QStringLiteral("svg")) ? QStringLiteral("svg")
                                                                      : QStringLiteral("png"));
        });
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
        path = d.selectedFiles().first();
        // Remembered as soon as the dialog is accepted, whether or not the export then succeeds.
        dialog_folders::remember(*settings, path);
    }
    // An empty path from choosePictureFile counts as a cancel.
    if (path.isEmpty()) return false;
    QString error;
    if (!canvas_export::exportPicture(*m_canvasView, path, &error)) {
        QMessageBox::critical(
            m_window, qtText(DocumentState::applicationTitle()),
            QStringLiteral("无法导出图片%1：\n%2").arg(path, chinese_reasons::translate(error)));
        return false;
    }
    return true;
}
