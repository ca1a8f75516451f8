/*
 * Turns a single key or a text score into timed events, encodes these as MIDI stream records and
 * plays them through a MidiPort, with looping. playNote and playString both pass beginPlayRequest,
 * build events and end in buildAndStart; the port answers through streamPositionReached and
 * streamBufferDone. m_ready is false from an accepted request until the first record is reached or
 * the stream closes, and new requests are refused meanwhile. Every path out of an accepted request
 * must therefore start a stream or set m_ready again. A wall-clock deadline, checked when the
 * state is polled, ends a pass whose buffer-done notice never comes.
 */
#include "midi/note_generator.h"

#include "base/text.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

int clampInt(int v, int lo, int hi) {
    return std::clamp(v, lo, hi);
}

// Name to semitone within the octave; "+" and "#" raise, "-" lowers.
struct NoteName {
    const char *name;
    int semitone;
};
constexpr NoteName NoteNames[] = {
    {"C", 0},  {"C+", 1}, {"C#", 1},  {"D", 2},   {"D-", 1}, {"D+", 3},  {"D#", 3}, {"E", 4},
    {"E-", 3}, {"F", 5},  {"F+", 6},  {"F#", 6},  {"G", 7},  {"G-", 6},  {"G+", 8}, {"G#", 8},
    {"A", 9},  {"A-", 8}, {"A+", 10}, {"A#", 10}, {"B", 11}, {"B-", 10},
};

// Matches the whole name exactly. Spellings missing from the table, such as E+ or C-, give -1, and
// parseScore then drops the note.
int semitoneOf(std::string_view name) {
    for (const NoteName &n : NoteNames)
        if (name == n.name) return n.semitone;
    return -1;
}

// An integer field of a token; anything that is not a number reads -1.
int fieldValue(std::string_view text) {
    return parseInt(text).value_or(-1);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Packs the bytes with the status lowest: status 0x90, key 60 and velocity 127 give 0x7F3C90. The
// top byte stays zero, which leaves room for the flags that append() adds.
std::uint32_t shortMessage(int status, int data1, int data2) {
    return std::uint32_t(status & 0xFF) | (std::uint32_t(data1 & 0xFF) << 8) |
           (std::uint32_t(data2 & 0xFF) << 16);
}

// Appends records to a vector it refers to but does not own, so the vector must outlive it.
class StreamWriter {
public:
    explicit StreamWriter(std::vector<MidiStreamRecord> &out) : m_out(out) {}
    void append(std::uint32_t delta, int status, int data1, int data2, std::uint32_t flags = 0) {
        if (m_full) return;
        // The buffer stays below 64 KiB: the event that would reach it is dropped,
        // and everything after it with it, so the stream is cut, never reordered.
        if ((m_out.size() + 1) * sizeof(MidiStreamRecord) >=
            size_t(NoteGenerator::MaxStreamBytes)) {
            // Stays set for the writer's life, so no later record can follow a gap.
            m_full = true;
            return;
        }
        m_out.push_back({delta, 0, shortMessage(status, data1, data2) | flags});
    }

private:
    std::vector<MidiStreamRecord> &m_out;
    bool m_full = false;
};

} // namespace

// The port is not owned and must outlive the generator, whose destructor still calls it.
NoteGenerator::NoteGenerator(MidiPort *port) : m_port(port) {}

NoteGenerator::~NoteGenerator() {
    stop();
    // stop() leaves a stream alone until its first record has been reached. The port holds this
    // object as its listener, so such a stream has to be closed here as well.
    if (m_streamOpen) {
        m_port->stopStream();
        finishBuffer();
    }
}

