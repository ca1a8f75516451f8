#include "mainwindow/dialog_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
const QString kKey = QStringLiteral("dialogs/lastFolder");

bool holdsExamples(const QDir &dir) {
    return dir.exists() && !dir.entryList({QStringLiteral("*.dps")}, QDir::Files).isEmpty();
}
} // namespace

namespace dialog_folders {

QSettings *openPreferences() {
    return new QSettings(QStringLiteral("vevuza"), QStringLiteral("vevuza"));
}

QString examplesFolder(const QString &programFolder) {
    const QDir program(programFolder);
    for (const QString &candidate :
         {QStringLiteral("examples"), QStringLiteral("../share/vevuza/examples")}) {
        const QDir d(program.filePath(candidate));
        if (holdsExamples(d)) return d.canonicalPath();
    }
    // A build tree: the program sits a few folders below the sources.
    QDir up(programFolder);
    for (int i = 0; i < 5 && up.cdUp(); ++i) {
        const QDir d(up.filePath(QStringLiteral("examples")));
        if (holdsExamples(d)) return d.canonicalPath();
    }
    return QString();
}

QString startFolder(QSettings &settings, const QString &programFolder) {
    const QString last = settings.value(kKey).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    const QString examples = examplesFolder(programFolder);
    return examples.isEmpty() ? QDir::homePath() : examples;
}

void remember(QSettings &settings, const QString &chosenFile) {
    if (chosenFile.isEmpty()) return;
    settings.setValue(kKey, QFileInfo(chosenFile).absolutePath());
}

} // namespace dialog_folders
