#pragma once
// The core's own geometry, in canvas units. A rectangle's right and bottom are
// its last column and row (left + width - 1), the convention the canvas's hit
// tests and repaint rectangles were written against; every front end converts
// at its edge.

#include <algorithm>
#include <cmath>
#include <cstdlib>

struct Point {
    int xPos = 0;
    int yPos = 0;
    constexpr Point() = default;
    constexpr Point(int x, int y) : xPos(x), yPos(y) {}
    constexpr int x() const { return xPos; }
    constexpr int y() const { return yPos; }
    constexpr void setX(int x) { xPos = x; }
    constexpr void setY(int y) { yPos = y; }
    constexpr bool isNull() const { return xPos == 0 && yPos == 0; }
    constexpr int manhattanLength() const { return std::abs(xPos) + std::abs(yPos); }
    constexpr Point &operator+=(Point p) {
        xPos += p.xPos;
        yPos += p.yPos;
        return *this;
    }
    constexpr Point &operator-=(Point p) {
        xPos -= p.xPos;
        yPos -= p.yPos;
        return *this;
    }
    friend constexpr Point operator+(Point a, Point b) {
        return {a.xPos + b.xPos, a.yPos + b.yPos};
    }
    friend constexpr Point operator-(Point a, Point b) {
        return {a.xPos - b.xPos, a.yPos - b.yPos};
    }
    friend constexpr Point operator-(Point a) { return {-a.xPos, -a.yPos}; }
    friend constexpr bool operator==(Point a, Point b) = default;
};

// Rounds halves away from zero, as the canvas has always rounded a scaled point.
constexpr int roundToInt(double v) {
    return v >= 0.0 ? int(v + 0.5) : int(v - 0.5);
}

struct PointF {
    double xPos = 0.0;
    double yPos = 0.0;
    constexpr PointF() = default;
    constexpr PointF(double x, double y) : xPos(x), yPos(y) {}
    constexpr PointF(Point p) : xPos(p.x()), yPos(p.y()) {}
    constexpr double x() const { return xPos; }
    constexpr double y() const { return yPos; }
    constexpr void setX(double x) { xPos = x; }
    constexpr void setY(double y) { yPos = y; }
    constexpr Point toPoint() const { return {roundToInt(xPos), roundToInt(yPos)}; }
    friend constexpr PointF operator+(PointF a, PointF b) {
        return {a.xPos + b.xPos, a.yPos + b.yPos};
    }
    friend constexpr PointF operator-(PointF a, PointF b) {
        return {a.xPos - b.xPos, a.yPos - b.yPos};
    }
    friend constexpr PointF operator*(PointF a, double k) { return {a.xPos * k, a.yPos * k}; }
    friend constexpr PointF operator*(double k, PointF a) { return {a.xPos * k, a.yPos * k}; }
    friend constexpr PointF operator/(PointF a, double k) { return {a.xPos / k, a.yPos / k}; }
    friend constexpr bool operator==(PointF a, PointF b) = default;
};

struct Size {
    int w = -1;
    int h = -1;
    constexpr Size() = default;
    constexpr Size(int width, int height) : w(width), h(height) {}
    constexpr int width() const { return w; }
    constexpr int height() const { return h; }
    constexpr bool isEmpty() const { return w < 1 || h < 1; }
    friend constexpr bool operator==(Size a, Size b) = default;
};

class Rect {
public:
    constexpr Rect() = default;
    constexpr Rect(int left, int top, int width, int height)
        : m_left(left), m_top(top), m_width(width), m_height(height) {}
    // From two corners, both inside.
    constexpr Rect(Point topLeft, Point bottomRight)
        : m_left(topLeft.x()), m_top(topLeft.y()), m_width(bottomRight.x() - topLeft.x() + 1),
          m_height(bottomRight.y() - topLeft.y() + 1) {}
    constexpr Rect(Point topLeft, Size size)
        : m_left(topLeft.x()), m_top(topLeft.y()), m_width(size.width()), m_height(size.height()) {}

    constexpr int left() const { return m_left; }
    constexpr int top() const { return m_top; }
    constexpr int x() const { return m_left; }
    constexpr int y() const { return m_top; }
    constexpr int right() const { return m_left + m_width - 1; }
    constexpr int bottom() const { return m_top + m_height - 1; }
    constexpr int width() const { return m_width; }
    constexpr int height() const { return m_height; }
    constexpr Size size() const { return {m_width, m_height}; }
    constexpr Point topLeft() const { return {left(), top()}; }
    constexpr Point topRight() const { return {right(), top()}; }
    constexpr Point bottomLeft() const { return {left(), bottom()}; }
    constexpr Point bottomRight() const { return {right(), bottom()}; }
    // The middle, rounded towards the top left for an even size.
    constexpr Point center() const {
        return {int((long long)(m_left) + right()) / 2, int((long long)(m_top) + bottom()) / 2};
    }

