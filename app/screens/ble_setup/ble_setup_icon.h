/*
 * Declares a square, fixed-size icon widget. The static paint() holds the drawing itself, so the
 * list row and the product picture can draw the same shapes with their own painter instead of
 * adding a child widget.
 */
#pragma once

#include <QtWidgets/QWidget>

// The set-up pages' own icons, drawn as vectors in the theme's colours.
class BleSetupIcon : public QWidget {
    Q_OBJECT
public:
    enum class Kind { bluetoothSearching, bluetoothDisabled, wifi, wifiOff, lock, error, eyeOpen, eyeClosed };
    enum class Tone { primary, secondary, destructive };

    BleSetupIcon(Kind kind, int size, Tone tone = Tone::secondary, QWidget *parent = nullptr);
    Kind kind() const { return m_kind; }
    QSize sizeHint() const override { return QSize(m_size, m_size); }

    static void paint(QPainter &painter, Kind kind, const QRectF &rect, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
    int m_size;
    Tone m_tone;
};
