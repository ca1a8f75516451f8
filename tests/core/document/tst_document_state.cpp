#include "circuit_fixture.h"
#include "document/document_state.h"
#include "document/dps_writer.h"
#include "document/text_files.h"
#include "qt_document_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

using Answer = DocumentUi::Answer;

// Answers dialogs from scripts and records what the user was shown.
struct ScriptedUi : DocumentUi {
    // The answer and file name lists are queues: a test fills them before the call, and each
    // dialog takes the first entry.
    QList<Answer> answers;
    QStringList documentsToOpen, documentsToSave, programsToOpen, programsToSave;
    QStringList questions, errors, notices;
    int saveDialogs = 0;

    // With no scripted answer left the reply is Cancel, so an unexpected question stops the
    // operation instead of discarding work. A wrong title aborts the whole run, because there is
    // no way to fail a single test from here.
    Answer askSaveChanges(const std::string &text, const std::string &title) override {
        questions << qtText(text);
        if (title != "系统提示") qFatal("wrong question title");
        return answers.isEmpty() ? Answer::Cancel : answers.takeFirst();
    }
    // An empty string stands for a cancelled dialog, and an exhausted queue gives the same result.
    // A test that wants a dialog cancelled can therefore leave its queue empty.
    static std::string next(QStringList &l) {
        return l.isEmpty() ? std::string() : stdText(l.takeFirst());
    }
    std::string chooseDocumentToOpen() override { return next(documentsToOpen); }
    std::string chooseDocumentToSave() override {
        // Counted before the answer is looked up, so cancelled dialogs count too.
        ++saveDialogs;
        return next(documentsToSave);
    }
    std::string chooseProgramToOpen() override { return next(programsToOpen); }
    std::string chooseProgramToSave() override { return next(programsToSave); }
    void showError(const std::string &m) override { errors << qtText(m); }
    void showNotice(const std::string &m) override { notices << qtText(m); }
};

// Replacing or clearing the text does not touch the typed flag, unlike a real editor might. A
// change of the flag thus comes from the test itself or from a setModified call by the document
// code.
struct Editor : EditorText {
    QStringList text;
    bool typed = false;
    std::vector<std::string> lines() const override { return stdTexts(text); }
    void setLines(const std::vector<std::string> &l) override { text = qtTexts(l); }
    void clear() override { text.clear(); }
    bool modified() const override { return typed; }
    void setModified(bool m) override { typed = m; }
};

// A file that cannot be opened reads as empty, so a comparison with "" holds for a missing file as
// well as for an empty one.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failure here is a broken test setup and not a result, so it ends the run. The file is closed
// when f goes out of scope, before the caller uses it.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write");
}

const QString Title = QStringLiteral("云岫单片机仿真 V2.0版");
// Compared with the shown text character by character, including the CR LF inside it.
const QString QuestionNoFile = QStringLiteral("单片机仿真文件的内容已经被更改,\r\n是否保存更改?");
QString questionFor(const QString &path) {
    return QStringLiteral("单片机仿真文件") + path +
           QStringLiteral("的内容已经被更改,\r\n是否保存更改?");
}

// Lowers the file size limit so that the next write fails like a full disk.
class FileSizeLimit {
public:
    // Only the soft limit is lowered. The hard limit stays, which is what lets the destructor
    // raise the soft one again without special rights. The limit covers the entire process, so an
    // object of this class should live no longer than the save under test.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // Exceeding the limit raises SIGXFSZ, which by default kills the process. Ignored, it lets
        // the write fail with an error code, as the code under test expects. This has to come
        // before the limit is lowered.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = m_old;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() {
        // The reverse order of the constructor: the limit goes up first, so there is no moment
        // with a low limit and the default signal action.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

// Qt Test calls init and cleanup around each test function and around each data row, so every row
// starts with a new folder, simulator, editor and dialog script. Nothing carries over from one row
// to the next except m_files.
class TestDocumentState : public QObject {
    Q_OBJECT

    QTemporaryDir *m_dir = nullptr;
    Simulator *m_sim = nullptr;
    Editor *m_editor = nullptr;
    ScriptedUi *m_ui = nullptr;
    DocumentState *m_doc = nullptr;
    QtDocumentFiles m_files;

    QString path(const char *name) const { return m_dir->filePath(QLatin1String(name)); }
    Circuit &circuit() { return m_sim->circuit(); }

