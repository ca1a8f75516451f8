// The runner's --csv and --vcd on the d_divider example, read back the way a
// student would: the VCD through sigrok-cli, the CSV as text.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString Runner = QStringLiteral(VEVUZA_BUILD_DIR "/../src/app/vevuza-run");
const QString Example = QStringLiteral(VEVUZA_SOURCE_DIR "/examples/d_divider");

// Runs the example for 200 ticks, capturing from the first; returns the exit code.
QStringList exampleArguments(const QStringList &extra) {
    return QStringList{Example + QStringLiteral(".dps"), Example + QStringLiteral(".txt"),
                       QStringLiteral("--ticks"),        QStringLiteral("200"),
                       QStringLiteral("--at"),           QStringLiteral("1:capture:on")} +
           extra;
}

int runExample(const QStringList &extra, QByteArray *err = nullptr) {
    QProcess p;
    p.start(Runner, exampleArguments(extra));
    if (!p.waitForFinished(60000)) return -1;
    if (err) *err = p.readAllStandardError();
    return p.exitCode();
}

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The positions where a column of sigrok's CSV output changes to `to`.
QList<int> changesTo(const QList<QByteArray> &rows, int column, char to) {
    QList<int> out;
    for (int i = 1; i < rows.size(); ++i)
        if (rows[i][2 * column] == to && rows[i - 1][2 * column] != to) out.append(i);
    return out;
}
} // namespace

class TestRunnerExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void vcdReadsInSigrokWithTheDividersTransitions() {
        const QString sigrok = QStandardPaths::findExecutable(QStringLiteral("sigrok-cli"));
        if (sigrok.isEmpty())
            QSKIP("sigrok-cli is not installed (Debian package sigrok-cli): VCD not checked");
        QTemporaryDir dir;
        const QString vcd = dir.filePath(QStringLiteral("d.vcd"));
        QCOMPARE(runExample({QStringLiteral("--vcd"), vcd}), 0);
        QProcess p;
        p.start(sigrok, {QStringLiteral("-I"), QStringLiteral("vcd"), QStringLiteral("-i"), vcd,
                         QStringLiteral("-O"), QStringLiteral("csv")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QByteArray out = p.readAllStandardOutput();
        QVERIFY2(out.contains("A:_PB1, B:_D_F/F_1_Q, C:_D_F/F_2_Q"), out.left(400).constData());
        QList<QByteArray> rows;
        for (const QByteArray &line : out.split('\n'))
            if (!line.isEmpty() && (line[0] == '0' || line[0] == '1')) rows.append(line);
        QCOMPARE(rows.size(), 200); // one sample per tick
        // The clock rises every 25 ticks from position 2 and stays high for 12;
        // each flip-flop follows one tick after the edge it divides.
        QCOMPARE(changesTo(rows, 0, '1'), (QList<int>{2, 27, 52, 77, 102, 127, 152, 177}));
        QCOMPARE(changesTo(rows, 0, '0'), (QList<int>{14, 39, 64, 89, 114, 139, 164, 189}));
        QCOMPARE(changesTo(rows, 1, '1'), (QList<int>{3, 53, 103, 153}));
        QCOMPARE(changesTo(rows, 2, '1'), (QList<int>{4, 104}));
        QCOMPARE(changesTo(rows, 2, '0'), (QList<int>{54, 154}));
    }

    void csvNamesTracesAndLines() {
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("d.csv"));
        QCOMPARE(runExample({QStringLiteral("--csv"), csv}), 0);
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        QCOMPARE(lines[0].trimmed(), QByteArray("tick,time,A: PB1,B: D F/F 1 Q,C: D F/F 2 Q,"
                                                "D: 未连接,E: 未连接,F: 未连接,G: 未连接,"
                                                "H: 未连接,line"));
        // Position 1 ran PORTB 2 (line 20); position 2 shows the clock high.
        QCOMPARE(lines[2].trimmed(), QByteArray("1,0.001,0,0,0,,,,,,20"));
        QCOMPARE(lines[3].trimmed(), QByteArray("2,0.002,1,0,0,,,,,,30"));
        QCOMPARE(lines.size(), 1 + 200 + 1);
    }

