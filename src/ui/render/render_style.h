#pragma once
// The desktop's side of the label face: which installed font stands in for the
// Song face the part labels ask for.

#include <QFont>

namespace render {

// Maps the Song face the labels ask for onto a Song-style CJK font that a
// Debian desktop actually has; without it Han glyphs fall back to whatever
// CJK font fontconfig picks first. Idempotent, needs a QGuiApplication.
void installFontSubstitutions();

// The label face at a size in points.
QFont songFont(int points, bool bold = false);

} // namespace render
