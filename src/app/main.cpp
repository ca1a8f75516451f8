// The simulator's window. Creates the main window, then the wire style dialog,
// the delete dialog and the two instrument windows, all hidden but the first.
#include "dialogs/form_shanchu.h"
#include "dialogs/form_xian.h"
#include "mainwindow/main_window.h"
#include "render/render_style.h"

#include <QApplication>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(TFormVEVuza::applicationTitle());
    render::installFontSubstitutions();

    TFormVEVuza FormVEVuza;
    TFormXian FormXian(&FormVEVuza);
    TFormShanChu FormShanChu(&FormVEVuza);
    QWidget FormOScopes;
    FormOScopes.setWindowTitle(QStringLiteral("示波器"));
    FormOScopes.resize(696, 480);
    QWidget FormAudioas;
    FormAudioas.setWindowTitle(QStringLiteral("单通道示波器"));
    FormAudioas.resize(696, 480);
    FormVEVuza.setSecondaryWindows(&FormXian, &FormShanChu, &FormOScopes, &FormAudioas);
    FormVEVuza.show();
    return app.exec();
}
