/*
 * Converts the caption for the core's std::string overload and its result back to a QString.
 */
#include "mainwindow/part_tooltips.h"

#include "circuit/part_descriptions.h"

QString paletteToolTip(int slot, const QString &caption) {
    return QString::fromStdString(::paletteToolTip(slot, caption.toStdString()));
}
