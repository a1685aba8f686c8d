#pragma once

#include "data/services/service_result.h"
#include "neteasemusic/data/models/netease_card.h"
#include "neteasemusic/data/models/netease_playlist_detail.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class S;

// The pure rules the detail pages share.
namespace NetEaseDetailRules {

// The tag text of a quality level.
QString qualityLabel(NetEaseTrackQualityLevel level, const S &s);
// The tags of a row, in order: VIP, the quality (or "HQ" for a high-quality file when hqFallback),
// Dolby when spatial and the quality is not Dolby already.
QStringList rowTags(const NetEasePlaylistSong &song, const S &s, bool hqFallback);
// The card a row goes to the player as.
NetEaseCard songCard(const NetEasePlaylistSong &song);
// The rows from index to the end, then those before it.
QList<NetEasePlaylistSong> rotatedFrom(const QList<NetEasePlaylistSong> &songs, int index);
// Rows with a service id only (the others are shown, never sent).
QList<NetEaseCard> playableCards(const QList<NetEasePlaylistSong> &songs);
// The rows of next whose id is set and not among shown, in order.
QList<NetEasePlaylistSong> newRows(const QList<NetEasePlaylistSong> &shown, const QList<NetEasePlaylistSong> &next);
QList<NetEaseCard> newRows(const QList<NetEaseCard> &shown, const QList<NetEaseCard> &next);

// Whether more pages follow a page of a playlist (100 a page unless the service says).
bool playlistHasMore(std::optional<bool> flag, int offset, int recordCount, std::optional<qint64> total, bool firstPage, int newRowCount);

// The failure's text without a leading "Exception: ".
QString stripException(const QString &text);
// Whether the failure is a cancelled request (never reported).
bool isCancelled(const ServiceFailure &failure);

// Top bar colours.
QColor toplistPinnedColor(std::optional<QRgb> base);
QColor albumPinnedColor(std::optional<QRgb> firstColour);
bool sameGradient(const std::optional<QList<QRgb>> &a, const std::optional<QList<QRgb>> &b);

// The play check a device play runs when its first answer is a refusal: after 800 ms, whether
// the player plays that song anyway (false once the page has gone), the song's artist read by
// artistOf (its artist, else its subtitle, when none is given).
std::function<QCoro::Task<bool>(NetEaseCard)> playCheck(QPointer<QWidget> page, std::function<std::optional<QString>(const NetEaseCard &)> artistOf = {});

// Time limits of the loads (tests shorten them).
struct Limits {
    int songsMs = 20000;
    int metadataMs = 12000;
    int collectedMs = 12000;
};
Limits &limits();

} // namespace NetEaseDetailRules
