#pragma once

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPixmap>

class QPainter;
class QRectF;

// The app's pictures and icons by their asset name ("assets/images/…").
// A file under the assets folder beside the program wins; otherwise the built-in vector form is
// drawn, so every picture is sharp at any device pixel ratio.
class AppAssets {
public:
    // The picture at a logical size and pixel ratio; a null pixmap when the name is unknown.
    static QPixmap pixmap(const QString &name, const QSize &logicalSize, qreal devicePixelRatio,
                          const QColor &tint = QColor());
    // The picture drawn over a rectangle, as pixmap() at the rectangle's size would give it. A
    // vector picture is drawn straight into the painter, only where its clip lets it: a
    // page-sized background costs no page-sized picture on each paint. Raster pictures and the
    // pictures drawn in code go through pixmap().
    static void paint(QPainter &painter, const QString &name, const QRect &target, qreal devicePixelRatio);
    // The picture at `size` drawn to cover that size from the origin: scaled up to the longer side,
    // centred, its overflow cut. Nothing is drawn when the name is unknown.
    static void paintCovering(QPainter &painter, const QString &name, const QSize &size, qreal devicePixelRatio);
    static bool exists(const QString &name);
    // The folder searched for asset files.
    static QString assetRoot();

    // Vector icons drawn in a rectangle with a colour.
    static void paintMusicNote(QPainter &painter, const QRectF &rect, const QColor &color);
    static void paintErrorOutline(QPainter &painter, const QRectF &rect, const QColor &color);
    static void paintEdit(QPainter &painter, const QRectF &rect, const QColor &color);
    static void paintManual(QPainter &painter, const QRectF &rect, const QColor &color);
    static void paintEmptyMusic(QPainter &painter, const QRectF &rect, const QColor &color);

private:
    static QPixmap render(const QString &name, const QSize &deviceSize, qreal devicePixelRatio, const QColor &tint);
};
