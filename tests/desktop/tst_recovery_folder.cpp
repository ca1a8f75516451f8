// Recovery copies: a killed session's work is found by the next start, a
// running session's copy is left alone, and a damaged copy is set aside.

#include "document/recovery_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {
// Links the two roles of this program: the parent test puts the recovery folder's path in this
// variable, and main runs as the child when it is set.
const char *kChildVariable = "VEVUZA_RECOVERY_CHILD";

// The tag goes into circuit, program and path, so a set can be recognized after reading it back.
// The time is taken anew on each call, so two sets with one tag still differ in savedAt.
RecoverySet sampleSet(const QString &tag) {
    RecoverySet s;
    s.circuit = "<?xml version=\"1.0\"?>\r\n<DPS>" + tag.toUtf8() + "</DPS>\r\n";
    // Quotes, Chinese text and an empty last entry are there to catch losses in encoding.
    s.program = {QStringLiteral("0 REM \"VAREDUD\""), QStringLiteral("10 REM \"注释 %1\"").arg(tag),
                 QString()};
    s.documentPath = QStringLiteral("/home/学生/%1.dps").arg(tag);
    s.savedAt = QDateTime::currentDateTime();
    return s;
}

// The child: writes its work, then dies the hardest way there is.
[[noreturn]] void childWritesAndIsKilled(const QString &folder) {
    RecoveryFolder f(folder);
    // Leaves with a normal exit code if the copy could not be written, so the parent's check for a
    // crash exit fails instead of blaming the search.
    if (!f.write(sampleSet(QStringLiteral("killed")))) std::_Exit(3);
    // SIGKILL cannot be caught, so no destructor runs and no cleanup happens: the copy and
    // whatever marks the session stay on disk.
    std::raise(SIGKILL);
    std::_Exit(4);
}

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Each test gets its own temporary folder, and each RecoveryFolder object plays one session.
// Writing makes a session's copy, findLeftovers claims the copies of ended sessions and sets
// damaged ones aside, and removeLeftover deletes a claimed one.
class TestRecoveryFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encodeDecode() {
        const RecoverySet s = sampleSet(QStringLiteral("a"));
        RecoverySet back;
        QString reason;
        QVERIFY2(RecoveryFolder::decode(RecoveryFolder::encode(s), &back, &reason),
                 qPrintable(reason));
        QCOMPARE(back.circuit, s.circuit);
        QCOMPARE(back.program, s.program);
        QCOMPARE(back.documentPath, s.documentPath);
        // Holds only if the encoded form keeps the time to the millisecond.
        QCOMPARE(back.savedAt, s.savedAt);
    }

    void killedSessionIsFoundAtNextStart() {
        QTemporaryDir dir;
        QProcess child;
        // Starts from the parent's environment so that the child keeps settings such as library
        // paths.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable), dir.path());
        child.setProcessEnvironment(env);
        // Runs this same executable again; the variable makes main take the child's branch.
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        RecoveryFolder next(dir.path());
        const RecoveryFolder::Scan scan = next.findLeftovers();
        QVERIFY(scan.damaged.isEmpty());
        QCOMPARE(scan.found.size(), 1);
        // A fresh set, made later than the child's, so savedAt is left out of the comparisons.
        const RecoverySet want = sampleSet(QStringLiteral("killed"));
        QCOMPARE(scan.found[0].set.circuit, want.circuit);
        QCOMPARE(scan.found[0].set.program, want.program);
        QCOMPARE(scan.found[0].set.documentPath, want.documentPath);
        // Claimed by this start: a second window starting now does not see it.
        RecoveryFolder other(dir.path());
        QVERIFY(other.findLeftovers().found.isEmpty());
        // Restored or declined, it is gone with its lock.
        next.removeLeftover(scan.found[0].file);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    void runningSessionIsLeftAlone() {
        QTemporaryDir dir;
        RecoveryFolder running(dir.path());
        QVERIFY(running.write(sampleSet(QStringLiteral("running"))));
        // Both sessions live in one process here, so the copy's owner cannot be told by process
        // alone.
        RecoveryFolder starting(dir.path());
        QVERIFY(starting.findLeftovers().found.isEmpty());
        QVERIFY(running.hasCopy());
        // Written again, the copy is replaced, not added to.
        QVERIFY(running.write(sampleSet(QStringLiteral("again"))));
        QCOMPARE(QDir(dir.path()).entryList({"*.recovery"}).size(), 1);
        running.discard();
        QVERIFY(!running.hasCopy());
    }

    void sessionEndedWithoutDiscardIsFound() {
        // Ended without discarding (as a crash before its cleanup would):
        // its lock is gone with it, its copy stays.
        // The next one is made within the same millisecond, as a fast machine
        // does: it must still see the copy as another session's.
        QTemporaryDir dir;
        for (int i = 0; i < 20; ++i) {
            {
                // The inner block ends this session before the next one is made.
                RecoveryFolder ended(dir.path());
                QVERIFY(ended.write(sampleSet(QStringLiteral("ended"))));
            }
            RecoveryFolder next(dir.path());
            const RecoveryFolder::Scan scan = next.findLeftovers();
            QCOMPARE(scan.found.size(), 1);
            // Clears the folder, so the next round again expects exactly one copy.
            next.removeLeftover(scan.found[0].file);
        }
    }

    void damagedCopyIsSetAside_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = RecoveryFolder::encode(sampleSet(QStringLiteral("d")));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << good.left(good.size() / 2);
        // The length is given because the bytes contain zeros; without it the array would end at
        // the first one.
        QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10);
        QTest::newRow("other JSON") << QByteArray("{\"format\":\"something else\"}");
        QByteArray edited = good;
        // Replaces each match, so "10 REM" becomes "19 REM" as well. The result is still
        // well-formed, and decode has to notice the changed content itself.
        edited.replace("0 REM", "9 REM");
        QTest::newRow("edited in place") << edited;
        QByteArray badBase64 = good;
        // The searched text is 12 characters long, so this is the first character of the circuit's
        // value. It relies on encode writing one space after the colon.
        const qsizetype at = badBase64.indexOf("\"circuit\": \"") + 12;
        // The asterisk is not in the base64 alphabet.
        badBase64[at] = '*';
        QTest::newRow("circuit not base64") << badBase64;
    }
    void damagedCopyIsSetAside() {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("session-1-2.recovery"));
        {
            // The block closes the file, so its bytes are on disk before the folder is searched.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        RecoverySet ignored;
        // Passes no place for a reason, so decode must accept null there.
        QVERIFY(!RecoveryFolder::decode(bytes, &ignored, nullptr));
        RecoveryFolder next(dir.path());
        const RecoveryFolder::Scan scan = next.findLeftovers();
        QVERIFY(scan.found.isEmpty());
        QCOMPARE(scan.damaged.size(), 1);
        QVERIFY(!QFile::exists(file));
        QVERIFY(scan.damaged[0].startsWith(dir.filePath(QStringLiteral("damaged/"))));
        QCOMPARE(readAll(scan.damaged[0]), bytes); // kept for whoever wants to look
        // Reported once: the next start finds nothing.
        RecoveryFolder later(dir.path());
        const RecoveryFolder::Scan again = later.findLeftovers();
        QVERIFY(again.found.isEmpty() && again.damaged.isEmpty());
    }

    void newestIsFirst() {
        QTemporaryDir dir;
        for (int i = 0; i < 3; ++i) {
            RecoverySet s = sampleSet(QString::number(i));
            // Gives file 0 the current time, file 1 100 seconds more and file 2 two seconds less.
            // The newest is the middle name, so sorting by name in either direction would not put
            // it first.
            s.savedAt = QDateTime::currentDateTime().addSecs(i == 1 ? 100 : -i);
            QFile f(dir.filePath(QStringLiteral("session-%1-0.recovery").arg(i)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(RecoveryFolder::encode(s));
        }
        RecoveryFolder next(dir.path());
        const RecoveryFolder::Scan scan = next.findLeftovers();
        QCOMPARE(scan.found.size(), 3);
        QCOMPARE(scan.found[0].set.documentPath, sampleSet(QStringLiteral("1")).documentPath);
    }
};

// Written out instead of using QTEST_MAIN because the child must branch off before the tests
// start; otherwise it would run them all and start children of its own.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QByteArray child = qgetenv(kChildVariable);
    // Does not return: the child ends inside this call.
    if (!child.isEmpty()) childWritesAndIsKilled(QString::fromLocal8Bit(child));
    TestRecoveryFolder t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_recovery_folder.moc"
