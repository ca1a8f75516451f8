// The file dialogs start in the user's documents folder the first time, then
// in the folder last used, also after a restart; never in the working folder.
#include "circuit_fixture.h"
#include "instruments/scope_window.h"
#include "mainwindow/dialog_folders.h"
#include "mainwindow/main_window.h"
#include "mainwindow/window_document_ui.h"
#include "qt_core_types.h"
#include "window_widgets.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace {
// Answers the next file dialog: notes the folder it opened in, picks `file`.
void answerDialog(QString *openedIn, const QString &file) {
    QTimer::singleShot(20, [=] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            *openedIn = box->text(); // shown in the comparison that fails
            box->done(0);
            return;
        }
        auto *d = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!d) {
            answerDialog(openedIn, file);
            return;
        }
        *openedIn = QDir(d->directory()).canonicalPath();
        if (d->acceptMode() == QFileDialog::AcceptOpen) {
            // The shipped examples stand in the dialog's side bar.
            const QUrl examples = QUrl::fromLocalFile(
                QDir(QStringLiteral(VEVUZA_SOURCE_DIR "/examples")).canonicalPath());
            if (!d->sidebarUrls().contains(examples)) *openedIn = QStringLiteral("no examples");
        }
        if (file.isEmpty()) {
            d->reject();
            return;
        }
        d->selectFile(file);
        static_cast<QDialog *>(d)->accept(); // public there, and still the dialog's own
        // What the choice leads to (an empty recording's notice) is closed too.
        QTimer::singleShot(20, [] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->done(0);
        });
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

    void initTestCase() {
        // The window's own preferences go to a test folder, not the user's.
        QStandardPaths::setTestModeEnabled(true);
        dialog_folders::openPreferences()->clear();
    }

    void lastFolderIsRemembered() {
        // The working folder is the program's own (/usr/bin when installed):
        // no dialog may start there.
        QDir::setCurrent(QCoreApplication::applicationDirPath());
        QSettings settings(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        const QString work = dir.filePath(QStringLiteral("作业"));
        QVERIFY(QDir().mkpath(work));
        const QString circuit = work + QStringLiteral("/a.dps");
        QFile f(circuit);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QString documents = canonical(dialog_folders::documentsFolder());
        QVERIFY(documents != canonical(QDir::currentPath()));

        QString openedIn;
        {
            QWidget parent;
            WindowDocumentUi ui(&parent, &settings);
            answerDialog(&openedIn, circuit);
            QCOMPARE(qtText(ui.chooseDocumentToOpen()), circuit);
            QCOMPARE(openedIn, documents);
            // The next dialog, for programs too, starts where the last one ended.
            answerDialog(&openedIn, QString());
            QCOMPARE(qtText(ui.chooseProgramToSave()), QString());
            QCOMPARE(openedIn, canonical(work));
        }
        // A restart reads the same preferences.
        QSettings again(dir.filePath(QStringLiteral("prefs.ini")), QSettings::IniFormat);
        QWidget parent;
        WindowDocumentUi ui(&parent, &again);
        answerDialog(&openedIn, QString());
        QCOMPARE(qtText(ui.chooseDocumentToSave()), QString());
        QCOMPARE(openedIn, canonical(work));
        // A folder that cannot be written (the shipped examples) is still where
        // an open starts, but a save starts in the documents folder.
        QVERIFY(QFile::setPermissions(work, QFile::ReadOwner | QFile::ExeOwner));
        if (!QFileInfo(work).isWritable()) {
            answerDialog(&openedIn, QString());
            ui.chooseDocumentToSave();
            QCOMPARE(openedIn, documents);
            answerDialog(&openedIn, QString());
            ui.chooseDocumentToOpen();
            QCOMPARE(openedIn, canonical(work));
        }
        QVERIFY(
            QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // A folder that went away falls back to the documents folder.
        QVERIFY(QDir(work).removeRecursively());
        answerDialog(&openedIn, QString());
        ui.chooseDocumentToOpen();
        QCOMPARE(openedIn, documents);
    }

    // The scope's and the canvas picture's exports start in the folder last
    // used by any of the window's dialogs, not in the working folder.
    void exportsShareTheLastFolder() {
        QDir::setCurrent(QCoreApplication::applicationDirPath());
        const QString chosen = dir.filePath(QStringLiteral("导出"));
        QVERIFY(QDir().mkpath(chosen));
        dialog_folders::remember(*std::unique_ptr<QSettings>(dialog_folders::openPreferences()),
                                 chosen + QStringLiteral("/x.dps"));
        ManualClock clock;
        MainWindow main(&clock);
        OscilloscopeWindow scope(main.simulator());
        scope.show();
        QString openedIn;
        answerDialog(&openedIn, QString());
        scope.exportButton->menu()->actions().at(0)->trigger();
        QCOMPARE(openedIn, canonical(chosen));

        answerDialog(&openedIn, QString());
        main.canvasTools().exportPicture();
        QCOMPARE(openedIn, canonical(chosen));
        main.simulator().circuit().removeAll();
    }
};

QTEST_MAIN(TestDialogFolders)
#include "tst_dialog_folders.moc"
