// The simulator's window. Creates the main window, then the wire style dialog,
// the delete dialog and the two instrument windows, all hidden but the first.
#include "basic/sound_board.h"
#include "dialogs/delete_part_dialog.h"
#include "dialogs/wire_style_dialog.h"
#include "fluid_output.h"
#include "instruments/scope_window.h"
#include "mainwindow/main_window.h"
#include "midi/note_generator.h"
#include "render/render_style.h"
#include "talking_clock_worker.h"

#include <QApplication>
#include <QTimer>

#include <memory>

namespace {
// The sound back ends: one synthesiser output for notes and clips, the note
// generator, the talking-clock thread, and the board the statements reach.
struct LiveSound {
    FluidSoundOutput out;
    NoteGenerator noteGenerator{&out};
    TalkingClockWorker talkingClock{out};
    SoundBoard board{noteGenerator, out, talkingClock, QCoreApplication::applicationDirPath()};
    LiveSound() {
        noteGenerator.SetSustain(true);
        // A PLAY wait ends with its tune even when the sound server does not.
        noteGenerator.SetWallClock(&OutputLink::nowMs);
    }
    // A clip still playing would keep a speaking thread waiting for its end.
    ~LiveSound() { out.cutClip(); }
};
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(MainWindow::applicationTitle());
    render::installFontSubstitutions();

    std::unique_ptr<LiveSound> sound; // outlives the window, which detaches from it
    MainWindow mainWindow;
    WireStyleDialog wireStyleDialog(&mainWindow);
    DeletePartDialog deletePartDialog(&mainWindow);
    OscilloscopeWindow oscilloscopeWindow(mainWindow.simulator());
    AudioAnalyserWindow audioAnalyserWindow(mainWindow.simulator());
    mainWindow.setSecondaryWindows(&wireStyleDialog, &deletePartDialog, &oscilloscopeWindow,
                                   &audioAnalyserWindow);
    mainWindow.show();
    // Loading the SoundFont takes a moment: do it once the window is up.
    QTimer::singleShot(0, &mainWindow, [&] {
        sound = std::make_unique<LiveSound>();
        mainWindow.simulator().setSound(&sound->board);
    });
    const int rc = app.exec();
    mainWindow.simulator().setSound(nullptr);
    return rc;
}
