#include "kit/widgets/music/track_list_model.h"

#include "kit/widgets/common/artwork_resolver.h"
#include "kit/widgets/music/track_row_painter.h"


TrackListModel::TrackListModel(QObject *parent)
    : SongListModel(parent)
{
}

QVariant TrackListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == AvailabilityRole)
        return isRowPresent(index.row());
    if (role == PositionRole)
        return index.row() + 1;
    const MusicModel *song = songAt(index.row());
    if (!song)
        return {};
    if (role == MarkRole) {
        if (busyIdentity() && *busyIdentity() == song->playbackIdentity())
            return int(TrackMark::busy);
        return int(m_isPlaying && m_isPlaying(*song) ? TrackMark::playing : TrackMark::none);
    }
    const QVariant shown = songData(*song, role, m_subtitle);
    return shown.isValid() ? shown : SongListModel::data(index, role);
}

QVariant TrackListModel::songData(const MusicModel &song, int role, Subtitle subtitle)
{
    switch (role) {
    case TitleRole:
        return song.displayTitle();
    case SubtitleRole: {
        if (subtitle == Subtitle::album) {
            const QString album = song.album().value_or(QString());
            return album.isEmpty() ? QStringLiteral("未知专辑") : album;
        }
        const QString artist = song.artist().value_or(QString());
        return artist.isEmpty() ? QStringLiteral("未知艺术家") : artist;
    }
    case CoverRole:
        return QVariant::fromValue(ArtworkResolver::candidates(song));
    case DurationRole:
        return song.duration() ? QVariant(*song.duration()) : QVariant();
    case QualityBadgesRole: {
        const QString format = song.format().value_or(QString());
        return format.isEmpty() ? QStringList() : QStringList{format.toLower()};
    }
    case FavoriteRole:
        return song.isFavorite().value_or(0) == 1;
    default:
        return {};
    }
}

QVariant TitleListModel::data(const QModelIndex &index, int role) const
{
    if (role == TrackListModel::AvailabilityRole)
        return index.isValid() ? QVariant(true) : QVariant();
    return QStringListModel::data(index, role == TrackListModel::TitleRole ? int(Qt::DisplayRole) : role);
}
