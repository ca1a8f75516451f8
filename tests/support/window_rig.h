#pragma once
// The main window with its dialogs and stand-in instrument windows, for UI
// tests that drive it with real events. Header only: the support library links
// the core alone.

#include "canvas/canvas_view.h"
#include "circuit_fixture.h"
#include "dialog_answers.h"
#include "dialogs/delete_part_dialog.h"
#include "dialogs/wire_style_dialog.h"
#include "mainwindow/main_window.h"
#include "qt_core_types.h"
#include "window_widgets.h"

#include <QTest>

#include <memory>

// Document questions answered "no" (and counted), dialogs cancelled, except
// the file names given for saving and opening.
class QuietUi : public DocumentUi {
public:
    QString saveTo, openFrom;
    int questions = 0;
    Answer askSaveChanges(const std::string &, const std::string &) override {
        ++questions;
        return Answer::No;
    }
    std::string chooseDocumentToOpen() override { return stdText(openFrom); }
    std::string chooseDocumentToSave() override { return stdText(saveTo); }
    std::string chooseProgramToOpen() override { return {}; }
    std::string chooseProgramToSave() override { return stdText(saveTo); }
    void showError(const std::string &) override {}
    void showNotice(const std::string &) override {}
};

struct WindowRig {
    QuietUi ui;
    ManualClock clock;
    std::unique_ptr<MainWindow> w;
    std::unique_ptr<WireStyleDialog> wireStyle;
    std::unique_ptr<DeletePartDialog> deletePart;
    std::unique_ptr<QWidget> scopes = std::make_unique<QWidget>();
    std::unique_ptr<QWidget> audio = std::make_unique<QWidget>();
    DialogAnswers dialogs; // cancels unless told otherwise

    // Shown, calibrated, dialogs cancelled.
    bool open() {
        w = std::make_unique<MainWindow>(&clock, &ui);
        wireStyle = std::make_unique<WireStyleDialog>(w.get());
        deletePart = std::make_unique<DeletePartDialog>(w.get());
        w->setSecondaryWindows(wireStyle.get(), deletePart.get(), scopes.get(), audio.get());
        dialogs.asked.clear();
        dialogs.answer = 2;
        dialogs.answering = true;
        dialogs.watch(wireStyle.get());
        dialogs.watch(deletePart.get());
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) return false;
        w->runControl().calibrationTimeout();
        return true;
    }
    void close() {
        if (!w) return;
        w->simulator().circuit().removeAll(); // nothing to ask at close
        wireStyle.reset();                    // children of the window: go before it
        deletePart.reset();
        w.reset();
    }

    QWidget *view() const { return canvasView(w)->viewport(); }
    Circuit &circuit() { return w->simulator().circuit(); }
    QPoint client(const CanvasObject *o, int dx = 0, int dy = 0) const {
        return qtPoint(
            w->simulator().canvas().canvasToClient(Point(o->left() + dx, o->top() + dy)));
    }
};
