#pragma once
// Lets QCOMPARE print the core's own values when a comparison fails: UTF-8
// text, lists of it, points and rectangles.
#include "base/geometry.h"

#include <QtTest>

#include <string>
#include <vector>

namespace QTest {
template <> inline char *toString(const std::string &s) {
    return QTest::toString(QString::fromStdString(s));
}
template <> inline char *toString(const std::vector<std::string> &v) {
    QStringList l;
    for (const std::string &s : v) l.append(QString::fromStdString(s));
    return QTest::toString(l);
}
template <> inline char *toString(const Point &p) {
    return qstrdup(QByteArray("Point(") + QByteArray::number(p.x()) + ", " +
                   QByteArray::number(p.y()) + ")");
}
template <> inline char *toString(const Rect &r) {
    return qstrdup(QByteArray("Rect(") + QByteArray::number(r.left()) + ", " +
                   QByteArray::number(r.top()) + " " + QByteArray::number(r.width()) + "x" +
                   QByteArray::number(r.height()) + ")");
}
} // namespace QTest
