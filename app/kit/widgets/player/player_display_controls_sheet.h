#pragma once

#include "providers/mdns_device_provider.h"

#include <QtWidgets/QWidget>

#include <functional>

class RouteFuture;
class S;

// "Playback Info": the five pages the player can show on its own screen. A tap hands the mode to
// the opener, which sends it; the sheet stays open and marks nothing, so several can be sent.
class PlayerDisplayControlsSheet : public QWidget {
    Q_OBJECT
public:
    using OnSelected = std::function<void(DevicePlayerDisplayMode)>;

    struct Item {
        DevicePlayerDisplayMode mode;
        QString label;
        QString iconAsset;
    };

    explicit PlayerDisplayControlsSheet(OnSelected onSelected, QWidget *parent = nullptr);

    // The rows in their fixed order, labels in the active language.
    static QList<Item> items(const QObject *context);
    static QString modeName(DevicePlayerDisplayMode mode);
    // What the page says once the device shows the mode.
    static QString nowShowingText(const S &s, DevicePlayerDisplayMode mode);
    // Opens the sheet on the root navigator over the page.
    static RouteFuture show(QWidget *context, OnSelected onSelected);

protected:
    void showEvent(QShowEvent *event) override;

private:
    OnSelected m_onSelected;
    class QLabel *m_title = nullptr;
    class QLabel *m_subtitle = nullptr;
};