    // A saved document with a supply and an LED, current and unmodified.
    void savedDocument(const QString &file) {
        // The supply becomes part 0 and the LED part 1; later tests rely on these indexes and on
        // the count of 2.
        place(circuit(), "电源正VCC");
        Part *led = place(circuit(), "发光二极管LED0");
        circuit().movePartTo(led->body, 100, 50);
        m_ui->documentsToSave << file;
        // A failed check in a helper returns only from the helper; the calling test runs on,
        // though it is already marked as failed.
        QCOMPARE(m_doc->saveDocumentAs(), DocumentState::SaveResult::Written);
        QCOMPARE(qtText(m_doc->currentFile()), file);
        // Forgets the dialog used here, so that tests count only their own.
        m_ui->saveDialogs = 0;
    }

private Q_SLOTS:
    void init() {
        m_dir = new QTemporaryDir;
        m_sim = new Simulator;
        m_editor = new Editor;
        m_ui = new ScriptedUi;
        m_doc = new DocumentState(*m_sim, *m_editor, *m_ui, m_files);
        // Many tests take a size of 2 as the sign that the editor's text was left alone, and one
        // message line as the same sign for the pane.
        m_editor->text = QStringList{"10 VAREDUD", "20 END"};
        m_sim->messages().appendLine("开始");
    }
    void cleanup() {
        // The document was built on references to the other objects, so it goes first.
        delete m_doc;
        delete m_ui;
        delete m_editor;
        delete m_sim;
        delete m_dir;
    }