    // A 2 ms tick under a 1 ms timescale: every stamp counts two units.
    void vcdStampsFollowTheTickLength() {
        QTemporaryDir dir;
        const QString vcd = dir.filePath(QStringLiteral("d.vcd"));
        QCOMPARE(runExample({QStringLiteral("--dt"), QStringLiteral("0.002"),
                             QStringLiteral("--vcd"), vcd}),
                 0);
        const QByteArray text = readAll(vcd);
        QVERIFY(text.contains("$timescale 1 ms $end"));
        QList<qint64> stamps;
        for (const QByteArray &line : text.split('\n'))
            if (line.startsWith('#')) stamps.append(line.mid(1).toLongLong());
        QVERIFY(stamps.size() > 10);
        QCOMPARE(stamps.first(), 0);
        QCOMPARE(stamps.last(), 400); // the end of 200 ticks
        for (qint64 s : stamps) QVERIFY2(s % 2 == 0, qPrintable(QString::number(s)));
    }

    // A pipe is written as a stream and stays a pipe; a regular file beside it
    // gets the same bytes, replaced whole.
    void outputsStreamIntoPipes_data() {
        QTest::addColumn<QString>("option");
        QTest::newRow("csv") << "--csv";
        QTest::newRow("vcd") << "--vcd";
        QTest::newRow("save") << "--save";
        QTest::newRow("audio") << "--audio-out";
    }
    void outputsStreamIntoPipes() {
        QFETCH(QString, option);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out"));
        QCOMPARE(runExample({option, file}), 0);
        const QByteArray expected = readAll(file);
        QVERIFY(expected.size() > 100);

        const QString fifo = dir.filePath(QStringLiteral("fifo"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Both ends open here, so the runner's open never waits for a reader.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_NONBLOCK);
        QVERIFY(fd >= 0);
        const auto closeFd = qScopeGuard([fd] { ::close(fd); });
        QProcess p;
        p.start(Runner, exampleArguments({option, fifo}));
        QByteArray streamed;
        char buf[65536];
        // Read while it runs: a WAV is more than the pipe holds.
        for (int waited = 0; waited < 60000; waited += 20) {
            const bool ended = p.waitForFinished(20);
            for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) streamed.append(buf, n);
            if (ended) break;
        }
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(streamed, expected);
        struct stat st;
        QCOMPARE(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
        QVERIFY2(S_ISFIFO(st.st_mode), "the pipe was replaced by a file");
    }

    // A script pipes the CSV on to another tool; the JSON report follows it.
    void csvToStandardOutput() {
        QProcess p;
        p.start(Runner, exampleArguments({QStringLiteral("--csv"), QStringLiteral("/dev/stdout")}));
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const QByteArray out = p.readAllStandardOutput();
        QVERIFY2(out.startsWith("tick,time,A: PB1,"), out.left(200).constData());
        QVERIFY(out.contains("\n199,0.199,"));
        QVERIFY(out.contains("\"ticks\""));
    }

    // Standard output sent to a file: the CSV and then the report, one after
    // the other, neither overwriting the other.
    void csvToStandardOutputInAFile() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out.txt"));
        QProcess p;
        p.setStandardOutputFile(file);
        p.start(Runner, exampleArguments({QStringLiteral("--csv"), QStringLiteral("/dev/stdout")}));
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const QByteArray out = readAll(file);
        QVERIFY2(out.startsWith("tick,time,A: PB1,"), out.left(200).constData());
        const qsizetype report = out.indexOf("\n{");
        QVERIFY(report > out.indexOf("\n199,0.199,"));
        QVERIFY(out.mid(report).contains("\"ticks\""));
    }

    void unwritableExportFails() {
        QByteArray err;
        QCOMPARE(
            runExample({QStringLiteral("--vcd"), QStringLiteral("/nonexistent/dir/d.vcd")}, &err),
            4);
        QVERIFY2(QString::fromUtf8(err).contains(QStringLiteral("无法写入文件")), err.constData());
    }
};

QTEST_GUILESS_MAIN(TestRunnerExport)
#include "tst_runner_export.moc"
