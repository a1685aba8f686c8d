/*
 * Centres the player column in its window and derives the page scale and cover position from that
 * column's size.
 */
#include "kit/widgets/player/player_layout_metrics.h"

#include <algorithm>

QRectF PlayerLayoutMetrics::columnRectFor(const QSizeF &window)
{
    const double byRatio = window.height() * kDesignWidth / kDesignHeight;
    // A window 1000 px high gives about 460 px. The window's width is applied last, so a 300 px
    // window gets 300, not 402.
    const double width = std::min(window.width(), std::clamp(byRatio, kMinColumnWidth, kMaxColumnWidth));
    return QRectF((window.width() - width) / 2, 0, width, window.height());
}

double PlayerLayoutMetrics::scaleFor(const Media &media)
{
    const double h = std::max(0.0, media.size.height() - media.topInset - media.bottomInset - 56);
    return std::min(media.size.width() / kDesignWidth, h / 794.0);
}

QRectF PlayerLayoutMetrics::coverRectFor(const Media &media, double side)
{
    return QRectF((media.size.width() - side) / 2, coverTopOffsetFor(media), side, side);
}
