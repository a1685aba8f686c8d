#pragma once

#include "data/models/current_playlist_response.h"
#include "kugoumusic/data/models/kugou_device_track.h"
#include "neteasemusic/data/models/netease_card.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

class ThirdPartyMusicInfo;

// How a queue row of a streaming app the app controls itself is played: a Kugou HiFi row goes to
// the device as a queue of the loaded Kugou rows with a context card, a cloud-music row as one
// song card, in source mode when the row carries its playlist or album.
namespace MusicScreenQueue {

// ---- Kugou HiFi rows.
std::optional<QString> _resolveKugouPlaylistSourceCategory(const CurrentPlaylistItem &row);
std::optional<QString> _resolveKugouHifiPlaylistValueSongId(const QString &value);
std::optional<QString> _resolveKugouHifiPlaylistItemSongId(const CurrentPlaylistItem &row);
bool _isKugouHifiPlaylistItem(const CurrentPlaylistItem &row, const QString &controlSource, const ThirdPartyMusicInfo *info);
KugouDeviceTrack _buildKugouPlaylistTrack(const CurrentPlaylistItem &row, const QString &songId);
bool _isSameKugouPlaylistQueueItem(const CurrentPlaylistItem &a, const CurrentPlaylistItem &b, const QString &idA, const QString &idB);
struct KugouPlaybackQueue {
    QList<KugouDeviceTrack> tracks;
    int start = 0;
};
KugouPlaybackQueue _buildKugouPlaylistPlaybackQueue(const QList<CurrentPlaylistItem> &rows, const CurrentPlaylistItem &row,
                                                    const QString &songId, const KugouDeviceTrack &track);
std::optional<QString> _resolveKugouPlaylistSourceId(const CurrentPlaylistItem &row, const QString &songId);
KugouDeviceCard _buildKugouPlaylistPlaybackCard(const CurrentPlaylistItem &row, const KugouDeviceTrack &track, const QString &songId);
KugouDeviceSource _buildKugouPlaylistPlaybackSource(const CurrentPlaylistItem &row, const KugouDeviceTrack &track, const QString &songId);

// ---- Cloud-music rows. Every value is percent-decoded and trimmed first.
extern const QStringList kNetEaseSongIdKeys;
extern const QStringList kNetEaseSourceIdKeys;
extern const QStringList kNetEaseSourceCategoryKeys;
extern const QStringList kNetEaseTrackKeys;
std::optional<QString> _readNetEaseValueByKeys(const QString &value, const QStringList &keys);
std::optional<QString> _resolveNetEaseTrackPrefixSourceId(const QString &value);
std::optional<QString> _resolveNetEaseTrackValueSongId(const QString &value);
bool _containsNetEaseSourceIdOnly(const QString &value);
bool _isCloudMusicExternalPlaylistPath(const QString &value);
std::optional<QString> _resolveNetEaseSongIdFromPlaylistValue(const QString &value);
bool _hasNetEaseSourceContext(const CurrentPlaylistItem &row);
std::optional<QString> _resolveNetEasePlaylistItemSongId(const CurrentPlaylistItem &row);
bool _isNetEasePlaylistItem(const CurrentPlaylistItem &row, const QString &controlSource, const ThirdPartyMusicInfo *info);
std::optional<QString> _resolveNetEasePlaylistSourceId(const CurrentPlaylistItem &row, const QString &songId);
std::optional<QString> _normalizeNetEaseSingleSourceCategory(const QString &category);
std::optional<QString> _resolveNetEasePlaylistSourceCategory(const CurrentPlaylistItem &row);
// The song card of a cloud-music row; the category only in source mode.
NetEaseCard _buildNetEasePlaylistCard(const CurrentPlaylistItem &row, const QString &songId,
                                      const std::optional<QString> &sourceCategory);

} // namespace MusicScreenQueue
