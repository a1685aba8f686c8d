#pragma once

#include <QtWidgets/QWidget>

class PullToRefresh;
class QKeyEvent;
class QScrollArea;

// A cloud-music tab: its list scrolls and is pulled down to refresh; F5 or Ctrl+R refreshes it
// as a pull does.
class NetEaseRefreshableTab : public QWidget {
public:
    using QWidget::QWidget;
    virtual void refresh() = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override;

    QScrollArea *m_scroll = nullptr;
    PullToRefresh *m_pull = nullptr;
};
