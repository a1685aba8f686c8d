#pragma once

#include <QtGui/QColor>
#include <QtGui/QFont>

class QPainter;
class QRectF;
class QWidget;

// The look the home cards and shelves share: texts and surfaces over the theme's home
// background. The blue and dark themes draw white on white at 10 %; the white theme draws the
// theme's text on black at 5 %, so every card reads on its light background.
struct HomeCardStyle {
    QColor text;
    QColor secondaryText;
    QColor surface;
    QColor outline;
    QColor accent;
    QColor onAccent;
    QColor veil;
    QColor libraryTop;
    QColor libraryBottom;
    QColor coverOutline;
    QColor iconTint;
    bool light = false;

    static HomeCardStyle of(const QWidget *context);
    // The theme's body font at a pixel size and weight.
    static QFont font(const QWidget *context, int pixelSize, QFont::Weight weight = QFont::Normal);
    // A tinted vector icon (or picture) by asset name, drawn into rect.
    static void paintIcon(QPainter &painter, const QWidget *context, const QString &asset, const QRectF &rect,
                          const QColor &tint = QColor());
    // The surface of a button: brighter under the pointer or pressed, an accent ring with focus.
    static void paintButtonSurface(QPainter &painter, const class QAbstractButton *button, qreal radius);
    // The drawn mark of an app (its key: `appMarkKey`), for pictures the app does not ship.
    static void paintLetterTile(QPainter &painter, const QRectF &rect, qreal radius, const QString &key);
};
