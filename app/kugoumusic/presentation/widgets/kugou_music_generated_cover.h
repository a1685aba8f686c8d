#pragma once

#include "kugoumusic/presentation/widgets/kugou_style.h"
#include "kit/widgets/common/cover_label_layout.h"

#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <optional>

class QPainter;

// A generated cover: the item's picture when it has one, else drawn artwork with its label.
struct KugouCoverSpec {
    QString title;
    QString imageSource;
    std::optional<QString> label;
    quint32 startColor = KugouColors::fallbackTop;
    quint32 endColor = KugouColors::fallbackMiddle;
    quint32 labelColor = KugouColors::labelColor;
    double radius = 10;
    double labelInset = 10;
    bool disc = false;
    bool glow = false;
};

namespace KugouMusicGeneratedCover {
// The label's font size for a cover whose shorter side is s: 0.28 s held to 18..56.
double labelFontSize(double s);
// The text drawn: the label when given (even empty), else the title; trimmed.
QString drawnText(const KugouCoverSpec &spec);
// A label whose widest word does not fit at the label's size shrinks, to half its size at most and
// never below this size.
inline constexpr double kSmallestLabelFontSize = 10;
// The label's lines for a cover of the size: two at most, broken between words.
CoverLabelLayout labelLayout(const KugouCoverSpec &spec, const QSize &size);
// The drawn artwork, cached as a pixmap by title, label, address, size and flags.
QPixmap artwork(const KugouCoverSpec &spec, const QSize &size, qreal dpr);
int artworkCacheMisses();
void clearArtworkCache();
// Paints the cover into rect: the loaded picture when given, else the drawn artwork.
void paint(QPainter &painter, const QRectF &rect, const KugouCoverSpec &spec, const QImage &picture, qreal dpr);
} // namespace KugouMusicGeneratedCover
