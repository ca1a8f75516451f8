/*
 * Gives painters a pointer into the controller's own dots, without copying.
 */
#include "render/lcd_dots.h"

#include "circuit/parts.h"

namespace render {

const quint8 *lcdDotImage(const LcdModule &lcd) {
    return lcd.controller.dots.data();
}

} // namespace render
