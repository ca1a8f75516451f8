#pragma once
// NoteGenerator: turns a note or a short score into a timed stream of MIDI messages
// and plays it on a MidiPort without blocking the caller for the music's length.
//
// Play state machine: idle (ready) -> play request (not ready; an old stream is
// stopped and closed) -> stream open, IsPlaying -> first record played: ready ->
// buffer done: replay while loops remain, else close -> IsPlaying false.
// Opening and closing are synchronous calls on the port; only "position
// reached" and "buffer done" arrive later, through MidiPortListener.

#include "midi/midi_port.h"

#include <QString>
#include <QStringList>

#include <vector>

enum PitchClass {
    mgC,
    mgCsharp,
    mgD,
    mgDsharp,
    mgE,
    mgF,
    mgFsharp,
    mgG,
    mgGsharp,
    mgA,
    mgAsharp,
    mgB,
};

enum MidiChannel {
    mgCh01,
    mgCh02,
    mgCh03,
    mgCh04,
    mgCh05,
    mgCh06,
    mgCh07,
    mgCh08,
    mgCh09,
    mgCh10, // the percussion channel
    mgCh11,
    mgCh12,
    mgCh13,
    mgCh14,
    mgCh15,
    mgCh16,
};

// The 128 General MIDI programs, then the percussion keys 35..81.
enum GmInstrument {
    mgAcousticGrandPiano,
    mgBrightAcousticPiano,
    mgElectricGrandPiano,
    mgHonkytonkPiano,
    mgElectricPiano1,
    mgElectricPiano2,
    mgHarpsichord,
    mgClavinet,
    mgCelesta,
    mgGlockenspiel,
    mgMusicBox,
    mgVibraphone,
    mgMarimba,
    mgXylophone,
    mgTubularBells,
    mgDulcimer,
    mgDrawbarOrgan,
    mgPercussiveOrgan,
    mgRockOrgan,
    mgChurchOrgan,
    mgReedOrgan,
    mgAccordion,
    mgHarmonica,
    mgTangoAccordion,
    mgAcousticGuitarNylon,
    mgAcousticGuitarSteel,
    mgElectricGuitarJazz,
    mgElectricGuitarClean,
    mgElectricGuitarMuted,
    mgOverdrivenGuitar,
    mgDistortionGuitar,
    mgGuitarHarmonics,
    mgAcousticBass,
    mgElectricBassFinger,
    mgElectricBassPick,
    mgFretlessBass,
    mgSlapBass1,
    mgSlapBass2,
    mgSynthBass1,
    mgSynthBass2,
    mgViolin,
    mgViola,
    mgCello,
    mgContrabass,
    mgTremoloStrings,
    mgPizzicatoStrings,
    mgOrchestralHarp,
    mgTimpani,
    mgStringEnsemble1,
    mgStringEnsemble2,
    mgSynthStrings1,
    mgSynthStrings2,
    mgChoirAahs,
    mgVoiceOohs,
    mgSynthVoice,
    mgOrchestraHit,
    mgTrumpet,
    mgTrombone,
    mgTuba,
    mgMutedTrumpet,
    mgFrenchHorn,
    mgBrassSection,
    mgSynthBrass1,
    mgSynthBrass2,
    mgSopranoSax,
    mgAltoSax,
    mgTenorSax,
    mgBaritoneSax,
    mgOboe,
    mgEnglishHorn,
    mgBassoon,
    mgClarinet,
    mgPiccolo,
    mgFlute,
    mgRecorder,
    mgPanFlute,
    mgBlownBottle,
    mgShakuhachi,
    mgWhistle,
    mgOcarina,
    mgLead1Square,
    mgLead2Sawtooth,
    mgLead3Calliope,
    mgLead4Chiff,
    mgLead5Charang,
    mgLead6Voice,
    mgLead7Fifths,
    mgLead8BassLead,
    mgPad1NewAge,
    mgPad2Warm,
    mgPad3Polysynth,
    mgPad4Choir,
    mgPad5Bowed,
    mgPad6Metallic,
    mgPad7Halo,
    mgPad8Sweep,
    mgFX1Rain,
    mgFX2Soundtrack,
    mgFX3Crystal,
    mgFX4Atmosphere,
    mgFX5Brightness,
    mgFX6Goblins,
    mgFX7Echoes,
    mgFX8SciFi,
    mgSitar,
    mgBanjo,
    mgShamisen,
    mgKoto,
    mgKalimba,
    mgBagpipe,
    mgFiddle,
    mgShanai,
    mgTinkleBell,
    mgAgogo,
    mgSteelDrums,
    mgWoodblock,
    mgTaikoDrum,
    mgMelodicTom,
    mgSynthDrum,
    mgReverseCymbal,
    mgGuitarFretNoise,
    mgBreathNoise,
    mgSeashore,
    mgBirdTweet,
    mgTelephoneRing,
    mgHelicopter,
    mgApplause,
    mgGunshot,
    // Percussion: played on channel 10 as key value - 93.
    mgAcousticBassDrum,
    mgBassDrum1,
    mgSideStick,
    mgAcousticSnare,
    mgHandClap,
    mgElectricSnare,
    mgLowFloorTom,
    mgClosedHiHat,
    mgHighFloorTom,
    mgPedalHiHat,
    mgLowTom,
    mgOpenHiHat,
    mgLowMidTom,
    mgHiMidTom,
    mgCrashCymbal1,
    mgHighTom,
    mgRideCymbal1,
    mgChineseCymbal,
    mgRideBell,
    mgTambourine,
    mgSplashCymbal,
    mgCowbell,
    mgCrashCymbal2,
    mgVibraslap,
    mgRideCymbal2,
    mgHiBongo,
    mgLowBongo,
    mgMuteHiConga,
    mgOpenHiConga,
    mgLowConga,
    mgHighTimbale,
    mgLowTimbale,
    mgHighAgogo,
    mgLowAgogo,
    mgCabasa,
    mgMaracas,
    mgShortWhistle,
    mgLongWhistle,
    mgShortGuiro,
    mgLongGuiro,
    mgClaves,
    mgHiWoodBlock,
    mgLowWoodBlock,
    mgMuteCuica,
    mgOpenCuica,
    mgMuteTriangle,
    mgOpenTriangle,
};
static_assert(mgOpenTriangle == 174, "175 instruments");

