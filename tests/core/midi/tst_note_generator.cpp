#include "midi/note_generator.h"
#include "midi/recording_midi_port.h"
#include "qt_core_types.h"

#include <QTest>

namespace {

struct Ev {
    quint32 time;
    char kind; // 'P' program, '+' on, '-' off
    int value;
    int channel;
};

QList<Ev> simplify(const ParsedScore &s) {
    QList<Ev> out;
    for (const ScoreEvent &e : s.events)
        out.append({e.time,
                    e.kind == ScoreEvent::ProgramChange ? 'P'
                    : e.kind == ScoreEvent::NoteOn      ? '+'
                                                        : '-',
                    e.value, e.channel});
    return out;
}

QString describe(const QList<Ev> &evs) {
    QStringList parts;
    for (const Ev &e : evs)
        parts << QStringLiteral("%1%2%3@%4")
                     .arg(e.kind)
                     .arg(e.value)
                     .arg(e.channel == 0 ? QString() : QStringLiteral("c%1").arg(e.channel))
                     .arg(e.time);
    return parts.join(QLatin1Char(' '));
}

// The fifteen controller records and the program change every stream begins with.
constexpr int Preamble = 16;

} // namespace

class TestNoteGenerator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scoreSyntax_data() {
        QTest::addColumn<QString>("score");
        QTest::addColumn<int>("instrument");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("events");
        QTest::addColumn<bool>("singleChord");
        QTest::newRow("chord") << "C4,E4,G4" << 0 << 0 << "+48@0 +52@0 +55@0 -48@50 -52@50 -55@50"
                               << true;
        QTest::newRow("sequence") << "C4;24,24;D4;24,24;E4;24" << 0 << 0
                                  << "+48@0 -48@24 +50@24 -50@48 +52@48 -52@72" << false;
        QTest::newRow("instrument as rest")
            << "0;C4;20,20;I0;20,20;D4;20" << 0 << 0 << "+48@0 P0@20 -48@20 +50@40 -50@60" << false;
        QTest::newRow("key") << "N60;100" << 0 << 0 << "+60@0 -60@100" << true;
        QTest::newRow("octave carries")
            << "C#5,E-,G" << 0 << 0 << "+61@0 +63@0 +67@0 -61@50 -63@50 -67@50" << true;
        QTest::newRow("lower case and blanks")
            << "  c 4 ,  a- " << 0 << 0 << "+48@0 +56@0 -48@50 -56@50" << true;
        QTest::newRow("name alone") << "C" << 0 << 0 << "+48@0 -48@50" << true;
        QTest::newRow("B10 is key 131") << "B10" << 0 << 0 << "" << true;
        QTest::newRow("N128") << "N128" << 0 << 0 << "" << true;
        QTest::newRow("H4") << "H4" << 0 << 0 << "" << true;
        QTest::newRow("octave 11") << "C11" << 0 << 0 << "" << true;
        QTest::newRow("empty") << "" << 0 << 0 << "" << true;
        QTest::newRow("blank") << "   " << 0 << 0 << "" << true;
        QTest::newRow("commas only") << ",,," << 0 << 0 << "" << true;
        QTest::newRow("empty tokens ignored")
            << ",C4,,E4" << 0 << 0 << "+48@0 +52@0 -48@50 -52@50" << true;
        // B10 produces nothing but still moves the current octave to 10.
        QTest::newRow("dead token sets octave") << "B10,C" << 0 << 0 << "+120@0 -120@50" << true;
        QTest::newRow("malformed delay") << "X;C4;10" << 0 << 0 << "" << false;
        // Blanks other than spaces stay in a field and are read around its number.
        QTest::newRow("tab and sign in a field") << "C4;\t+10" << 0 << 0 << "+48@0 -48@10" << true;
        QTest::newRow("duration beyond 32 bits") << "C4;2147483648" << 0 << 0 << "" << true;
        QTest::newRow("different durations")
            << "C4;10,E4;20" << 0 << 0 << "+48@0 +52@0 -48@10 -52@20" << false;
        QTest::newRow("zero duration keeps current")
            << "C4;10,E4;0" << 0 << 0 << "+48@0 +52@0 -48@10 -52@10" << true;
        QTest::newRow("instrument out of range") << "I175,C4" << 0 << 0 << "+48@0 -48@50" << true;
        QTest::newRow("percussion instrument token")
            << "I128,C4" << 0 << 0 << "P128c9@0 +128c9@0 -128c9@50" << true;
        QTest::newRow("channel 10 keeps keys") << "I5,C4" << 0 << 9 << "+48c9@0 -48c9@50" << true;
        QTest::newRow("percussion by instrument")
            << "C4,G5" << int(GmAcousticBassDrum) << 0 << "+128c9@0 +128c9@0 -128c9@50 -128c9@50"
            << true;
        QTest::newRow("channel 2") << "I40,D4" << 0 << 1 << "P40c1@0 +50c1@0 -50c1@50" << true;
    }
    void scoreSyntax() {
        QFETCH(QString, score);
        QFETCH(int, instrument);
        QFETCH(int, channel);
        QFETCH(QString, events);
        QFETCH(bool, singleChord);
        RecordingMidiPort port;
        NoteGenerator gen(&port);
        gen.SetInstrument(instrument);
        const ParsedScore parsed = gen.ParseScore(stdText(score), channel);
        QCOMPARE(describe(simplify(parsed)), events);
        if (!parsed.events.empty()) QCOMPARE(parsed.singleChord, singleChord);
    }

    void propertiesClampAndDefault() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        QCOMPARE(g.Volume(), 100);
        QCOMPARE(g.PBDuration(), 100);
        QCOMPARE(g.Duration(), 50u);
        QCOMPARE(g.Octave(), 4);
        QCOMPARE(g.Loops(), 1u);
        QCOMPARE(g.Channel(), Channel01);
        g.SetVolume(101);
        g.SetPan(-300);
        g.SetPitchBend(121);
        g.SetOctave(11);
        g.SetInstrument(999);
        g.SetChannel(-1);
        g.SetNote(12);
        QCOMPARE(g.Volume(), 100);
        QCOMPARE(g.Pan(), -100);
        QCOMPARE(g.PitchBend(), 120);
        QCOMPARE(g.Octave(), 10);
        QCOMPARE(g.Instrument(), GmOpenTriangle);
        QCOMPARE(g.Channel(), Channel01);
        QCOMPARE(g.Note(), NoteB);
    }

    // The whole encoded stream of a short score, record by record.
    void encodedStream() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        g.SetSustain(true);
        g.SetPan(50);
        g.SetVolume(50);
        g.SetReverb(40);
        QVERIFY(g.PlayString("C4;24,24;E4;24"));
        const std::vector<MidiStreamRecord> expected = {
            {0, 0, 0x40000000u | 0x0079B0},
            {0, 0, 0x0079B9},
            {0, 0, 0x0064B0},
            {0, 0, 0x0065B0},
            {0, 0, 0x0C06B0},
            {0, 0, 0x7F64B0},
            {0, 0, 0x7F65B0},
            {0, 0, 0x5F0AB0},
            {0, 0, 0x5F0AB9},
            {0, 0, 0x0001B0},
            {0, 0, 0x3F07B0},
            {0, 0, 0x3F07B9},
            {0, 0, 0x7F40B0},
            {0, 0, 0x325BB0},
            {0, 0, 0x005DB0},
            {0, 0, 0x0000C0},
            {0, 0, 0x7F3090},
            {24, 0, 0x003090},
            {0, 0, 0x7F3490},
            {24, 0, 0x003490},
        };
        QCOMPARE(port.lastQueued.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            QCOMPARE(port.lastQueued[i].delta, expected[i].delta);
            QCOMPARE(port.lastQueued[i].streamId, 0u);
            QCOMPARE(QString::number(port.lastQueued[i].event, 16),
                     QString::number(expected[i].event, 16));
        }
    }

    void percussionInstrumentPlaysKey35() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        g.SetInstrument(GmAcousticBassDrum);
        QVERIFY(g.PlayString("C4;10,10;G6;10"));
        const auto &r = port.lastQueued;
        QCOMPARE(int(r.size()), Preamble + 4);
        QCOMPARE(midiStatus(r[Preamble - 1].event), quint8(0xC0)); // program sent as 127
        QCOMPARE(midiData1(r[Preamble - 1].event), quint8(127));
        for (int i = Preamble; i < Preamble + 4; ++i) {
            QCOMPARE(midiStatus(r[i].event), quint8(0x99));
            QCOMPARE(midiData1(r[i].event), quint8(35));
        }
        QCOMPARE(midiData2(r[Preamble + 1].event), quint8(0)); // note off is velocity 0
    }

    void channel10SendsNoProgramChange() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        g.SetChannel(Channel10);
        QVERIFY(g.PlayString("I40,C4"));
        const auto &r = port.lastQueued;
        // Only the default program change ahead of the notes, on channel 10.
        int programs = 0;
        for (const auto &rec : r) programs += (midiStatus(rec.event) & 0xF0) == 0xC0;
        QCOMPARE(programs, 1);
        QCOMPARE(midiStatus(r[Preamble].event), quint8(0x99));
        QCOMPARE(midiData1(r[Preamble].event), quint8(48));
    }

    void pitchBendRampOnSingleChord() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        g.SetPitchBend(120);
        g.SetPBDelay(50);
        g.SetDuration(10);
        QVERIFY(g.PlayString("C4,E4"));
        const auto &r = port.lastQueued;
        // wait 5, steps 5, step 8191/120*120/5 = 1638: the ramp precedes the first off.
        int i = Preamble + 2;
        QCOMPARE(r[i].delta, 6u);
        quint16 v = 8192;
        for (int s = 0; s < 5; ++s, ++i) {
            v = quint16(v + 1638);
            QCOMPARE(midiStatus(r[i].event), quint8(0xE0));
            QCOMPARE(int(midiData1(r[i].event)), v & 0x7F);
            QCOMPARE(int(midiData2(r[i].event)), (v >> 7) & 0x7F);
            if (s) QCOMPARE(r[i].delta, 1u);
        }
        QCOMPARE(r[i].delta, 10u);
        QCOMPARE(midiData2(r[i].event), quint8(0));
        // A sequence is no single chord: no ramp.
        port.advanceTo(1000);
        QVERIFY(g.PlayString("C4;10,10;E4;10"));
        for (const auto &rec : port.lastQueued) QVERIFY(midiStatus(rec.event) != 0xE0);
    }

    void overflowCutsAt5461Records() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        QStringList tokens;
        for (int i = 0; i < 3000; ++i) tokens << QStringLiteral("1;C4;1");
        QVERIFY(g.PlayString(stdText(tokens.join(QLatin1Char(',')))));
        QCOMPARE(int(port.lastQueued.size()), 5461);
        QVERIFY(port.lastQueued.size() * sizeof(MidiStreamRecord) < 65536);
    }

    void playStateMachine() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        QVERIFY(!g.IsPlaying());
        QVERIFY(g.PlayString("C4"));
        QVERIFY(g.IsPlaying());
        // Not ready until the first record has played: a second request is refused.
        QVERIFY(!g.PlayString("E4"));
        port.advanceTo(0);
        QVERIFY(g.IsPlaying());
        port.advanceTo(490);
        QVERIFY(g.IsPlaying());
        port.advanceTo(500);
        QVERIFY(!g.IsPlaying());
        QCOMPARE(port.closed, 1);
        QCOMPARE(port.messages.back().timeMs, 500);
        QCOMPARE(port.messages.back().data1(), quint8(48));
        // Idle and ready again.
        QVERIFY(g.PlayNote(60));
        port.advanceTo(2000);
        QVERIFY(!g.IsPlaying());
    }

    void newRequestCutsPlayingStream() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        g.SetLoops(0);
        QVERIFY(g.PlayString("C4"));
        port.advanceTo(100);
        QVERIFY(g.PlayString("E4"));
        QCOMPARE(port.closed, 1);
        QCOMPARE(port.opened, 2);
        QVERIFY(g.IsPlaying());
    }

    void loops() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        g.SetLoops(2);
        QVERIFY(g.PlayString("C4;10"));
        port.advanceTo(100);
        QVERIFY(g.IsPlaying()); // second pass
        port.advanceTo(199);
        QVERIFY(g.IsPlaying());
        port.advanceTo(200);
        QVERIFY(!g.IsPlaying());
        int ons = 0;
        for (const auto &m : port.messages) ons += m.status() == 0x90 && m.data2() == 127;
        QCOMPARE(ons, 2);
    }

    void loopsZeroRepeatsUntilStop() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        g.SetLoops(0);
        QVERIFY(g.PlayString("C4;10"));
        port.advanceTo(10000);
        QVERIFY(g.IsPlaying());
        g.Stop();
        QVERIFY(!g.IsPlaying());
        QVERIFY(!port.streamOpen());
    }

    void zeroLengthLoopDoesNotSpin() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        g.SetLoops(0);
        QVERIFY(g.PlayString("C4;0,E4;0"));
        port.advanceTo(1000); // must return
        QVERIFY(g.IsPlaying());
        g.Stop();
        QVERIFY(!g.IsPlaying());
    }

    void stopBeforeFirstEventOnlyCancelsLoops() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        g.SetLoops(0);
        QVERIFY(g.PlayString("C4;10"));
        g.Stop();
        QVERIFY(g.IsPlaying());
        port.advanceTo(100);
        QVERIFY(!g.IsPlaying());
    }

    void noOutputRefusesEverything() {
        RecordingMidiPort port;
        port.available = false;
        NoteGenerator g(&port);
        QVERIFY(!g.MidiAvailable());
        QVERIFY(!g.PlayString("C4"));
        QVERIFY(!g.PlayNote(60));
        QVERIFY(!g.Play());
        QVERIFY(!g.IsPlaying());
        QVERIFY(!g.SetDevice(-1));
    }

    void setDevice() {
        RecordingMidiPort port;
        port.devices = 2;
        NoteGenerator g(&port);
        QVERIFY(g.SetDevice(-1));
        QVERIFY(g.SetDevice(1));
        QVERIFY(!g.SetDevice(2));
    }

    // A request that starts no stream must not leave the generator refusing forever.
    void requestWithoutStreamRearms() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        QVERIFY(!g.PlayString(""));
        QVERIFY(!g.IsPlaying());
        QVERIFY(!g.PlayString("H4"));
        QVERIFY(g.PlayString("C4"));
    }

    void failureAfterOpenClosesStream_data() {
        QTest::addColumn<bool>("failQueue");
        QTest::newRow("queue") << true;
        QTest::newRow("restart") << false;
    }
    void failureAfterOpenClosesStream() {
        QFETCH(bool, failQueue);
        RecordingMidiPort port;
        NoteGenerator g(&port);
        port.failQueue = failQueue;
        port.failRestart = !failQueue;
        QVERIFY(!g.PlayString("C4"));
        QVERIFY(!g.IsPlaying());
        QVERIFY(!port.streamOpen());
        port.failQueue = port.failRestart = false;
        QVERIFY(g.PlayString("E4"));
        // Nothing of the failed request lingers in the new stream.
        QCOMPARE(int(port.lastQueued.size()), Preamble + 2);
        QCOMPARE(midiData1(port.lastQueued[Preamble].event), quint8(52));
    }

    // A port that never reports the end (its output died or stalls) cannot
    // hold a pass past its score's length plus the margin; a looping stream
    // goes on with its next pass, and the generator takes new requests.
    void passEndsByWallClock_data() {
        QTest::addColumn<int>("loops");
        QTest::addColumn<bool>("playingAfterBound");
        QTest::newRow("once") << 1 << false;
        QTest::newRow("twice: second pass") << 2 << true;
        QTest::newRow("forever") << 0 << true;
    }
    void passEndsByWallClock() {
        QFETCH(int, loops);
        QFETCH(bool, playingAfterBound);
        RecordingMidiPort port; // never advanced: no record is ever played
        NoteGenerator g(&port);
        qint64 now = 1000;
        g.SetWallClock([&] { return now; });
        g.SetLoops(quint32(loops));
        QVERIFY(g.PlayString("C4;50,50;E4;50")); // 1000 ms
        const qint64 bound = 1000 + NoteGenerator::PlayMarginMs;
        now += bound - 1;
        QVERIFY(g.IsPlaying());
        now += 1;
        QCOMPARE(g.IsPlaying(), playingAfterBound);
        if (loops == 2) {
            now += bound;
            QVERIFY(!g.IsPlaying());
        }
        if (!playingAfterBound) {
            QVERIFY(!port.streamOpen());
            QVERIFY(g.PlayString("G4")); // the first record was never reached
        }
    }

    void noWallClockLeavesThePortToDecide() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        QVERIFY(g.PlayString("C4;10"));
        QCOMPARE(NoteGenerator::StreamLengthMs(port.lastQueued), 100);
        QVERIFY(g.IsPlaying());
        port.advanceTo(100);
        QVERIFY(!g.IsPlaying());
    }

    // Stop ends a stream even before its first record, and with no stream
    // still silences what rings.
    void silenceEndsAnyStream() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        g.SetLoops(0);
        QVERIFY(g.PlayString("C4;10"));
        g.Silence();
        QVERIFY(!g.IsPlaying());
        QVERIFY(!port.streamOpen());
        QVERIFY(g.PlayString("E4"));
        port.advanceTo(1000);
        g.Silence();
        QVERIFY(!g.IsPlaying());
    }

    void playUsesNoteAndOctave() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        g.SetNote(NoteA);
        g.SetOctave(5);
        g.SetDuration(7);
        QVERIFY(g.Play());
        const auto &r = port.lastQueued;
        QCOMPARE(midiData1(r[Preamble].event), quint8(69));
        QCOMPARE(r[Preamble + 1].delta, 7u);
    }
};

QTEST_APPLESS_MAIN(TestNoteGenerator)
#include "tst_note_generator.moc"
