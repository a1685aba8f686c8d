/*
 * Maps a tab and its selection state to an asset name, that name to an SVG resource, and the
 * resource to a tinted pixmap. assetName and resourceFor both read kTabs, so one row keeps a name
 * and its drawing together. pixmap renders on a cache miss, and prepare fills the same cache ahead
 * of painting. The cache has no lock, so calls belong on the GUI thread, where QPixmap is used
 * anyway.
 */
#include "screens/shell/bottom_chrome_tab_icons.h"

#include <QtCore/QCache>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <stdexcept>

namespace {

struct IconPair {
    const char *off;
    const char *on;
    const char *offResource;
    const char *onResource;
};

// Page index order of the tab bar.
constexpr IconPair kTabs[5] = {
    {"assets/images/icon_home_01.png", "assets/images/icon_home_02.png", "tab_home_off", "tab_home_on"},
    {"assets/images/icon_home_device_yes.png", "assets/images/icon_home_device.png", "tab_discover_off", "tab_discover_on"},
    {"assets/images/icon_device_selected_no.png", "assets/images/icon_device_selected.png", "tab_device_off", "tab_device_on"},
    {"assets/images/icon_home_search_no.png", "assets/images/icon_home_search_yes.png", "tab_search_off", "tab_search_on"},
    {"assets/images/icon_shezhi_01.png", "assets/images/icon_setting_on.png", "tab_settings_off", "tab_settings_on"},
};

QString resourcePath(const char *stem)
{
    return QStringLiteral(":/assets/shell/") + QLatin1String(stem) + QStringLiteral(".svg");
}

QCache<QString, QPixmap> &cache()
{
    // Entries go in at the default cost of 1, so the limit means 64 pixmaps; past it the least
    // recently used are dropped.
    static QCache<QString, QPixmap> pixmaps(64);
    return pixmaps;
}

} // namespace

QString BottomChromeTabIcons::assetName(int pageIndex, bool selected)
{
    if (pageIndex < 0 || pageIndex > 4)
        throw std::invalid_argument("Invalid argument (pageIndex): " + std::to_string(pageIndex));
    return QLatin1String(selected ? kTabs[pageIndex].on : kTabs[pageIndex].off);
}

QString BottomChromeTabIcons::resourceFor(const QString &assetName)
{
    for (const IconPair &pair : kTabs) {
        if (assetName == QLatin1String(pair.off))
            return resourcePath(pair.offResource);
        if (assetName == QLatin1String(pair.on))
            return resourcePath(pair.onResource);
    }
    if (assetName == QLatin1String(kVolumeIcon))
        return resourcePath("home_volume");
    return {};
}

QPixmap BottomChromeTabIcons::pixmap(const QString &assetName, const QSize &logicalSize, qreal devicePixelRatio, const QColor &tint)
{
    // Every input that changes the pixels is part of the key: 18x18 at ratio 2 in opaque white
    // ends in "|18x18@2#ffffffff". Leaving one out would return another variant's pixmap.
    const QString key = assetName + QLatin1Char('|') + QString::number(logicalSize.width()) + QLatin1Char('x')
                        + QString::number(logicalSize.height()) + QLatin1Char('@') + QString::number(devicePixelRatio)
                        + QLatin1Char('#') + QString::number(tint.rgba(), 16);
    if (const QPixmap *hit = cache().object(key))
        return *hit;
    const QString resource = resourceFor(assetName);
    // A failure gives a null pixmap and is not cached, so the next call tries again.
    if (resource.isEmpty())
        return {};
    QSvgRenderer renderer(resource);
    if (!renderer.isValid())
        return {};
    const QSize pixels = (QSizeF(logicalSize) * devicePixelRatio).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is converted below.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
        // The drawings are white; the tint replaces their colour and keeps their coverage.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), tint);
    }
    auto *result = new QPixmap(QPixmap::fromImage(image));
    result->setDevicePixelRatio(devicePixelRatio);
    // The cache owns result once it is inserted and may delete it, so the return value is copied
    // first.
    const QPixmap copy = *result;
    cache().insert(key, result);
    return copy;
}

void BottomChromeTabIcons::prepare(const QSize &logicalSize, qreal devicePixelRatio, const QList<QColor> &tints)
{
    // Two tints make 5 * 2 * 2 = 20 entries; from seven tints on, the 70 entries would exceed the
    // cache and push out the first ones.
    for (int page = 0; page < 5; ++page)
        for (bool selected : {false, true})
            for (const QColor &tint : tints)
                pixmap(assetName(page, selected), logicalSize, devicePixelRatio, tint);
}
