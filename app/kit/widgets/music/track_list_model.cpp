/*
 * Answers the track rows' roles from the songs of the base model and reads pages through an
 * asynchronous source. loadFirst and fetchMore each take a request from the PagedLoader and hand
 * it to _read, which awaits the source, drops outdated replies, and replaces or appends the rows.
 * A failed next page stops further fetching until retry or loadFirst clears the failure.
 */
#include "kit/widgets/music/track_list_model.h"

#include "kit/widgets/common/artwork_resolver.h"
#include "kit/widgets/music/track_row_painter.h"

#include <QtCore/QPointer>

TrackListModel::TrackListModel(QObject *parent)
    : SongListModel(parent)
{
}

QVariant TrackListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Availability and position come before the record lookup, so a row whose record is away still
    // answers them.
    if (role == AvailabilityRole)
        return isRowPresent(index.row());
    if (role == PositionRole)
        return index.row() + 1;
    const MusicModel *song = songAt(index.row());
    if (!song)
        return {};
    if (role == MarkRole) {
        // Busy wins over playing when both hold for a song.
        if (busyIdentity() && *busyIdentity() == song->playbackIdentity())
            return int(TrackMark::busy);
        return int(m_isPlaying && m_isPlaying(*song) ? TrackMark::playing : TrackMark::none);
    }
    const QVariant shown = songData(*song, role, m_subtitle);
    // Roles unknown to songData go on to the base, and so does a missing duration, which is
    // invalid too.
    return shown.isValid() ? shown : SongListModel::data(index, role);
}

QVariant TrackListModel::songData(const MusicModel &song, int role, Subtitle subtitle)
{
    switch (role) {
    case TitleRole:
        return song.displayTitle();
    case SubtitleRole: {
        if (subtitle == Subtitle::album) {
            // A missing album and an empty one get the same fallback.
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

void TrackListModel::setPageSource(PageSource source, int pageSize)
{
    m_source = std::move(source);
    m_pageSize = pageSize;
}

QCoro::Task<> TrackListModel::loadFirst()
{
    if (!m_source)
        co_return;
    m_failed = false;
    co_await _read(m_load.startFirst());
}

bool TrackListModel::canFetchMore(const QModelIndex &parent) const
{
    // Views ask again whenever they near the end, so without the m_failed test a failing page
    // would be requested over and over. The first page is left to loadFirst.
    return !parent.isValid() && m_source && !m_failed && m_load.hasLoaded() && m_load.hasMore() && !m_load.hasActiveRequest();
}

void TrackListModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    if (const std::optional<PagedLoader::Request> request = m_load.startMore())
        QCoro::connect(_read(*request), this, [] {});
}

void TrackListModel::retry()
{
    // Cleared first, because canFetchMore refuses while it is set.
    m_failed = false;
    fetchMore(QModelIndex());
}

QCoro::Task<> TrackListModel::_read(PagedLoader::Request request)
{
    // The model may be destroyed during the await, so self is checked before any member is
    // touched. The copied source stays alive even if setPageSource replaces it meanwhile.
    QPointer<TrackListModel> self(this);
    const PageSource source = m_source;
    const Page page = co_await source(request.page);
    if (!self)
        co_return;
    // Released ahead of the early returns, so stale and failed replies hand their request back
    // too.
    m_load.release(request);
    if (m_load.isStale(request))
        co_return;
    if (!page.ok) {
        // Only a failed next page sets the flag; a failed first load leaves it clear.
        m_failed = request.more;
        m_load.stop(rowCount() > 0);
        co_return;
    }
    if (request.more)
        appendSongs(page.songs);
    else
        replaceAll(page.songs);
    m_load.arrived(request, page.songs.size(), m_pageSize, page.more);
}

QVariant TitleListModel::data(const QModelIndex &index, int role) const
{
    // Answering this role is what makes the row delegate treat a plain line as a track.
    if (role == TrackListModel::AvailabilityRole)
        return index.isValid() ? QVariant(true) : QVariant();
    return QStringListModel::data(index, role == TrackListModel::TitleRole ? int(Qt::DisplayRole) : role);
}
