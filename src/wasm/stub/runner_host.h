#pragma once
// Stand-in for the runner engine's host interface while the engine is written
// elsewhere; the node front end compiles against it until then.

#include <cstdint>
#include <string>
#include <vector>

// The sound log's entry; only passed through to renderAudio.
struct SoundEvent {};

class RunnerHost {
public:
    virtual ~RunnerHost() = default;
    virtual bool readFile(const std::string &path, std::string *bytes, std::string *error) = 0;
    virtual std::vector<std::string> decodeProgram(const std::string &bytes) = 0;
    virtual bool writeOutput(const std::string &path, const std::string &bytes,
                             std::string *error) = 0;
    virtual bool renderAudio(const std::vector<SoundEvent> &events, const std::string &path,
                             std::string *error) = 0;
    virtual std::int64_t clipLengthMs(const std::string &name) = 0;
    // The optional voice file for a voice number (WAV/300.WAV ..), empty when absent.
    virtual std::string voiceFile(int number) = 0;
};
