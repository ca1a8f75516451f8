#include "node_runner_host.h"

#include "clip_table.h"

#include <emscripten.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

namespace {
// Decodes into a buffer malloc'ed here, its length in *size; freed by the caller.
// The desktop decodes with ICU's converters, and the answers must be the same:
// an unfinished sequence at the very end is dropped (the decoders keep it for
// input that never comes), a lone 0x80 is no euro sign, and the nineteen
// two-byte codes the browsers' table gives newer characters keep the private-use
// characters ICU gives them. A decoder that cannot be had (node built without
// ICU) reads the bytes as Latin-1, the desktop's fallback.
// clang-format off
EM_JS(char *, decodeToUtf8, (const char *data, int size, int *outSize), {
    const bytes = HEAPU8.slice(data, data + size);
    let text;
    try {
        text = new TextDecoder('utf-8', {fatal: true}).decode(bytes, {stream: true});
    } catch (notUtf8) {
        try {
            const older = {
                0xa3a0: 0xe5e5, 0xa6d9: 0xe78d, 0xa6da: 0xe78e, 0xa6db: 0xe78f, 0xa6dc: 0xe790,
                0xa6dd: 0xe791, 0xa6de: 0xe792, 0xa6df: 0xe793, 0xa6ec: 0xe794, 0xa6ed: 0xe795,
                0xa6f3: 0xe796, 0xfe59: 0xe81e, 0xfe61: 0xe826, 0xfe66: 0xe82b, 0xfe67: 0xe82c,
                0xfe6d: 0xe832, 0xfe7e: 0xe843, 0xfe90: 0xe854, 0xfea0: 0xe864
            };
            const parts = [];
            let start = 0;
            const cut = (i, next, c) => {
                parts.push(new TextDecoder('gb18030').decode(bytes.subarray(start, i)));
                parts.push(String.fromCharCode(c));
                start = next;
            };
            for (let i = 0; i < bytes.length;) {
                const b = bytes[i];
                const n = i + 1 < bytes.length ? bytes[i + 1] : -1;
                if (b === 0x80) {
                    cut(i, i + 1, 0xfffd);
                    i += 1;
                } else if (b < 0x81 || b > 0xfe) {
                    i += 1;
                } else if (n >= 0x30 && n <= 0x39) {
                    const four = i + 3 < bytes.length && bytes[i + 2] >= 0x81 && bytes[i + 2] <= 0xfe &&
                                 bytes[i + 3] >= 0x30 && bytes[i + 3] <= 0x39;
                    i += four ? 4 : 1;
                } else if ((n >= 0x40 && n <= 0x7e) || (n >= 0x80 && n <= 0xfe)) {
                    const code = older[b << 8 | n];
                    if (code !== undefined) cut(i, i + 2, code);
                    i += 2;
                } else {
                    i += 1;
                }
            }
            parts.push(new TextDecoder('gb18030').decode(bytes.subarray(start), {stream: true}));
            text = parts.join("");
        } catch (noDecoder) {
            text = "";
            for (let i = 0; i < bytes.length; ++i) text += String.fromCharCode(bytes[i]);
        }
    }
    const n = lengthBytesUTF8(text);
    const out = _malloc(n + 1);
    stringToUTF8(text, out, n + 1);
    HEAP32[outSize >> 2] = n;
    return out;
});

EM_JS(char *, scriptFolderUtf8, (), {
    const path = require('path');
    let dir = '.';
    try {
        dir = path.dirname(require('fs').realpathSync(process.argv[1]));
    } catch (e) {
    }
    const n = lengthBytesUTF8(dir);
    const out = _malloc(n + 1);
    stringToUTF8(dir, out, n + 1);
    return out;
});
// clang-format on

struct Freed {
    void operator()(char *p) const { std::free(p); }
};

std::string errnoText(int code) {
    return std::strerror(code);
}

bool isRegularFile(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A pipe or a device takes the output as a stream: renaming a finished file over
// it would swap the node for a regular file nobody reads. /dev and /proc names
// are streamed even when they lead to a regular file (a redirection behind
// /dev/stdout).
bool isStreamTarget(const std::string &path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    if (!S_ISREG(st.st_mode)) return true;
    char *real = ::realpath(path.c_str(), nullptr);
    const std::string where = real ? real : path;
    std::free(real);
    return where.rfind("/dev/", 0) == 0 || where.rfind("/proc/", 0) == 0;
}

// The descriptor a path names (/dev/stdout, /dev/fd/N, /proc/self/fd/N), -1 for
// any other path. Written through the descriptor, not opened again: reopening a
// regular file behind it would start at its beginning, and the report printed
// after it would overwrite what was written.
int namedDescriptor(const std::string &path) {
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    static const std::regex fd("^/(?:dev|proc/self)/fd/([0-9]{1,6})$");
    std::smatch m;
    return std::regex_match(path, m, fd) ? std::atoi(m[1].str().c_str()) : -1;
}

bool streamBytes(const std::string &path, const std::string &bytes, std::string *error) {
    const int named = namedDescriptor(path);
    if (named == 1 || named == 2) {
        // What the program already printed must come first.
        std::fflush(named == 1 ? stdout : stderr);
        if (writeToDescriptor(named, bytes)) return true;
        *error = errnoText(errno);
        return false;
    }
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::out);
    if (out && out.write(bytes.data(), std::streamsize(bytes.size())) && out.flush()) return true;
    *error = errnoText(errno ? errno : EIO);
    return false;
}

bool readAll(int fd, std::string *out) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out->append(buffer, std::size_t(n));
    }
}

