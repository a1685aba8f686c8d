#pragma once

#include <QtCore/QRectF>
#include <QtWidgets/QWidget>

class QPainter;

// The fixed default playlist cover (our own drawing), clipped to its corner radius.
class KugouMusicDefaultCover : public QWidget {
    Q_OBJECT
public:
    explicit KugouMusicDefaultCover(double radius, QWidget *parent = nullptr);
    static void paint(QPainter &painter, const QRectF &rect, double radius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
};
