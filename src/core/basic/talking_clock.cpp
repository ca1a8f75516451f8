#include "basic/talking_clock.h"

QStringList talkingClockClips(const QTime &time) {
    QStringList clips{QStringLiteral("XZ")};
    int h = time.isValid() ? time.hour() : 0;
    const int m = time.isValid() ? time.minute() : 0;
    if (h <= 11) {
        clips << QStringLiteral("SHANGWU");
    } else {
        // Noon stays 12; the afternoon counts from 1 again.
        if (h != 12) h -= 12;
        clips << QStringLiteral("XIAWU");
    }
    if (h >= 10) clips << QStringLiteral("SHI");
    if (h == 2)
        clips << QStringLiteral("LIANG"); // two o'clock is liang dian, not er dian
    else if (h < 10)
        clips << QString::number(h);
    else if (h - 10 != 0)
        clips << QString::number(h - 10);
    clips << QStringLiteral("DIAN");
    if (m == 0) {
        clips << QStringLiteral("ZHENG");
        return clips;
    }
    const int tens = m / 10;
    if (tens != 1) clips << QString::number(tens); // 1..9 minutes start with "ling"
    if (m >= 10) clips << QStringLiteral("SHI");
    if (m % 10 != 0) clips << QString::number(m % 10);
    clips << QStringLiteral("FEN");
    return clips;
}

QString timeClipResource(const QString &name) {
    return QStringLiteral("BS_") + name + QStringLiteral("WAV");
}
