#pragma once

#include "kit/widgets/music/streaming_service_page.h"

// The bar over every Apple Music page state: back, the service's tile and name, and either the
// search or the refresh button (or a blank that keeps the title centred).
class AppleMusicTopBar : public StreamingTopBar {
    Q_OBJECT
public:
    enum class Action { none, search, refresh };
    AppleMusicTopBar(Action action, QWidget *parent = nullptr);

Q_SIGNALS:
    void searchRequested();
    void refreshRequested();
};
