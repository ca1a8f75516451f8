// The simulator's window. Creates the main window, then the wire style dialog,
// the delete dialog and the two instrument windows, all hidden but the first.
#include "basic/sound_board.h"
#include "dialogs/form_shanchu.h"
#include "dialogs/form_xian.h"
#include "fluid_output.h"
#include "instruments/scope_window.h"
#include "mainwindow/main_window.h"
#include "midi/midigen.h"
#include "render/render_style.h"
#include "talking_clock_thread.h"

#include <QApplication>
#include <QTimer>

#include <memory>

namespace {
// The sound back ends: one synthesiser output for notes and clips, the note
// generator, the talking-clock thread, and the board the statements reach.
struct LiveSound {
    FluidSoundOutput out;
    TMidiGen MidiGen1{&out};
    JvThreadClock JvThreadClock1{out};
    SoundBoard board{MidiGen1, out, JvThreadClock1, QCoreApplication::applicationDirPath()};
    LiveSound() { MidiGen1.SetSustain(true); }
    // A clip still playing would keep a speaking thread waiting for its end.
    ~LiveSound() { out.cutClip(); }
};
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(TFormVEVuza::applicationTitle());
    render::installFontSubstitutions();

    std::unique_ptr<LiveSound> sound; // outlives the window, which detaches from it
    TFormVEVuza FormVEVuza;
    TFormXian FormXian(&FormVEVuza);
    TFormShanChu FormShanChu(&FormVEVuza);
    TFormOScopes FormOScopes(FormVEVuza.simulator());
    TFormAudioas FormAudioas(FormVEVuza.simulator());
    FormVEVuza.setSecondaryWindows(&FormXian, &FormShanChu, &FormOScopes, &FormAudioas);
    FormVEVuza.show();
    // Loading the SoundFont takes a moment: do it once the window is up.
    QTimer::singleShot(0, &FormVEVuza, [&] {
        sound = std::make_unique<LiveSound>();
        FormVEVuza.simulator().setSound(&sound->board);
    });
    const int rc = app.exec();
    FormVEVuza.simulator().setSound(nullptr);
    return rc;
}
