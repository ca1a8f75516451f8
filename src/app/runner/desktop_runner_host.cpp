#include "desktop_runner_host.h"

#include "data_folder.h"
#include "document/text_files.h"
#include "offline_renderer.h"
#include "qt_basic_types.h"
#include "qt_core_types.h"
#include "wav_clip.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

namespace {

// A pipe or a device (`--csv /dev/stdout`, a FIFO another tool reads) takes the
// output as a stream. Renaming a finished file over it, as a regular file is
// replaced, would swap the node for a regular file nobody reads, and cannot
// work at all for a descriptor's name. /dev and /proc names are streamed even
// when they lead to a regular file, as with a shell redirection behind
// /dev/stdout.
bool isStreamTarget(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) return false;
    if (!info.isFile()) return true;
    const QString where = info.absoluteFilePath();
    return where.startsWith(u"/dev/") || where.startsWith(u"/proc/");
}

// The descriptor a path names (/dev/stdout, /dev/fd/N, /proc/self/fd/N), -1
// for any other path.
int namedDescriptor(const QString &path) {
    if (path == u"/dev/stdout") return 1;
    if (path == u"/dev/stderr") return 2;
    static const QRegularExpression fd(QStringLiteral("^/(?:dev|proc/self)/fd/(\\d{1,6})$"));
    const QRegularExpressionMatch m = fd.match(path);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

bool streamTo(const QString &path, const std::function<bool(QIODevice &)> &write, QString *error) {
    QFile out;
    // A descriptor's own name is written through the descriptor itself, not
    // opened again: reopening a regular file behind it (`> out.txt`) would
    // start at its beginning, and the report printed after it would then
    // overwrite what was written.
    const int fd = namedDescriptor(path);
    const bool open = fd >= 0 ? out.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)
                              : (out.setFileName(path), out.open(QIODevice::WriteOnly));
    if (open && write(out) && out.flush()) return true;
    *error = out.errorString();
    return false;
}

bool streamBytes(const QString &path, const QByteArray &bytes, QString *error) {
    return streamTo(
        path, [&](QIODevice &out) { return out.write(bytes) == bytes.size(); }, error);
}
} // namespace

bool DesktopRunnerHost::readFile(const std::string &path, std::string *bytes, std::string *error) {
    QByteArray data;
    QString message;
    if (!readWholeFile(qtText(path), &data, &message)) {
        *error = stdText(message);
        return false;
    }
    *bytes = data.toStdString();
    return true;
}

std::vector<std::string> DesktopRunnerHost::decodeProgram(const std::string &bytes) {
    return stdTexts(decodeProgramText(QByteArray::fromStdString(bytes)));
}

bool DesktopRunnerHost::writeOutput(const std::string &path, const std::string &bytes,
                                    std::string *error) {
    const QString target = qtText(path);
    const QByteArray data = QByteArray::fromStdString(bytes);
    QString message;
    const bool written = isStreamTarget(target) ? streamBytes(target, data, &message)
                                                : saveFileAtomically(target, data, &message);
    if (!written) *error = stdText(message);
    return written;
}

bool DesktopRunnerHost::renderAudio(const RunnerSoundEvents &events, const std::string &path,
                                    std::string *error) {
    const QString target = qtText(path);
    QString message;
    const OfflineRenderer renderer;
    bool written = false;
    if (!isStreamTarget(target)) {
        written = renderer.renderToWav(events, target, &message);
    } else if (!renderer.ok()) {
        message = renderer.error();
    } else {
        const RenderedAudio audio = renderer.render(events);
        written = streamBytes(target, encodeStereoWav(audio.sampleRate, audio.left, audio.right),
                              &message);
    }
    if (!written) *error = stdText(message);
    return written;
}

std::int64_t DesktopRunnerHost::clipLengthMs(const std::string &name) {
    return wavHeaderDurationMs(readClipResource(qtText(name)));
}

std::optional<std::string> DesktopRunnerHost::voiceFile(int number) {
    return voiceFilesIn(programDataFolder())(number);
}
