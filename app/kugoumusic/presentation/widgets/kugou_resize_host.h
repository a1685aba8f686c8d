#pragma once

#include <QtWidgets/QWidget>

// A plain holder that says when its width changes, for the grids laid out by hand.
class KugouResizeHost : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

Q_SIGNALS:
    void resized();

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        Q_EMIT resized();
    }
};
