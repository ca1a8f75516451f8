// Writes the clip table: clip_table_tool OUT.cpp CLIP_FOLDER
// Runs under node during the build, with the same header reading the desktop
// uses on its embedded clips.
#include "base/wav_header.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::cerr << "usage: clip_table_tool OUT.cpp CLIP_FOLDER\n";
        return 2;
    }
    std::vector<std::string> clips;
    if (DIR *dir = ::opendir(argv[2])) {
        while (const dirent *e = ::readdir(dir)) {
            const std::string n = e->d_name;
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".wav") == 0)
                clips.push_back(n.substr(0, n.size() - 4));
        }
        ::closedir(dir);
    }
    if (clips.empty()) {
        std::cerr << "clip_table_tool: no clips in " << argv[2] << "\n";
        return 1;
    }
    std::sort(clips.begin(), clips.end());
    std::string table = "// Generated from the speech clips' headers; do not edit.\n"
                        "#include \"clip_table.h\"\n\nconst ClipLength clipLengths[] = {\n";
    for (const std::string &name : clips) {
        const std::string path = std::string(argv[2]) + "/" + name + ".wav";
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        const std::int64_t ms = wavHeaderDurationMs(bytes);
        if (!in || ms < 0) {
            std::cerr << "clip_table_tool: " << path << " is no readable clip\n";
            return 1;
        }
        table += "    {\"" + name + "WAV\", " + std::to_string(ms) + "},\n";
    }
    table +=
        "};\nconst std::size_t clipLengthCount = sizeof clipLengths / sizeof clipLengths[0];\n";
    // Written beside and renamed, so an interrupted build leaves no half table.
    const std::string out = argv[1];
    {
        std::ofstream file(out + ".tmp", std::ios::binary);
        if (!(file << table) || !file.flush()) {
            std::cerr << "clip_table_tool: cannot write " << out << "\n";
            return 1;
        }
    }
    return std::rename((out + ".tmp").c_str(), out.c_str()) == 0 ? 0 : 1;
}
