#pragma once
// NoteGenerator: turns a note or a short score into a timed stream of MIDI messages
// and plays it on a MidiPort without blocking the caller for the music's length.
//
// Play state machine: idle (ready) -> play request (not ready; an old stream is
// stopped and closed) -> stream open, IsPlaying -> first record played: ready ->
// buffer done: replay while loops remain, else close -> isPlaying false.
// Opening and closing are synchronous calls on the port; only "position
// reached" and "buffer done" arrive later, through MidiPortListener.
//
// With a wall clock set, no pass of a stream lasts longer than its score plus
// PlayMarginMs: an output that stops reporting (a sound server that died or
// stalls) cannot hold a PLAY wait, and with it the program, forever.

#include "midi/midi_port.h"

#include <cstdint>
#include <string>

#include <functional>
#include <vector>

enum PitchClass {
    NoteC,
    NoteCsharp,
    NoteD,
    NoteDsharp,
    NoteE,
    NoteF,
    NoteFsharp,
    NoteG,
    NoteGsharp,
    NoteA,
    NoteAsharp,
    NoteB,
};

enum MidiChannel {
    Channel01,
    Channel02,
    Channel03,
    Channel04,
    Channel05,
    Channel06,
    Channel07,
    Channel08,
    Channel09,
    Channel10, // the percussion channel
    Channel11,
    Channel12,
    Channel13,
    Channel14,
    Channel15,
    Channel16,
};

// The 128 General MIDI programs, then the percussion keys 35..81.
enum GmInstrument {
    GmAcousticGrandPiano,
    GmBrightAcousticPiano,
    GmElectricGrandPiano,
    GmHonkytonkPiano,
    GmElectricPiano1,
    GmElectricPiano2,
    GmHarpsichord,
    GmClavinet,
    GmCelesta,
    GmGlockenspiel,
    GmMusicBox,
    GmVibraphone,
    GmMarimba,
    GmXylophone,
    GmTubularBells,
    GmDulcimer,
    GmDrawbarOrgan,
    GmPercussiveOrgan,
    GmRockOrgan,
    GmChurchOrgan,
    GmReedOrgan,
    GmAccordion,
    GmHarmonica,
    GmTangoAccordion,
    GmAcousticGuitarNylon,
    GmAcousticGuitarSteel,
    GmElectricGuitarJazz,
    GmElectricGuitarClean,
    GmElectricGuitarMuted,
    GmOverdrivenGuitar,
    GmDistortionGuitar,
    GmGuitarHarmonics,
    GmAcousticBass,
    GmElectricBassFinger,
    GmElectricBassPick,
    GmFretlessBass,
    GmSlapBass1,
    GmSlapBass2,
    GmSynthBass1,
    GmSynthBass2,
    GmViolin,
    GmViola,
    GmCello,
    GmContrabass,
    GmTremoloStrings,
    GmPizzicatoStrings,
    GmOrchestralHarp,
    GmTimpani,
    GmStringEnsemble1,
    GmStringEnsemble2,
    GmSynthStrings1,
    GmSynthStrings2,
    GmChoirAahs,
    GmVoiceOohs,
    GmSynthVoice,
    GmOrchestraHit,
    GmTrumpet,
    GmTrombone,
    GmTuba,
    GmMutedTrumpet,
    GmFrenchHorn,
    GmBrassSection,
    GmSynthBrass1,
    GmSynthBrass2,
    GmSopranoSax,
    GmAltoSax,
    GmTenorSax,
    GmBaritoneSax,
    GmOboe,
    GmEnglishHorn,
    GmBassoon,
    GmClarinet,
    GmPiccolo,
    GmFlute,
    GmRecorder,
    GmPanFlute,
    GmBlownBottle,
    GmShakuhachi,
    GmWhistle,
    GmOcarina,
    GmLead1Square,
    GmLead2Sawtooth,
    GmLead3Calliope,
    GmLead4Chiff,
    GmLead5Charang,
    GmLead6Voice,
    GmLead7Fifths,
    GmLead8BassLead,
    GmPad1NewAge,
    GmPad2Warm,
    GmPad3Polysynth,
    GmPad4Choir,
    GmPad5Bowed,
    GmPad6Metallic,
    GmPad7Halo,
    GmPad8Sweep,
    GmFX1Rain,
    GmFX2Soundtrack,
    GmFX3Crystal,
    GmFX4Atmosphere,
    GmFX5Brightness,
    GmFX6Goblins,
    GmFX7Echoes,
    GmFX8SciFi,
    GmSitar,
    GmBanjo,
    GmShamisen,
    GmKoto,
    GmKalimba,
    GmBagpipe,
    GmFiddle,
    GmShanai,
    GmTinkleBell,
    GmAgogo,
    GmSteelDrums,
    GmWoodblock,
    GmTaikoDrum,
    GmMelodicTom,
    GmSynthDrum,
    GmReverseCymbal,
    GmGuitarFretNoise,
    GmBreathNoise,
    GmSeashore,
    GmBirdTweet,
    GmTelephoneRing,
    GmHelicopter,
    GmApplause,
    GmGunshot,
    // Percussion: played on channel 10 as key value - 93.
    GmAcousticBassDrum,
    GmBassDrum1,
    GmSideStick,
    GmAcousticSnare,
    GmHandClap,
    GmElectricSnare,
    GmLowFloorTom,
    GmClosedHiHat,
    GmHighFloorTom,
    GmPedalHiHat,
    GmLowTom,
    GmOpenHiHat,
    GmLowMidTom,
    GmHiMidTom,
    GmCrashCymbal1,
    GmHighTom,
    GmRideCymbal1,
    GmChineseCymbal,
    GmRideBell,
    GmTambourine,
    GmSplashCymbal,
    GmCowbell,
    GmCrashCymbal2,
    GmVibraslap,
    GmRideCymbal2,
    GmHiBongo,
    GmLowBongo,
    GmMuteHiConga,
    GmOpenHiConga,
    GmLowConga,
    GmHighTimbale,
    GmLowTimbale,
    GmHighAgogo,
    GmLowAgogo,
    GmCabasa,
    GmMaracas,
    GmShortWhistle,
    GmLongWhistle,
    GmShortGuiro,
    GmLongGuiro,
    GmClaves,
    GmHiWoodBlock,
    GmLowWoodBlock,
    GmMuteCuica,
    GmOpenCuica,
    GmMuteTriangle,
    GmOpenTriangle,
};
static_assert(GmOpenTriangle == 174, "175 instruments");

