/*
 * Declares a fixed-height row of buttons built from items that pair a mode with its icon and
 * label, with one callback that is told the chosen mode.
 */
#pragma once

#include "providers/mdns_device_provider.h"

#include <QtWidgets/QWidget>

#include <functional>

class QAbstractButton;

struct HomePlayerDisplayItem {
    DevicePlayerDisplayMode mode;
    QString iconAsset;
    QString label;
};

// One row of equal capsules, one per display mode of the player's own screen.
class HomePlayerDisplayRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    HomePlayerDisplayRail(const QList<HomePlayerDisplayItem> &items, std::function<void(DevicePlayerDisplayMode)> onSelected,
                          QWidget *parent = nullptr);
    QList<QAbstractButton *> buttons() const { return m_buttons; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // In the order of the items; the buttons are children of the rail, which deletes them.
    QList<QAbstractButton *> m_buttons;
};
