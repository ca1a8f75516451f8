#pragma once
// Byte and time conversions at the runner's calls into the core, which answer
// whichever types the core uses.

#include "qt_core_types.h"

#include <QByteArray>
#include <QTime>

#include <string>

inline QByteArray qtBytes(const std::string &b) {
    return QByteArray::fromStdString(b);
}
inline const QByteArray &qtBytes(const QByteArray &b) {
    return b;
}
inline std::string stdBytes(const QByteArray &b) {
    return b.toStdString();
}
inline const std::string &stdBytes(const std::string &b) {
    return b;
}
inline QTime qtTimeOfDay(int seconds) {
    return QTime(0, 0).addSecs(seconds);
}
