#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>

class QPainter;
class QRectF;

// The pictures of the players and DACs and the icons of adding a device, drawn as vectors:
// a streamer, an all-in-one and a DAC body, each model a variant of its body, so every
// product picture shares one look. The 2.0x and 3.0x names draw the same vector.
class DeviceArtwork {
public:
    // Draws the named picture into rect; false when the name is not one of these pictures.
    static bool paint(QPainter &painter, const QString &name, const QRectF &rect, const QColor &tint);
};