    void startsWithTheTitleAndOnlyADeclaration() {
        QCOMPARE(qtText(m_doc->caption()), Title);
        QCOMPARE(qtText(m_doc->currentFile()), QString());
        // Before anything has been saved, opened or cleared, the snapshot is the XML declaration
        // alone, without a root element.
        QCOMPARE(QByteArray::fromStdString(m_doc->snapshot()),
                 QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"));
        QVERIFY(m_doc->modifiedTest()); // an empty canvas still differs from a bare declaration
        QVERIFY(m_doc->askToSave());    // ... but an empty canvas never asks
        QVERIFY(m_ui->questions.isEmpty());
    }

    void askToSave_data() {
        QTest::addColumn<int>("setup");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("withFileName"); // which question, when one is asked
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("goesOn");
        // The order matters: askToSave tests the plain numbers, with 0 and 1 as the cases without
        // a file and 2 and up as those that start from a saved document.
        enum {
            NoFileOnePart,
            NoFileSnapshotTaken,
            FileUnmodified,
            FileStateOnly,
            FileMoved,
            FileAllDeleted
        };
        const int yes = int(Answer::Yes), no = int(Answer::No), cancel = int(Answer::Cancel);
        QTest::newRow("no file, a part, yes and the dialog cancelled")
            << int(NoFileOnePart) << yes << false << true << false;
        QTest::newRow("no file, a part, no") << int(NoFileOnePart) << no << false << true << true;
        QTest::newRow("no file, a part, cancel")
            << int(NoFileOnePart) << cancel << false << true << false;
        // The snapshot makes the comparison find no difference, yet a circuit that has no file is
        // still at risk and must be asked about.
        QTest::newRow("no file asks whatever the comparison says")
            << int(NoFileSnapshotTaken) << no << false << true << true;
        // Where no question is expected the scripted answer is Cancel: if one were asked after
        // all, askToSave would return false and the row would fail.
        QTest::newRow("file, unmodified") << int(FileUnmodified) << cancel << true << false << true;
        QTest::newRow("file, only part states changed")
            << int(FileStateOnly) << cancel << true << false << true;
        QTest::newRow("file, part moved, yes") << int(FileMoved) << yes << true << true << true;
        QTest::newRow("file, part moved, no") << int(FileMoved) << no << true << true << true;
        QTest::newRow("file, part moved, cancel")
            << int(FileMoved) << cancel << true << true << false;
        // An empty canvas is not asked about, even though the file on disk still holds parts.
        QTest::newRow("file, every part deleted")
            << int(FileAllDeleted) << cancel << true << false << true;
    }
    void askToSave() {
        QFETCH(int, setup);
        QFETCH(int, answer);
        QFETCH(bool, withFileName);
        QFETCH(bool, asked);
        QFETCH(bool, goesOn);
        const QString file = path("c.dps");
        if (setup <= 1) {
            place(circuit(), "单片机MCU");
            if (setup == 1) m_doc->takeSnapshot();
        } else {
            savedDocument(file);
            if (setup == 3) {
                circuit().setSwitchClosed(nullptr, true);
                // The switch is placed and saved while open and closed afterwards, so its state is
                // the only thing that differs from the file.
                auto *s = placeAs<ToggleSwitch>(circuit(), "开关K2");
                QVERIFY(m_doc->saveDocument() == DocumentState::SaveResult::Written);
                circuit().setSwitchClosed(s, true);
            }
            // The LED was saved at (100, 50), so this is a move by a single unit.
            if (setup == 4) circuit().movePartTo(circuit().partAt(1)->body, 101, 50);
            if (setup == 5)
                while (circuit().partCount()) circuit().deletePart(circuit().partAt(0));
        }
        // Taken before the question so that the file can be compared afterwards; without a file it
        // is simply empty.
        const QByteArray onDisk = readFile(file);
        m_ui->answers << Answer(answer);
        QCOMPARE(m_doc->askToSave(), goesOn);
        QCOMPARE(m_ui->questions.size(), asked ? 1 : 0);
        if (asked) QCOMPARE(m_ui->questions[0], withFileName ? questionFor(file) : QuestionNoFile);
        // Yes saves: with a file straight to it, without one through the dialog.
        if (asked && answer == int(Answer::Yes)) {
            // Without a file name the dialog opens once, finds no scripted name and counts as
            // cancelled. That is why the row with a part and Yes expects goesOn to be false.
            QCOMPARE(m_ui->saveDialogs, withFileName ? 0 : 1);
            if (withFileName) {
                QCOMPARE(readFile(file), QByteArray::fromStdString(writeDocument(circuit())));
                QVERIFY(!m_doc->modified());
            }
        } else if (withFileName) {
            // No, Cancel and no question at all must each leave the file's bytes alone.
            QCOMPARE(readFile(file), onDisk);
        }
        QVERIFY(m_ui->errors.isEmpty());
    }

    // An unsaved program joins the one question; 是 saves each thing at risk
    // and goes on only when every save was written.
    void unsavedProgramIsAskedAbout_data() {
        QTest::addColumn<bool>("withPart");
        QTest::addColumn<QStringList>("program");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("programFile"); // the program's save dialog
        QTest::addColumn<QString>("question");    // empty: none asked
        QTest::addColumn<bool>("goesOn");
        const QString both =
            QStringLiteral("单片机仿真文件和VAREDUD程序的内容都已经被更改,\r\n是否保存更改?");
        const QString program = QStringLiteral("VAREDUD程序的内容已经被更改,\r\n是否保存更改?");
        const QStringList blink{"0 REM \"VAREDUD\"", "10 REM \"END\""};
        const int yes = int(Answer::Yes), no = int(Answer::No), cancel = int(Answer::Cancel);
        QTest::newRow("program, no") << false << blink << no << "" << program << true;
        QTest::newRow("program, cancel") << false << blink << cancel << "" << program << false;
        QTest::newRow("program, yes, saved") << false << blink << yes << "p.txt" << program << true;
        QTest::newRow("program, yes, dialog cancelled")
            << false << blink << yes << "" << program << false;
        // Lines that are empty or hold only spaces are not worth saving, even with the editor
        // marked as modified. Cancel is again the answer that would expose a question.
        QTest::newRow("blank program")
            << false << QStringList{"", "  "} << cancel << "" << QString() << true;
        // No circuit file name is queued, so that dialog is cancelled. The program's name is
        // queued but must stay unused: p.txt may not appear.
        QTest::newRow("both, yes, the circuit's dialog cancelled")
            << true << blink << yes << "p.txt" << both << false;
        QTest::newRow("both, no") << true << blink << no << "" << both << true;
    }
    void unsavedProgramIsAskedAbout() {
        QFETCH(bool, withPart);
        QFETCH(QStringList, program);
        QFETCH(int, answer);
        QFETCH(QString, programFile);
        QFETCH(QString, question);
        QFETCH(bool, goesOn);
        if (withPart) place(circuit(), "电源正VCC");
        m_editor->text = program;
        m_editor->typed = true;
        m_ui->answers << Answer(answer);
        if (!programFile.isEmpty()) m_ui->programsToSave << m_dir->filePath(programFile);
        QCOMPARE(m_doc->askToSave(), goesOn);
        QCOMPARE(m_ui->questions, question.isEmpty() ? QStringList() : QStringList{question});
        // In this table the program is written just in the row that names a file and has no part;
        // with a part, the cancelled circuit dialog comes first and ends the operation.
        const bool written = !programFile.isEmpty() && !withPart;
        // A file that was not written reads as empty, which matches the "" here.
        QCOMPARE(readFile(m_dir->filePath("p.txt")), written ? encodeProgramText(program) : "");
        // Only a written file clears the flag. Answering No goes on but leaves the editor marked
        // as modified.
        QCOMPARE(m_editor->typed, !written);
    }

    // Opening a program text replaces the editor's: unsaved typing is asked about.
    void openingAProgramAsksAboutTheOneTyped() {
        const QString file = path("other.txt");
        writeFile(file, "0 REM \"VAREDUD\"\r\n");
        m_editor->typed = true;
        // Queued twice, so there is a name for the second attempt whether or not the cancelled
        // first one takes one.
        m_ui->programsToOpen << file << file;
        m_ui->answers << Answer::Cancel << Answer::No;
        m_doc->openProgramText();
        // Cancel keeps the two lines set by init.
        QCOMPARE(m_editor->text.size(), 2);
        m_doc->openProgramText();
        QCOMPARE(m_ui->questions.size(), 2);
        QCOMPARE(m_editor->text, QStringList{"0 REM \"VAREDUD\""});
        QVERIFY(!m_editor->typed);
        // Loaded and untouched: nothing to ask about.
        m_doc->newDocument();
        // Still 2: loading cleared the flag, and the canvas is empty, so neither the program nor
        // the circuit is at risk.
        QCOMPARE(m_ui->questions.size(), 2);
    }

    // The numbers select a case in editsThatModify; 0 has no case there and stands for no edit.
    // Changes to the circuit's structure or layout count, while the states of controls and the
    // effects of a run do not.
    void editsThatModify_data() {
        QTest::addColumn<int>("edit");
        QTest::addColumn<bool>("modified");
        QTest::newRow("nothing") << 0 << false;
        QTest::newRow("part moved by one unit") << 1 << true;
        QTest::newRow("wire added") << 2 << true;
        QTest::newRow("wire restyled") << 3 << true;
        QTest::newRow("bend point added") << 4 << true;
        QTest::newRow("wire removed") << 5 << true;
        QTest::newRow("button pressed, knob turned, key pressed") << 6 << false;
        QTest::newRow("a run") << 7 << false;
    }
    void editsThatModify() {
        QFETCH(int, edit);
        QFETCH(bool, modified);
        Part *vcc = place(circuit(), "电源正VCC");
        Part *led = place(circuit(), "发光二极管LED0");
        auto *r = placeAs<Potentiometer>(circuit(), "可调电阻R");
        auto *k = placeAs<Keypad>(circuit(), "4×4键盘");
        auto *b = placeAs<PushButton>(circuit(), "常开按钮S1");
        // Made before the save, so that restyling, bending and removing it are changes to a wire
        // that the file already has.
        Wire *w = wire(circuit(), vcc, 0, led, 0);
        m_ui->documentsToSave << path("m.dps");
        QCOMPARE(m_doc->saveDocument(), DocumentState::SaveResult::Written);
        switch (edit) {
        case 1: circuit().movePartTo(led->body, 0, 1); break;
        case 2: wire(circuit(), r, 0, led, 0); break;
        case 3: w->setStyle(WireElbowVertical); break;
        case 4: w->appendBendPoint(Point(3, 4)); break;
        case 5: circuit().canvas().removeConnection(w); break;
        case 6:
            circuit().setButtonPressed(b, true);
            circuit().setKnobValue(r, 0.75);
            circuit().setKeyPressed(k, 5, true);
            break;
        case 7: runTicks(*m_sim, 20); break;
        }
        // The parts carry new states in case 6 and after a run in case 7, but the written form
        // that is compared must not show them.
        QCOMPARE(m_doc->modifiedTest(), modified);
        QCOMPARE(m_doc->modified(), modified);
    }

    void newDiscardsAfterAskingWithoutAFileName() {
        place(circuit(), "电源负GND");
        // 是 and then a cancelled save dialog: nothing was kept, so nothing goes.
        m_ui->answers << Answer::Yes;
        // Yes leads to the save dialog, whose queue is empty. The save did not happen, so the part
        // has to survive.
        m_doc->newDocument();
        QCOMPARE(m_ui->questions, QStringList{QuestionNoFile});
        QCOMPARE(m_ui->saveDialogs, 1);
        QCOMPARE(circuit().partCount(), 1);
        m_ui->answers << Answer::No;
        m_doc->newDocument();
        QCOMPARE(circuit().partCount(), 0);
        // The part must leave its slot as well as the part list.
        QVERIFY(!circuit().slot(slotOf("电源负GND")));
        QCOMPARE(qtText(m_doc->caption()), Title);
        QVERIFY(m_editor->text.isEmpty());
        QVERIFY(m_sim->messages().lines().empty());
        QVERIFY(!m_doc->modified());
        // After New the snapshot is a complete empty document, not the bare declaration of a fresh
        // start, so an untouched canvas now compares as unmodified.
        QCOMPARE(QByteArray::fromStdString(m_doc->snapshot()),
                 QByteArray::fromStdString(writeDocument(Circuit())));
    }

    void newCancelledKeepsEverything() {
        savedDocument(path("keep.dps"));
        // Without this move the document would equal its file, no question would come up, and the
        // Cancel would never be used.
        circuit().movePartTo(circuit().partAt(0)->body, 7, 7);
        m_ui->answers << Answer::Cancel;
        m_doc->newDocument();
        QCOMPARE(circuit().partCount(), 2);
        QCOMPARE(qtText(m_doc->currentFile()), path("keep.dps"));
        QCOMPARE(m_editor->text.size(), 2);
    }

    // The extension is compared without regard to case and must belong to the file's own name: in
    // x.dps/e the only dot is in the folder. Refused names, a missing file and a cancelled dialog
    // all end without an error box.
    void open_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opened");
        QTest::newRow("dps") << "a.dps" << true;
        QTest::newRow("upper case DPS") << "B.DPS" << true;
        QTest::newRow("mixed case") << "c.DpS" << true;
        QTest::newRow("xml ignored") << "d.xml" << false;
        QTest::newRow("no extension") << "dps" << false;
        QTest::newRow("dot in the folder only") << "x.dps/e" << false;
        QTest::newRow("missing file") << "missing.dps" << false;
        QTest::newRow("dialog cancelled") << "" << false;
    }
    void open() {
        QFETCH(QString, name);
        QFETCH(bool, opened);
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("x.dps")));
        QFile example(QStringLiteral(VEVUZA_TEST_DATA "/core/fixtures/document/example.dps"));
        // Each file is a copy of the same valid document, so a refusal can only be due to its
        // name. The folder x.dps has to exist before the copy into it.
        for (const char *n : {"a.dps", "B.DPS", "c.DpS", "d.xml", "dps", "x.dps/e"})
            QVERIFY(QFile::copy(example.fileName(), path(n)));
        // The cancelled row must pass an empty string itself; path("") would give the folder's own
        // path.
        m_ui->documentsToOpen << (name.isEmpty() ? QString() : path(name.toLatin1().constData()));
        QCOMPARE(m_doc->openDocument(), opened);
        QVERIFY(m_ui->errors.isEmpty());
        QVERIFY(m_ui->questions.isEmpty()); // the canvas was empty
        if (!opened) {
            // The caption, the two program lines and the one message line are as init left them.
            QCOMPARE(qtText(m_doc->caption()), Title);
            QCOMPARE(m_editor->text.size(), 2);
            QCOMPARE(m_sim->messages().lines().size(), std::size_t(1));
            return;
        }
        QCOMPARE(circuit().partCount(), 3);
        QCOMPARE(qtText(m_doc->currentFile()), path(name.toLatin1().constData()));
        QCOMPARE(qtText(m_doc->caption()), Title + QStringLiteral(" - ") + name);
        QVERIFY(m_editor->text.isEmpty());
        // Opening a circuit also clears the program text and the message pane, which belonged to
        // the document before it.
        QVERIFY(m_sim->messages().lines().empty());
        QVERIFY(!m_doc->modified());
        QVERIFY(!m_doc->modifiedTest());
    }

    // The kind is an index into the array of bad contents, and the text is the part of the error
    // message that gives the parser's reason.
    void aRefusedOpenChangesNothing_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("parserSays");
        QTest::newRow("garbage") << 0 << QStringLiteral("根元素之前有文本");
        QTest::newRow("zero bytes") << 1 << QStringLiteral("没有根元素");
        QTest::newRow("truncated") << 2 << QStringLiteral("文件在文档结束之前就结束了");
    }
    void aRefusedOpenChangesNothing() {
        QFETCH(int, kind);
        QFETCH(QString, parserSays);
        savedDocument(path("good.dps"));
        const QByteArray good = readFile(path("good.dps"));
        const QByteArray snapshot = QByteArray::fromStdString(m_doc->snapshot());
        const QByteArray bad[] = {QByteArray("\x89PNG garbage\0\x01"), QByteArray(),
                                  good.left(good.size() / 2)};
        // Half of a valid document starts correctly, so the parser meets the error only after it
        // has read some content. This would show up as a changed circuit if parts were put on the
        // canvas while reading.
        writeFile(path("bad.dps"), bad[kind]);
        m_ui->documentsToOpen << path("bad.dps");
        QVERIFY(!m_doc->openDocument());
        QCOMPARE(m_ui->errors.size(), 1);
        QVERIFY2(m_ui->errors[0].contains(parserSays), qPrintable(m_ui->errors[0]));
        QCOMPARE(QByteArray::fromStdString(writeDocument(circuit())), snapshot);
        QCOMPARE(qtText(m_doc->currentFile()), path("good.dps"));
        QCOMPARE(qtText(m_doc->caption()), Title + QStringLiteral(" - good.dps"));
        // The snapshot has to stay too. If it were replaced, the circuit still on the canvas would
        // be compared with the wrong document.
        QCOMPARE(QByteArray::fromStdString(m_doc->snapshot()), snapshot);
        QCOMPARE(m_editor->text.size(), 2);
        QVERIFY(!m_doc->modifiedTest());
        // The next save writes the circuit the student still has, not an empty one.
        QCOMPARE(m_doc->saveDocument(), DocumentState::SaveResult::Written);
        QCOMPARE(readFile(path("good.dps")), good);
    }

    void newAndOpenEndARunningProgram_data() {
        QTest::addColumn<bool>("open");
        QTest::newRow("new") << false;
        QTest::newRow("open") << true;
    }
    void newAndOpenEndARunningProgram() {
        QFETCH(bool, open);
        place(circuit(), "单片机MCU");
        // The canvas holds a part and there is no file, so New and Open both ask first; No lets
        // them go on.
        m_ui->answers << Answer::No;
        // An endless loop, so the program cannot have finished by itself before the check.
        m_sim->run({"0 REM \"VAREDUD\"", "10 REM \"WAIT 50\"", "20 REM \"GOTO 10\""});
        runTicks(*m_sim, 3);
        QVERIFY(m_sim->runState().running);
        if (open) {
            QVERIFY(
                QFile::copy(QStringLiteral(VEVUZA_TEST_DATA "/core/fixtures/document/example.dps"),
                            path("e.dps")));
            m_ui->documentsToOpen << path("e.dps");
            QVERIFY(m_doc->openDocument());
        } else {
            m_doc->newDocument();
        }
        QVERIFY(!m_sim->runState().running);
        // No stop may be left pending either: the run is over when the call returns, not at a
        // later tick.
        QVERIFY(!m_sim->runState().stopRequested);
        QCOMPARE(m_sim->buttons(), (RunButtons{true, false, false, false}));
        QVERIFY(m_sim->messages().lines().empty());
        // A stop that was finished late would append its closing line to the new document's pane.
        runTicks(*m_sim, 3); // nothing left to finish later
        QVERIFY(m_sim->messages().lines().empty());
    }

    void openingTellsAboutDroppedWires() {
        // One part and one wire whose DSTT is 5, for which a document with a single part has no
        // match. The part is kept and the wire is dropped.
        writeFile(path("w.dps"), "<VEVUZA><COMP><record><CtrlNode TYPE=\"7\"><POSX>1</POSX>"
                                 "<POSY>1</POSY></CtrlNode></record></COMP><CONN><record>"
                                 "<CtrlNode TYPE=\"1\"><SRCT>0</SRCT><SRCI>0</SRCI><DSTT>5</DSTT>"
                                 "<DSTI>0</DSTI><POINT/></CtrlNode></record></CONN></VEVUZA>");
        m_ui->documentsToOpen << path("w.dps");
        QVERIFY(m_doc->openDocument());
        QCOMPARE(circuit().partCount(), 1);
        QCOMPARE(m_ui->notices.size(), 1);
        // The notice must contain the number of dropped wires.
        QVERIFY(m_ui->notices[0].contains(u'1'));
        // The snapshot reflects what was loaded and not the file's text, so the dropped wire does
        // not count as a change by the user.
        QVERIFY(!m_doc->modifiedTest());
    }

    void saveWritesTheCurrentFileWithoutADialog() {
        savedDocument(path("s.dps"));
        QCOMPARE(readFile(path("s.dps")), QByteArray::fromStdString(writeDocument(circuit())));
        circuit().movePartTo(circuit().partAt(0)->body, 9, 9);
        QVERIFY(m_doc->modifiedTest());
        QCOMPARE(m_doc->saveDocument(), DocumentState::SaveResult::Written);
        // savedDocument set the count back to 0, so this covers the second save only.
        QCOMPARE(m_ui->saveDialogs, 0);
        QCOMPARE(readFile(path("s.dps")), QByteArray::fromStdString(writeDocument(circuit())));
        QVERIFY(!m_doc->modifiedTest());
    }

    void saveAsAlwaysAsksAndChecksTheExtension() {
        savedDocument(path("one.dps"));
        m_ui->documentsToSave << path("two.xml");
        // A wrong extension gives NotWritten rather than Failed: no file is made, the old name
        // stays current, and no error is shown.
        QCOMPARE(m_doc->saveDocumentAs(), DocumentState::SaveResult::NotWritten);
        QVERIFY(!QFile::exists(path("two.xml")));
        QCOMPARE(qtText(m_doc->currentFile()), path("one.dps"));
        m_ui->documentsToSave << path("TWO.DPS");
        QCOMPARE(m_doc->saveDocumentAs(), DocumentState::SaveResult::Written);
        QCOMPARE(m_ui->saveDialogs, 2);
        QCOMPARE(qtText(m_doc->caption()), Title + QStringLiteral(" - TWO.DPS"));
        QVERIFY(m_ui->errors.isEmpty());
    }

    void saveKeepsTheDeclarationOfTheOpenedFile() {
        QByteArray text =
            readFile(QStringLiteral(VEVUZA_TEST_DATA "/core/fixtures/document/example.dps"));
        // The changed declaration differs from the one a new document gets, so a save that wrote
        // the default would be noticed.
        text.replace("encoding=\"iso-8859-1\"", "encoding=\"UTF-8\" standalone=\"yes\"");
        writeFile(path("decl.dps"), text);
        m_ui->documentsToOpen << path("decl.dps");
        QVERIFY(m_doc->openDocument());
        QCOMPARE(m_doc->saveDocument(), DocumentState::SaveResult::Written);
        // The whole file must come back byte for byte, not only its first line.
        QCOMPARE(readFile(path("decl.dps")), text);
        // The snapshot and the comparison always carry the default declaration.
        QVERIFY(QByteArray::fromStdString(m_doc->snapshot())
                    .startsWith("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>"));
        // Both sides of the comparison use the default declaration, so an unusual one in the file
        // is not taken for an edit.
        QVERIFY(!m_doc->modifiedTest());
    }

    void aFailedSaveLeavesTheOldFileAndTheState() {
        savedDocument(path("f.dps"));
        const QByteArray old = readFile(path("f.dps"));
        const QByteArray snapshot = QByteArray::fromStdString(m_doc->snapshot());
        place(circuit(), "单片机MCU");
        {
            // 64 bytes is less than the XML declaration and any content need together. The braces
            // end the limit right after the save, before other code writes anything.
            FileSizeLimit limit(64);
            QCOMPARE(m_doc->saveDocument(), DocumentState::SaveResult::Failed);
        }
        QCOMPARE(readFile(path("f.dps")), old);
        QCOMPARE(m_ui->errors.size(), 1);
        QVERIFY2(m_ui->errors[0].contains(path("f.dps")), qPrintable(m_ui->errors[0]));
        // The system's own text for the error the limit causes, so the reason must reach the user
        // along with the path.
        QVERIFY2(m_ui->errors[0].contains(QStringLiteral("File too large")),
                 qPrintable(m_ui->errors[0]));
        QCOMPARE(QByteArray::fromStdString(m_doc->snapshot()), snapshot);
        // The added part is still unsaved, so the document must go on counting as modified.
        QVERIFY(m_doc->modifiedTest());
        // A temporary file left behind by the failed save would appear in this list.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"f.dps"});

        // Answering Yes to the question and failing to write keeps the circuit.
        m_ui->answers << Answer::Yes;
        {
            FileSizeLimit limit(64);
            // The question is answered with Yes, the save fails, and New must stop there. The 3
            // parts are the two saved ones and the microcontroller; the second error is this
            // save's.
            m_doc->newDocument();
        }
        QCOMPARE(circuit().partCount(), 3);
        QCOMPARE(m_ui->errors.size(), 2);
    }

    // A name so long that the temporary file's name beside it is too long for
    // the file system: the atomic save cannot make its temporary file, yet the
    // document itself is writable. A read-only folder would show the same
    // fallback, but not to root, and CI runs as root.
    void savesInPlaceWhenNoTemporaryFileFits() {
        // 250 + 4 = 254 characters, one below the usual limit of 255 bytes for a file name. The
        // document's name fits, but one with a longer suffix does not.
        const QString name = QString(250, u'n') + QStringLiteral(".dps");
        const QString file = m_dir->filePath(name);
        savedDocument(file);
        const QByteArray old = readFile(file);
        place(circuit(), "单片机MCU");
        {
            // No room for the longer text: the old one stays whole.
            FileSizeLimit limit(old.size() + 16);
            // The new part needs more than the 16 spare bytes, so the write fails, while the old
            // text still fits under the limit and can be kept or put back.
            QCOMPARE(m_doc->saveDocument(), DocumentState::SaveResult::Failed);
        }
        QCOMPARE(readFile(file), old);
        QVERIFY(m_doc->modifiedTest());
        // The same save succeeds once the limit is gone, so the earlier failure left nothing
        // behind that blocks it.
        QCOMPARE(m_doc->saveDocument(), DocumentState::SaveResult::Written);
        QCOMPARE(readFile(file), QByteArray::fromStdString(writeDocument(circuit())));
        // Shorter again: the file is cut to the new text.
        circuit().deletePart(circuit().partAt(circuit().partCount() - 1));
        // The text is now shorter than the file, so writing over it without cutting would leave
        // the old tail after the new end.
        QCOMPARE(m_doc->saveDocument(), DocumentState::SaveResult::Written);
        QCOMPARE(readFile(file), QByteArray::fromStdString(writeDocument(circuit())));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{name});
    }

    void closeQuery() {
        savedDocument(path("q.dps"));
        circuit().movePartTo(circuit().partAt(0)->body, 3, 3);
        // Cancel makes closeQuery return false and keeps everything; No makes it return true and
        // also empties the circuit, file name, text and messages.
        m_ui->answers << Answer::Cancel;
        QVERIFY(!m_doc->closeQuery());
        QCOMPARE(circuit().partCount(), 2);
        QCOMPARE(qtText(m_doc->currentFile()), path("q.dps"));
        QCOMPARE(m_editor->text.size(), 2);
        m_ui->answers << Answer::No;
        QVERIFY(m_doc->closeQuery());
        QCOMPARE(m_ui->questions.size(), 2);
        // The first answer changed nothing, so the second attempt asks the same question with the
        // same file name.
        QCOMPARE(m_ui->questions[1], questionFor(path("q.dps")));
        QCOMPARE(circuit().partCount(), 0);
        QCOMPARE(qtText(m_doc->currentFile()), QString());
        QVERIFY(m_editor->text.isEmpty());
        QVERIFY(m_sim->messages().lines().empty());
    }

    void programTextIsSavedInGb18030WithCrLf() {
        m_editor->text =
            QStringList{QStringLiteral("10 VAREDUD"), QStringLiteral("20 PRINT 1 '中文"), QString(),
                        QStringLiteral("30 END")};
        m_ui->programsToSave << path("p.txt");
        m_doc->saveProgramText();
        QByteArray expected = "10 VAREDUD\r\n20 PRINT 1 '";
        // The two Chinese characters take two bytes each in GB18030: D6 D0 and CE C4.
        expected += QByteArray("\xD6\xD0\xCE\xC4");
        // The empty third line is kept, and the last line gets a line break as well.
        expected += "\r\n\r\n30 END\r\n";
        QCOMPARE(readFile(path("p.txt")), expected);
        m_ui->programsToSave << QString(); // cancelled
        m_doc->saveProgramText();
        QVERIFY(m_ui->errors.isEmpty());
        // Reading it back gives the same lines, and touches no document state.
        m_editor->text.clear();
        m_ui->programsToOpen << path("p.txt");
        m_doc->openProgramText();
        // Four lines and not five: the final CR LF ends the last line and does not start another.
        QCOMPARE(m_editor->text.size(), 4);
        QCOMPARE(m_editor->text[1], QStringLiteral("20 PRINT 1 '中文"));
        // Loading a program does not make it the current document, so the caption and file name
        // stay as they were.
        QCOMPARE(qtText(m_doc->caption()), Title);
        QCOMPARE(qtText(m_doc->currentFile()), QString());
    }

    // Valid UTF-8 is read as such, with or without a byte-order mark, and the mark is not part of
    // the text; other bytes are read as GB18030. CR LF, LF and a lone CR each end a line, and the
    // last break is optional.
    void programTextDecoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        const QString zh = QStringLiteral("'中文");
        QTest::newRow("empty") << QByteArray() << QStringList();
        QTest::newRow("utf-8, LF, no final break")
            << QByteArray("1 A\n2 ") + zh.toUtf8() << QStringList{"1 A", "2 " + zh};
        // The literal is split because a hex escape takes every hex digit that follows: the 1
        // would otherwise become part of \xBF.
        QTest::newRow("utf-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                                  "1 A\r\n")
                                                    << QStringList{"1 A"};
        // Two breaks give two lines: the text and an empty one.
        QTest::newRow("gb18030, CR LF")
            << QByteArray("1 \xD6\xD0\xCE\xC4\r\n\r\n") << QStringList{"1 中文", ""};
        // 81 30 81 30 is the first four-byte code and stands for U+0080. It is not valid UTF-8, so
        // it must reach the GB18030 path.
        QTest::newRow("gb18030 four-byte sequence")
            << QByteArray("\x81\x30\x81\x30\r\n") << QStringList{QString(QChar(0x80))};
        QTest::newRow("old Mac line ends") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    }
    void programTextDecoding() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(decodeProgramText(bytes), lines);
    }

    void programTextErrorsGoToTheErrorBox() {
        m_ui->programsToOpen << path("none.txt"); // missing: silently nothing
        m_doc->openProgramText();
        QVERIFY(m_ui->errors.isEmpty());
        QCOMPARE(m_editor->text.size(), 2);
        // The folder does not exist, so the file cannot be created; a failed save is reported,
        // unlike the missing file above.
        m_ui->programsToSave << path("no/such/dir/p.txt");
        m_doc->saveProgramText();
        QCOMPARE(m_ui->errors.size(), 1);
        QVERIFY(m_ui->errors[0].contains(QStringLiteral("p.txt")));
        // Named on the command line, a missing program is reported, not skipped.
        QVERIFY(!m_doc->loadProgramFrom(stdText(path("none.txt"))));
        QCOMPARE(m_ui->errors.size(), 2);
        QVERIFY(m_ui->errors[1].contains(QStringLiteral("none.txt")));
        // Neither failed load may have emptied the editor.
        QCOMPARE(m_editor->text.size(), 2);
    }
};

// No application object is created, so the code tested here must not depend on one or on an event
// loop.
QTEST_APPLESS_MAIN(TestDocumentState)
#include "tst_document_state.moc"
