/*
 * Picks the folder a file dialog opens in and keeps the folder of the last chosen file under one
 * settings key. remember writes that key and startFolder reads it back, so both need the same
 * settings store. The examples lookup stands apart and only probes the disk around the program's
 * folder.
 */
#include "mainwindow/dialog_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
const QString kKey = QStringLiteral("dialogs/lastFolder");

bool holdsExamples(const QDir &dir) {
    return dir.exists() && !dir.entryList({QStringLiteral("*.dps")}, QDir::Files).isEmpty();
}
} // namespace

namespace dialog_folders {

// The object has no parent, so the caller owns it and must delete it.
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
    // cdUp comes before each look: from /src/build/bin the first try is /src/build/examples, then
    // /src/examples. It fails at the root, which ends the climb early.
    for (int i = 0; i < 5 && up.cdUp(); ++i) {
        const QDir d(up.filePath(QStringLiteral("examples")));
        if (holdsExamples(d)) return d.canonicalPath();
    }
    return QString();
}

QString documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString startFolder(QSettings &settings, Purpose purpose) {
    const QString last = settings.value(kKey).toString();
    const QFileInfo info(last);
    if (!last.isEmpty() && info.isDir() && (purpose == Purpose::Open || info.isWritable()))
        return last;
    return documentsFolder();
}

void remember(QSettings &settings, const QString &chosenFile) {
    if (chosenFile.isEmpty()) return;
    settings.setValue(kKey, QFileInfo(chosenFile).absolutePath());
}

} // namespace dialog_folders
