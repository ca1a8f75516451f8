#include "render/gallery.h"

#include "circuit/circuit.h"
#include "render/lcd_dots.h"
#include "render/paint_routines.h"
#include "render/part_painter.h"
#include "render/render_style.h"
#include "render/sample_dots.h"

#include <QPainter>

#include <functional>
#include <vector>

namespace render {
namespace {

constexpr int SheetWidth = 1500;
constexpr int Margin = 16;
constexpr int CaptionHeight = 18;

struct Exhibit {
    PartClass cls;
    QString caption;
    std::function<void(Circuit &, TSimuPart *)> dress;
};

void setDigits(quint8 *segments, const std::vector<int> &digits, int dpDigit) {
    for (int d = 0; d < int(digits.size()); ++d) {
        for (int s = 0; s < 7; ++s) segments[d * 8 + s] = (digitSegments(digits[d]) >> s) & 1;
        segments[d * 8 + 7] = d == dpDigit;
    }
}

TSimuPart *addPart(Circuit &c, PartClass cls) {
    // Several exhibits share a class; each gets a slot of its own class so the
    // circuit lists it like a placed part.
    for (int s = 0; s < PaletteSlotCount; ++s)
        if (PaletteItems[s].cls == cls && !c.slot(s)) return c.paletteItemClick(s);
    for (int s = 0; s < PaletteSlotCount; ++s)
        if (PaletteItems[s].cls == cls) return c.createInSlot(s);
    return nullptr;
}

} // namespace

QImage renderPartGallery() {
    using PC = PartClass;
    auto lit = [](bool on) {
        return [on](Circuit &, TSimuPart *p) {
            if (p->kind == PC::LEDA) static_cast<TSimuLEDA *>(p)->Lit = on;
            if (p->kind == PC::LEDB) static_cast<TSimuLEDB *>(p)->Lit = on;
        };
    };
    auto none = [](Circuit &, TSimuPart *) {};
    auto button = [](bool normallyClosed, bool closed) {
        return [=](Circuit &, TSimuPart *p) {
            auto *b = static_cast<TSimuAnNiuSwitch *>(p);
            b->NormallyClosed = normallyClosed;
            b->Closed = closed;
        };
    };
    const std::vector<Exhibit> exhibits = {
        {PC::LEDA, QStringLiteral("LED to VCC, lit"), lit(true)},
        {PC::LEDA, QStringLiteral("LED to VCC, dark"), lit(false)},
        {PC::LEDB, QStringLiteral("LED to GND, lit"), lit(true)},
        {PC::LEDB, QStringLiteral("LED to GND, dark"), lit(false)},
        {PC::AnNiuSwitch, QStringLiteral("NO button, released"), button(false, false)},
        {PC::AnNiuSwitch, QStringLiteral("NO button, pressed"), button(false, true)},
        {PC::AnNiuSwitch, QStringLiteral("NC button, released"), button(true, true)},
        {PC::AnNiuSwitch, QStringLiteral("NC button, pressed"), button(true, false)},
        {PC::Resistance, QStringLiteral("potentiometer, knob 3/4 up"),
         [](Circuit &, TSimuPart *p) {
             auto *r = static_cast<TSimuResistance *>(p);
             // Along the track from the lower end (y 122) to the upper (y 44).
             const int cy = 122 - (122 - 44) * 3 / 4;
             r->Knob->SetTop(r->Body->Top() + cy - r->Knob->Height() / 2);
             r->Knob->KnobValue = 0.75;
         }},
        {PC::ZhaDaoSwitch, QStringLiteral("switch open"), none},
        {PC::ZhaDaoSwitch, QStringLiteral("switch closed"),
         [](Circuit &c, TSimuPart *p) {
             c.setSwitchClosed(static_cast<TSimuZhaDaoSwitch *>(p), true);
         }},
        {PC::Motor, QStringLiteral("motor at 0"), none},
        {PC::Motor, QStringLiteral("motor turned 50"),
         [](Circuit &, TSimuPart *p) { static_cast<TSimuMotor *>(p)->Angle = 50; }},
        {PC::Servo, QStringLiteral("servo turned 45"),
         [](Circuit &, TSimuPart *p) { static_cast<TSimuServo *>(p)->Angle = 45; }},
        {PC::VCC, QStringLiteral("VCC"), none},
        {PC::GND, QStringLiteral("GND"), none},
        {PC::Speaker, QStringLiteral("speaker"), none},
        {PC::Micphone, QStringLiteral("microphone"), none},
        {PC::Keypad, QStringLiteral("keypad, key 5 pressed"),
         [](Circuit &c, TSimuPart *p) { c.setKeyPressed(static_cast<TSimuKeypad *>(p), 5, true); }},
        {PC::MCU, QStringLiteral("microcontroller"), none},
        {PC::SegDispTwo, QStringLiteral("2 digits \"4.2\""),
         [](Circuit &, TSimuPart *p) {
             setDigits(static_cast<TSimuSegDispTwo *>(p)->Segments.data(), {4, 2}, 0);
         }},
        {PC::SegDispSix, QStringLiteral("6 digits \"1234.56\""),
         [](Circuit &, TSimuPart *p) {
             setDigits(static_cast<TSimuSegDispSix *>(p)->Segments.data(), {1, 2, 3, 4, 5, 6}, 3);
         }},
        {PC::LCD1602, QStringLiteral("LCD, two lines and cursor"), none},
        {PC::BitDisp, QStringLiteral("8 LEDs 10110010"),
         [](Circuit &, TSimuPart *p) {
             auto *b = static_cast<TSimuBitDisp *>(p);
             for (int i = 0; i < 8; ++i) b->Leds[i] = (0x4D >> i) & 1;
         }},
        {PC::OScopes, QStringLiteral("oscilloscope"), none},
        {PC::Audioas, QStringLiteral("audio analyser"), none},
        {PC::DAC8Bit, QStringLiteral("DAC"), none},
        {PC::VoMeter, QStringLiteral("voltmeter 3.51563"),
         [](Circuit &, TSimuPart *p) {
             static_cast<TSimuVoMeter *>(p)->Reading = QStringLiteral("3.51563");
         }},
        {PC::NOTGate, QStringLiteral("NOT"), none},
        {PC::ANDGate, QStringLiteral("AND"), none},
        {PC::ORGate, QStringLiteral("OR"), none},
        {PC::ANDNGate, QStringLiteral("NAND"), none},
        {PC::ORNGate, QStringLiteral("NOR"), none},
        {PC::DFlipFlop, QStringLiteral("D flip-flop"), none},
        {PC::JKFlipFlop, QStringLiteral("JK flip-flop"), none},
    };

    // Lay the exhibits out in rows first, so the sheet's height is known.
    Circuit circuit;
    struct Placed {
        TSimuPart *part;
        QString caption;
        QPoint at;
    };
    std::vector<Placed> placed;
    int x = Margin, y = Margin, rowHeight = 0;
    for (const Exhibit &e : exhibits) {
        TSimuPart *part = addPart(circuit, e.cls);
        if (!part) continue;
        const int w = std::max(part->Width, 150);
        if (x + w > SheetWidth - Margin && x > Margin) {
            x = Margin;
            y += rowHeight + Margin;
            rowHeight = 0;
        }
        circuit.movePartTo(part->Body, x, y + CaptionHeight);
        e.dress(circuit, part);
        placed.push_back({part, e.caption, QPoint(x, y)});
        x += w + Margin;
        rowHeight = std::max(rowHeight, part->Height + CaptionHeight);
    }
    const int height = y + rowHeight + Margin;

    QImage sheet(SheetWidth, height, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter p(&sheet);
    for (const Placed &pl : placed) {
        drawLabel(p, pl.at.x(), pl.at.y(), pl.caption, 9, false, Grey);
        const QRect r = pl.part->Body->BoundsRect();
        if (pl.part->kind == PartClass::LCD1602) {
            quint8 dots[LcdDotBytes];
            fillSampleLcdDots(dots, "HELLO VAREDUD", "T=25.0C  12:30", 16 + 14);
            p.save();
            p.translate(r.topLeft());
            paintLcdDots(p, dots);
            p.restore();
        } else {
            dxFlowChart1DrawObject(p, circuit, pl.part->Body, r);
        }
    }
    p.end();
    return sheet;
}

} // namespace render
