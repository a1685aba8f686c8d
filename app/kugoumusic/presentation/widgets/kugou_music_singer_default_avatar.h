#pragma once

#include <QtCore/QRectF>
#include <QtWidgets/QWidget>

class QPainter;

// A circle in the avatar grey with the service mark in dark grey, at 52 % of its size.
class KugouMusicSingerDefaultAvatar : public QWidget {
    Q_OBJECT
public:
    explicit KugouMusicSingerDefaultAvatar(QWidget *parent = nullptr);
    static void paint(QPainter &painter, const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
};
