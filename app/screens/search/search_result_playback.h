#pragma once

#include "applemusic/data/models/apple_music_track.h"
#include "data/models/music_model.h"
#include "kugoumusic/data/models/kugou_device_track.h"
#include "neteasemusic/data/models/netease_card.h"

#include <QtCore/QList>
#include <QtCore/QString>

// The queues a tapped search result plays with, built from its source's result list in order.
namespace SearchResultPlayback {

inline const QString kKugouPathPrefix = QStringLiteral("external_com.velmora.kugouhifi:");

QString _resolveKugouHifiSongId(const MusicModel &song);
QString _resolveNeteaseSongId(const MusicModel &song);
QString _resolveAppleMusicSongId(const MusicModel &song);
QString _resolveAppleMusicTargetUrl(const MusicModel &song);

// Library songs with a path, each playback identity once.
QList<MusicModel> _buildLocalSearchQueue(const QList<MusicModel> &songs);
QList<KugouDeviceTrack> _buildKugouHifiSearchQueue(const QList<MusicModel> &songs);
QList<NetEaseCard> _buildNeteaseSearchQueue(const QList<MusicModel> &songs);
// The first ten distinct songs with an Apple Music song id, built as directly made tracks.
QList<AppleMusicTrack> _buildAppleMusicSearchQueue(const QList<MusicModel> &songs);

// From index to the end, then the items before it; a copy when there is nothing to turn.
template <typename T>
QList<T> rotateSearchQueueForLegacyPlayback(const QList<T> &queue, int index)
{
    if (queue.size() <= 1 || index <= 0 || index >= queue.size())
        return queue;
    return queue.mid(index) + queue.mid(0, index);
}

} // namespace SearchResultPlayback
