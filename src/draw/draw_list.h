#pragma once
// A picture as data: drawing commands recorded in canvas units, replayed by a
// front end's painter (QPainter on the desktop, Canvas 2D in a page). The
// recording calls mirror a painter's so that drawing code reads as it would
// against one, and every call keeps the exact overload it stands for: an
// integer rectangle and a float rectangle land on different pixels.
//
// ---------------------------------------------------------------- encoding
// encode() gives one array of 32-bit little-endian words, handed to a front end
// in one piece per frame. Read it through an Int32Array and a Float32Array over
// the same bytes; each operand below is
//   i  a signed 32-bit integer
//   u  an unsigned 32-bit integer (read as i[k] >>> 0); colours are 0xAARRGGBB
//   f  a 32-bit float
//   d  a 64-bit float in two words, the low word first (read it with a
//      DataView's getFloat64(byteOffset, true): it need not be 8-byte aligned).
//      Transformations keep double precision: a turn about a point and back
//      must land on whole pixels exactly when the arithmetic says it does
//   s  a string: an index into the string table
//
// Layout:
//   word 0          magic 0x4C575244 ("DRWL" in little-endian bytes)
//   word 1          version (1)
//   word 2          C, the number of command words that follow the header
//   word 3          S, the number of strings
//   words 4 .. 4+C  the commands, each an opcode word and its operands
//   then S strings  each a byte length L, then L bytes of UTF-8 padded with
//                   zero bytes to a whole word
//
// Commands (opcode = value of Op, operands in order):
//   Save            -                      push the whole painter state
//   Restore         -                      pop it
//   Pen             u colour, f width, i style, i cap, i join, i cosmetic
//                   style: PenStyle; cap: PenCap; join: PenJoin; width 0 is a
//                   one-pixel line at every scale, as is cosmetic 1 at any width
//   Brush           u colour               solid fill; a zero-alpha colour is
//                                          still a brush
//   NoBrush         -
//   Antialias       i on                   0 draws aliased (whole pixels)
//   Font            i role, i size, i bold role: FontRole; size > 0 points,
//                                          size < 0 pixels (-size)
//   ClipRect        i x, i y, i w, i h     replaces the clip, in the current
//                                          transformation
//   Composition     i mode                 Composition
//   Translate       d dx, d dy
//   Rotate          d degrees              clockwise on screen (y down)
//   Scale           d sx, d sy
//   Line            i x1, i y1, i x2, i y2 both end points drawn
//   Lines           i n, n * (i x1, i y1, i x2, i y2)
//   Polyline        i n, n * (i x, i y)
//   Polygon         i n, n * (i x, i y)    filled with the brush (odd-even),
//                                          outlined with the pen
//   Rect            i x, i y, i w, i h     outline covers w + 1 by h + 1 pixels
//                                          with a one-pixel pen; filled inside
//   FillRect        i x, i y, i w, i h, u colour   exactly w by h pixels, no pen
//   Ellipse         i x, i y, i w, i h     in the box of Rect
//   Path            i n, n elements: i kind then its points
//                   kind 0 move to (d x, d y); 1 line to (d x, d y);
//                   2 cubic to (d c1x, d c1y, d c2x, d c2y, d x, d y)
//                   (double precision: antialiased curves shade by it)
//   TextBox         i x, i y, i w, i h, i flags, s text
//                   flags: TextFlag bits (alignment in the box; DontClip lets
//                   the text run past it); the text is one line
//   TextAt          i x, i y, s text       baseline starts at (x, y)
//   Picture         s name, f x, f y, f w, f h
//                   the named part picture stretched into the rectangle; the
//                   name is the picture's file name without extension under
//                   resources/ui/pictures (for example "BMP_05emf")
//
// A front end draws nothing for an opcode it does not know and stops reading;
// a list it cannot read (bad magic, a count past the end) draws nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace draw {

using Colour = std::uint32_t; // 0xAARRGGBB

enum class Op : std::int32_t {
    Save = 1,
    Restore = 2,
    Pen = 3,
    Brush = 4,
    NoBrush = 5,
    Antialias = 6,
    Font = 7,
    ClipRect = 8,
    Composition = 9,
    Translate = 10,
    Rotate = 11,
    Scale = 12,
    Line = 20,
    Lines = 21,
    Polyline = 22,
    Polygon = 23,
    Rect = 24,
    FillRect = 25,
    Ellipse = 26,
    Path = 27,
    TextBox = 30,
    TextAt = 31,
    Picture = 40,
};

enum class PenStyle : std::int32_t { None = 0, Solid = 1, Dash = 2, Dot = 3 };
enum class PenCap : std::int32_t { Flat = 0, Square = 1, Round = 2 };
enum class PenJoin : std::int32_t { Miter = 0, Bevel = 1, Round = 2 };

