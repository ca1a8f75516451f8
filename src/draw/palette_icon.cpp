/*
 * Turns an icon number into a drawable picture of one part. The number selects a table row naming
 * a part class and a crop; a part of that class is built on a temporary canvas, put into a telling
 * state, measured and drawn into the caller's list, then destroyed. The state has to be set before
 * drawing, since the list records the look at that moment. The LCD differs: it is drawn from a
 * sample dot image, not from the part's own state.
 */
#include "draw/palette_icon.h"

#include "canvas/canvas.h"
#include "circuit/catalog.h"
#include "draw/part_drawing.h"
#include "draw/sample_dots.h"

namespace draw {
namespace {

// Rows are found by the value of icon, not by their position, so the table order carries no
// meaning. A class may appear in more than one row.
struct PaletteIconSource {
    int icon;
    PartClass cls;
    // May start at -1, because the instrument cases are drawn from (-1, -1), one unit outside the
    // body's origin.
    Rect crop; // body coordinates
};

// clang-format off
const PaletteIconSource Sources[] = {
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
    // The casts are unchecked and hold only because kind names the object's class. Kinds without a
    // case keep the state they were constructed with.
    switch (part->kind) {
    case PartClass::ToggleSwitch: break;
    case PartClass::PushButton:
        // Icons 1 and 3 share the class and the crop, so the icon number is what tells them apart.
        // Icon 3 becomes a normally closed button at rest.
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
            // Each digit owns eight bytes, so the second one starts at 8. Bit s of the pattern
            // goes to byte s; byte 7, the decimal point, is left alone.
            d->segments[s] = (digitSegments(1) >> s) & 1;
            d->segments[8 + s] = (digitSegments(2) >> s) & 1;
        }
        break;
    }
    case PartClass::SixDigitDisplay: {
        auto *d = static_cast<SixDigitDisplay *>(part);
        // Digit dg shows dg + 1, so the display reads 123456.
        for (int dg = 0; dg < 6; ++dg)
            for (int s = 0; s < 7; ++s) d->segments[dg * 8 + s] = (digitSegments(dg + 1) >> s) & 1;
        break;
    }
    case PartClass::LedBar: {
        auto *b = static_cast<LedBar *>(part);
        // 0xB5 is 10110101 in binary, which lights bars 0, 2, 4, 5 and 7 and leaves a mixed
        // pattern.
        for (int i = 0; i < 8; ++i) b->leds[i] = (0xB5 >> i) & 1;
        break;
    }
    case PartClass::Voltmeter: static_cast<Voltmeter *>(part)->reading = "5.00"; break;
    default: break;
    }
}

} // namespace

bool paletteIconPicture(int icon, PaletteIconPicture &out, const TextMetrics &metrics) {
    const PaletteIconSource *src = nullptr;
    for (const PaletteIconSource &s : Sources)
        if (s.icon == icon) src = &s;
    // Leaves before out is touched, so an unknown number keeps the caller's picture as it was.
    if (!src) return false;
    Canvas canvas;
    Part *part = constructPart(canvas, src->cls);
    dressForIcon(part, src->icon);
    out.width = part->width;
    out.height = part->height;
    out.crop = src->crop;
    // The caller may reuse out, and drawing adds to the list, so earlier contents must go first.
    out.list.clear();
    if (src->cls == PartClass::LcdModule) {
        std::uint8_t dots[LcdDotBytes];
        fillSampleLcdDots(dots, "HELLO", "12:30", -1);
        drawLcdDots(out.list, dots);
    } else {
        drawPart(out.list, *part, metrics);
    }
    // The part goes before the local canvas it was built on, which lives until the return.
    destroyPart(part);
    return true;
}

} // namespace draw
