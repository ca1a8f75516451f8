/*
 * Runs a note generator against a recording MIDI port and checks it at three stages: the events
 * parsed from score text, the records queued in port.lastQueued, and the playing state as time
 * passes. Score times are in units of 10 ms, and time moves when a test calls advanceTo or changes
 * its own clock variable, so nothing waits. The port is declared before the generator that is
 * given its address, so it outlives it. While a stream runs, a new request is refused until the
 * first record has played, hence the advanceTo calls between requests.
 */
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

// Keeps the parser's order, because the rows also check the order of events that share a time.
// Whatever is neither program change nor note on becomes '-'.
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

// Writes kind, value, channel and time: {0, 'P', 128, 9} becomes P128c9@0. Channels count from 0,
// and channel 0 is left out. An empty string is how a row states that its score produces nothing.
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
    // Commas part the tokens and semicolons the fields of a token, as in delay;note;duration or
    // note;duration. A key is octave * 12 plus the step within the octave, so G4 is 48 + 7 = 55.
    // With no duration given, the default of 50 applies, which is why so many offs stand at 50.
    void scoreSyntax_data() {
        QTest::addColumn<QString>("score");
        QTest::addColumn<int>("instrument");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("events");
        QTest::addColumn<bool>("singleChord");
        QTest::newRow("chord") << "C4,E4,G4" << 0 << 0 << "+48@0 +52@0 +55@0 -48@50 -52@50 -55@50"
                               << true;
        // A delay counts from the previous token's start, not its end: D4 starts at 24 and E4 at
        // 24 + 24 = 48. Where one note ends as the next begins, the off comes first.
        QTest::newRow("sequence") << "C4;24,24;D4;24,24;E4;24" << 0 << 0
                                  << "+48@0 -48@24 +50@24 -50@48 +52@48 -52@72" << false;
        QTest::newRow("instrument as rest")
            << "0;C4;20,20;I0;20,20;D4;20" << 0 << 0 << "+48@0 P0@20 -48@20 +50@40 -50@60" << false;
        QTest::newRow("key") << "N60;100" << 0 << 0 << "+60@0 -60@100" << true;
        // The sign # adds one and - takes one away: C#5 is 60 + 1, E- is 64 - 1. Names without an
        // octave reuse the last one, here 5.
        QTest::newRow("octave carries")
            << "C#5,E-,G" << 0 << 0 << "+61@0 +63@0 +67@0 -61@50 -63@50 -67@50" << true;
        QTest::newRow("lower case and blanks")
            << "  c 4 ,  a- " << 0 << 0 << "+48@0 +56@0 -48@50 -56@50" << true;
        QTest::newRow("name alone") << "C" << 0 << 0 << "+48@0 -48@50" << true;
        // 10 * 12 + 11 = 131 is above 127, the highest MIDI key, so the note is dropped, not
        // clamped or wrapped.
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
        // A duration of 0 counts as none given, so E4 takes the 10 that C4 set. The two notes then
        // start and end together and form a single chord, unlike in the row before.
        QTest::newRow("zero duration keeps current")
            << "C4;10,E4;0" << 0 << 0 << "+48@0 +52@0 -48@10 -52@10" << true;
        QTest::newRow("instrument out of range") << "I175,C4" << 0 << 0 << "+48@0 -48@50" << true;
        // Instrument 128 moves the notes to channel index 9 and puts its own number in place of
        // their key. Encoding later turns that into a playable key, see
        // percussionInstrumentPlaysKey35.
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
        // Has to come before parseScore, which uses the current instrument: the percussion row
        // passes channel 0 and still gets events on channel index 9.
        gen.setInstrument(instrument);
        const ParsedScore parsed = gen.parseScore(stdText(score), channel);
        QCOMPARE(describe(simplify(parsed)), events);
        // Rows that expect no events carry a singleChord value too, but it is not compared.
        if (!parsed.events.empty()) QCOMPARE(parsed.singleChord, singleChord);
    }

    void propertiesClampAndDefault() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        QCOMPARE(g.volume(), 100);
        QCOMPARE(g.pitchBendDuration(), 100);
        QCOMPARE(g.duration(), 50u);
        QCOMPARE(g.octave(), 4);
        QCOMPARE(g.loops(), 1u);
        QCOMPARE(g.channel(), Channel01);
        // A value past a limit ends at the limit instead of wrapping: pan -300 becomes -100, and
        // note 12 becomes NoteB, step 11 counted from 0.
        g.setVolume(101);
        g.setPan(-300);
        g.setPitchBend(121);
        g.setOctave(11);
        g.setInstrument(999);
        g.setChannel(-1);
        g.setNote(12);
        QCOMPARE(g.volume(), 100);
        QCOMPARE(g.pan(), -100);
        QCOMPARE(g.pitchBend(), 120);
        QCOMPARE(g.octave(), 10);
        QCOMPARE(g.instrument(), GmOpenTriangle);
        QCOMPARE(g.channel(), Channel01);
        QCOMPARE(g.note(), NoteB);
    }

    // The whole encoded stream of a short score, record by record.
    void encodedStream() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        // These settings can be traced into the table below, with fractions cut off: pan 50 gives
        // (50 + 100) * 127 / 200 = 95 = 0x5F, volume 50 gives 50 * 127 / 100 = 63 = 0x3F, and
        // reverb 40 gives 50 = 0x32. Pan and volume appear twice, the second time on channel 10
        // (0xB9).
        g.setSustain(true);
        g.setPan(50);
        g.setVolume(50);
        g.setReverb(40);
        QVERIFY(g.playString("C4;24,24;E4;24"));
        // An event has the status in its lowest byte, then the two data bytes: 0x7F3090 is status
        // 0x90, key 0x30 = 48, velocity 127. The first number is the delta since the previous
        // record, so C4 ends 24 units after it starts and E4 begins with delta 0.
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

    // The letters lose their pitch here: C4 and G6 both come out as key 35 on channel 10. Two
    // notes make four records after the preamble.
    void percussionInstrumentPlaysKey35() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        g.setInstrument(GmAcousticBassDrum);
        QVERIFY(g.playString("C4;10,10;G6;10"));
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
        g.setChannel(Channel10);
        QVERIFY(g.playString("I40,C4"));
        const auto &r = port.lastQueued;
        // Only the default program change ahead of the notes, on channel 10.
        int programs = 0;
        // The mask drops the channel, so a program change on any channel would count. I40 must not
        // add one to the preamble's.
        for (const auto &rec : r) programs += (midiStatus(rec.event) & 0xF0) == 0xC0;
        QCOMPARE(programs, 1);
        QCOMPARE(midiStatus(r[Preamble].event), quint8(0x99));
        QCOMPARE(midiData1(r[Preamble].event), quint8(48));
    }

    void pitchBendRampOnSingleChord() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        g.setPitchBend(120);
        g.setPitchBendDelay(50);
        g.setDuration(10);
        QVERIFY(g.playString("C4,E4"));
        const auto &r = port.lastQueued;
        // wait 5, steps 5, step 8191/120*120/5 = 1638: the ramp precedes the first off.
        int i = Preamble + 2;
        // The two note-ons come first. The first bend step carries the wait of 5 plus its own
        // unit, hence 6.
        QCOMPARE(r[i].delta, 6u);
        // 8192 is the centre of the 14-bit bend range. Five steps of 1638 reach 16382, just inside
        // the maximum of 16383. A value travels as two 7-bit halves, low one first: the first
        // step, 9830, is sent as 102 and 76.
        quint16 v = 8192;
        for (int s = 0; s < 5; ++s, ++i) {
            v = quint16(v + 1638);
            QCOMPARE(midiStatus(r[i].event), quint8(0xE0));
            QCOMPARE(int(midiData1(r[i].event)), v & 0x7F);
            QCOMPARE(int(midiData2(r[i].event)), (v >> 7) & 0x7F);
            if (s) QCOMPARE(r[i].delta, 1u);
        }
        // The off keeps its own delta of 10 on top of the ramp's 6 + 4 = 10, so the chord ends 20
        // units after it began.
        QCOMPARE(r[i].delta, 10u);
        QCOMPARE(midiData2(r[i].event), quint8(0));
        // A sequence is no single chord: no ramp.
        port.advanceTo(1000);
        QVERIFY(g.playString("C4;10,10;E4;10"));
        for (const auto &rec : port.lastQueued) QVERIFY(midiStatus(rec.event) != 0xE0);
    }

    void overflowCutsAt5461Records() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        QStringList tokens;
        // An on and an off per token make 6000 records, plus 16 for the preamble, which is past
        // the limit. playString still succeeds with the stream cut short. At 12 bytes a record,
        // 5461 take 65532 bytes, and one more would pass 65536.
        for (int i = 0; i < 3000; ++i) tokens << QStringLiteral("1;C4;1");
        QVERIFY(g.playString(stdText(tokens.join(QLatin1Char(',')))));
        QCOMPARE(int(port.lastQueued.size()), 5461);
        QVERIFY(port.lastQueued.size() * sizeof(MidiStreamRecord) < 65536);
    }

    void playStateMachine() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        QVERIFY(!g.isPlaying());
        QVERIFY(g.playString("C4"));
        QVERIFY(g.isPlaying());
        // Not ready until the first record has played: a second request is refused.
        QVERIFY(!g.playString("E4"));
        port.advanceTo(0);
        QVERIFY(g.isPlaying());
        // C4 lasts the default 50 units, or 500 ms: 490 probes the last unit before the end and
        // 500 the end itself.
        port.advanceTo(490);
        QVERIFY(g.isPlaying());
        port.advanceTo(500);
        QVERIFY(!g.isPlaying());
        QCOMPARE(port.closed, 1);
        QCOMPARE(port.messages.back().timeMs, 500);
        QCOMPARE(port.messages.back().data1(), quint8(48));
        // Idle and ready again.
        QVERIFY(g.playNote(60));
        port.advanceTo(2000);
        QVERIFY(!g.isPlaying());
    }

    void newRequestCutsPlayingStream() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        g.setLoops(0);
        QVERIFY(g.playString("C4"));
        // Plays the first record, from which point a new request may replace the stream. Without
        // this step the next playString would be refused, as in playStateMachine.
        port.advanceTo(100);
        QVERIFY(g.playString("E4"));
        QCOMPARE(port.closed, 1);
        QCOMPARE(port.opened, 2);
        QVERIFY(g.isPlaying());
    }

    void loops() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        g.setLoops(2);
        QVERIFY(g.playString("C4;10"));
        port.advanceTo(100);
        QVERIFY(g.isPlaying()); // second pass
        port.advanceTo(199);
        QVERIFY(g.isPlaying());
        port.advanceTo(200);
        QVERIFY(!g.isPlaying());
        int ons = 0;
        // Note offs also have status 0x90 but velocity 0, so testing for 127 counts the ons alone.
        for (const auto &m : port.messages) ons += m.status() == 0x90 && m.data2() == 127;
        QCOMPARE(ons, 2);
    }

    void loopsZeroRepeatsUntilStop() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        g.setLoops(0);
        QVERIFY(g.playString("C4;10"));
        port.advanceTo(10000);
        QVERIFY(g.isPlaying());
        g.stop();
        QVERIFY(!g.isPlaying());
        QVERIFY(!port.streamOpen());
    }

    void zeroLengthLoopDoesNotSpin() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        g.setLoops(0);
        QVERIFY(g.playString("C4;0,E4;0"));
        port.advanceTo(1000); // must return
        QVERIFY(g.isPlaying());
        g.stop();
        QVERIFY(!g.isPlaying());
    }

    // With no record played yet, stop drops the endless repeat but lets the pass run to its end at
    // 100 ms. After the first record it closes the stream at once, as loopsZeroRepeatsUntilStop
    // shows.
    void stopBeforeFirstEventOnlyCancelsLoops() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        g.setLoops(0);
        QVERIFY(g.playString("C4;10"));
        g.stop();
        QVERIFY(g.isPlaying());
        port.advanceTo(100);
        QVERIFY(!g.isPlaying());
    }

    void noOutputRefusesEverything() {
        RecordingMidiPort port;
        port.available = false;
        NoteGenerator g(&port);
        QVERIFY(!g.midiAvailable());
        QVERIFY(!g.playString("C4"));
        QVERIFY(!g.playNote(60));
        QVERIFY(!g.play());
        QVERIFY(!g.isPlaying());
        QVERIFY(!g.setDevice(-1));
    }

    void setDevice() {
        RecordingMidiPort port;
        port.devices = 2;
        NoteGenerator g(&port);
        QVERIFY(g.setDevice(-1));
        QVERIFY(g.setDevice(1));
        QVERIFY(!g.setDevice(2));
    }

    // A request that starts no stream must not leave the generator refusing forever.
    void requestWithoutStreamRearms() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        QVERIFY(!g.playString(""));
        QVERIFY(!g.isPlaying());
        QVERIFY(!g.playString("H4"));
        // Accepted without advancing the port, which shows that the two failed requests left the
        // generator ready. After a successful one it would be refused.
        QVERIFY(g.playString("C4"));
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
        QVERIFY(!g.playString("C4"));
        QVERIFY(!g.isPlaying());
        QVERIFY(!port.streamOpen());
        port.failQueue = port.failRestart = false;
        QVERIFY(g.playString("E4"));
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
        // The lambda reads now by reference, so adding to now moves the generator's clock while
        // the port stands still.
        g.setWallClock([&] { return now; });
        g.setLoops(quint32(loops));
        QVERIFY(g.playString("C4;50,50;E4;50")); // 1000 ms
        const qint64 bound = 1000 + NoteGenerator::PlayMarginMs;
        now += bound - 1;
        QVERIFY(g.isPlaying());
        now += 1;
        // Since the previous check just the clock has changed, so isPlaying itself must compare
        // times and end the pass or begin the next one.
        QCOMPARE(g.isPlaying(), playingAfterBound);
        if (loops == 2) {
            // The second pass gets a full bound of its own, counted from its start.
            now += bound;
            QVERIFY(!g.isPlaying());
        }
        if (!playingAfterBound) {
            QVERIFY(!port.streamOpen());
            QVERIFY(g.playString("G4")); // the first record was never reached
        }
    }

    void noWallClockLeavesThePortToDecide() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        QVERIFY(g.playString("C4;10"));
        QCOMPARE(NoteGenerator::streamLengthMs(port.lastQueued), 100);
        QVERIFY(g.isPlaying());
        port.advanceTo(100);
        QVERIFY(!g.isPlaying());
    }

    // Stop ends a stream even before its first record, and with no stream
    // still silences what rings.
    void silenceEndsAnyStream() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        g.setLoops(0);
        QVERIFY(g.playString("C4;10"));
        // Called before any record has played, where stop would leave the pass running.
        g.silence();
        QVERIFY(!g.isPlaying());
        QVERIFY(!port.streamOpen());
        QVERIFY(g.playString("E4"));
        port.advanceTo(1000);
        g.silence();
        QVERIFY(!g.isPlaying());
    }

    void playUsesNoteAndOctave() {
        RecordingMidiPort port;
        NoteGenerator g(&port);
        g.setNote(NoteA);
        g.setOctave(5);
        g.setDuration(7);
        QVERIFY(g.play());
        const auto &r = port.lastQueued;
        // A is nine steps above C, so octave 5 gives 5 * 12 + 9 = 69.
        QCOMPARE(midiData1(r[Preamble].event), quint8(69));
        QCOMPARE(r[Preamble + 1].delta, 7u);
    }
};

QTEST_APPLESS_MAIN(TestNoteGenerator)
#include "tst_note_generator.moc"
