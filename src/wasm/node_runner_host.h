#pragma once
// The runner's host under node: files through the host's own file system
// (NODERAWFS), program bytes decoded by JavaScript's TextDecoder, clip lengths
// from a table made at build time from the clip files' headers. Rendering audio
// needs the desktop's synthesizer, so it answers with a clear error.

#include "runner_host.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// UTF-8 when the bytes are valid UTF-8 (an unfinished sequence at the very end
// is dropped), GB18030 otherwise; split at CR LF, LF or CR, a break at the very
// end opening no further line.
std::vector<std::string> decodeProgramBytes(const std::string &bytes);
// All of `bytes` to a descriptor, waiting out a full pipe; false with errno set.
bool writeToDescriptor(int fd, std::string_view bytes);
// The clip's playing time in ms, -1 for a name with no clip.
std::int64_t clipTableLengthMs(const std::string &resourceName);
// The folder the optional voice files (WAV/300.WAV ..) are looked up in: the
// script's own folder, as the desktop runner uses its executable's.
std::string scriptFolder();

class NodeRunnerHost : public RunnerHost {
public:
    bool readFile(const std::string &path, std::string *bytes, std::string *error) override;
    std::vector<std::string> decodeProgram(const std::string &bytes) override;
    bool writeOutput(const std::string &path, const std::string &bytes,
                     std::string *error) override;
    bool renderAudio(const std::vector<SoundEvent> &events, const std::string &path,
                     std::string *error) override;
    std::int64_t clipLengthMs(const std::string &name) override;
    std::optional<std::string> voiceFile(int number) override;
};
