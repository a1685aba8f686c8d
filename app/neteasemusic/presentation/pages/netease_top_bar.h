#pragma once

#include "kit/widgets/music/streaming_service_page.h"

// The bar over every state of the page: back, the wordmark, and search or reload (or a blank
// that keeps the wordmark centred).
class NetEaseTopBar : public StreamingTopBar {
    Q_OBJECT
public:
    enum class Action { none, search, reload };
    explicit NetEaseTopBar(Action action, QWidget *parent = nullptr);

Q_SIGNALS:
    void searchRequested();
    void reloadRequested();
};