// One event of a parsed score, before encoding.
struct ScoreEvent {
    enum Kind { ProgramChange, NoteOn, NoteOff };
    std::uint32_t time = 0; // ticks from the score's start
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
    static constexpr int MsPerTick = 10;
    // Time a pass may overrun its score: output latency, a device being opened.
    static constexpr std::int64_t PlayMarginMs = 500;
    using WallClock = std::function<std::int64_t()>; // milliseconds, monotonic

    explicit NoteGenerator(MidiPort *port);
    ~NoteGenerator() override;
    NoteGenerator(const NoteGenerator &) = delete;
    NoteGenerator &operator=(const NoteGenerator &) = delete;

    // Published properties; setters clamp silently and never touch a playing stream.
    int volume() const { return m_volume; }
    void setVolume(int v);
    int pan() const { return m_pan; }
    void setPan(int v);
    int reverb() const { return m_reverb; }
    void setReverb(int v);
    int chorus() const { return m_chorus; }
    void setChorus(int v);
    bool sustain() const { return m_sustain; }
    void setSustain(bool v) { m_sustain = v; }
    int modulation() const { return m_modulation; }
    void setModulation(int v);
    int pitchBend() const { return m_pitchBend; }
    void setPitchBend(int v);
    int pitchBendDelay() const { return m_pbDelay; }
    void setPitchBendDelay(int v);
    int pitchBendDuration() const { return m_pbDuration; }
    void setPitchBendDuration(int v);
    std::uint32_t duration() const { return m_duration; }
    void setDuration(std::uint32_t v) { m_duration = v; }
    PitchClass note() const { return m_note; }
    void setNote(int v);
    int octave() const { return m_octave; }
    void setOctave(int v);
    GmInstrument instrument() const { return m_instrument; }
    void setInstrument(int v);
    MidiChannel channel() const { return m_channel; }
    void setChannel(int v);
    std::uint32_t loops() const { return m_loops; }
    void setLoops(std::uint32_t v) { m_loops = v; }
    // Ends a pass that has outlived its score by more than the margin first.
    bool isPlaying();
    // The clock the bound on a pass is measured with; none by default, so a
    // port in simulated time decides alone.
    void setWallClock(WallClock clock) { m_wallClock = std::move(clock); }

    bool midiAvailable();
    bool setDevice(int device);
    bool play();
    bool playNote(int key);
    bool playString(const std::string &score);
    void stop();
    // Ends the stream at once, whatever its state, and silences every channel.
    void silence();
    // The length of one pass of an encoded stream.
    static std::int64_t streamLengthMs(const std::vector<MidiStreamRecord> &records);
    // How long playString(score) plays, all passes, with the properties as
    // they are now; whether or not an output could play it.
    std::int64_t scoreLengthMs(const std::string &score) const;

    // The parse of PlayString on its own, with the properties as they are now
    // and the given current channel.
    ParsedScore parseScore(const std::string &score, int currentChannel) const;
    // The encoded stream for score events as the stream builder makes it.
    std::vector<MidiStreamRecord> encodeStream(const std::vector<ScoreEvent> &events,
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
    void armDeadline();
    void expireOverdue();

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
    std::uint32_t m_duration = 50;
    PitchClass m_note = NoteC;
    int m_octave = 4;
    GmInstrument m_instrument = GmAcousticGrandPiano;
    MidiChannel m_channel = Channel01;
    std::uint32_t m_loops = 1;
    bool m_isPlaying = false;

    int m_device = -1; // the system's default output
    bool m_streamOpen = false;
    bool m_ready = true;
    bool m_keepLooping = false;
    std::uint32_t m_loopsLeft = 0;
    int m_currentChannel = 0;
    std::vector<MidiStreamRecord> m_buffer;
    WallClock m_wallClock;
    std::int64_t m_deadline = -1; // wall time a running pass must have ended by, or -1
};
