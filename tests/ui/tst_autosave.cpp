// Autosave and recovery seen from the window: what a session leaves behind is
// offered at the next start, restored as unsaved work, and removed by a save or
// a clean exit; a damaged copy is reported and set aside.
#include "circuit_fixture.h"
#include "document/dps_writer.h"
#include "mainwindow/autosave.h"
#include "mainwindow/main_window.h"
#include "qt_core_types.h"
#include "render/render_style.h"
#include "window_rig.h"
#include "window_widgets.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
const QStringList program = {"0 REM \"VAREDUD\"", "10 REM \"DDRB 1\"", "20 REM \"PORTB 1\""};

// The work of a session that ended without cleaning up, as a kill leaves it.
RecoverySet leftoverWork(const QString &documentPath) {
    Simulator sim;
    Part *mcu = place(sim.circuit(), "单片机MCU");
    Part *led = place(sim.circuit(), "发光二极管LED3");
    sim.circuit().movePartTo(led->body, 300, 40);
    wireMcu(sim.circuit(), 13, led, 0);
    Q_UNUSED(mcu);
    RecoverySet s;
    s.circuit = QByteArray::fromStdString(writeDocument(sim.circuit()));
    s.program = program;
    s.documentPath = documentPath;
    s.savedAt = QDateTime::currentDateTime();
    return s;
}
// Answers the save question from a script and keeps what it was asked.
struct AnsweringUi : QuietUi {
    QList<Answer> answers;
    QStringList texts;
    Answer askSaveChanges(const std::string &text, const std::string &title) override {
        texts << qtText(text);
        QuietUi::askSaveChanges(text, title);
        return answers.isEmpty() ? Answer::Cancel : answers.takeFirst();
    }
    QString programTo; // the program's save dialog; the circuit's when empty
    std::string chooseProgramToSave() override {
        return stdText(programTo.isEmpty() ? saveTo : programTo);
    }
};

const QString ProgramQuestion = QStringLiteral("VAREDUD程序的内容已经被更改,\r\n是否保存更改?");
} // namespace

class TestAutosave : public QObject {
    Q_OBJECT

    AnsweringUi ui;
    ManualClock clock;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MainWindow> w;
    QStringList asked, problems;
    bool restoreAnswer = true;

    QString folder() const { return dir->filePath(QStringLiteral("recovery")); }
    // A fresh start of the window, pointed at the test's recovery folder.
    void start() {
        w = std::make_unique<MainWindow>(&clock, &ui);
        w->autosave().setFolder(folder());
        w->autosave().askRestore = [this](const QString &text) {
            asked << text;
            return restoreAnswer;
        };
        w->autosave().showProblem = [this](const QString &text) { problems << text; };
    }
    void leaveBehind(const RecoverySet &s) {
        RecoveryFolder ended(folder());
        QVERIFY(ended.write(s));
    } // its lock goes with it, as with a killed process
    QStringList copies() const {
        return QDir(folder()).entryList({QStringLiteral("*.recovery")}, QDir::Files);
    }

private Q_SLOTS:
    void initTestCase() { render::installFontSubstitutions(); }
    void init() {
        ui = AnsweringUi();
        ui.answers = {DocumentUi::Answer::No, DocumentUi::Answer::No};
        dir = std::make_unique<QTemporaryDir>();
        asked.clear();
        problems.clear();
        restoreAnswer = true;
    }
    void cleanup() {
        if (w) w->simulator().circuit().removeAll();
        w.reset();
    }