// Which face a text is set in; the front end chooses the font for the role.
enum class FontRole : std::int32_t {
    Label = 0, // the Song face of the part labels and the banner
    Ui = 1,    // the front end's ordinary interface face (scope readouts)
};

// Drawing over what lies below: Difference inverts it under white, as an XOR
// outline does.
enum class Composition : std::int32_t { SourceOver = 0, Difference = 1 };

// Text placement flags (the same bit values as the desktop toolkit's, so they
// pass through unchanged there).
enum TextFlag : std::int32_t {
    AlignLeft = 0x1,
    AlignRight = 0x2,
    AlignHCenter = 0x4,
    AlignTop = 0x20,
    AlignBottom = 0x40,
    AlignVCenter = 0x80,
    AlignCenter = AlignHCenter | AlignVCenter,
    DontClip = 0x200,
};

struct Pen {
    Colour colour = 0xFF000000;
    float width = 1;
    PenStyle style = PenStyle::Solid;
    PenCap cap = PenCap::Square;
    PenJoin join = PenJoin::Bevel;
    bool cosmetic = false;
};

struct Font {
    FontRole role = FontRole::Label;
    int size = 9; // > 0 points, < 0 pixels
    bool bold = false;
    bool operator==(const Font &) const = default;
};

struct IPoint {
    int x = 0, y = 0;
};
struct ILine {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct IRect {
    int x = 0, y = 0, w = 0, h = 0;
};
struct FPoint {
    float x = 0, y = 0;
};
struct DPoint {
    double x = 0, y = 0;
};
struct FRect {
    float x = 0, y = 0, w = 0, h = 0;
};

// A path of straight and cubic pieces.
class Path {
public:
    void moveTo(DPoint p);
    void lineTo(DPoint p);
    void cubicTo(DPoint c1, DPoint c2, DPoint end);
    bool empty() const { return m_elements == 0; }

private:
    friend class DrawList;
    std::vector<double> m_data; // kind then coordinates, as encoded
    int m_elements = 0;
};

// Text measured in the front end's fonts, for drawing that lays text out.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    // A line's height (ascent + descent + leading as the font reports it).
    virtual int height(const Font &f) const = 0;
    virtual int advance(const Font &f, std::string_view text) const = 0;
};

class DrawList {
public:
    void save() { op(Op::Save); }
    void restore() { op(Op::Restore); }
    void setPen(const Pen &p);
    void setPen(Colour c) { setPen(Pen{c}); }
    void setNoPen() { setPen(Pen{0xFF000000, 1, PenStyle::None}); }
    void setBrush(Colour c);
    void setNoBrush() { op(Op::NoBrush); }
    void setAntialiasing(bool on);
    void setFont(const Font &f);
    void setClipRect(IRect r);
    void setComposition(Composition c);
    void translate(double dx, double dy);
    void rotate(double degrees);
    void scale(double sx, double sy);

    void drawLine(int x1, int y1, int x2, int y2);
    void drawLines(const ILine *lines, int n);
    void drawPolyline(const IPoint *points, int n);
    void drawPolygon(const IPoint *points, int n);
    void drawRect(int x, int y, int w, int h);
    void fillRect(int x, int y, int w, int h, Colour c);
    void drawEllipse(int x, int y, int w, int h);
    void drawPath(const Path &path);
    void drawText(IRect box, int flags, std::string_view text);
    void drawText(int x, int y, std::string_view text);
    void drawPicture(std::string_view name, FRect target);

    // Another list's commands, as if recorded here.
    void append(const DrawList &other);
    void clear();
    bool empty() const { return m_words.empty(); }

    // The commands as recorded (strings as indices into strings()).
    const std::vector<std::int32_t> &words() const { return m_words; }
    const std::vector<std::string> &strings() const { return m_strings; }

    // The whole list in the form described above.
    std::vector<std::uint32_t> encode() const;

private:
    void op(Op o) { m_words.push_back(std::int32_t(o)); }
    void i(std::int32_t v) { m_words.push_back(v); }
    void f(float v);
    void d(double v);
    std::int32_t str(std::string_view s);

    std::vector<std::int32_t> m_words;
    std::vector<std::string> m_strings;
};

// The float kept in a command word, and back.
std::int32_t floatWord(float v);
float wordFloat(std::int32_t w);
// The double kept in two command words (low word first), and back.
void doubleWords(double v, std::int32_t *low, std::int32_t *high);
double wordsDouble(std::int32_t low, std::int32_t high);

constexpr std::uint32_t EncodingMagic = 0x4C575244;
constexpr std::uint32_t EncodingVersion = 1;

} // namespace draw