// Like the settings below, this is clamped, stored and read when a stream is encoded. A stream
// already playing or looping keeps its old values, because it repeats the finished buffer.
void NoteGenerator::setVolume(int v) {
    m_volume = clampInt(v, 0, 100);
}
void NoteGenerator::setPan(int v) {
    m_pan = clampInt(v, -100, 100);
}
void NoteGenerator::setReverb(int v) {
    m_reverb = clampInt(v, 0, 100);
}
void NoteGenerator::setChorus(int v) {
    m_chorus = clampInt(v, 0, 100);
}
void NoteGenerator::setModulation(int v) {
    m_modulation = clampInt(v, 0, 100);
}
// Ten units make one semitone: encodeStream sets a bend range of 12 semitones and maps 120 to the
// full 8191 steps of the wheel.
void NoteGenerator::setPitchBend(int v) {
    m_pitchBend = clampInt(v, -120, 120);
}
// A percentage of the time before the first note-off. The bend duration below is a percentage of
// what is left after this delay.
void NoteGenerator::setPitchBendDelay(int v) {
    m_pbDelay = clampInt(v, 0, 100);
}
void NoteGenerator::setPitchBendDuration(int v) {
    m_pbDuration = clampInt(v, 0, 100);
}
void NoteGenerator::setNote(int v) {
    m_note = PitchClass(clampInt(v, NoteC, NoteB));
}
void NoteGenerator::setOctave(int v) {
    m_octave = clampInt(v, 0, 10);
}
// Values from 128 up are percussion sounds, which are played on the percussion channel.
void NoteGenerator::setInstrument(int v) {
    m_instrument = GmInstrument(clampInt(v, GmAcousticGrandPiano, GmOpenTriangle));
}
void NoteGenerator::setChannel(int v) {
    m_channel = MidiChannel(clampInt(v, Channel01, Channel16));
}

bool NoteGenerator::isPlaying() {
    // Polling is what enforces the deadline, so this call may end the stream or start its next
    // pass before it answers.
    expireOverdue();
    return m_isPlaying;
}

std::int64_t NoteGenerator::streamLengthMs(const std::vector<MidiStreamRecord> &records) {
    std::int64_t ticks = 0;
    for (const MidiStreamRecord &r : records) ticks += r.delta;
    return ticks * MsPerTick;
}

// Runs the same parser and encoder as playback without touching the port or the play state, so a
// stream cut at the size limit is measured as cut.
std::int64_t NoteGenerator::scoreLengthMs(const std::string &score) const {
    const ParsedScore parsed = parseScore(score, int(m_channel));
    if (parsed.events.empty()) return 0;
    // Loops 0 repeats without end; one pass is what can be told of it.
    return streamLengthMs(encodeStream(parsed.events, int(m_channel), parsed.singleChord)) *
           std::int64_t(std::max<std::uint32_t>(m_loops, 1));
}

void NoteGenerator::armDeadline() {
    // Covers one pass plus a margin, and streamBufferDone arms it anew for each repeat. Without a
    // clock it is -1, which means no deadline.
    m_deadline = m_wallClock ? m_wallClock() + streamLengthMs(m_buffer) + PlayMarginMs : -1;
}

void NoteGenerator::expireOverdue() {
    if (!m_streamOpen || m_deadline < 0 || !m_wallClock || m_wallClock() < m_deadline) return;
    // The pass is over whatever the port says: handled as its buffer done, so
    // a looping stream goes on with its next pass.
    m_deadline = -1;
    // Stopping first keeps the port from delivering its own notice for the same pass, which would
    // count one loop twice.
    m_port->stopStream();
    streamBufferDone();
}

bool NoteGenerator::midiAvailable() {
    expireOverdue();
    // An open stream of our own counts as available, since the device might report itself busy
    // because of it.
    return m_streamOpen || m_port->canOpen(m_device);
}

bool NoteGenerator::setDevice(int device) {
    // Stored even when the result is false; the number is used the next time a stream is opened.
    m_device = device;
    const int count = m_port->deviceCount();
    return count > 0 && device < count;
}

bool NoteGenerator::play() {
    // Note 9 in octave 5 gives 9 + 60 = key 69. Octave 10 can exceed 127, and playNote clamps
    // that.
    return playNote(int(m_note) + 12 * m_octave);
}