    // Null: no size at all; empty: nothing inside (also a negative size).
    constexpr bool isNull() const { return m_width == 0 && m_height == 0; }
    constexpr bool isEmpty() const { return m_width <= 0 || m_height <= 0; }
    constexpr bool isValid() const { return m_width > 0 && m_height > 0; }

    constexpr void moveTo(Point p) {
        m_left = p.x();
        m_top = p.y();
    }
    constexpr void setLeft(int l) {
        m_width += m_left - l;
        m_left = l;
    }
    constexpr void setTop(int t) {
        m_height += m_top - t;
        m_top = t;
    }
    constexpr void setRight(int r) { m_width = r - m_left + 1; }
    constexpr void setBottom(int b) { m_height = b - m_top + 1; }
    constexpr void setWidth(int w) { m_width = w; }
    constexpr void setHeight(int h) { m_height = h; }

    constexpr Rect translated(int dx, int dy) const {
        return {m_left + dx, m_top + dy, m_width, m_height};
    }
    constexpr Rect translated(Point d) const { return translated(d.x(), d.y()); }
    // Moves the left, top, right and bottom edges by the four amounts.
    constexpr Rect adjusted(int dl, int dt, int dr, int db) const {
        return {m_left + dl, m_top + dt, m_width - dl + dr, m_height - dt + db};
    }
    // The same area with a non-negative size: a rectangle dragged up or left.
    constexpr Rect normalized() const {
        Rect r = *this;
        if (r.m_width < 0) {
            r.m_left += r.m_width;
            r.m_width = -r.m_width;
        }
        if (r.m_height < 0) {
            r.m_top += r.m_height;
            r.m_height = -r.m_height;
        }
        return r;
    }

    // The edge tests below keep the old canvas's answers for degenerate
    // rectangles too (a zero-width one still touches what crosses its column),
    // so stored circuits hit and repaint exactly as they did.
    constexpr bool contains(Point p) const {
        const Span h = span(m_left, m_width), v = span(m_top, m_height);
        return p.x() >= h.lo && p.x() <= h.hi && p.y() >= v.lo && p.y() <= v.hi;
    }
    constexpr bool contains(const Rect &o) const {
        if (isNull() || o.isNull()) return false;
        const Span h = span(m_left, m_width), v = span(m_top, m_height);
        const Span oh = span(o.m_left, o.m_width), ov = span(o.m_top, o.m_height);
        return oh.lo >= h.lo && oh.hi <= h.hi && ov.lo >= v.lo && ov.hi <= v.hi;
    }
    constexpr bool intersects(const Rect &o) const {
        if (isNull() || o.isNull()) return false;
        const Span h = span(m_left, m_width), v = span(m_top, m_height);
        const Span oh = span(o.m_left, o.m_width), ov = span(o.m_top, o.m_height);
        return !(h.lo > oh.hi || oh.lo > h.hi || v.lo > ov.hi || ov.lo > v.hi);
    }
    constexpr Rect intersected(const Rect &o) const {
        if (!intersects(o)) return {};
        const Span h = span(m_left, m_width), v = span(m_top, m_height);
        const Span oh = span(o.m_left, o.m_width), ov = span(o.m_top, o.m_height);
        return Rect(Point(std::max(h.lo, oh.lo), std::max(v.lo, ov.lo)),
                    Point(std::min(h.hi, oh.hi), std::min(v.hi, ov.hi)));
    }
    // The smallest rectangle holding both; a null one adds nothing.
    constexpr Rect united(const Rect &o) const {
        if (isNull()) return o;
        if (o.isNull()) return *this;
        const Span h = span(m_left, m_width), v = span(m_top, m_height);
        const Span oh = span(o.m_left, o.m_width), ov = span(o.m_top, o.m_height);
        return Rect(Point(std::min(h.lo, oh.lo), std::min(v.lo, ov.lo)),
                    Point(std::max(h.hi, oh.hi), std::max(v.hi, ov.hi)));
    }
    friend constexpr bool operator==(const Rect &a, const Rect &b) = default;

private:
    // First and last column (or row) covered, a negative size read backwards.
    struct Span {
        int lo, hi;
    };
    static constexpr Span span(int start, int size) {
        const int last = start + size - 1;
        return last < start - 1 ? Span{last + 1, start - 1} : Span{start, last};
    }

    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
};
