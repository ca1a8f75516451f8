#include "document/text_files.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>

bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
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
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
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