bool NoteGenerator::beginPlayRequest() {
    if (!m_ready || !midiAvailable()) return false;
    m_keepLooping = false;
    if (m_streamOpen) {
        // The old stream's remaining loops are cancelled and its buffer freed now,
        // not after a round of window messages.
        m_port->stopStream();
        finishBuffer();
    }
    // From here the caller must end in buildAndStart or abandonRequest; otherwise later requests
    // would all be refused.
    m_ready = false;
    m_loopsLeft = m_loops;
    // Fixes the channel for this request, so parsing and encoding work with the same one.
    m_currentChannel = int(m_channel);
    return true;
}

bool NoteGenerator::playNote(int key) {
    if (!beginPlayRequest()) return false;
    const int c = m_currentChannel;
    std::vector<ScoreEvent> events;
    int channel = PercussionChannel;
    if (c != PercussionChannel) {
        // A percussion instrument moves the note from a melodic channel to the percussion channel.
        // The value below then carries the instrument number instead of the key, and encodeStream
        // turns it into a drum key.
        channel = m_instrument >= 128 ? PercussionChannel : c;
        events.push_back({0, ScoreEvent::ProgramChange, int(m_instrument), channel});
    }
    key = clampInt(key, 0, 127);
    const int value =
        (c != PercussionChannel && channel == PercussionChannel) ? int(m_instrument) : key;
    events.push_back({0, ScoreEvent::NoteOn, value, channel});
    events.push_back({m_duration, ScoreEvent::NoteOff, value, channel});
    return buildAndStart(events, true);
}

bool NoteGenerator::playString(const std::string &score) {
    if (!beginPlayRequest()) return false;
    const ParsedScore parsed = parseScore(score, m_currentChannel);
    if (parsed.events.empty()) {
        // The request was already accepted and any earlier stream stopped, so a score without
        // playable events must give the generator back.
        abandonRequest();
        return false;
    }
    return buildAndStart(parsed.events, parsed.singleChord);
}