    void killedWorkIsOfferedAndRestored() {
        const QString original = dir->filePath(QStringLiteral("作业.dps"));
        leaveBehind(leftoverWork(original));
        start();
        QVERIFY(w->autosave().offerRecovery());
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked[0].contains(QStringLiteral("作业.dps")));
        Circuit &c = w->simulator().circuit();
        QCOMPARE(c.partCount(), 2);
        QCOMPARE(w->simulator().canvas().connectionCount(), 1);
        QCOMPARE(qtRect(c.partAt(1)->body->boundsRect()).topLeft(), QPoint(300, 40));
        QCOMPARE(programEditor(w)->toPlainText(), program.join(u'\n'));
        QCOMPARE(qtText(w->document().currentFile()), original);
        QVERIFY(w->windowTitle().contains(QStringLiteral("作业.dps")));
        // Restored work is unsaved work: closing asks, and the copy stays
        // until it is saved.
        QVERIFY(w->document().modifiedTest());
        QVERIFY(w->autosave().workModified());
        QCOMPARE(copies().size(), 1);
        QVERIFY(w->autosave().folder().hasCopy());
        // A second start while this one runs offers nothing.
        MainWindow other(&clock, &ui);
        other.autosave().setFolder(folder());
        other.autosave().askRestore = [](const QString &) { return true; };
        QVERIFY(!other.autosave().offerRecovery());
        QCOMPARE(other.simulator().circuit().partCount(), 0);
    }

    void declinedWorkIsRemoved() {
        leaveBehind(leftoverWork(QString()));
        restoreAnswer = false;
        start();
        QVERIFY(!w->autosave().offerRecovery());
        QCOMPARE(asked.size(), 1);
        QCOMPARE(w->simulator().circuit().partCount(), 0);
        QVERIFY(copies().isEmpty());
    }

    void damagedCopiesAreReportedAndSetAside_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("truncated") << RecoveryFolder::encode(leftoverWork(QString())).left(200);
        // Intact as a copy, but the circuit inside is no document.
        RecoverySet s = leftoverWork(QString());
        s.circuit = "<DPS><COMP>";
        QTest::newRow("circuit not a document") << RecoveryFolder::encode(s);
    }
    void damagedCopiesAreReportedAndSetAside() {
        QFETCH(QByteArray, bytes);
        QDir().mkpath(folder());
        QFile f(QDir(folder()).filePath(QStringLiteral("session-7-7.recovery")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        start();
        QVERIFY(!w->autosave().offerRecovery());
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems[0].contains(QStringLiteral("损坏")));
        QCOMPARE(w->simulator().circuit().partCount(), 0);
        QVERIFY(!f.exists());
        QCOMPARE(QDir(folder() + QStringLiteral("/damaged")).entryList(QDir::Files).size(), 1);
        // Never offered or reported again.
        problems.clear();
        start();
        QVERIFY(!w->autosave().offerRecovery());
        QVERIFY(problems.isEmpty());
    }

    void writtenWhileModifiedRemovedBySaveAndExit() {
        start();
        QVERIFY(autosaveTimer(w)->isActive());
        QCOMPARE(autosaveTimer(w)->interval(), 60 * 1000);
        w->autosave().update();
        QVERIFY(copies().isEmpty()); // nothing to lose yet
        place(w->simulator().circuit(), "电源正VCC");
        w->autosave().update();
        QCOMPARE(copies().size(), 1);

        // A save that leaves nothing modified removes the copy.
        ui.saveTo = dir->filePath(QStringLiteral("saved.dps"));
        saveButton(w)->click();
        QVERIFY(copies().isEmpty());
        // A program edit is work too; saving the program removes it again.
        programEditor(w)->setFocus();
        QTest::keyClicks(programEditor(w), QStringLiteral("10 REM"));
        w->autosave().update();
        QCOMPARE(copies().size(), 1);
        RecoveryFolder reader(folder());
        RecoverySet back;
        QFile copy(w->autosave().folder().copyPath());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QVERIFY(RecoveryFolder::decode(copy.readAll(), &back, nullptr));
        QCOMPARE(back.program, QStringList{QStringLiteral("10 REM")});
        QCOMPARE(back.documentPath, ui.saveTo);
        ui.saveTo = dir->filePath(QStringLiteral("program.txt"));
        saveProgramButton(w)->click();
        QVERIFY(copies().isEmpty());

        // A clean exit removes whatever is left.
        QTest::keyClicks(programEditor(w), QStringLiteral(" more"));
        w->autosave().update();
        QCOMPARE(copies().size(), 1);
        QVERIFY(w->close());
        QVERIFY(copies().isEmpty());
    }

    // A program typed and never saved is asked about by 新建, 打开 and 退出 in
    // one question with the circuit, and its recovery copy stays until the
    // work is saved or given up on purpose.
    void unsavedProgramIsAskedAboutAndKept() {
        using Answer = DocumentUi::Answer;
        start();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        programEditor(w)->setFocus();
        QTest::keyClicks(programEditor(w), QStringLiteral("0 REM \"VAREDUD\""));
        w->autosave().update();
        QCOMPARE(copies().size(), 1);

        ui.texts.clear();
        ui.answers = {Answer::Cancel};
        QTest::mouseClick(newButton(w), Qt::LeftButton);
        QCOMPARE(ui.texts, QStringList{ProgramQuestion});
        QCOMPARE(programEditor(w)->toPlainText(), QStringLiteral("0 REM \"VAREDUD\""));
        QCOMPARE(copies().size(), 1);

        // With a part placed both are named, once; 是 and a cancelled save
        // dialog keep everything.
        place(w->simulator().circuit(), "电源正VCC");
        ui.answers = {Answer::Yes};
        ui.saveTo.clear();
        ui.openFrom = dir->filePath(QStringLiteral("other.dps"));
        QTest::mouseClick(openButton(w), Qt::LeftButton);
        QCOMPARE(ui.texts.size(), 2);
        QCOMPARE(ui.texts[1], QStringLiteral("单片机仿真文件和VAREDUD程序的内容都已经被更改,"
                                             "\r\n是否保存更改?"));
        QCOMPARE(w->simulator().circuit().partCount(), 1);
        QVERIFY(!programEditor(w)->toPlainText().isEmpty());

        ui.answers = {Answer::Cancel};
        QVERIFY(!w->close());
        QCOMPARE(ui.texts.size(), 3);
        QCOMPARE(copies().size(), 1);

        // 是 saves both, then the window closes and the copy goes.
        ui.answers = {Answer::Yes};
        ui.saveTo = dir->filePath(QStringLiteral("work.dps"));
        ui.programTo = dir->filePath(QStringLiteral("work.txt"));
        QTest::mouseClick(exitButton(w), Qt::LeftButton);
        QTRY_VERIFY(!w->isVisible());
        QVERIFY(QFile::exists(ui.saveTo));
        QFile program(ui.programTo);
        QVERIFY(program.open(QIODevice::ReadOnly));
        QCOMPARE(program.readAll(), QByteArray("0 REM \"VAREDUD\"\r\n"));
        QVERIFY(copies().isEmpty());
    }
};

QTEST_MAIN(TestAutosave)
#include "tst_autosave.moc"
