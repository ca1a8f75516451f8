#include "render/lcd_dots.h"

#include "circuit/parts.h"

namespace render {

const quint8 *lcdDotImage(const TSimuLCD1602 &lcd) {
    // The controller's dot image is not part of its state yet.
    Q_UNUSED(lcd);
    return nullptr;
}

} // namespace render
