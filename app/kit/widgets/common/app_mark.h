#pragma once

#include <QtCore/QString>

class QPainter;
class QRectF;

// The mark the app draws for a streaming or quick app that has no picture of its own: a rounded
// tile in a colour of its own with one of a few simple drawn symbols (a note, sound bars, a disc,
// waves, a play sign, headphones), both chosen by the app's key, so an app keeps its mark from
// screen to screen and in every language. The apps the app knows by name each have a mark of their
// own, no two alike; any other app's mark follows from its key. No third-party artwork is used.
void paintAppMark(QPainter &painter, const QRectF &rect, double radius, const QString &key);

// The key of an app's mark: the icon named for that app, or for an app without one of its own (no
// icon, or the generic one), its name.
QString appMarkKey(const QString &iconAsset, const QString &name);

// The tile colour and symbol (their indexes) of the mark for a key.
struct AppMarkLook {
    int tile = 0;
    int symbol = 0;
    bool operator==(const AppMarkLook &) const = default;
};
AppMarkLook appMarkLook(const QString &key);