// Reads tokens of the form delay;item;duration and changes no member. Delay, duration and octave
// carry over to the next token when left out. A delay counts from the start of the previous note,
// so "0;C;4,4;E,G" puts C at 0, E at 4 and G at 8, each 4 ticks long, while "C,E,G" is one chord.
ParsedScore NoteGenerator::parseScore(const std::string &score, int currentChannel) const {
    ParsedScore result;
    // Scores are ASCII: the PLAY statement makes note names and numbers.
    std::string text = toUpperAscii(trimmedView(score));
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    if (text.empty()) return result;

    std::uint32_t scoreTime = 0;
    int delay = 0;
    int duration = 0; // 0 stands for "not set yet"
    int octave = m_octave;
    int noteChannel = (m_instrument >= 128 || currentChannel == PercussionChannel)
                          ? PercussionChannel
                          : currentChannel;
    int percussion = int(m_instrument);

    for (std::string token : splitString(text, ',')) {
        if (token.empty()) continue;

        // Bring the token to the full form delay;item;duration.
        if (!isDigit(token.front())) {
            if (token.front() != ';') token.insert(0, 1, ';');
            token.insert(0, std::to_string(delay));
        }
        if (std::count(token.begin(), token.end(), ';') <= 1) token += ';';
        if (token.back() == ';') {
            if (duration == 0) duration = int(m_duration);
            token += std::to_string(duration);
        }

        // The token holds a ";" by now, so `first` is a position.
        const std::size_t first = token.find(';');
        const std::size_t second = token.find(';', first + 1);
        const std::string_view whole = token;
        const int tokenDelay = fieldValue(whole.substr(0, first));
        // A token with a single ";" has no item. A bare "60" becomes "60;4": it sounds nothing but
        // sets the carried delay to 60.
        const std::string_view item = second == std::string::npos
                                          ? std::string_view()
                                          : whole.substr(first + 1, second - first - 1);
        const int tokenDuration =
            fieldValue(whole.substr((second == std::string::npos ? first : second) + 1));

        if (tokenDelay >= 0) delay = tokenDelay;
        // The bend acts on a whole channel, so it is allowed only while all notes start and end
        // together. Any delay other than 0, or a change of duration, rules it out.
        if (tokenDelay != 0) result.singleChord = false;
        // A written duration of 0 does not replace the carried one, and the note-off further down
        // uses the carried value.
        if (tokenDuration > 0) {
            if (duration != 0 && duration != tokenDuration) result.singleChord = false;
            duration = tokenDuration;
        }

        int instrument = -1;
        int key = -1;
        bool ok = false;
        if (item.size() >= 2 && item.front() == 'I') {
            const std::optional<int> v = parseInt(item.substr(1));
            ok = v.has_value();
            if (ok) instrument = *v;
        }
        if (!ok && !item.empty() && item.front() == 'N') {
            const std::optional<int> v = parseInt(item.substr(1));
            ok = v && *v >= 0 && *v <= 127;
            if (ok) key = *v;
        }
        if (!ok && !item.empty()) {
            std::string full(item);
            // Completes the name with the carried octave: in octave 5, "C" becomes "C5" and key
            // 60, and "C#" becomes "C#5" and key 61. "C#4" is complete and gives 49.
            if (full.size() == 1 || !isDigit(full.back())) full += std::to_string(octave);
            // A digit in second place means a one-letter name; otherwise the sign belongs to the
            // name and the octave starts one character later.
            const bool shortName = full.size() >= 2 && isDigit(full[1]);
            const std::string_view name = std::string_view(full).substr(0, shortName ? 1 : 2);
            const int noteOctave = fieldValue(std::string_view(full).substr(name.size()));
            const int semitone = semitoneOf(name);
            if (noteOctave >= 0 && noteOctave <= 10 && semitone >= 0) {
                key = noteOctave * 12 + semitone;
                // Later tokens without an octave use this one, so in "C4,E" the E is also in
                // octave 4.
                octave = noteOctave;
            }
        }

        // Keys stop at 127, so G10 (127) is the highest note and A10 (129) is dropped.
        const bool producing =
            tokenDuration >= 0 && tokenDelay >= 0 &&
            ((instrument >= 0 && instrument <= 174) || (instrument < 0 && key >= 0 && key <= 127));
        // A dropped token does not advance the time, but the delay, duration and octave it set
        // still apply to the tokens after it.
        if (!producing) continue;
        scoreTime += std::uint32_t(delay);

        // An instrument item sounds nothing but chooses the channel of the notes after it: below
        // 128 they go back to the melodic channel, from 128 up they go to percussion. On the
        // percussion channel itself it only lets its delay pass.
        if (instrument >= 0) {
            if (currentChannel == PercussionChannel) {
                noteChannel = PercussionChannel;
            } else if (instrument < 128) {
                noteChannel = currentChannel;
                result.events.push_back(
                    {scoreTime, ScoreEvent::ProgramChange, instrument, noteChannel});
            } else {
                noteChannel = PercussionChannel;
                percussion = instrument;
                result.events.push_back(
                    {scoreTime, ScoreEvent::ProgramChange, instrument, noteChannel});
            }
        } else {
            // After a switch to percussion the instrument chooses the drum and the written pitch
            // is ignored. When the generator's own channel is the percussion channel, the key
            // chooses the drum.
            const int value =
                (noteChannel == PercussionChannel && currentChannel != PercussionChannel)
                    ? percussion
                    : key;
            result.events.push_back({scoreTime, ScoreEvent::NoteOn, value, noteChannel});
            result.events.push_back(
                {scoreTime + std::uint32_t(duration), ScoreEvent::NoteOff, value, noteChannel});
        }
    }

    // Program changes go first among equal times. The rest keeps its written
    // order, so a zero-length note's off never lands before its on.
    std::stable_sort(
        result.events.begin(), result.events.end(), [](const ScoreEvent &a, const ScoreEvent &b) {
            if (a.time != b.time) return a.time < b.time;
            return a.kind == ScoreEvent::ProgramChange && b.kind != ScoreEvent::ProgramChange;
        });
    return result;
}

