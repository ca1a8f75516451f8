#pragma once
// The part palette: four groups of items with 38 by 38 pictures, the first group
// expanded. A click on an item reports its palette slot.

#include <QToolBox>

#include <functional>

class QListWidget;
class QListWidgetItem;

class PartPalette : public QToolBox {
    Q_OBJECT
public:
    // `icon` gives the picture for an icon number of the palette table.
    explicit PartPalette(const std::function<QPixmap(int)> &icon, QWidget *parent = nullptr);

    // The item of a palette slot, for its caption and tests.
    QListWidgetItem *item(int slot) const { return m_items[slot]; }
    void setItemCaption(int slot, const QString &caption);
    QString itemCaption(int slot) const;

    std::function<void(int slot)> onItemClick;

private:
    std::vector<QListWidgetItem *> m_items;
};
