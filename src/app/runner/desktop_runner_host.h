#pragma once
// The runner's host on the desktop: files through Qt, program texts through the
// desktop library's decoding, audio through the offline renderer, clips from
// the application's resources and voice files from the data folder.

#include "runner_host.h"

class DesktopRunnerHost : public RunnerHost {
public:
    bool readFile(const std::string &path, std::string *bytes, std::string *error) override;
    std::vector<std::string> decodeProgram(const std::string &bytes) override;
    bool writeOutput(const std::string &path, const std::string &bytes,
                     std::string *error) override;
    bool renderAudio(const RunnerSoundEvents &events, const std::string &path,
                     std::string *error) override;
    std::int64_t clipLengthMs(const std::string &name) override;
    std::optional<std::string> voiceFile(int number) override;
};
