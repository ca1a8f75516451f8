/*
 * Builds a tool box with one list for each palette group, filled from the PaletteItems table. Each
 * item carries its slot number in Qt::UserRole, which the click handler passes to onItemClick,
 * while m_items leads from a slot back to its item for the caption methods.
 */
#include "mainwindow/part_palette.h"

#include "circuit/catalog.h"

#include <QListWidget>

PartPalette::PartPalette(const std::function<QPixmap(int)> &icon, QWidget *parent)
    : QToolBox(parent), m_items(PaletteSlotCount, nullptr) {
    setObjectName(QStringLiteral("partPalette"));
    for (int g = 0; g < 4; ++g) {
        auto *list = new QListWidget(this);
        list->setObjectName(QStringLiteral("paletteGroup%1").arg(g + 1));
        // Picture beside its caption: the captions stay whole in the narrow column.
        list->setViewMode(QListView::ListMode);
        list->setFlow(QListView::TopToBottom);
        list->setMovement(QListView::Static);
        list->setIconSize(QSize(38, 38));
        list->setWordWrap(true);
        list->setTextElideMode(Qt::ElideNone);
        list->setSpacing(1);
        list->setUniformItemSizes(true);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setFocusPolicy(Qt::NoFocus);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (int s = 0; s < PaletteSlotCount; ++s) {
            const PaletteItem &p = PaletteItems[s];
            if (p.group != g) continue;
            auto *it = new QListWidgetItem(QIcon(icon(p.icon)), QString::fromUtf8(p.caption), list);
            // A row is not a slot: if slots 0 to 4 were group 0, slot 5 could be row 0 of the
            // second list.
            it->setData(Qt::UserRole, s);
            it->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            m_items[s] = it;
        }
        connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem *it) {
            if (onItemClick) onItemClick(it->data(Qt::UserRole).toInt());
        });
        addItem(list, QString::fromUtf8(PaletteGroupCaptions[g]));
    }
    setCurrentIndex(0);
}

// The slot must lie in 0 to PaletteSlotCount - 1 and belong to one of the four groups, since
// m_items holds null for other groups.
void PartPalette::setItemCaption(int slot, const QString &caption) {
    m_items[slot]->setText(caption);
}

QString PartPalette::itemCaption(int slot) const {
    return m_items[slot]->text();
}
