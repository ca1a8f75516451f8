#pragma once
// The desktop side of the interpreter's boundary: Qt's time of day as the
// clock's, and the voice files the voice statement finds beside the program.

#include "basic/clock.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTime>

#include <functional>
#include <optional>
#include <string>

// An invalid QTime stays unknown (-1, -1, -1), as QTime reads it.
inline ClockTime coreTime(const QTime &t) {
    return t.isValid() ? ClockTime(t.hour(), t.minute(), t.second()) : ClockTime(-1, -1, -1);
}
inline ClockTime coreTime(const ClockTime &t) {
    return t;
}
inline QTime qtTime(const ClockTime &t) {
    return t.isValid() ? QTime(t.hour(), t.minute(), t.second()) : QTime();
}
inline QTime qtTime(const QTime &t) {
    return t;
}

// Voice file N is WAV/N.WAV in `folder`, named by its path there.
inline std::function<std::optional<std::string>(int)> voiceFilesIn(const QString &folder) {
    return [folder](int number) -> std::optional<std::string> {
        const QString path = QDir(folder).filePath(QStringLiteral("WAV/%1.WAV").arg(number));
        if (!QFileInfo(path).isFile()) return std::nullopt;
        return path.toStdString();
    };
}
