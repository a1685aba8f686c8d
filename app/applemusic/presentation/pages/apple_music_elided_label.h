#pragma once

#include <QtWidgets/QLabel>

// One line cut with an ellipsis at whatever width its row gives it.
class AppleMusicElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
};
