#include "render/lcd_dots.h"

#include "circuit/parts.h"

namespace render {

const quint8 *lcdDotImage(const TSimuLCD1602 &lcd) {
    return lcd.Controller.Dots.data();
}

} // namespace render
