// Everything the window draws, compared pixel for pixel with pictures taken
// from the drawing code as it was when they were made: every part class in the
// states a student can see, the palette icons, the welcome banner, wires in
// their three styles, selection handles, the rubber band and a scope page.
// The 200% pictures show the drawing is replayed as vectors, not scaled up.
//
// After a deliberate change of a picture, rewrite the references with
//   VEVUZA_WRITE_REFERENCE=1 ./test_ui_drawing_pixels
// and look at every changed PNG before committing it.
#include "canvas/canvas_view.h"
#include "circuit_fixture.h"
#include "draw/part_drawing.h"
#include "draw/sample_dots.h"
#include "drawing_samples.h"
#include "instruments/trace_plot.h"
#include "render/gallery.h"
#include "render/palette_icons.h"
#include "render/part_painter.h"
#include "render/qt_draw.h"
#include "render/render_style.h"
#include "render/welcome_banner.h"
#include "sim/instrument_traces.h"

#include <QDir>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <vector>

namespace {

// Draws parts, icons, scenes and plots into named images, then hands them to one comparer. The
// exhibit functions return lists of name and image, and the name doubles as the reference's file
// name, so a renamed state needs a renamed picture. A part gets its own circuit, is moved into
// place, dressed in its state and then painted, in that order. compareAll either writes the images
// out as references or fails at the first one that differs. Two further tests need no reference
// files: one checks the painter's state after a replay, the other reads single pixels of a scaled
// line.
struct Exhibit {
    QString name;
    QImage image;
};

// The macro must expand to a string literal, since it is joined to the rest of the path at compile
// time.
const QString ReferenceDir = QStringLiteral(VEVUZA_TEST_DATA "/ui/reference");
// Blank units left on each side of a part. zoomedLinesStaySharp counts its pixels from this value
// too, so a change here moves its probe along as well as the pictures.
constexpr int PartMargin = 12;

// Looks at whether the variable exists, not at its value: VEVUZA_WRITE_REFERENCE=0 also rewrites
// the references.
bool writingReferences() {
    return qEnvironmentVariableIsSet("VEVUZA_WRITE_REFERENCE");
}

// Fills eight entries per digit: 0 to 6 are the segments, 7 is the dot. A negative digit blanks
// its segments, but its dot still follows dpMask. The array must hold 8 * digits.size() entries,
// as no length is checked here.
void setDigits(std::uint8_t *segments, const std::vector<int> &digits, unsigned dpMask) {
    for (int d = 0; d < int(digits.size()); ++d) {
        for (int s = 0; s < 7; ++s)
            segments[d * 8 + s] = digits[d] < 0 ? 0 : (draw::digitSegments(digits[d]) >> s) & 1;
        // Bit d of the mask belongs to digit d, counted from 0. The mask 8 in six_123456_dp4 has
        // bit 3 set, so entry 3 * 8 + 7 = 31 is 1 and the fourth digit gets its dot.
        segments[d * 8 + 7] = (dpMask >> d) & 1;
    }
}

using Dress = std::function<void(Circuit &, Part *)>;

// One row of the table: what to build, how to bring it into its state and what to call the
// picture. A row with lcdLine1 set takes another drawing path in partExhibits, where paintPartBody
// is not called.
struct PartState {
    // Becomes part_<name>.png, so it has to be unique among the rows; two equal names would share
    // one reference file.
    const char *name;
    PartClass cls;
    Dress dress;
    // LCD pictures from explicit sample dots rather than the controller.
    const char *lcdLine1 = nullptr;
    // The rows that set lcdLine1 set this as well, so the table hands no null second line to
    // fillSampleLcdDots.
    const char *lcdLine2 = nullptr;
    // Handed on to fillSampleLcdDots unchanged, and read only for rows that have lcdLine1.
    int lcdCursor = -1;
};

// The small factories below turn a few plain values into a Dress. They capture by value because
// their arguments are gone by the time partExhibits calls the result.
std::vector<PartState> partStates() {
    using PC = PartClass;
    // For parts whose picture is wanted just as the circuit creates them. It is an empty function,
    // not an empty std::function, because partExhibits calls the dress without testing it.
    const Dress none = [](Circuit &, Part *) {};
    // The two LED classes each have their own lit field, so the kind is tested before the cast. On
    // a part of another kind this does nothing.
    auto lit = [](bool on) {
        return Dress([on](Circuit &, Part *p) {
            if (p->kind == PC::CathodeLed) static_cast<CathodeLed *>(p)->lit = on;
            if (p->kind == PC::AnodeLed) static_cast<AnodeLed *>(p)->lit = on;
        });
    };
    // Sets the contact as such, not whether a finger is on it: a normally closed button is closed
    // when released (true, true) and open when pressed (true, false).
    auto button = [](bool normallyClosed, bool closed) {
        return Dress([=](Circuit &, Part *p) {
            auto *b = static_cast<PushButton *>(p);
            b->normallyClosed = normallyClosed;
            b->closed = closed;
        });
    };
    // cy is the height of the knob's centre below the top of the body. The ends used are 44 and
    // 122, so the middle is 83; three quarters gives 122 - 78 * 3 / 4 = 122 - 58 = 64, as the
    // division drops the half.
    auto knob = [](int cy) {
        return Dress([cy](Circuit &, Part *p) {
            auto *r = static_cast<Potentiometer *>(p);
            r->knob->setTop(r->body->top() + cy - r->knob->height() / 2);
        });
    };
    auto motor = [](float a) {
        return Dress([a](Circuit &, Part *p) { static_cast<Motor *>(p)->angle = a; });
    };
    auto servo = [](float a) {
        return Dress([a](Circuit &, Part *p) { static_cast<Servo *>(p)->angle = a; });
    };
    // Presses go through the circuit rather than into the part's fields, one call per key, and are
    // not released again: the picture is taken with the keys held down.
    auto keys = [](std::vector<int> down) {
        return Dress([down](Circuit &c, Part *p) {
            for (int k : down) c.setKeyPressed(static_cast<Keypad *>(p), k, true);
        });
    };
    // The digit list must not be longer than the display, since setDigits writes for each entry it
    // is given.
    auto two = [](std::vector<int> digits, unsigned dp) {
        return Dress([=](Circuit &, Part *p) {
            setDigits(static_cast<TwoDigitDisplay *>(p)->segments.data(), digits, dp);
        });
    };
    auto six = [](std::vector<int> digits, unsigned dp) {
        return Dress([=](Circuit &, Part *p) {
            setDigits(static_cast<SixDigitDisplay *>(p)->segments.data(), digits, dp);
        });
    };
    // Bit i goes to leds[i]. For 0x4D, binary 01001101, LEDs 0, 2, 3 and 6 are lit, an uneven
    // pattern that would show a reversed bar.
    auto bar = [](unsigned bits) {
        return Dress([bits](Circuit &, Part *p) {
            for (int i = 0; i < 8; ++i) static_cast<LedBar *>(p)->leds[i] = (bits >> i) & 1;
        });
    };
    // Captures the pointer, not the characters, so the text must live until the dress is called.
    // String literals, as used in the table, do.
    auto volts = [](const char *text) {
        return Dress([text](Circuit &, Part *p) { static_cast<Voltmeter *>(p)->reading = text; });
    };
    // The digit rows together show the sixteen hexadecimal digits on both kinds of display. A new
    // row needs its reference written before the test can pass.
    std::vector<PartState> s = {
        {"led_vcc_lit", PC::CathodeLed, lit(true)},
        {"led_vcc_dark", PC::CathodeLed, lit(false)},
        {"led_gnd_lit", PC::AnodeLed, lit(true)},
        {"led_gnd_dark", PC::AnodeLed, lit(false)},
        {"button_no_released", PC::PushButton, button(false, false)},
        {"button_no_pressed", PC::PushButton, button(false, true)},
        {"button_nc_released", PC::PushButton, button(true, true)},
        {"button_nc_pressed", PC::PushButton, button(true, false)},
        {"pot_top", PC::Potentiometer, knob(44)},
        {"pot_three_quarters", PC::Potentiometer, knob(122 - (122 - 44) * 3 / 4)},
        {"pot_middle", PC::Potentiometer, knob(83)},
        {"pot_bottom", PC::Potentiometer, knob(122)},
        {"switch_open", PC::ToggleSwitch, none},
        {"switch_closed", PC::ToggleSwitch,
         [](Circuit &c, Part *p) { c.setSwitchClosed(static_cast<ToggleSwitch *>(p), true); }},
        {"motor_0", PC::Motor, motor(0)},
        {"motor_50", PC::Motor, motor(50)},
        {"motor_90", PC::Motor, motor(90)},
        {"motor_217_5", PC::Motor, motor(217.5f)},
        {"servo_0", PC::Servo, servo(0)},
        {"servo_45", PC::Servo, servo(45)},
        {"servo_minus_90", PC::Servo, servo(-90)},
        {"servo_90", PC::Servo, servo(90)},
        {"vcc", PC::PowerRail, none},
        {"gnd", PC::GroundRail, none},
        {"speaker", PC::Speaker, none},
        {"microphone", PC::Microphone, none},
        {"keypad_idle", PC::Keypad, none},
        {"keypad_5", PC::Keypad, keys({5})},
        {"keypad_0_f", PC::Keypad, keys({0, 15})},
        {"keypad_all", PC::Keypad, keys({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})},
        {"mcu", PC::Microcontroller, none},
        {"two_dark", PC::TwoDigitDisplay, none},
        {"two_01", PC::TwoDigitDisplay, two({0, 1}, 0)},
        {"two_23_dp1", PC::TwoDigitDisplay, two({2, 3}, 1)},
        {"two_45_dp2", PC::TwoDigitDisplay, two({4, 5}, 2)},
        {"two_67", PC::TwoDigitDisplay, two({6, 7}, 0)},
        {"two_89_dp_both", PC::TwoDigitDisplay, two({8, 9}, 3)},
        {"two_ab", PC::TwoDigitDisplay, two({10, 11}, 0)},
        {"two_cd", PC::TwoDigitDisplay, two({12, 13}, 0)},
        {"two_ef", PC::TwoDigitDisplay, two({14, 15}, 0)},
        {"six_dark", PC::SixDigitDisplay, none},
        {"six_123456_dp4", PC::SixDigitDisplay, six({1, 2, 3, 4, 5, 6}, 8)},
        {"six_789abc", PC::SixDigitDisplay, six({7, 8, 9, 10, 11, 12}, 0)},
        {"six_def0_dp_all", PC::SixDigitDisplay, six({13, 14, 15, 0, -1, 8}, 63)},
        {"lcd_power_on", PC::LcdModule, none},
        {"lcd_text_cursor", PC::LcdModule, none, "HELLO VAREDUD", "T=25.0C  12:30", 16 + 14},
        {"lcd_one_line", PC::LcdModule, none, "0123456789:.=AC", "", -1},
        {"ledbar_off", PC::LedBar, bar(0)},
        {"ledbar_on", PC::LedBar, bar(0xFF)},
        {"ledbar_4d", PC::LedBar, bar(0x4D)},
        {"scope", PC::Oscilloscope, none},
        {"analyser", PC::AudioAnalyser, none},
        {"dac", PC::Dac8Bit, none},
        {"voltmeter_default", PC::Voltmeter, none},
        {"voltmeter_3_51563", PC::Voltmeter, volts("3.51563")},
        {"voltmeter_empty", PC::Voltmeter, volts("")},
        {"not", PC::NotGate, none},
        {"and", PC::AndGate, none},
        {"or", PC::OrGate, none},
        {"nand", PC::NandGate, none},
        {"nor", PC::NorGate, none},
        {"d_flip_flop", PC::DFlipFlop, none},
        {"jk_flip_flop", PC::JkFlipFlop, none},
    };
    return s;
}

// A new QImage holds undefined pixels, so it is filled before anything is drawn. The opaque ground
// also gives smoothed edges a fixed colour to blend with.
QImage whiteImage(QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

// Draws each row of the table at the given scale. Each state gets a new circuit, so nothing set by
// one row can leak into the next.
std::vector<Exhibit> partExhibits(int scale) {
    std::vector<Exhibit> out;
    for (const PartState &s : partStates()) {
        Circuit c;
        Part *part = render::addExhibitPart(c, s.cls);
        // Moved before dressing, because the knob dress works out its position from the body's
        // current top.
        c.movePartTo(part->body, PartMargin, PartMargin);
        s.dress(c, part);
        const QRect r = qtRect(part->body->boundsRect());
        QImage img =
            whiteImage(QSize(part->width + 2 * PartMargin, part->height + 2 * PartMargin) * scale);
        QPainter p(&img);
        // The painter is scaled, not the finished image, so part coordinates stay the same at each
        // scale and the extra pixels come from the drawing itself.
        p.scale(scale, scale);
        if (s.lcdLine1) {
            // Left unset here, so fillSampleLcdDots has to fill the buffer before it is painted.
            std::uint8_t dots[draw::LcdDotBytes];
            draw::fillSampleLcdDots(dots, s.lcdLine1, s.lcdLine2, s.lcdCursor);
            // The dots are painted from the painter's origin, unlike paintPartBody, which is given
            // the rectangle; the origin is therefore moved to the body's corner.
            p.translate(r.topLeft());
            render::paintLcdDots(p, dots);
        } else {
            paintPartBody(p, c, part->body, r);
        }
        // The painter must let go of the image before a copy of it goes into the list.
        p.end();
        // Scale 1 adds no suffix: the NOT gate is part_not at 1 and part_not_x2 at 2.
        // zoomedLinesStaySharp finds its picture by the second name.
        out.push_back({QStringLiteral("part_%1%2")
                           .arg(QLatin1String(s.name),
                                scale == 1 ? QString() : QStringLiteral("_x%1").arg(scale)),
                       img});
    }
    return out;
}

std::vector<Exhibit> iconExhibits() {
    std::vector<Exhibit> out;
    // Runs over icon numbers 0 to 28, both included. The number is padded to two digits, so icon 7
    // is icon_07.
    for (int icon = 0; icon <= 28; ++icon)
        out.push_back({QStringLiteral("icon_%1").arg(icon, 2, 10, QLatin1Char('0')),
                       render::paletteIcon(icon).toImage()});
    return out;
}

// A canvas view on a circuit, drawing objects as the window does.
struct Scene {
    // Must stand before view, which holds on to its canvas: members are destroyed in reverse
    // order, so the view goes first.
    Circuit c;
    CanvasView view{&c.canvas()};
    // Null until a banner is added. The drawing callback compares against it at paint time, so it
    // has to be set before the picture is grabbed.
    CanvasObject *banner = nullptr;

    // Gives a shown and active view whose callback picks the banner or the part painter. The
    // callback holds this object's address, so a Scene has to stay where it was built.
    Scene() {
        c.canvas().options = OptionCanDrag | OptionCanSelect | OptionExtendedSelection;
        view.OnDrawObject = [this](CanvasView *, CanvasObject *o, QPainter &p, const QRect &r) {
            if (o == banner)
                render::paintWelcomeBanner(p, *o, r);
            else
                paintPartBody(p, c, o, r);
        };
        // A fixed size, because the grabbed pictures take their size from the viewport and a
        // reference of another size counts as a difference.
        view.resize(640, 480);
        view.show();
        view.activateWindow();
        // Mouse events and selection drawing should meet a window that is really up, so the
        // constructor waits for it to be exposed and then active.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(QTest::qWaitForWindowActive(&view));
    }
    // Scrolls back to the top left after the zoom, so the picture starts at canvas point (0, 0)
    // whatever position the zoom left behind.
    void zoom(double z) {
        view.setZoom(z);
        view.horizontalScrollBar()->setValue(0);
        view.verticalScrollBar()->setValue(0);
    }
    // Takes the viewport alone, which keeps frame and scroll bars out of the picture.
    QImage grab() { return view.viewport()->grab().toImage(); }
};

// Keeps just the top 160 rows of the view, where the banner is expected.
Exhibit bannerExhibit() {
    Scene s;
    s.banner = addSampleBanner(s.c.canvas());
    return {QStringLiteral("banner"), s.grab().copy(0, 0, 640, 160)};
}

// Parts joined by wires of every style, some bent, one part and one wire
// selected so their handles show.
void buildWiredScene(Scene &s) {
    Circuit &c = s.c;
    Part *led = place(c, "发光二极管LED0");
    Part *gnd = place(c, "电源负GND");
    Part *sw = place(c, "开关K1");
    // Positions are fixed here and the bend points below are absolute canvas points, so moving a
    // part changes the shape of its wires too.
    c.movePartTo(led->body, 40, 30);
    c.movePartTo(gnd->body, 300, 260);
    c.movePartTo(sw->body, 320, 40);
    Wire *straight = wire(c, led, 0, sw, 0);
    Wire *elbowH = wire(c, led, 0, gnd, 0);
    elbowH->setStyle(WireElbowHorizontal);
    Wire *elbowV = wire(c, sw, 1, gnd, 0);
    elbowV->setStyle(WireElbowVertical);
    elbowV->appendBendPoint(Point(520, 160));
    Wire *curved = wire(c, sw, 0, gnd, 0);
    curved->setStyle(WireCurved);
    curved->appendBendPoint(Point(200, 330));
    curved->appendBendPoint(Point(150, 220));
    // Even the wire left in its default style gets a bend, so that style is not shown merely as
    // one line from pin to pin.
    straight->appendBendPoint(Point(200, 20));
    c.canvas().setSelected(sw->body, true);
    c.canvas().setSelected(curved, true);
}

// Gives three pictures at scale 1 and one at other scales. The later two depend on the mouse steps
// before them, so their order matters.
std::vector<Exhibit> sceneExhibits(int scale) {
    std::vector<Exhibit> out;
    Scene s;
    buildWiredScene(s);
    // At 200% the 640 by 480 view covers at most 320 by 240 canvas units: the LED at (40, 30)
    // shows at (80, 60), while the ground part at y 260 falls below the edge.
    if (scale != 1) s.zoom(scale);
    const QString suffix = scale == 1 ? QString() : QStringLiteral("_x%1").arg(scale);
    out.push_back({QStringLiteral("scene_wires") + suffix, s.grab()});
    if (scale == 1) {
        // The rubber band and a part's outline on the move, drawn while the
        // button is still down.
        QWidget *vp = s.view.viewport();
        // Pressed on a spot meant to be free of parts, since a press on a part would drag that
        // part instead of opening a band.
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(420, 300));
        QTest::mouseMove(vp, QPoint(430, 310));
        QTest::mouseMove(vp, QPoint(600, 440));
        out.push_back({QStringLiteral("scene_rubber_band"), s.grab()});
        // Ends the band before the next press, so the second drag starts from a settled canvas.
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(600, 440));
        // (62, 60) lies 22 right and 30 down from the LED's corner at (40, 30), so this press
        // takes hold of that part.
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(62, 60));
        QTest::mouseMove(vp, QPoint(70, 70));
        QTest::mouseMove(vp, QPoint(160, 200));
        out.push_back({QStringLiteral("scene_moving_part"), s.grab()});
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(160, 200));
    }
    return out;
}