// Writes the channel setup at time 0 and then the events as differences in time. The events must
// be sorted by time, because the unsigned subtraction would wrap to a huge delay otherwise.
std::vector<MidiStreamRecord> NoteGenerator::encodeStream(const std::vector<ScoreEvent> &events,
                                                          int c, bool bendAllowed) const {
    std::vector<MidiStreamRecord> out;
    StreamWriter w(out);
    const int p = PercussionChannel;
    const int cc = 0xB0;
    // Controller 121 resets the channel's controllers, so it has to precede the settings below.
    // Its callback flag triggers streamPositionReached, which makes the generator accept requests
    // again.
    w.append(0, cc | c, 121, 0, MEVT_F_CALLBACK);
    w.append(0, cc | p, 121, 0);
    // Controllers 100 and 101 at 0 select the pitch-bend range, and controller 6 sets it. The two
    // values of 127 then deselect it, so that later data entry cannot alter the range.
    w.append(0, cc | c, 100, 0);
    w.append(0, cc | c, 101, 0);
    w.append(0, cc | c, 6, 12); // pitch-bend range: 12 semitones
    w.append(0, cc | c, 100, 127);
    w.append(0, cc | c, 101, 127);
    // Maps -100, 0 and 100 to 1, 64 and 127. The other settings scale 0 to 100 onto 0 to 127,
    // rounding down, so a volume of 50 gives 63.
    const int pan = 64 + m_pan * 63 / 100;
    w.append(0, cc | c, 10, pan);
    w.append(0, cc | p, 10, pan);
    w.append(0, cc | c, 1, m_modulation * 127 / 100);
    const int volume = m_volume * 127 / 100;
    w.append(0, cc | c, 7, volume);
    w.append(0, cc | p, 7, volume);
    w.append(0, cc | c, 64, m_sustain ? 127 : 0);
    w.append(0, cc | c, 91, m_reverb * 127 / 100);
    w.append(0, cc | c, 93, m_chorus * 127 / 100);

    // A score that does not begin with an instrument item still needs a sound, so the generator's
    // own instrument is selected. Program numbers end at 127.
    if (events.empty() || events.front().kind != ScoreEvent::ProgramChange)
        w.append(0, 0xC0 | c, std::min(int(m_instrument), 127), 0);

    const bool bendActive = m_pitchBend != 0 && bendAllowed;
    bool firstNoteOff = true;
    std::uint32_t previous = 0;
    for (const ScoreEvent &e : events) {
        const std::uint32_t delta = e.time - previous;
        previous = e.time;
        if (e.kind == ScoreEvent::ProgramChange) {
            w.append(delta, 0xC0 | e.channel, std::min(e.value, 127), 0);
            continue;
        }
        const bool off = e.kind == ScoreEvent::NoteOff;
        if (off && bendActive && firstNoteOff && delta != 0 && m_pbDuration != 0 &&
            m_pbDelay != 100) {
            const int d = int(delta);
            const int wait = d * m_pbDelay / 100;
            const int steps = m_pbDuration * (d - wait) / 100;
            if (steps > 0 && steps <= 8191) {
                // Bend 120 over 12 steps moves 8191 / 12 = 682 a step and ends at 8192 + 8184 =
                // 16376, inside the 14-bit range. Bend -120 ends at 8.
                const int step = m_pitchBend * 8191 / 120 / steps;
                // 8192 is the wheel's centre, meaning no bend. The value is sent as two 7-bit
                // halves, the low one first.
                std::uint16_t value = 8192;
                for (int i = 0; i < steps; ++i) {
                    value = std::uint16_t(value + step);
                    w.append(i == 0 ? std::uint32_t(wait + 1) : 1u, 0xE0 | e.channel, value & 0x7F,
                             (value >> 7) & 0x7F);
                }
            }
        }
        // Cleared after the first note-off even if no bend was written, so a chord is bent at most
        // once.
        if (off) firstNoteOff = false;
        // A note-on with velocity 0 counts as a note-off in MIDI, so both kinds share status 0x90.
        const int velocity = off ? 0 : 127;
        // Percussion instruments 128 to 174 become drum keys 35 to 81, for example 128 - 93 = 35.
        if (e.channel == p && c != p)
            w.append(delta, 0x90 | p, std::clamp(e.value - 93, 35, 81), velocity);
        else
            w.append(delta, 0x90 | e.channel, std::min(e.value, 127), velocity);
    }
    return out;
}

