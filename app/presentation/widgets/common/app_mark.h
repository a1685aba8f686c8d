#pragma once

#include <QtCore/QString>

class QPainter;
class QRectF;

// The mark the app draws for a streaming or quick app that has no picture of its own: a rounded
// tile in a colour of its own with one of a few simple drawn symbols (a note, sound bars, a disc,
// waves, a play sign, headphones), both chosen by the app's name, so an app keeps its mark from
// screen to screen. No third-party artwork is used.
void paintAppMark(QPainter &painter, const QRectF &rect, double radius, const QString &name);
