// The file dialogs start in the shipped examples the first time, then in the
// folder last used, also after a restart.
#include "mainwindow/dialog_folders.h"
#include "mainwindow/window_document_ui.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {
// Answers the next file dialog: notes the folder it opened in, picks `file`.
void answerDialog(QString *openedIn, const QString &file) {
    QTimer::singleShot(20, [=] {
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!d) {
            answerDialog(openedIn, file);
            return;
        }
        *openedIn = QDir(d->directory()).canonicalPath();
        if (file.isEmpty()) {
            d->reject();
            return;
        }
        d->selectFile(file);
        static_cast<QDialog *>(d)->accept(); // public there, and still the dialog's own
    });
}

QString canonical(const QString &path) {
    return QDir(path).canonicalPath();
}
} // namespace

class TestDialogFolders : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private Q_SLOTS:
    void examplesAreFoundFromTheBuildTree() {
        QCOMPARE(dialog_folders::examplesFolder(QCoreApplication::applicationDirPath()),
                 canonical(QStringLiteral(VEVUZA_SOURCE_DIR "/examples")));
        QVERIFY(dialog_folders::examplesFolder(dir.path()).isEmpty() ||
                !dialog_folders::examplesFolder(dir.path()).startsWith(dir.path()));
    }

    void lastFolderIsRemembered() {
        QSettings settings(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        const QString work = dir.filePath(QStringLiteral("作业"));
        QVERIFY(QDir().mkpath(work));
        const QString circuit = work + QStringLiteral("/a.dps");
        QFile f(circuit);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        QString openedIn;
        {
            QWidget parent;
            WindowDocumentUi ui(&parent, &settings);
            answerDialog(&openedIn, circuit);
            QCOMPARE(ui.chooseDocumentToOpen(), circuit);
            QCOMPARE(openedIn, canonical(QStringLiteral(VEVUZA_SOURCE_DIR "/examples")));
            // The next dialog, for programs too, starts where the last one ended.
            answerDialog(&openedIn, QString());
            QCOMPARE(ui.chooseProgramToSave(), QString());
            QCOMPARE(openedIn, canonical(work));
        }
        // A restart reads the same preferences.
        QSettings again(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        QWidget parent;
        WindowDocumentUi ui(&parent, &again);
        answerDialog(&openedIn, QString());
        QCOMPARE(ui.chooseDocumentToSave(), QString());
        QCOMPARE(openedIn, canonical(work));
        // A folder that went away falls back to the examples.
        QVERIFY(QDir(work).removeRecursively());
        answerDialog(&openedIn, QString());
        ui.chooseDocumentToOpen();
        QCOMPARE(openedIn, canonical(QStringLiteral(VEVUZA_SOURCE_DIR "/examples")));
    }
};

QTEST_MAIN(TestDialogFolders)
#include "tst_dialog_folders.moc"