bool NoteGenerator::buildAndStart(const std::vector<ScoreEvent> &events, bool bendAllowed) {
    m_buffer = encodeStream(events, m_currentChannel, bendAllowed);
    if (!m_port->openStream(m_device, this)) {
        abandonRequest();
        return false;
    }
    // The open notification, handled at once.
    m_streamOpen = true;
    // Set before the port is started, because streamBufferDone ignores notices while no stream is
    // marked open.
    m_isPlaying = true;
    m_keepLooping = true;
    m_loopsLeft = m_loops;

    // The order matters: the stream opens paused, so the tempo division and the buffer are in
    // place before it starts. The first failure skips the remaining calls.
    if (!m_port->resetOutput() || !m_port->setTimeDivision(TicksPerQuarter) ||
        !m_port->queueBuffer(m_buffer) || !m_port->restartStream()) {
        // A stream left open here would keep IsPlaying true and the PLAY wait forever.
        m_port->stopStream();
        finishBuffer();
        return false;
    }
    armDeadline();
    return true;
}

void NoteGenerator::abandonRequest() {
    // A request that starts no stream re-arms the generator and keeps nothing
    // of its events for the next one.
    m_buffer.clear();
    m_ready = true;
}

// Before the first record is reached this only cancels the repeats and the current pass plays to
// its end. silence() cuts the sound off at any time.
void NoteGenerator::stop() {
    m_keepLooping = false;
    if (m_streamOpen && m_ready) {
        m_port->stopStream();
        finishBuffer();
    }
}

void NoteGenerator::silence() {
    m_keepLooping = false;
    if (m_streamOpen) {
        m_port->stopStream();
        finishBuffer();
    }
    // Called even with no stream open, so that notes held by sustain also end.
    m_port->silenceAll();
}

void NoteGenerator::streamPositionReached() {
    m_ready = true;
}

void NoteGenerator::streamBufferDone() {
    // Ignores a notice that arrives after the stream was closed.
    if (!m_streamOpen) return;
    // A count of 0 repeats without end. With 3 the buffer is queued again at 3 and at 2, and at 1
    // the stream ends, which makes three passes.
    if (m_keepLooping && (m_loopsLeft == 0 || m_loopsLeft > 1)) {
        if (m_port->queueBuffer(m_buffer) && m_port->restartStream()) {
            if (m_loopsLeft > 1) --m_loopsLeft;
            armDeadline();
            return;
        }
        m_port->stopStream();
    }
    finishBuffer();
}

void NoteGenerator::finishBuffer() {
    // Stops before resetting the output, so no queued note can sound after the reset. Clearing the
    // play flags is left to closeStream.
    m_port->stopStream();
    m_port->resetOutput();
    m_buffer.clear();
    closeStream();
}

void NoteGenerator::closeStream() {
    m_port->closeStream();
    // The close notification, handled at once.
    m_streamOpen = false;
    m_isPlaying = false;
    m_keepLooping = false;
    m_deadline = -1;
    // A stream that ended before its first record was reached (its output was
    // lost) must not leave the generator refusing every later request.
    m_ready = true;
}
