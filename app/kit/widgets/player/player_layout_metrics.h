#pragma once

#include <QtCore/QRectF>
#include <QtCore/QSizeF>

class QWidget;

// The scaling rules of the player pages, from a design screen of 402 x 874 logical pixels.
// The "screen" is the page's content column: on the desktop a column of the design ratio at the
// window's height, 402 to 600 px wide (never wider than the window), with no safe-area insets.
class PlayerLayoutMetrics {
public:
    static constexpr double kDesignWidth = 402;
    static constexpr double kDesignHeight = 874;
    static constexpr double kMinColumnWidth = 402;
    static constexpr double kMaxColumnWidth = 600;

    struct Media {
        QSizeF size;
        double topInset = 0;
        double bottomInset = 0;
    };

    // The player column inside a window of the given size, centred.
    static QRectF columnRectFor(const QSizeF &window);
    static Media mediaFor(const QSizeF &column) { return Media{column, 0, 0}; }

    static double widthScaleFor(const Media &media) { return media.size.width() / kDesignWidth; }
    // min(width / 402, (height − insets − 56) / 794), 0 when the height is used up.
    static double scaleFor(const Media &media);
    static double horizontalInsetFor(const Media &media) { return 20 * widthScaleFor(media); }
    static double coverTopOffsetFor(const Media &media) { return media.topInset + 56 + 24 * scaleFor(media); }
    static QRectF coverRectFor(const Media &media, double side);
};
