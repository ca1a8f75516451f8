/*
 * Reads each voice clip by its resource name and checks that it is there, is 16-bit mono PCM,
 * lasts a sensible time and can be heard. The same two functions, parseWav for the samples and
 * wavHeaderDurationMs for the length, then get damaged data. They must agree on good clips, and
 * each has its own sign for a refusal: a sample rate of 0 and a length of -1.
 */
#include "wav_clip.h"

#include <QTest>

#include <cmath>

class TestVoiceClips : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyClipPresentValidAndAudible_data() {
        QTest::addColumn<QString>("name");
        // Two voices of 94 numbers each; n = 7 is padded to two digits and gives M_07WAV and
        // F_07WAV.
        for (int n = 0; n <= 93; ++n) {
            const QString nn = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
            QTest::newRow(qPrintable("M_" + nn)) << "M_" + nn + "WAV";
            QTest::newRow(qPrintable("F_" + nn)) << "F_" + nn + "WAV";
        }
        for (const char *w : {"XZ", "SHANGWU", "XIAWU", "SHI", "LIANG", "DIAN", "ZHENG", "FEN", "0",
                              "1", "2", "3", "4", "5", "6", "7", "8", "9"})
            QTest::newRow(w) << QStringLiteral("BS_%1WAV").arg(QLatin1String(w));
    }
    void everyClipPresentValidAndAudible() {
        QFETCH(QString, name);
        const QByteArray data = readClipResource(name);
        QVERIFY2(!data.isEmpty(), "missing");
        // 16-bit mono PCM.
        QCOMPARE(data.mid(20, 2), QByteArray("\x01\x00", 2));
        // Fixed offsets hold only while the format chunk comes straight after the 12-byte RIFF
        // header; the values are little-endian.
        QCOMPARE(data.mid(22, 2), QByteArray("\x01\x00", 2));
        QCOMPARE(data.mid(34, 2), QByteArray("\x10\x00", 2));
        const WavClip clip = parseWav(data);
        QVERIFY(clip.sampleRate > 0);
        const qint64 ms = wavHeaderDurationMs(data);
        QCOMPARE(ms, clip.durationMs());
        QVERIFY2(ms >= 150 && ms <= 3000, qPrintable(QString::number(ms)));
        double sum = 0;
        float peak = 0;
        for (float v : clip.samples) {
            sum += double(v) * v;
            peak = std::max(peak, std::abs(v));
        }
        // The root mean square catches a clip that is nearly silent, which the length check would
        // let through.
        QVERIFY(std::sqrt(sum / double(clip.samples.size())) > 0.01);
        QVERIFY2(peak < 0.999f, "clipped");
    }

    void malformedWaveIsRejected_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("hello world, not a wave file");
        QByteArray good = readClipResource("M_01WAV");
        QTest::newRow("truncated header") << good.left(30);
        QByteArray compressed = good;
        compressed[20] = 2; // ADPCM
        QTest::newRow("not PCM") << compressed;
        // Only 20 bytes, whose chunk claims 0x7fffffff more.
        QByteArray huge = good.left(12) + QByteArray("fmt \xff\xff\xff\x7f", 8);
        QTest::newRow("chunk past end") << huge;
    }
    void malformedWaveIsRejected() {
        QFETCH(QByteArray, data);
        QCOMPARE(parseWav(data).sampleRate, 0);
        QCOMPARE(wavHeaderDurationMs(data), -1);
    }

    void lyingDataSizeIsClampedToTheFile() {
        QByteArray data = readClipResource("M_01WAV");
        const qint64 real = wavHeaderDurationMs(data);
        const int dataAt = data.indexOf("data");
        QVERIFY(dataAt > 0);
        // The four bytes after the "data" tag hold the chunk's size.
        data.replace(dataAt + 4, 4, QByteArray("\xff\xff\xff\x7f", 4));
        QCOMPARE(wavHeaderDurationMs(data), real);
    }
};

QTEST_GUILESS_MAIN(TestVoiceClips)
#include "tst_voice_clips.moc"
