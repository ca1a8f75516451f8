#include "render/palette_icons.h"

#include "canvas/canvas.h"
#include "circuit/catalog.h"
#include "draw/part_drawing.h"
#include "draw/sample_dots.h"
#include "render/part_painter.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace render {
namespace {

// Which part an icon shows, in which state, and the part of its body that
// reads best at icon size.
struct IconSource {
    int icon;
    PartClass cls;
    QRect crop; // body coordinates
};

// clang-format off
const IconSource Sources[] = {
    {0,  PartClass::ToggleSwitch, {24, 0, 52, 34}},
    {1,  PartClass::PushButton,  {4, 58, 50, 52}},
    {2,  PartClass::Potentiometer,   {8, 12, 62, 156}},
    {3,  PartClass::PushButton,  {4, 58, 50, 52}},
    {4,  PartClass::CathodeLed,         {2, 64, 50, 50}},
    {5,  PartClass::Motor,        {6, 2, 58, 58}},
    {6,  PartClass::PowerRail,          {0, 0, 36, 42}},
    {7,  PartClass::GroundRail,          {4, 2, 42, 44}},
    {8,  PartClass::Microcontroller,          {36, 2, 130, 130}},
    {9,  PartClass::Speaker,      {10, 2, 88, 73}},
    {10, PartClass::TwoDigitDisplay,   {-1, -1, 172, 142}},
    {11, PartClass::Servo,        {36, 0, 54, 138}},
    {12, PartClass::Microphone,     {24, 2, 84, 44}},
    {13, PartClass::LedBar,      {-1, -1, 198, 90}},
    {14, PartClass::Keypad,       {0, 0, 254, 175}},
    {15, PartClass::SixDigitDisplay,   {-1, -1, 200, 110}},
    {16, PartClass::LcdModule,      {6, 6, 140, 96}},
    {17, PartClass::Oscilloscope,      {-1, -1, 117, 100}},
    {18, PartClass::Dac8Bit,      {-1, 40, 74, 74}},
    {19, PartClass::AudioAnalyser,      {-1, -1, 80, 79}},
    {20, PartClass::NotGate,      {2, 12, 104, 62}},
    {21, PartClass::Voltmeter,      {2, 2, 103, 103}},
    {22, PartClass::AndGate,      {2, 12, 104, 62}},
    {23, PartClass::OrGate,       {2, 12, 104, 62}},
    {24, PartClass::AnodeLed,         {2, 58, 50, 50}},
    {25, PartClass::NandGate,     {2, 12, 104, 62}},
    {26, PartClass::NorGate,      {2, 12, 104, 62}},
    {27, PartClass::DFlipFlop,    {30, 12, 152, 88}},
    {28, PartClass::JkFlipFlop,   {30, 12, 152, 106}},
};
// clang-format on

// A lively state for the parts whose look changes, so the icon says what the
// part does.
void dressForIcon(Part *part, int icon) {
    switch (part->kind) {
    case PartClass::ToggleSwitch: break;
    case PartClass::PushButton:
        if (icon == 3) {
            auto *b = static_cast<PushButton *>(part);
            b->normallyClosed = 1;
            b->closed = 1;
        }
        break;
    case PartClass::CathodeLed: static_cast<CathodeLed *>(part)->lit = 1; break;
    case PartClass::AnodeLed: static_cast<AnodeLed *>(part)->lit = 1; break;
    case PartClass::TwoDigitDisplay: {
        auto *d = static_cast<TwoDigitDisplay *>(part);
        for (int s = 0; s < 7; ++s) {
            d->segments[s] = (draw::digitSegments(1) >> s) & 1;
            d->segments[8 + s] = (draw::digitSegments(2) >> s) & 1;
        }
        break;
    }
    case PartClass::SixDigitDisplay: {
        auto *d = static_cast<SixDigitDisplay *>(part);
        for (int dg = 0; dg < 6; ++dg)
            for (int s = 0; s < 7; ++s)
                d->segments[dg * 8 + s] = (draw::digitSegments(dg + 1) >> s) & 1;
        break;
    }
    case PartClass::LedBar: {
        auto *b = static_cast<LedBar *>(part);
        for (int i = 0; i < 8; ++i) b->leds[i] = (0xB5 >> i) & 1;
        break;
    }
    case PartClass::Voltmeter: static_cast<Voltmeter *>(part)->reading = "5.00"; break;
    default: break;
    }
}

// Thickens strokes before a strong reduction: each pixel takes the most opaque
// pixel around it, so one-pixel lines survive being scaled to a third.
QImage thicken(const QImage &in, int radius) {
    QImage out(in.size(), in.format());
    for (int y = 0; y < in.height(); ++y) {
        QRgb *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < in.width(); ++x) {
            QRgb best = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                const int yy = y + dy;
                if (yy < 0 || yy >= in.height()) continue;
                const QRgb *src = reinterpret_cast<const QRgb *>(in.constScanLine(yy));
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int xx = x + dx;
                    if (xx >= 0 && xx < in.width() && qAlpha(src[xx]) > qAlpha(best))
                        best = src[xx];
                }
            }
            dst[x] = best;
        }
    }
    return out;
}

QPixmap makeIcon(const IconSource &src) {
    Canvas canvas;
    Part *part = constructPart(canvas, src.cls);
    dressForIcon(part, src.icon);
    QImage body(part->width + 2, part->height + 2, QImage::Format_ARGB32_Premultiplied);
    body.fill(Qt::transparent);
    {
        QPainter p(&body);
        const QRect r(1, 1, part->width, part->height);
        if (src.cls == PartClass::LcdModule) {
            quint8 dots[draw::LcdDotBytes];
            draw::fillSampleLcdDots(dots, "HELLO", "12:30", -1);
            p.translate(r.topLeft());
            paintLcdDots(p, dots);
        } else {
            paintPart(p, part, r);
        }
    }
    destroyPart(part);
    QImage cropped = body.copy(src.crop.translated(1, 1));
    const double scale =
        double(PaletteIconSize - 2) / std::max(src.crop.width(), src.crop.height());
    if (scale < 0.7) cropped = thicken(cropped, scale < 0.4 ? 2 : 1);
    const QImage scaled = cropped.scaled(PaletteIconSize - 2, PaletteIconSize - 2,
                                         Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage icon(PaletteIconSize, PaletteIconSize, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.drawImage((PaletteIconSize - scaled.width()) / 2, (PaletteIconSize - scaled.height()) / 2,
                scaled);
    p.end();
    return QPixmap::fromImage(icon);
}

} // namespace

QPixmap paletteIcon(int icon) {
    for (const IconSource &s : Sources)
        if (s.icon == icon) return makeIcon(s);
    return QPixmap();
}

} // namespace render
