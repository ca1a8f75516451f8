// The main window's helps beyond the designed editor: tooltips, the live pin
// probe, right-click menus, the pending wire's mark, placing new parts where
// they are seen, dragging parts in from the palette, and picture export.

#include "canvas/canvas_export.h"
#include "canvas/canvas_view.h"
#include "dialogs/wire_style_dialog.h"
#include "editor/pin_probe.h"
#include "editor/placement.h"
#include "mainwindow/canvas_overlay.h"
#include "mainwindow/chinese_reasons.h"
#include "mainwindow/dialog_folders.h"
#include "mainwindow/main_window.h"
#include "mainwindow/palette_drag.h"
#include "mainwindow/part_palette.h"
#include "mainwindow/part_tooltips.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QCursor>
#include <QFileDialog>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListWidgetItem>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QToolTip>

#include <memory>

namespace {
// In milliseconds, so a pin's tip is refreshed about five times a second while it shows.
constexpr int kProbeRefreshMs = 200;
constexpr int kProbeReach = 4; // pixels around the pin the probe stays up

// Runs `handle` for every event of `watched`; true swallows the event.
class EventHook : public QObject {
public:
    // The watched object becomes the hook's parent, so the hook dies with it and callers need not
    // keep the pointer. Qt runs the most recently installed filter first.
    EventHook(QObject *watched, std::function<bool(QEvent *)> handle)
        : QObject(watched), m_handle(std::move(handle)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override { return m_handle(e); }

private:
    std::function<bool(QEvent *)> m_handle;
};

// Takes a part that is not null. WindowNone tells the menu that there is no window to offer.
PendingWindow instrumentWindowOf(const Part *part) {
    if (part->kind == PartClass::Oscilloscope) return WindowOscilloscope;
    if (part->kind == PartClass::AudioAnalyser) return WindowAudioAnalyser;
    return WindowNone;
}

// Compares addresses without reading through `w`, so it can be asked about a wire that has been
// deleted since the pointer was taken.
bool canvasHolds(const Canvas &c, const Wire *w) {
    for (int i = 0; i < c.connectionCount(); ++i)
        if (c.connectionAt(i) == w) return true;
    return false;
}
} // namespace

void MainWindow::setUpExtras() {
    const std::pair<QPushButton *, const char *> tips[] = {
        {runButton, "运行：从头执行编辑器里的 VAREDUD 程序"},
        {pauseButton, "暂停：程序停在当前语句，元件保持现在的状态"},
        {continueButton, "继续：从暂停处接着运行"},
        {stepButton, "单步：暂停时执行一拍（一条语句，或等待中的一步），然后再暂停"},
        {stopButton, "停止：结束程序的运行"},
        {newButton, "新建：清空画布，开始一个新电路（有未保存的更改时先询问）"},
        {openButton, "打开：读入一个电路文件（.dps）"},
        {saveButton, "保存：把电路保存到当前文件，没有文件名时先询问"},
        {saveAsButton, "另存：把电路保存为另一个文件"},
        {exitButton, "退出：关闭程序（有未保存的更改时先询问）"},
        {openProgramButton, "打开 VAREDUD：把程序文本文件（.txt）读入编辑器"},
        {saveProgramButton, "保存 VAREDUD：把编辑器里的程序保存为文本文件（.txt）"},
    };
    for (const auto &[button, tip] : tips) button->setToolTip(QString::fromUtf8(tip));
    // The caption is read once, here, so a caption changed later does not reach the tip.
    for (int s = 0; s < PaletteSlotCount; ++s)
        partPalette->item(s)->setToolTip(paletteToolTip(s, partPalette->itemCaption(s)));

    // Pointer positions in this code are relative to the viewport, not to the canvas view around
    // it.
    QWidget *viewport = canvasView->viewport();
    canvasOverlay = new CanvasOverlay(viewport);
    // Returning false means no mark, and `client` is then left as it was. Otherwise the pin's
    // canvas position is converted anew on each call, so the mark keeps up with scrolling and
    // zooming.
    canvasOverlay->pendingPin = [this](QPoint *client) {
        if (m_editing.pendingCount() == 0) return false;
        const CanvasObject *pin = m_editing.pendingPin(0);
        *client = canvasView->canvasToClient(pin->left(), pin->top());
        return true;
    };
    // The wiring step changes at releases; the mark follows at once.
    auto released = canvasView->onMouseUp;
    // The hook holds one function, so the earlier one is copied and called from the new one. It
    // must be set before this code runs; assigning onMouseUp afterwards would drop the overlay's
    // update.
    canvasView->onMouseUp = [this, released](CanvasView *v, Qt::MouseButton b,
                                             Qt::KeyboardModifiers m, int x, int y) {
        // The earlier handler goes first, since it can change which pin is waiting, and the
        // overlay is then repainted from the new state.
        if (released) released(v, b, m, x, y);
        canvasOverlay->update();
    };
    // Key events go to the view that has the focus, while tooltip and menu events go to its
    // viewport, hence two hooks.
    new EventHook(canvasView, [this](QEvent *e) {
        if (e->type() != QEvent::KeyPress) return false;
        // Esc gives up a wire whose first pin is waiting.
        if (static_cast<QKeyEvent *>(e)->key() != Qt::Key_Escape || m_editing.pendingCount() == 0)
            return false;
        m_editing.forgetPendingPins();
        canvasOverlay->update();
        // Esc is swallowed just when it gave up a waiting pin; otherwise the canvas view receives
        // it as usual.
        return true;
    });

    // The timer is not started here: canvasToolTip starts it when a pin's tip appears, and
    // refreshProbe stops it.
    probeTimer = new QTimer(this);
    probeTimer->setObjectName(QStringLiteral("probeTimer"));
    probeTimer->setInterval(kProbeRefreshMs);
    connect(probeTimer, &QTimer::timeout, this, [this] { refreshProbe(); });
    new EventHook(viewport, [this](QEvent *e) {
        if (e->type() == QEvent::ToolTip) {
            auto *h = static_cast<QHelpEvent *>(e);
            // canvasToolTip returns true on each of its paths, so Qt's default tooltip handling
            // does not run for the canvas.
            return canvasToolTip(h->pos(), h->globalPos());
        }
        if (e->type() == QEvent::ContextMenu) {
            auto *c = static_cast<QContextMenuEvent *>(e);
            openCanvasMenu(c->pos(), c->globalPos());
            return true;
        }
        return false;
    });

    paletteDrag = new PaletteDrag(partPalette, viewport);
    paletteDrag->onHover = [this](int slot, QPoint client, bool over) {
        // No outline is drawn without a slot, away from the canvas, or for a slot that already has
        // its part. The test for a negative slot comes first, so the circuit is not asked about
        // one.
        if (slot < 0 || !over || m_sim.circuit().slot(slot)) {
            canvasOverlay->setDropOutline(QRect());
            return;
        }
        const PartClassInfo &info = classInfo(PaletteItems[slot].cls);
        // The outline is in screen pixels, centred on the pointer. A part of 40 by 30 at zoom 2
        // gives 80 by 60, so with the pointer at (100, 100) the rectangle starts at (60, 70).
        const QSize size = QSize(info.width, info.height) * canvasView->zoom();
        canvasOverlay->setDropOutline(
            QRect(client - QPoint(size.width() / 2, size.height() / 2), size));
    };
    paletteDrag->onDrop = [this](int slot, QPoint client) {
        // A filled slot places nothing, as its click does.
        if (m_sim.circuit().slot(slot)) return;
        // Making the part and moving it to the drop point fall into one action, so a single undo
        // takes both back. If no part comes back, placeNewPart does nothing and the action is
        // still closed.
        beginEdit();
        placeNewPart(m_sim.circuit().paletteItemClick(slot), &client);
        endEdit();
    };
}

// --------------------------------------------------------------- placing

void MainWindow::placeNewPart(Part *part, const QPoint *dropClient) {
    if (!part) return;
    // With a drop point the part is centred there; without one, a free place is looked for in the
    // visible area.
    if (dropClient) {
        placeCentredAt(m_sim.circuit(), part, corePoint(canvasView->clientToCanvas(*dropClient)));
        return;
    }
    // Both viewport corners are converted, so the rectangle covers what is on screen at the
    // present scroll and zoom. bottomRight() is the last pixel inside, which is also how QRect
    // reads its second corner: a width of 300 runs from 0 to 299.
    const QRect visible(canvasView->clientToCanvas(QPoint(0, 0)),
                        canvasView->clientToCanvas(canvasView->viewport()->rect().bottomRight()));
    placeWhereFree(m_sim.circuit(), part, coreRect(visible));
}

// ------------------------------------------------------------ pin probe

bool MainWindow::canvasToolTip(QPoint client, QPoint global) {
    // A pin is tried before the body. Its position is kept in both coordinate systems, because
    // refreshProbe looks the pin up by the one and shows the tip at the other.
    if (CanvasObject *pin = m_editing.pinAtPoint(corePoint(client))) {
        m_probeClient = client;
        m_probeGlobal = global;
        // The tip stays while the pointer is inside the given rectangle. For a pin met at (50, 50)
        // that is 9 by 9 pixels, from 46 to 54 in both directions.
        QToolTip::showText(global, qtText(describePin(m_sim.circuit(), pin)),
                           canvasView->viewport(),
                           QRect(client - QPoint(kProbeReach, kProbeReach),
                                 QSize(2 * kProbeReach + 1, 2 * kProbeReach + 1)));
        // Refreshed from a timer of its own while it shows: the tick pays nothing.
        probeTimer->start();
        return true;
    }
    // A part's tip has no live values. If the timer went on, refreshProbe could put the previous
    // pin's text over this tip.
    probeTimer->stop();
    CanvasObject *o = canvasView->objectAtPoint(client.x(), client.y());
    const Part *part = o ? m_sim.circuit().partOfBody(o) : nullptr;
    if (!part) {
        QToolTip::hideText();
        return true;
    }
    // The slot can be negative, so it is tested before it is used as an index: the part's own name
    // then replaces the palette caption, and PaletteItems is not read. The tip's rectangle is the
    // body's bounds in client coordinates, so it lasts while the pointer is on the part.
    const int slot = m_sim.circuit().slotOf(part);
    QToolTip::showText(
        global,
        QStringLiteral("%1\n%2").arg(
            slot >= 0 ? partPalette->itemCaption(slot) : qtText(part->name),
            partDescription(part->kind, slot >= 0 && PaletteItems[slot].normallyClosed)),
        canvasView->viewport(),
        QRect(canvasView->canvasToClient(qtPoint(o->boundsRect().topLeft())),
              canvasView->canvasToClient(qtPoint(o->boundsRect().bottomRight()))));
    return true;
}

void MainWindow::refreshProbe() {
    // The pin is looked up again from the remembered point on each tick, not kept as a pointer,
    // because its part may have been moved or deleted in between.
    const CanvasObject *pin =
        QToolTip::isVisible() ? m_editing.pinAtPoint(corePoint(m_probeClient)) : nullptr;
    // The distance is the sum of both offsets, with a limit of 8: a pointer 5 across and 3 down
    // still counts as being on the pin, 5 across and 4 down does not.
    const QPoint pointer = canvasView->viewport()->mapFromGlobal(QCursor::pos());
    // The pointer went elsewhere, or the part under it did.
    if (!pin || (pointer - m_probeClient).manhattanLength() > 2 * kProbeReach) {
        // Stopping the timer ends the updates without hiding the tip; QToolTip takes it down by
        // its own rules.
        probeTimer->stop();
        return;
    }
    // The first global point is used again, so the tip keeps its place while its text changes.
    QToolTip::showText(m_probeGlobal, qtText(describePin(m_sim.circuit(), pin)),
                       canvasView->viewport(),
                       QRect(m_probeClient - QPoint(kProbeReach, kProbeReach),
                             QSize(2 * kProbeReach + 1, 2 * kProbeReach + 1)));
}

// ----------------------------------------------------------------- menus

QMenu *MainWindow::openCanvasMenu(QPoint client, QPoint global) {
    // The menu deletes itself on closing, so a caller may use the returned pointer just while the
    // menu is open.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("canvasMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    Circuit &circuit = m_sim.circuit();

    // A part: its body, or one of its pins.
    const HitResult hit = canvasView->Interaction().hitTestAt(corePoint(client));
    // What was clicked is settled in a fixed order: a pin, a body, a knob, then a wire. A wire is
    // considered just when no part was found, so a pin with a wire on it brings up the part's
    // menu.
    Part *part = nullptr;
    if (CanvasObject *pin = m_editing.pinAtPoint(corePoint(client))) {
        part = pin->record ? pin->record->owner : nullptr;
    } else if (hit.object && (hit.code & HitOnObject)) {
        part = circuit.partOfBody(hit.object);
    }
    // The potentiometer's knob and its track belong to the part, not the wiring.
    if (!part && hit.object && hit.object->knobParent)
        part = circuit.partOfBody(hit.object->knobParent);
    Wire *wire = !part && (hit.code & HitConnectionMask) ? hit.connection : nullptr;
    // Looks for an object that has the hit wire as its track. Once found, the part takes over and
    // clearing `wire` ends the loop. If that object has no knobParent, neither is left and the
    // general canvas menu opens.
    for (int i = 0; wire && i < m_sim.canvas().objectCount(); ++i) {
        const CanvasObject *knob = m_sim.canvas().objectAt(i);
        if (knob->knobTrack != wire) continue;
        part = knob->knobParent ? circuit.partOfBody(knob->knobParent) : nullptr;
        wire = nullptr;
    }

    if (part) {
        const PendingWindow window = instrumentWindowOf(part);
        if (window != WindowNone) {
            menu->addAction(QStringLiteral("打开窗口"), this, [this, part, window] {
                // The menu doesn't block, so the part may have left the circuit before this entry
                // is chosen. The same check guards the delete entry below.
                if (m_sim.circuit().indexOfPart(part) < 0) return;
                // Uses the same pending-window path as a click, but opens the window at once
                // instead of waiting out the double-click time.
                m_pendingWindow = window;
                openPendingWindow();
            });
            menu->addSeparator();
        }
        menu->addAction(QStringLiteral("删除"), this, [this, part] {
            if (m_sim.circuit().indexOfPart(part) < 0) return;
            beginEdit();
            // deletePart returns the kind of window that belonged to the part, which is what has
            // to be hidden.
            hideInstrumentWindow(m_editing.deletePart(part));
            endEdit();
        });
    } else if (wire) {
        // An action group is exclusive by default, so one style at a time is ticked. The menu is
        // its parent, so both go together.
        auto *group = new QActionGroup(menu);
        const std::pair<const char *, int> styles[] = {
            {"直线", 0}, {"肘形水平", 1}, {"肘形垂直", 2}};
        for (const auto &[text, radio] : styles) {
            // `radio` comes from a structured binding, which C++17 does not let a lambda capture
            // by its plain name, so it is copied with an initialiser.
            QAction *a =
                menu->addAction(QString::fromUtf8(text), this, [this, wire, radio = radio] {
                    if (!canvasHolds(m_sim.canvas(), wire)) return;
                    beginEdit();
                    // Goes through the same function as the wire dialog's answer, so the menu and
                    // the dialog change a wire alike; the edit around it makes it one undo step.
                    m_editing.applyWireDialog(wire, Editing::WireDialogAnswer::Restyle, radio);
                    endEdit();
                });
            a->setCheckable(true);
            // The wire's present style is turned back into a radio number, which decides the entry
            // that starts ticked.
            a->setChecked(Editing::radioForStyle(wire->style()) == radio);
            group->addAction(a);
        }
        menu->addSeparator();
        menu->addAction(QStringLiteral("删除"), this, [this, wire] {
            if (!canvasHolds(m_sim.canvas(), wire)) return;
            beginEdit();
            // Deleting uses no style, so -1 is passed in place of a radio number.
            m_editing.applyWireDialog(wire, Editing::WireDialogAnswer::Delete, -1);
            endEdit();
        });
    } else {
        // These entries are not wrapped in beginEdit and endEdit: they concern the selection, the
        // view and a file, not the circuit.
        menu->addAction(QStringLiteral("全选"), canvasView, [this] { selectAll(); });
        menu->addAction(QStringLiteral("适合窗口"), canvasView,
                        [this] { canvasView->fitToWindow(); });
        menu->addSeparator();
        menu->addAction(QStringLiteral("导出图片"), this, [this] { exportPicture(); });
    }
    // Not exec(): no nested event loop, and a test can reach the open menu.
    menu->popup(global);
    return menu;
}

// ---------------------------------------------------------------- export

bool MainWindow::exportPicture() {
    // Returns true when the picture has been written, and false on a cancelled dialog, an empty
    // path or a failed export; the last one also shows a message.
    QString path;
    // When this function is set it supplies the path by itself, and neither the dialog nor the
    // remembered folder is used.
    if (choosePictureFile) {
        path = choosePictureFile();
    } else {
        std::unique_ptr<QSettings> settings(dialog_folders::openPreferences());
        QFileDialog d(this, QStringLiteral("导出图片"),
                      dialog_folders::startFolder(*settings, dialog_folders::Purpose::Save),
                      QStringLiteral("PNG 图片 (*.png);;SVG 图片 (*.svg)"));
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setDefaultSuffix(QStringLiteral("png"));
        // The default suffix is added to a name typed without one, so it has to follow the chosen
        // filter: "plan" becomes plan.svg under the SVG filter and plan.png under the other. The
        // match relies on the lower-case "svg" in the filter's pattern.
        connect(&d, &QFileDialog::filterSelected, &d, [&d](const QString &filter) {
            d.setDefaultSuffix(filter.contains(QStringLiteral("svg")) ? QStringLiteral("svg")
                                                                      : QStringLiteral("png"));
        });
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
        path = d.selectedFiles().first();
        // The folder is remembered before the export is tried, so the next dialog starts there
        // even if writing fails.
        dialog_folders::remember(*settings, path);
    }
    if (path.isEmpty()) return false;
    QString error;
    if (!canvas_export::exportPicture(*canvasView, path, &error)) {
        // The exporter's error text is translated before it is shown, together with the path that
        // was tried.
        QMessageBox::critical(
            this, applicationTitle(),
            QStringLiteral("无法导出图片%1：\n%2").arg(path, chinese_reasons::translate(error)));
        return false;
    }
    return true;
}
