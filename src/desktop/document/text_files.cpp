#include "document/text_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>

namespace {

// Overwrites an existing file in place, for a folder that takes no new files.
// The new text's tail goes beyond the old end first, so a disk that cannot hold
// it fails while the old text is still whole; only then is the head written.
bool overwriteInPlace(const QString &path, const QByteArray &bytes, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        if (error) *error = file.errorString();
        return false;
    }
    const QByteArray old = file.readAll();
    auto fail = [&](const QString &why) {
        if (error) *error = why;
        return false;
    };
    if (file.error() != QFileDevice::NoError) return fail(file.errorString());
    const qint64 oldSize = old.size();
    errno = 0;
    if (bytes.size() > oldSize) {
        const QByteArray tail = bytes.mid(oldSize);
        if (!file.seek(oldSize) || file.write(tail) != tail.size() || !file.flush()) {
            const int err = errno;
            const QString why = err ? qt_error_string(err) : file.errorString();
            file.resize(oldSize);
            return fail(why);
        }
    }
    const QByteArray head = bytes.left(oldSize);
    if (!file.seek(0) || file.write(head) != head.size() || !file.flush()) {
        const int err = errno;
        const QString why = err ? qt_error_string(err) : file.errorString();
        // Put the old text back as far as the device lets us.
        file.seek(0);
        file.write(old);
        file.flush();
        file.resize(oldSize);
        return fail(why);
    }
    if (bytes.size() < oldSize && !file.resize(bytes.size())) return fail(file.errorString());
    file.close();
    return true;
}

} // namespace

bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *error) {
    QSaveFile file(path);
    // Without a temporary file beside it (a folder the user may not write to),
    // an existing writable file is still overwritten, carefully, in place.
    auto inPlace = [&](const QString &atomicError) {
        const QFileInfo info(path);
        if (info.isFile() && info.isWritable()) return overwriteInPlace(path, bytes, error);
        if (error) *error = atomicError;
        return false;
    };
    if (!file.open(QIODevice::WriteOnly)) return inPlace(file.errorString());
    // Flush before committing: a short write (disk full, file size limit) is
    // reported only by the flush, and commit() would otherwise rename the
    // truncated temporary file over the good one.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const int err = errno;
        if (error) *error = err ? qt_error_string(err) : file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) return inPlace(file.errorString());
    return true;
}

bool readWholeFile(const QString &path, QByteArray *bytes, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

QByteArray encodeProgramText(const QStringList &lines) {
    // By name: encodingForName() does not know GB18030 on every build of Qt,
    // while the ICU-backed name constructor does.
    QStringEncoder encoder("GB18030");
    QByteArray out;
    for (const QString &line : lines) {
        out += encoder.isValid() ? QByteArray(encoder.encode(line)) : line.toUtf8();
        out += "\r\n";
    }
    return out;
}

QStringList decodeProgramText(const QByteArray &bytes) {
    QString text;
    {
        QStringDecoder utf8(QStringConverter::Utf8);
        text = utf8.decode(bytes);
        if (utf8.hasError()) {
            QStringDecoder gb("GB18030");
            text = gb.isValid() ? QString(gb.decode(bytes)) : QString::fromLatin1(bytes);
        }
    }
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n') continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.append(text.mid(start));
    return lines;
}
