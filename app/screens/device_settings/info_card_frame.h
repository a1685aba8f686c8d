#pragma once

#include <QtWidgets/QWidget>

// A rounded card (radius 12) in the theme's card colour.
class _InfoCardFrame : public QWidget {
    Q_OBJECT
public:
    explicit _InfoCardFrame(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