// One label is given for each of the eight traces. The size is set by hand because the plot is
// grabbed without a window around it.
std::vector<Exhibit> scopeExhibits() {
    InstrumentTraces t(8);
    fillSampleTraces(t);
    TracePlot plot(t, 8);
    plot.resize(558, 435);
    plot.setLabels({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("PC0"),
                    QStringLiteral("gap"), QStringLiteral("E"), QStringLiteral("half"),
                    QStringLiteral("G"), QStringLiteral("H")});
    plot.setCursors(true, 25, 72);
    plot.setMarker(2, 90);
    std::vector<Exhibit> out;
    out.push_back({QStringLiteral("scope_page"), plot.grab().toImage()});
    // A range wider than the plot, drawn one column at a time.
    QImage wide(300, 200, QImage::Format_RGB32);
    {
        // The inner block ends the painter before the image is copied into the list.
        QPainter p(&wide);
        // 1000 points across 300 pixels is more than three to a column.
        TracePlot::paintChart(p, wide.rect(), t, 8, 0, 1000);
    }
    out.push_back({QStringLiteral("scope_dense"), wide});
    return out;
}

QString referencePath(const QString &name) {
    return ReferenceDir + QLatin1Char('/') + name + QStringLiteral(".png");
}

// The first differing pixel, as text; empty when the pictures agree.
QString firstDifference(const QImage &got, const QImage &want) {
    // QImage is null when the file is absent or cannot be read, so a new exhibit fails until its
    // reference has been written.
    if (want.isNull()) return QStringLiteral("no reference picture");
    // Checked before the loops, which use the width and height of one image to walk both.
    if (got.size() != want.size())
        return QStringLiteral("size %1x%2, reference %3x%4")
            .arg(got.width())
            .arg(got.height())
            .arg(want.width())
            .arg(want.height());
    // The pictures are drawn in various formats and the PNG loader picks its own. One common
    // format makes equal colours equal 32-bit words; the comparison then allows no tolerance.
    const QImage a = got.convertToFormat(QImage::Format_ARGB32);
    const QImage b = want.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (ra[x] != rb[x])
                return QStringLiteral("pixel (%1, %2) is #%3, reference #%4")
                    .arg(x)
                    .arg(y)
                    .arg(ra[x], 8, 16, QLatin1Char('0'))
                    .arg(rb[x], 8, 16, QLatin1Char('0'));
    }
    return QString();
}

