/*
 * Executes a drawing list, a flat run of 32-bit words plus a string table, on a QPainter. The
 * replay loop takes a command word, then pulls exactly that command's operands through the reader,
 * so the read order here is the list's format and one operand too many or too few would shift
 * everything after it. Fonts come from one cache shared with the text metrics, so text is measured
 * in the same fonts it is drawn with.
 */
#include "render/qt_draw.h"

#include "render/pictures.h"
#include "render/render_style.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLine>
#include <QPainter>
#include <QPainterPath>

#include <map>
#include <string_view>
#include <vector>

namespace render {
namespace {

using draw::Op;

// The word is reinterpreted as unsigned 0xAARRGGBB, and fromRgba keeps the alpha byte: -1 becomes
// opaque white.
QColor colourOf(std::int32_t w) {
    return QColor::fromRgba(QRgb(std::uint32_t(w)));
}

Qt::PenStyle penStyle(std::int32_t s) {
    switch (draw::PenStyle(s)) {
    case draw::PenStyle::None: return Qt::NoPen;
    case draw::PenStyle::Solid: return Qt::SolidLine;
    case draw::PenStyle::Dash: return Qt::DashLine;
    case draw::PenStyle::Dot: return Qt::DotLine;
    }
    // Reached by values outside the enum; solid here, square cap and bevel join below are also
    // QPen's own defaults.
    return Qt::SolidLine;
}

Qt::PenCapStyle penCap(std::int32_t c) {
    switch (draw::PenCap(c)) {
    case draw::PenCap::Flat: return Qt::FlatCap;
    case draw::PenCap::Square: return Qt::SquareCap;
    case draw::PenCap::Round: return Qt::RoundCap;
    }
    return Qt::SquareCap;
}

Qt::PenJoinStyle penJoin(std::int32_t j) {
    switch (draw::PenJoin(j)) {
    case draw::PenJoin::Miter: return Qt::MiterJoin;
    case draw::PenJoin::Bevel: return Qt::BevelJoin;
    case draw::PenJoin::Round: return Qt::RoundJoin;
    }
    return Qt::BevelJoin;
}

// Picture names are the artwork's resource names, "BMP_" and two digits.
int pictureNumber(const std::string &name) {
    // The length check makes both digit reads valid. "BMP_07emf" gives 7; a name that fails gives
    // -1, for which drawPicture draws nothing.
    if (name.size() != 9 || name.compare(0, 4, "BMP_") != 0) return -1;
    const int tens = name[4] - '0', ones = name[5] - '0';
    if (tens < 0 || tens > 9 || ones < 0 || ones > 9) return -1;
    return tens * 10 + ones;
}

// Fonts are looked up once per role, size and weight.
const QFont &cachedFont(const draw::Font &f) {
    // Map entries stay put when others are added, so the returned references remain valid.
    static std::map<std::tuple<int, int, bool>, QFont> fonts;
    const auto key = std::make_tuple(int(f.role), f.size, f.bold);
    auto it = fonts.find(key);
    if (it == fonts.end()) it = fonts.emplace(key, qtFont(f)).first;
    return it->second;
}

// A cursor over the list's words. It holds references, so the list must outlive it and stay
// unchanged while it is read. Strings are stored in the words as indexes into the table, and an
// index out of range reads as an empty string.
class Reader {
public:
    explicit Reader(const draw::DrawList &l) : m_w(l.words()), m_s(l.strings()) {}
    bool more() const { return m_at < m_w.size(); }
    // Past the end a list reads as zeros, so a cut-off list cannot read beyond it.
    std::int32_t i() { return m_at < m_w.size() ? m_w[m_at++] : 0; }
    float f() { return draw::wordFloat(i()); }
    double d() {
        // A double takes two words, low one first. The first read has its own statement because
        // C++ does not fix the order in which arguments are evaluated.
        const std::int32_t low = i();
        return draw::wordsDouble(low, i());
    }
    QString s() {
        const std::int32_t k = i();
        return k >= 0 && std::size_t(k) < m_s.size() ? QString::fromUtf8(m_s[k]) : QString();
    }
    const std::string &raw() {
        static const std::string none;
        const std::int32_t k = i();
        return k >= 0 && std::size_t(k) < m_s.size() ? m_s[k] : none;
    }

private:
    const std::vector<std::int32_t> &m_w;
    const std::vector<std::string> &m_s;
    std::size_t m_at = 0;
};

} // namespace

QFont qtFont(const draw::Font &font) {
    QFont f;
    if (font.role == draw::FontRole::Label) {
        // The substitutions have to be in place before the Song face is resolved.
        installFontSubstitutions();
        f = QFont(QStringLiteral("宋体"));
    } else {
        f = QGuiApplication::font();
    }
    // The sign picks the unit: 9 means 9 points, -12 means 12 pixels, and 0 keeps the size the
    // font already has.
    if (font.size > 0)
        f.setPointSize(font.size);
    else if (font.size < 0)
        f.setPixelSize(-font.size);
    f.setBold(font.bold);
    return f;
}

const draw::TextMetrics &qtTextMetrics() {
    class Metrics final : public draw::TextMetrics {
    public:
        int height(const draw::Font &f) const override {
            return QFontMetrics(cachedFont(f)).height();
        }
        int advance(const draw::Font &f, std::string_view text) const override {
            // A string_view need not end in a null character, so the length is passed along.
            return QFontMetrics(cachedFont(f))
                .horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
        }
    };
    static const Metrics m;
    return m;
}

// Depth counts the saves still open in this list. It stops a stray restore from popping the
// caller's state and tells the exits how many restores are owed: two saves and one restore leave
// 1, so one more follows at the end.
void replay(QPainter &p, const draw::DrawList &list) {
    Reader r(list);
    int depth = 0;
    std::vector<QPoint> points;
    std::vector<QLine> lines;
    auto readPoints = [&](std::int32_t n) {
        points.clear();
        for (std::int32_t k = 0; k < n; ++k) {
            // x is read in its own statement so that it is taken before y; the commands below use
            // separate declarations for the same reason. The point and line buffers are reused
            // between commands to spare allocations.
            const int x = r.i();
            points.emplace_back(x, r.i());
        }
    };
    while (r.more()) {
        const Op op = Op(r.i());
        switch (op) {
        case Op::Save:
            p.save();
            ++depth;
            break;
        case Op::Restore:
            if (depth > 0) {
                p.restore();
                --depth;
            }
            break;
        case Op::Pen: {
            const QColor c = colourOf(r.i());
            const float width = r.f();
            const Qt::PenStyle style = penStyle(r.i());
            const Qt::PenCapStyle cap = penCap(r.i());
            const Qt::PenJoinStyle join = penJoin(r.i());
            QPen pen(c, width, style, cap, join);
            // A cosmetic pen keeps its width in device pixels whatever the painter's scale. This
            // flag is the last of six operands and is read even when it is zero.
            if (r.i()) pen.setCosmetic(true);
            p.setPen(pen);
            break;
        }
        case Op::Brush: p.setBrush(colourOf(r.i())); break;
        case Op::NoBrush: p.setBrush(Qt::NoBrush); break;
        case Op::Antialias: p.setRenderHint(QPainter::Antialiasing, r.i() != 0); break;
        case Op::Font: {
            draw::Font f;
            f.role = draw::FontRole(r.i());
            f.size = r.i();
            f.bold = r.i() != 0;
            p.setFont(cachedFont(f));
            break;
        }
        case Op::ClipRect: {
            const int x = r.i(), y = r.i(), w = r.i(), h = r.i();
            // This replaces the current clip instead of intersecting with it; a surrounding save
            // and restore brings the earlier one back.
            p.setClipRect(QRect(x, y, w, h));
            break;
        }
        case Op::Composition:
            // Any value other than Difference selects normal source-over drawing.
            p.setCompositionMode(draw::Composition(r.i()) == draw::Composition::Difference
                                     ? QPainter::CompositionMode_Difference
                                     : QPainter::CompositionMode_SourceOver);
            break;
        case Op::Translate: {
            // Transform amounts are doubles, so this command has four operand words. Transforms
            // accumulate on the painter until a restore.
            const qreal dx = r.d(), dy = r.d();
            p.translate(dx, dy);
            break;
        }
        case Op::Rotate: p.rotate(r.d()); break;
        case Op::Scale: {
            const qreal sx = r.d(), sy = r.d();
            p.scale(sx, sy);
            break;
        }
        case Op::Line: {
            const int x1 = r.i(), y1 = r.i(), x2 = r.i(), y2 = r.i();
            p.drawLine(x1, y1, x2, y2);
            break;
        }
        case Op::Lines: {
            const std::int32_t n = r.i();
            lines.clear();
            for (std::int32_t k = 0; k < n; ++k) {
                const int x1 = r.i(), y1 = r.i(), x2 = r.i(), y2 = r.i();
                lines.emplace_back(x1, y1, x2, y2);
            }
            p.drawLines(lines.data(), int(lines.size()));
            break;
        }
        case Op::Polyline:
            readPoints(r.i());
            p.drawPolyline(points.data(), int(points.size()));
            break;
        case Op::Polygon:
            readPoints(r.i());
            p.drawPolygon(points.data(), int(points.size()));
            break;
        case Op::Rect: {
            const int x = r.i(), y = r.i(), w = r.i(), h = r.i();
            p.drawRect(x, y, w, h);
            break;
        }
        case Op::FillRect: {
            const int x = r.i(), y = r.i(), w = r.i(), h = r.i();
            p.fillRect(x, y, w, h, colourOf(r.i()));
            break;
        }
        case Op::Ellipse: {
            const int x = r.i(), y = r.i(), w = r.i(), h = r.i();
            p.drawEllipse(x, y, w, h);
            break;
        }
        case Op::Path: {
            const std::int32_t n = r.i();
            QPainterPath path;
            for (std::int32_t k = 0; k < n; ++k) {
                const int kind = r.i();
                // Kind 2 is a cubic curve with two control points and an end point, twelve words
                // in all. Kind 0 moves, and any other kind draws a line; both take one point of
                // four words.
                if (kind == 2) {
                    const qreal a = r.d(), b = r.d(), c = r.d(), d = r.d(), e = r.d(), f = r.d();
                    path.cubicTo(a, b, c, d, e, f);
                } else {
                    const qreal x = r.d(), y = r.d();
                    if (kind == 0)
                        path.moveTo(x, y);
                    else
                        path.lineTo(x, y);
                }
            }
            p.drawPath(path);
            break;
        }
        case Op::TextBox: {
            const int x = r.i(), y = r.i(), w = r.i(), h = r.i(), flags = r.i();
            // The flags go to Qt unchanged, so the list must carry Qt's own alignment and text
            // flag values.
            p.drawText(QRect(x, y, w, h), flags, r.s());
            break;
        }
        case Op::TextAt: {
            const int x = r.i(), y = r.i();
            // Here y is the text's baseline, not its top.
            p.drawText(x, y, r.s());
            break;
        }
        case Op::Picture: {
            // The name comes before the rectangle, whose four floats take one word each. They are
            // read even if the name is unknown, which keeps the next command aligned.
            const int number = pictureNumber(r.raw());
            const qreal x = r.f(), y = r.f(), w = r.f(), h = r.f();
            drawPicture(p, number, QRectF(x, y, w, h));
            break;
        }
        default:
            // A command this executor does not know: nothing after it can be
            // read safely.
            while (depth-- > 0) p.restore();
            return;
        }
    }
    while (depth-- > 0) p.restore();
}

} // namespace render