// One event of a parsed score, before encoding.
struct ScoreEvent {
    enum Kind { ProgramChange, NoteOn, NoteOff };
    quint32 time = 0; // ticks from the score's start
    Kind kind = NoteOn;
    int value = 0; // program, key, or the percussion instrument value
    int channel = 0;
    friend bool operator==(const ScoreEvent &, const ScoreEvent &) = default;
};

struct ParsedScore {
    std::vector<ScoreEvent> events;
    bool singleChord = true;
};

class NoteGenerator final : public MidiPortListener {
public:
    static constexpr int PercussionChannel = 9;
    static constexpr int TicksPerQuarter = 50; // at the default tempo one tick is 10 ms
    static constexpr int MaxStreamBytes = 65536;

    explicit NoteGenerator(MidiPort *port);
    ~NoteGenerator() override;
    NoteGenerator(const NoteGenerator &) = delete;
    NoteGenerator &operator=(const NoteGenerator &) = delete;

    // Published properties; setters clamp silently and never touch a playing stream.
    int Volume() const { return m_volume; }
    void SetVolume(int v);
    int Pan() const { return m_pan; }
    void SetPan(int v);
    int Reverb() const { return m_reverb; }
    void SetReverb(int v);
    int Chorus() const { return m_chorus; }
    void SetChorus(int v);
    bool Sustain() const { return m_sustain; }
    void SetSustain(bool v) { m_sustain = v; }
    int Modulation() const { return m_modulation; }
    void SetModulation(int v);
    int PitchBend() const { return m_pitchBend; }
    void SetPitchBend(int v);
    int PBDelay() const { return m_pbDelay; }
    void SetPBDelay(int v);
    int PBDuration() const { return m_pbDuration; }
    void SetPBDuration(int v);
    quint32 Duration() const { return m_duration; }
    void SetDuration(quint32 v) { m_duration = v; }
    PitchClass Note() const { return m_note; }
    void SetNote(int v);
    int Octave() const { return m_octave; }
    void SetOctave(int v);
    GmInstrument Instrument() const { return m_instrument; }
    void SetInstrument(int v);
    MidiChannel Channel() const { return m_channel; }
    void SetChannel(int v);
    quint32 Loops() const { return m_loops; }
    void SetLoops(quint32 v) { m_loops = v; }
    bool IsPlaying() const { return m_isPlaying; }

    bool MidiAvailable();
    bool SetDevice(int device);
    bool Play();
    bool PlayNote(int key);
    bool PlayString(const QString &score);
    void Stop();

    // The parse of PlayString on its own, with the properties as they are now
    // and the given current channel.
    ParsedScore ParseScore(const QString &score, int currentChannel) const;
    // The encoded stream for score events as the stream builder makes it.
    std::vector<MidiStreamRecord> EncodeStream(const std::vector<ScoreEvent> &events,
                                               int currentChannel, bool bendAllowed) const;

    // MidiPortListener
    void streamPositionReached() override;
    void streamBufferDone() override;

private:
    bool beginPlayRequest();
    bool buildAndStart(const std::vector<ScoreEvent> &events, bool bendAllowed);
    void finishBuffer();
    void abandonRequest();
    void closeStream();

    MidiPort *m_port;
    int m_volume = 100;
    int m_pan = 0;
    int m_reverb = 0;
    int m_chorus = 0;
    bool m_sustain = false;
    int m_modulation = 0;
    int m_pitchBend = 0;
    int m_pbDelay = 0;
    int m_pbDuration = 100;
    quint32 m_duration = 50;
    PitchClass m_note = mgC;
    int m_octave = 4;
    GmInstrument m_instrument = mgAcousticGrandPiano;
    MidiChannel m_channel = mgCh01;
    quint32 m_loops = 1;
    bool m_isPlaying = false;

    int m_device = -1; // the system's default output
    bool m_streamOpen = false;
    bool m_ready = true;
    bool m_keepLooping = false;
    quint32 m_loopsLeft = 0;
    int m_currentChannel = 0;
    std::vector<MidiStreamRecord> m_buffer;
};
