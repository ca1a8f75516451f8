#pragma once
// Drawing vocabulary shared by the part pictures: the named colours, the label
// face and the pin marker. Every part is drawn with its body's top-left corner
// at the origin, so all coordinates here are body-relative.

#include "draw/draw_list.h"

#include <string_view>

namespace draw {

// ARGB. The LED lens colours carry alpha so that whatever is drawn beneath the lens
// (the body's outline and shading) shows through it, lit or dark.
inline constexpr Colour Black = 0xFF000000;
inline constexpr Colour Grey = 0xFF808080;
inline constexpr Colour LightGrey = 0xFFC0C0C0;
inline constexpr Colour White = 0xFFFFFFFF;
inline constexpr Colour Red = 0xFFFF0000;
inline constexpr Colour DarkRed = 0xFF800000;
inline constexpr Colour Blue = 0xFF0000FF;
inline constexpr Colour Green = 0xFF00FF00;
inline constexpr Colour DisplayGreen = 0xFF00FF64;
inline constexpr Colour LcdPixelGreen = 0xFF00DC55;
inline constexpr Colour LedOn = 0xEBFF0000;
inline constexpr Colour LedOff = 0xB4A80000;
inline constexpr Colour LedHighlightOff = 0xB4FFFFFF;

// The label face at a size in points.
inline Font songFont(int points, bool bold = false) {
    return Font{FontRole::Label, points, bold};
}

// Text with its layout box's top-left at (x, y).
void drawLabel(DrawList &l, int x, int y, std::string_view text, int points = 9, bool bold = false,
               Colour colour = Black);

// A pin marker: a filled 7 by 7 circle with its top-left at (x, y).
void drawMarker(DrawList &l, int x, int y, Colour colour = Grey);

// A square-ended stroke with sharp corners and no fill.
void setPen(DrawList &l, Colour colour, float width = 1);
// A rectangle filled and outlined, the outline on the rectangle's edge as a
// one-pixel pen draws it (covering w + 1 by h + 1 pixels).
void filledOutlinedRect(DrawList &l, int x, int y, int w, int h, Colour fill, Colour outline);

} // namespace draw