// The test macros return from this function alone, not from the slot that called it. A slot
// therefore calls it last and does nothing after it.
void compareAll(const std::vector<Exhibit> &exhibits) {
    if (writingReferences()) {
        QDir().mkpath(ReferenceDir);
        for (const Exhibit &e : exhibits) QVERIFY(e.image.save(referencePath(e.name)));
        // Skipped rather than passed, so a run that merely wrote pictures is not mistaken for one
        // that compared them.
        QSKIP("references written");
    }
    for (const Exhibit &e : exhibits) {
        const QString diff = firstDifference(e.image, QImage(referencePath(e.name)));
        if (!diff.isEmpty()) {
            // The picture as drawn goes to the temporary directory, for example part_not_got.png,
            // to be held against the reference. The test ends here, so later exhibits in the list
            // are not looked at.
            e.image.save(QDir::temp().filePath(e.name + QStringLiteral("_got.png")));
            QFAIL(qPrintable(e.name + QStringLiteral(": ") + diff));
        }
    }
}

// Columns [x0, x1) of row y, as colours without alpha.
std::vector<QRgb> row(const QImage &img, int y, int x0, int x1) {
    std::vector<QRgb> v;
    // Forcing the alpha byte to FF lets the result be compared with plain opaque colours such as
    // 0xFFFFFFFF.
    for (int x = x0; x < x1; ++x) v.push_back(img.pixel(x, y) | 0xFF000000);
    return v;
}

} // namespace

