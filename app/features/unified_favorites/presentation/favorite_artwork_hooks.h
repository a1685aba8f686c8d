#pragma once

#include "features/unified_favorites/domain/favorite_item.h"
#include "features/unified_favorites/presentation/favorite_view_texts.h"

#include <QtCore/QRectF>
#include <QtCore/QString>

#include <functional>

class QPainter;
class QWidget;

// The streaming services' own artwork views, painted into the hub's rows: the Kugou singer
// avatar and generated playlist cover, and each service's playing mark. They live in the
// service areas, which this library does not link, so the app installs them at start-up; until
// one is installed the hub draws that road with the common resolver and marks.
namespace FavoriteArtworkHooks {

// Paints an entry's picture into the frame (already clipped to its corners or circle); `url` is
// the road's address. True when it drew; false leaves the type's placeholder to the hub.
using Cover = std::function<bool(QPainter &painter, const QRectF &frame, const FavoriteItem &item, const QString &url, qreal dpr,
                                 QWidget *target)>;
// Paints a service's playing mark of `side` centred in the frame, over the hub's veil.
using PlayingMark = std::function<void(QPainter &painter, const QRectF &frame, double side, qint64 nowMs)>;

void installCover(FavoriteArtworkRoad::Kind road, Cover cover);
void installPlayingMark(FavoriteSource origin, PlayingMark mark);
// The installed view, or null.
const Cover *cover(FavoriteArtworkRoad::Kind road);
const PlayingMark *playingMark(FavoriteSource origin);
// Drops every installed view (tests).
void clear();

} // namespace FavoriteArtworkHooks
