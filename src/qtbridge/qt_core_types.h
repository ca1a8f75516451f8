/*
 * Builds new values on conversion, text going through UTF-8 and points, sizes and rectangles field
 * by field. The string and list overloads that take their own target type return a reference to
 * the argument instead of a copy. List conversions go element by element, keep the order and turn
 * an empty list into an empty one.
 */
#pragma once
// Conversions between the core's own types (UTF-8 std::string, Point, Rect) and
// Qt's, for the desktop front end's side of the boundary. Each function also
// takes its own target type unchanged, so a call site reads the same whichever
// side of it has been converted.

#include "base/geometry.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

inline QString qtText(std::string_view s) {
    // The length is passed along, so the view needs no terminating zero and a zero inside it does
    // not cut the text short.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
inline QString qtText(const std::string &s) {
    // The explicit string_view picks the overload above; passing s itself would call this function
    // again without end.
    return qtText(std::string_view(s));
}
// Takes string literals directly; without it a literal would convert equally well to string_view
// and std::string, and the call would be ambiguous.
inline QString qtText(const char *s) {
    return QString::fromUtf8(s);
}
// The result is the caller's own object, so a reference kept from a call on a temporary dangles
// once that statement ends.
inline const QString &qtText(const QString &s) {
    return s;
}
inline std::string stdText(const QString &s) {
    return s.toStdString();
}
inline const std::string &stdText(const std::string &s) {
    return s;
}

inline QStringList qtTexts(const std::vector<std::string> &v) {
    QStringList out;
    out.reserve(qsizetype(v.size()));
    for (const std::string &s : v) out.append(qtText(s));
    return out;
}
inline const QStringList &qtTexts(const QStringList &v) {
    return v;
}
inline std::vector<std::string> stdTexts(const QStringList &v) {
    std::vector<std::string> out;
    out.reserve(std::size_t(v.size()));
    for (const QString &s : v) out.push_back(s.toStdString());
    return out;
}
inline const std::vector<std::string> &stdTexts(const std::vector<std::string> &v) {
    return v;
}

inline QPoint qtPoint(Point p) {
    return {p.x(), p.y()};
}
inline QPoint qtPoint(QPoint p) {
    return p;
}
inline Point corePoint(QPoint p) {
    return {p.x(), p.y()};
}
inline Point corePoint(Point p) {
    return p;
}
inline QPointF qtPointF(PointF p) {
    return {p.x(), p.y()};
}
inline QPointF qtPointF(QPointF p) {
    return p;
}
inline PointF corePointF(QPointF p) {
    return {p.x(), p.y()};
}
inline PointF corePointF(PointF p) {
    return p;
}
inline QRect qtRect(const Rect &r) {
    // Built from width and height rather than the right and bottom edges, because QRect's right()
    // is left() + width() - 1.
    return {r.left(), r.top(), r.width(), r.height()};
}
inline QRect qtRect(const QRect &r) {
    return r;
}
inline Rect coreRect(const QRect &r) {
    return {r.left(), r.top(), r.width(), r.height()};
}
inline Rect coreRect(const Rect &r) {
    return r;
}
inline QSize qtSize(Size s) {
    return {s.width(), s.height()};
}
inline Size coreSize(QSize s) {
    return {s.width(), s.height()};
}

// ---- canvas: point lists, a wire's bend points and drawn lines
inline QList<QPoint> qtPoints(const std::vector<Point> &v) {
    QList<QPoint> out;
    out.reserve(qsizetype(v.size()));
    for (Point p : v) out.append(qtPoint(p));
    return out;
}
inline const QList<QPoint> &qtPoints(const QList<QPoint> &v) {
    return v;
}
inline std::vector<Point> corePoints(const QList<QPoint> &v) {
    std::vector<Point> out;
    out.reserve(std::size_t(v.size()));
    for (QPoint p : v) out.push_back(corePoint(p));
    return out;
}
inline const std::vector<Point> &corePoints(const std::vector<Point> &v) {
    return v;
}
