/*
 * Issues pen, brush and font settings to a DrawList, followed by the shape or text that uses them;
 * nothing here restores those settings, so they stay in force for whatever is drawn next.
 */
#include "draw/style.h"

namespace draw {

void drawLabel(DrawList &l, int x, int y, std::string_view text, int points, bool bold,
               Colour colour) {
    l.setFont(songFont(points, bold));
    l.setPen(colour);
    l.drawText(IRect{x, y, 4000, 400}, AlignLeft | AlignTop | DontClip, text);
}

void drawMarker(DrawList &l, int x, int y, Colour colour) {
    l.setNoPen();
    l.setBrush(colour);
    l.drawEllipse(x, y, 7, 7);
}

void setPen(DrawList &l, Colour colour, float width) {
    l.setPen(Pen{colour, width, PenStyle::Solid, PenCap::Flat, PenJoin::Miter});
    l.setNoBrush();
}

void filledOutlinedRect(DrawList &l, int x, int y, int w, int h, Colour fill, Colour outline) {
    l.fillRect(x, y, w, h, fill);
    // Also clears the brush, so drawRect leaves the fill just painted visible.
    setPen(l, outline);
    l.drawRect(x, y, w, h);
}

} // namespace draw
