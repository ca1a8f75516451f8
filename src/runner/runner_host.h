#pragma once
// What the headless runner needs from the machine it runs on: files, the
// program text's encoding, output files, offline audio and the clips' lengths.
// The desktop answers through Qt and the audio layer; a browser host through
// its own file and decoding services.

#include "midi/sound_event_log.h"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// The sound log's event list, whichever container the log keeps it in.
using RunnerSoundEvents = std::decay_t<decltype(std::declval<const SoundEventLog &>().events())>;

class RunnerHost {
public:
    virtual ~RunnerHost() = default;

    // The whole file; false with the reason on failure.
    virtual bool readFile(const std::string &path, std::string *bytes, std::string *error) = 0;
    // A program file's lines: UTF-8 when the bytes are valid UTF-8, GB18030
    // otherwise; lines end at CR LF, LF or CR, and a break at the very end
    // opens no further line.
    virtual std::vector<std::string> decodeProgram(const std::string &bytes) = 0;
    // Writes a finished output: pipes and devices take it as a stream, a
    // regular file is replaced whole or left as it was.
    virtual bool writeOutput(const std::string &path, const std::string &bytes,
                             std::string *error) = 0;
    // Renders what the program played to a WAV file at `path`.
    virtual bool renderAudio(const RunnerSoundEvents &events, const std::string &path,
                             std::string *error) = 0;
    // A speech clip's playing time in ms, by its resource name ("M_07WAV").
    virtual std::int64_t clipLengthMs(const std::string &name) = 0;
    // Where optional voice file `number` (WAV/300.WAV ...) is, none when absent.
    virtual std::optional<std::string> voiceFile(int number) = 0;
};
