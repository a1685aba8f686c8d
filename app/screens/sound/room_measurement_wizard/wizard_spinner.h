/*
 * Declares a widget that paints itself in one colour and keeps its own timer and angle for
 * turning.
 */
#pragma once

#include <QtCore/QTimer>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

// A small rotating arc.
class WizardSpinner : public QWidget {
    Q_OBJECT
public:
    WizardSpinner(int size, QColor color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    QTimer m_timer;
    int m_angle = 0;
};
