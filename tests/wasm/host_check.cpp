// The node runner's host, run under node: program bytes decoded as the desktop
// decodes them (its answers measured against the desktop's decoder), files read
// and written through the machine's file system, clip lengths from the table.
//   host_check.js SCRATCH_DIR CLIP.wav
#include "base/wav_header.h"
#include "node_runner_host.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
int failures = 0;

void check(bool ok, const std::string &what) {
    if (ok) return;
    ++failures;
    std::fprintf(stderr, "FAIL %s\n", what.c_str());
}

std::string hex(const std::vector<std::string> &lines) {
    std::string out;
    static const char digits[] = "0123456789abcdef";
    for (const std::string &l : lines) {
        if (!out.empty()) out += '|';
        for (unsigned char c : l) {
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: host_check SCRATCH_DIR CLIP.wav\n");
        return 2;
    }
    const std::string dir = argv[1];
    ::mkdir(dir.c_str(), 0777);

    // Bytes -> the lines' UTF-8 in hex, as the desktop's decoder gives them.
    const struct {
        std::string bytes;
        std::string lines;
    } decodings[] = {
        {"10 PRINT 1\r\n20 END\r\n", "3130205052494e542031|323020454e44"},
        {"a\rb\n\nc", "61|62||63"},
        {"\xef\xbb\xbf"
         "x\n",
         "78"},                                             // the BOM goes
        {"ab\xe4\xb8", "6162"},                             // an unfinished UTF-8 end is dropped
        {"\xbf\xaa\xca\xbc\r\n", "e5bc80e5a78b"},           // GB18030 开始
        {"\xa3\xa0\xa6\xd9\xfe\xa0", "ee97a5ee9e8deea1a4"}, // ICU's private-use answers
        {"A\x80"
         "B",
         "41efbfbd42"},                 // a lone 0x80 is no euro sign
        {"\xa1\xa1\x81\x30", "e38080"}, // an unfinished GB18030 end is dropped
        {"\x81\x30\x0a\xff", "efbfbd30|efbfbd"},
        {"\x81\x30\x81\x30x\xa1\xa1", "c28078e38080"},
        {"", ""},
    };
    for (const auto &d : decodings)
        check(hex(decodeProgramBytes(d.bytes)) == d.lines,
              "decoding " + hex({d.bytes}) + " gave " + hex(decodeProgramBytes(d.bytes)));

    NodeRunnerHost host;
    std::string bytes, error;
    check(!host.readFile(dir + "/missing.txt", &bytes, &error) && !error.empty(),
          "reading a missing file");
    error.clear();
    check(!host.readFile(dir, &bytes, &error) && !error.empty(), "reading a folder");

    const std::string target = dir + "/saved.dps";
    check(host.writeOutput(target, "first", &error), "writing a new file: " + error);
    ::chmod(target.c_str(), 0640);
    check(host.writeOutput(target, std::string("sec\0nd", 6), &error), "replacing it: " + error);
    struct stat st {};
    check(::stat(target.c_str(), &st) == 0 && (st.st_mode & 0777) == 0640,
          "the replaced file keeps its permissions");
    check(slurp(target) == std::string("sec\0nd", 6), "the replaced file's bytes");
    check(host.readFile(target, &bytes, &error) && bytes == std::string("sec\0nd", 6),
          "reading it back");
    error.clear();
    check(!host.writeOutput(dir + "/no/such/folder/x.dps", "x", &error) && !error.empty(),
          "writing into a missing folder");

    error.clear();
    check(!host.renderAudio({}, dir + "/out.wav", &error) && !error.empty(),
          "rendering audio answers with an error");
    check(!host.voiceFile(300) && !host.voiceFile(5), "no voice files");

    const std::string clip = slurp(argv[2]);
    std::string name = argv[2];
    name = name.substr(name.find_last_of('/') + 1);
    name = name.substr(0, name.size() - 4) + "WAV";
    check(host.clipLengthMs(name) == wavHeaderDurationMs(clip) && host.clipLengthMs(name) > 0,
          "the clip table's length of " + name);
    check(host.clipLengthMs("NOPEWAV") == -1, "an unknown clip");

    std::printf("host_check: %d failed\n", failures);
    return failures ? 1 : 0;
}