bool writeAt(int fd, off_t at, std::string_view bytes) {
    return ::lseek(fd, at, SEEK_SET) == at && writeToDescriptor(fd, bytes);
}

// For a folder that takes no new files: the new text's tail goes beyond the old
// end first, so a disk that cannot hold it fails while the old text is still
// whole; only then is the head written. Never shorter than either text.
bool overwriteInPlace(const std::string &path, const std::string &bytes, std::string *error) {
    const int fd = ::open(path.c_str(), O_RDWR);
    std::string old;
    if (fd < 0 || !readAll(fd, &old)) {
        *error = errnoText(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    const auto oldSize = off_t(old.size());
    bool ok = bytes.size() <= old.size() ||
              writeAt(fd, oldSize, std::string_view(bytes).substr(old.size()));
    if (!ok) {
        *error = errnoText(errno);
        (void)::ftruncate(fd, oldSize);
    } else if (!writeAt(fd, 0, std::string_view(bytes).substr(0, old.size()))) {
        ok = false;
        *error = errnoText(errno);
        // Put the old text back as far as the device lets us.
        (void)writeAt(fd, 0, old);
        (void)::ftruncate(fd, oldSize);
    } else if (bytes.size() < old.size() && ::ftruncate(fd, off_t(bytes.size())) != 0) {
        ok = false;
        *error = errnoText(errno);
    }
    ::close(fd);
    return ok;
}

// A temporary file beside the target, renamed over it once complete: on any
// failure the previous file stays as it was. Where no temporary file can be
// made beside it but the file itself is writable, it is overwritten in place.
bool saveAtomically(const std::string &path, const std::string &bytes, std::string *error) {
    const bool existing = isRegularFile(path);
    auto inPlace = [&](int atomicErrno) {
        if (existing && ::access(path.c_str(), W_OK) == 0)
            return overwriteInPlace(path, bytes, error);
        *error = errnoText(atomicErrno);
        return false;
    };
    std::string tmp = path + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return inPlace(errno);
    const bool written = writeToDescriptor(fd, bytes);
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        *error = errnoText(written ? errno : writeErrno);
        ::unlink(tmp.c_str());
        return false;
    }
    // A replaced file keeps its permissions; a new one gets what creating it would.
    struct stat st {};
    if (existing && ::stat(path.c_str(), &st) == 0) {
        ::chmod(tmp.c_str(), st.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(tmp.c_str(), 0666 & ~mask);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int renameErrno = errno;
        ::unlink(tmp.c_str());
        return inPlace(renameErrno);
    }
    return true;
}
} // namespace

bool writeToDescriptor(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // node may have made a pipe non-blocking; a slow reader is waited for.
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

std::vector<std::string> decodeProgramBytes(const std::string &bytes) {
    int size = 0;
    const std::unique_ptr<char, Freed> utf8(decodeToUtf8(bytes.data(), int(bytes.size()), &size));
    const std::string_view text(utf8.get(), std::size_t(size));
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::int64_t clipTableLengthMs(const std::string &resourceName) {
    for (std::size_t i = 0; i < clipLengthCount; ++i)
        if (resourceName == clipLengths[i].resourceName) return clipLengths[i].ms;
    return -1;
}

std::string scriptFolder() {
    const std::unique_ptr<char, Freed> dir(scriptFolderUtf8());
    return dir.get();
}

bool NodeRunnerHost::readFile(const std::string &path, std::string *bytes, std::string *error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        *error = errnoText(EISDIR);
        return false;
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = errnoText(errno ? errno : ENOENT);
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    if (in.bad()) {
        *error = errnoText(errno ? errno : EIO);
        return false;
    }
    *bytes = std::move(all).str();
    return true;
}

std::vector<std::string> NodeRunnerHost::decodeProgram(const std::string &bytes) {
    return decodeProgramBytes(bytes);
}

bool NodeRunnerHost::writeOutput(const std::string &path, const std::string &bytes,
                                 std::string *error) {
    return isStreamTarget(path) ? streamBytes(path, bytes, error)
                                : saveAtomically(path, bytes, error);
}

bool NodeRunnerHost::renderAudio(const std::vector<SoundEvent> &, const std::string &,
                                 std::string *error) {
    *error = "这个版本不能渲染音频，请用桌面版的 vevuza-run 生成 --audio-out 文件";
    return false;
}

std::int64_t NodeRunnerHost::clipLengthMs(const std::string &name) {
    return clipTableLengthMs(name);
}

std::optional<std::string> NodeRunnerHost::voiceFile(int number) {
    const std::string path = scriptFolder() + "/WAV/" + std::to_string(number) + ".WAV";
    if (!isRegularFile(path)) return std::nullopt;
    return path;
}
