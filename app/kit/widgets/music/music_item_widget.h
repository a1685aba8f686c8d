#pragma once

#include "data/models/music_model.h"
#include "kit/theme/theme_palette.h"
#include "kit/widgets/common/card_delegate.h"


#include <functional>
#include <optional>

class TrackListModel;

// The accent of the song lists: the song that plays and the one being started.
inline QColor musicAccentColor() { return QColor::fromRgba(0xFF52C8FF); }

// The pieces the song rows and cells share: the default cover of a title and the busy spinner;
// the rows themselves are painted by TrackRowPainter.
class MusicItemWidget {
public:
    static void paintDefaultCover(QPainter &painter, const QRectF &rect, const QString &displayTitle);
    static void paintSpinner(QPainter &painter, const QRectF &rect, qint64 nowMs, const QColor &color);

    // The grid cell of the songs tab: a square cover (a dark veil and a spinner while busy), the
    // title (accent while playing or busy), then the artist and a heart. Taps are its signals.
    static constexpr double kGridAspect = 0.55;
    static CardDelegate *makeGridDelegate(TrackListModel *model, QObject *parent = nullptr);
};

// The heart: filled red for a favourite, outlined in the given colour otherwise.
class FavoriteStateIcon {
public:
    static void paint(QPainter &painter, const QRectF &rect, bool isFavorite, const QColor &color);
};
