#include "render/render_style.h"

#include "render/qt_draw.h"

#include <QGuiApplication>

namespace render {

void installFontSubstitutions() {
    static bool done = false;
    if (done) return;
    done = true;
    // Qt tries these in order when the requested family is missing.
    const QStringList song = {QStringLiteral("AR PL UMing CN"),
                              QStringLiteral("Noto Serif CJK SC")};
    QFont::insertSubstitutions(QStringLiteral("宋体"), song);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), song);
}

// Needs no install call, since qtFont makes it for labels.
QFont songFont(int points, bool bold) {
    return qtFont(draw::Font{draw::FontRole::Label, points, bold});
}

} // namespace render
