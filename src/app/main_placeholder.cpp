// Stand-in for the simulator's window until the main window exists: shows an
// empty window with the application title so that `make run` always starts.
#include <QApplication>
#include <QLabel>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("欢迎使用云岫软件"));
    label.setAlignment(Qt::AlignCenter);
    label.setWindowTitle(QStringLiteral("云岫单片机仿真 V2.0版"));
    label.resize(828, 589);
    label.show();
    return app.exec();
}
