// The simulator's window. Creates the main window, then the wire style dialog,
// the delete dialog and the two instrument windows, all hidden but the first.
#include "basic/sound_board.h"
#include "data_folder.h"
#include "dialogs/delete_part_dialog.h"
#include "dialogs/wire_style_dialog.h"
#include "fluid_output.h"
#include "instruments/scope_window.h"
#include "mainwindow/autosave.h"
#include "mainwindow/chinese_reasons.h"
#include "mainwindow/dialog_folders.h"
#include "mainwindow/main_window.h"
#include "mainwindow/run_controller.h"
#include "midi/note_generator.h"
#include "qt_basic_types.h"
#include "qt_core_types.h"
#include "render/render_style.h"
#include "talking_clock_worker.h"

#include <QApplication>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <memory>

namespace {
// The sound back ends: one synthesiser output for notes and clips, the note
// generator, the talking-clock thread, and the board the statements reach.
struct LiveSound {
    FluidSoundOutput out;
    NoteGenerator noteGenerator{&out};
    TalkingClockWorker talkingClock{out};
    SoundBoard board{noteGenerator, out, talkingClock, voiceFilesIn(programDataFolder())};
    LiveSound() {
        noteGenerator.setSustain(true);
        // A PLAY wait ends with its tune even when the sound server does not.
        noteGenerator.setWallClock(&OutputLink::nowMs);
        // Without a sound server a tune still takes its time, silently.
        board.setWallClock(&OutputLink::nowMs);
    }
    // A clip still playing would keep a speaking thread waiting for its end.
    ~LiveSound() { out.cutClip(); }
};

// `vevuza [CIRCUIT.dps] [PROGRAM.txt]`, in either order: a .dps file is the
// circuit, anything else the program (a double click on a .dps passes one path).
// Made absolute now, because the window moves the current folder at start-up.
struct FilesToOpen {
    QString circuit, program;
};
FilesToOpen filesOnCommandLine(const QStringList &args) {
    FilesToOpen f;
    for (const QString &a : args) {
        if (a.startsWith(u'-')) continue;
        QString &slot = DocumentState::hasDocumentExtension(stdText(a)) ? f.circuit : f.program;
        if (slot.isEmpty()) slot = QFileInfo(a).absoluteFilePath();
    }
    return f;
}
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(MainWindow::applicationTitle());
    // Lets the desktop match the window to the installed menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vevuza.Vevuza"));
    render::installFontSubstitutions();
    // The file dialogs' and standard buttons' own texts in Chinese.
    chinese_reasons::installToolkitTranslation(app);
    const FilesToOpen files = filesOnCommandLine(app.arguments().mid(1));

    std::unique_ptr<LiveSound> sound; // outlives the window, which detaches from it
    // Outlives the window, which keeps the chosen speed in it.
    std::unique_ptr<QSettings> preferences(dialog_folders::openPreferences());
    MainWindow mainWindow;
    WireStyleDialog wireStyleDialog(&mainWindow);
    DeletePartDialog deletePartDialog(&mainWindow);
    OscilloscopeWindow oscilloscopeWindow(mainWindow.simulator());
    AudioAnalyserWindow audioAnalyserWindow(mainWindow.simulator());
    mainWindow.setSecondaryWindows(&wireStyleDialog, &deletePartDialog, &oscilloscopeWindow,
                                   &audioAnalyserWindow);
    mainWindow.runControl().rememberTickRateIn(preferences.get());
    mainWindow.show();
    // The circuit first: loading it empties the program editor.
    QTimer::singleShot(0, &mainWindow, [&] {
        if (!files.circuit.isEmpty()) mainWindow.document().loadFrom(stdText(files.circuit));
        if (!files.program.isEmpty()) mainWindow.document().loadProgramFrom(stdText(files.program));
    });
    // Work left by a crash is offered once the welcome banner has gone.
    QObject::connect(
        &mainWindow.runControl(), &RunController::calibrated, &mainWindow,
        [&] { mainWindow.autosave().offerRecovery(); }, Qt::SingleShotConnection);
    // Loading the SoundFont takes a moment: do it once the window is up.
    QTimer::singleShot(0, &mainWindow, [&] {
        sound = std::make_unique<LiveSound>();
        mainWindow.simulator().setSound(&sound->board);
    });
    const int rc = app.exec();
    mainWindow.simulator().setSound(nullptr);
    return rc;
}
