/*
 * Builds one tall image showing the parts in chosen states, each under a caption. A table pairs a
 * part class with a caption and a function that puts the new part into the wanted state. The parts
 * are created in a private circuit and laid out in rows first, because the image height depends on
 * the last row; a second pass then paints them. The LCD alone is painted from sample dots instead
 * of its own state.
 */
#include "render/gallery.h"

#include "circuit/circuit.h"
#include "draw/part_drawing.h"
#include "draw/sample_dots.h"
#include "draw/style.h"
#include "qt_core_types.h"
#include "render/part_painter.h"
#include "render/qt_draw.h"

#include <QPainter>

#include <functional>
#include <vector>

namespace render {
namespace {

constexpr int SheetWidth = 1500;
constexpr int Margin = 16;
constexpr int CaptionHeight = 18;

// One entry of the sheet. dress runs once, after the part has been created and moved, and must
// accept the class named in cls, since most dressers cast without a check.
struct Exhibit {
    PartClass cls;
    QString caption;
    std::function<void(Circuit &, Part *)> dress;
};

// Writes eight bytes per digit: segments a to g at offsets 0 to 6, the decimal point at 7. The
// target must hold 8 * digits.size() bytes. dpDigit counts from 0, so {1, 2, 3, 4, 5, 6} with 3
// sets byte 31 and reads 1234.56.
void setDigits(quint8 *segments, const std::vector<int> &digits, int dpDigit) {
    for (int d = 0; d < int(digits.size()); ++d) {
        for (int s = 0; s < 7; ++s) segments[d * 8 + s] = (draw::digitSegments(digits[d]) >> s) & 1;
        segments[d * 8 + 7] = d == dpDigit;
    }
}

} // namespace

// The first pass takes a free slot of the class. When all of them are occupied, the second pass
// creates the part in the first slot of that class anyway, so a class can appear more often than
// it has slots. The closing nullptr is reached only for a class without a palette entry.
Part *addExhibitPart(Circuit &c, PartClass cls) {
    // Several exhibits share a class.
    for (int s = 0; s < PaletteSlotCount; ++s)
        if (PaletteItems[s].cls == cls && !c.slot(s)) return c.paletteItemClick(s);
    for (int s = 0; s < PaletteSlotCount; ++s)
        if (PaletteItems[s].cls == cls) return c.createInSlot(s);
    return nullptr;
}

QImage renderPartGallery() {
    using PC = PartClass;
    // One dresser serves both LED classes; the kind test picks the matching cast.
    auto lit = [](bool on) {
        return [on](Circuit &, Part *p) {
            if (p->kind == PC::CathodeLed) static_cast<CathodeLed *>(p)->lit = on;
            if (p->kind == PC::AnodeLed) static_cast<AnodeLed *>(p)->lit = on;
        };
    };
    auto none = [](Circuit &, Part *) {};
    // closed is the state of the contact, not of the finger: a pressed normally closed button has
    // closed set to false.
    auto button = [](bool normallyClosed, bool closed) {
        return [=](Circuit &, Part *p) {
            auto *b = static_cast<PushButton *>(p);
            b->normallyClosed = normallyClosed;
            b->closed = closed;
        };
    };
    const std::vector<Exhibit> exhibits = {
        {PC::CathodeLed, QStringLiteral("LED to VCC, lit"), lit(true)},
        {PC::CathodeLed, QStringLiteral("LED to VCC, dark"), lit(false)},
        {PC::AnodeLed, QStringLiteral("LED to GND, lit"), lit(true)},
        {PC::AnodeLed, QStringLiteral("LED to GND, dark"), lit(false)},
        {PC::PushButton, QStringLiteral("NO button, released"), button(false, false)},
        {PC::PushButton, QStringLiteral("NO button, pressed"), button(false, true)},
        {PC::PushButton, QStringLiteral("NC button, released"), button(true, true)},
        {PC::PushButton, QStringLiteral("NC button, pressed"), button(true, false)},
        {PC::Potentiometer, QStringLiteral("potentiometer, knob 3/4 up"),
         [](Circuit &, Part *p) {
             // The integer arithmetic gives 78 * 3 / 4 = 58, so cy is 122 - 58 = 64. Subtracting
             // half the knob's height puts its centre there, and knobValue is set to match the
             // position.
             auto *r = static_cast<Potentiometer *>(p);
             // Along the track from the lower end (y 122) to the upper (y 44).
             const int cy = 122 - (122 - 44) * 3 / 4;
             r->knob->setTop(r->body->top() + cy - r->knob->height() / 2);
             r->knob->knobValue = 0.75;
         }},
        {PC::ToggleSwitch, QStringLiteral("switch open"), none},
        {PC::ToggleSwitch, QStringLiteral("switch closed"),
         [](Circuit &c, Part *p) { c.setSwitchClosed(static_cast<ToggleSwitch *>(p), true); }},
        {PC::Motor, QStringLiteral("motor at 0"), none},
        {PC::Motor, QStringLiteral("motor turned 50"),
         [](Circuit &, Part *p) { static_cast<Motor *>(p)->angle = 50; }},
        {PC::Servo, QStringLiteral("servo turned 45"),
         [](Circuit &, Part *p) { static_cast<Servo *>(p)->angle = 45; }},
        {PC::PowerRail, QStringLiteral("VCC"), none},
        {PC::GroundRail, QStringLiteral("GND"), none},
        {PC::Speaker, QStringLiteral("speaker"), none},
        {PC::Microphone, QStringLiteral("microphone"), none},
        {PC::Keypad, QStringLiteral("keypad, key 5 pressed"),
         [](Circuit &c, Part *p) { c.setKeyPressed(static_cast<Keypad *>(p), 5, true); }},
        {PC::Microcontroller, QStringLiteral("microcontroller"), none},
        {PC::TwoDigitDisplay, QStringLiteral("2 digits \"4.2\""),
         [](Circuit &, Part *p) {
             setDigits(static_cast<TwoDigitDisplay *>(p)->segments.data(), {4, 2}, 0);
         }},
        {PC::SixDigitDisplay, QStringLiteral("6 digits \"1234.56\""),
         [](Circuit &, Part *p) {
             setDigits(static_cast<SixDigitDisplay *>(p)->segments.data(), {1, 2, 3, 4, 5, 6}, 3);
         }},
        {PC::LcdModule, QStringLiteral("LCD, two lines and cursor"), none},
        {PC::LedBar, QStringLiteral("8 LEDs 10110010"),
         [](Circuit &, Part *p) {
             auto *b = static_cast<LedBar *>(p);
             // Bit 0 goes to the first LED, so 0x4D (binary 01001101) appears reversed, as the
             // 10110010 of the caption.
             for (int i = 0; i < 8; ++i) b->leds[i] = (0x4D >> i) & 1;
         }},
        {PC::Oscilloscope, QStringLiteral("oscilloscope"), none},
        {PC::AudioAnalyser, QStringLiteral("audio analyser"), none},
        {PC::Dac8Bit, QStringLiteral("DAC"), none},
        {PC::Voltmeter, QStringLiteral("voltmeter 3.51563"),
         [](Circuit &, Part *p) { static_cast<Voltmeter *>(p)->reading = "3.51563"; }},
        {PC::NotGate, QStringLiteral("NOT"), none},
        {PC::AndGate, QStringLiteral("AND"), none},
        {PC::OrGate, QStringLiteral("OR"), none},
        {PC::NandGate, QStringLiteral("NAND"), none},
        {PC::NorGate, QStringLiteral("NOR"), none},
        {PC::DFlipFlop, QStringLiteral("D flip-flop"), none},
        {PC::JkFlipFlop, QStringLiteral("JK flip-flop"), none},
    };

    // Lay the exhibits out in rows first, so the sheet's height is known.
    Circuit circuit;
    struct Placed {
        Part *part;
        QString caption;
        QPoint at;
    };
    std::vector<Placed> placed;
    int x = Margin, y = Margin, rowHeight = 0;
    for (const Exhibit &e : exhibits) {
        Part *part = addExhibitPart(circuit, e.cls);
        if (!part) continue;
        // Narrow parts still take 150 pixels.
        const int w = std::max(part->width, 150);
        // The right limit is 1484. Exhibits 150 wide start at 16, 182 and so on; the ninth would
        // end at 1494 and wraps, leaving eight in a row. The test on x keeps a part wider than the
        // sheet from opening a new row when it is already first in one.
        if (x + w > SheetWidth - Margin && x > Margin) {
            x = Margin;
            y += rowHeight + Margin;
            rowHeight = 0;
        }
        circuit.movePartTo(part->body, x, y + CaptionHeight);
        // The potentiometer's dresser computes the knob position from the body's top, which is
        // final only after the move.
        e.dress(circuit, part);
        placed.push_back({part, e.caption, QPoint(x, y)});
        x += w + Margin;
        rowHeight = std::max(rowHeight, part->height + CaptionHeight);
    }
    // The last row never wraps, so its height has not been added to y yet.
    const int height = y + rowHeight + Margin;

    QImage sheet(SheetWidth, height, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (const Placed &pl : placed) {
        draw::DrawList caption;
        draw::drawLabel(caption, pl.at.x(), pl.at.y(), pl.caption.toStdString(), 9, false,
                        draw::Grey);
        replay(p, caption);
        const QRect r = qtRect(pl.part->body->boundsRect());
        if (pl.part->kind == PartClass::LcdModule) {
            quint8 dots[draw::LcdDotBytes];
            // In the numbering by cell, 16 to a line, 16 + 14 is the cell just after the 14
            // characters of the second line.
            draw::fillSampleLcdDots(dots, "HELLO VAREDUD", "T=25.0C  12:30", 16 + 14);
            p.save();
            // paintLcdDots draws from the origin, so the origin is moved to the body's corner and
            // restored for the next exhibit.
            p.translate(r.topLeft());
            paintLcdDots(p, dots);
            p.restore();
        } else {
            paintPartBody(p, circuit, pl.part->body, r);
        }
    }
    // Painting must end before the image is returned, as the painter would otherwise still be
    // active on it.
    p.end();
    return sheet;
}

} // namespace render