class TestDrawingPixels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // As the window's start-up does, so the banner's face is the labels' one.
    void initTestCase() { render::installFontSubstitutions(); }

    void everyPartStateAsBefore() { compareAll(partExhibits(1)); }
    void everyPartStateAt200Percent() { compareAll(partExhibits(2)); }
    void paletteIconsAsBefore() { compareAll(iconExhibits()); }
    void bannerAsBefore() { compareAll({bannerExhibit()}); }
    void wiresAndSelectionAsBefore() { compareAll(sceneExhibits(1)); }
    void wiresAt200Percent() { compareAll(sceneExhibits(2)); }
    void scopePageAsBefore() { compareAll(scopeExhibits()); }

    // A list that saves more than it restores still leaves the painter's state
    // as it found it.
    void unbalancedSavesAreUndone() {
        draw::DrawList good;
        // This save has no matching restore. Appending the list to a copy of itself leaves two
        // saves open at the end of the replay.
        good.save();
        good.translate(5, 5);
        good.fillRect(0, 0, 2, 2, 0xFFFF0000);
        draw::DrawList twice = good;
        twice.append(good);
        QImage img = whiteImage(QSize(20, 20));
        QPainter p(&img);
        const QPen pen(Qt::blue, 3);
        p.setPen(pen);
        render::replay(p, twice);
        // Both translations and both saves must be undone by now, which makes the transform the
        // identity again and the pen the blue one set above.
        QCOMPARE(p.transform(), QTransform());
        QCOMPARE(p.pen(), pen);
        QCOMPARE(img.pixel(5, 5), 0xFFFF0000u);
        // The second half starts from the first one's shifted origin: 5 + 5 = 10. Replay must thus
        // keep the state between the halves and undo it at the end.
        QCOMPARE(img.pixel(10, 10), 0xFFFF0000u);
        p.end();
    }

    // At 200% a one-unit line is two whole pixels of its colour, with no
    // blurred edge: the drawing is replayed, not a bitmap enlarged.
    void zoomedLinesStaySharp() {
        std::vector<Exhibit> parts = partExhibits(2);
        const auto it = std::find_if(parts.begin(), parts.end(),
                                     [](const Exhibit &e) { return e.name == "part_not_x2"; });
        // Guards the dereference below in case the row is renamed or removed.
        QVERIFY(it != parts.end());
        // The NOT gate's box has its left edge at x 33 of the body.
        const int x = (PartMargin + 33) * 2, y = (PartMargin + 40) * 2;
        // x is (12 + 33) * 2 = 90, so columns 86 to 93 are read. A one-unit line centred on unit
        // 45 runs from 44.5 to 45.5, which is pixels 89 and 90: the fourth and fifth entries.
        const std::vector<QRgb> across = row(it->image, y, x - 4, x + 4);
        const std::vector<QRgb> sharp = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000,
                                         0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
        QCOMPARE(across, sharp);
    }
};

// Supplies main with an application object, which pixmaps and widgets need. The moc output is
// included after it because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestDrawingPixels)
#include "tst_drawing_pixels.moc"
