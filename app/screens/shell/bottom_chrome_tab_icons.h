#pragma once

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPixmap>

// The ten tab icons of the shell's tab bar (one pair per tab) and the Home volume icon.
// Each is a vector drawing of our own, rendered at the device pixel ratio and tinted, so it is
// sharp at every scale; rendered pixmaps are cached by name, size, ratio and colour.
class BottomChromeTabIcons {
public:
    // The asset name of a tab's icon, as the tab table names it; an argument error naming
    // "pageIndex" outside 0..4.
    static QString assetName(int pageIndex, bool selected);
    // The resource that draws an asset name; empty when the name is not a shell icon.
    static QString resourceFor(const QString &assetName);
    static QPixmap pixmap(const QString &assetName, const QSize &logicalSize, qreal devicePixelRatio, const QColor &tint);
    // Renders every tab icon once into the cache, so the first tab bar paint does no parsing.
    static void prepare(const QSize &logicalSize, qreal devicePixelRatio, const QList<QColor> &tints);

    static constexpr const char *kVolumeIcon = "assets/images/icon_yinliang.png";
};
