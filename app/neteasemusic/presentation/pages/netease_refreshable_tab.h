#pragma once

#include <QtWidgets/QWidget>

class QKeyEvent;

// A cloud-music tab: F5 or Ctrl+R refreshes it as a pull does.
class NetEaseRefreshableTab : public QWidget {
public:
    using QWidget::QWidget;
    virtual void refresh() = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
