#pragma once

#include <QtWidgets/QWidget>

class QVariantAnimation;

// The gold progress ring of a first load.
class KugouProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit KugouProgressRing(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *m_spin;
    double m_angle = 0;
};
