#pragma once

#include "data/repositories/paged_loader.h"
#include "kit/widgets/music/song_list_model.h"

#include <QCoro/QCoroTask>
#include <QtCore/QStringListModel>

#include <functional>
#include <optional>

// The songs of a track list with what its rows show, by role, and its own paging: once a page
// source is set, views ask canFetchMore / fetchMore as they reach the end and the next page is
// read through the list's PagedLoader. Rows stay compact as in SongListModel: a row whose record
// is away answers only that it is not at hand (AvailabilityRole) and paints as a placeholder.
class TrackListModel : public SongListModel {
    Q_OBJECT
public:
    enum Role {
        TitleRole = SongListModel::TitleRole,
        // The album or the artist (setSubtitle), with its fallback.
        SubtitleRole = SongListModel::FavoriteRole + 1,
        // The cover's sources for the artwork resolver (QList<ArtworkResolver::Source>).
        CoverRole,
        DurationRole,
        // The quality badges shown after the title (the format, lower case).
        QualityBadgesRole,
        // A TrackMark (int): playing, busy or none.
        MarkRole,
        // Whether the row's record is at hand.
        AvailabilityRole,
        // The row's number in the list, from 1.
        PositionRole,
        // The chip of the song's source ahead of the badges, if any (QString).
        SourceTagRole,
        // What the row names in a list that holds more than songs (a search's "songs", "albums",
        // "artists"…), as its source types it (QString).
        KindRole,
        // Whether the row offers its song's heart and "more" (bool), in a list where only some do.
        ActionsRole,
        FavoriteRole = SongListModel::FavoriteRole,
    };
    enum class Subtitle { album, artist };

    // One page of the source: the songs, or a failure; more: whether pages follow (by default,
    // a full page says so).
    struct Page {
        bool ok = true;
        QList<MusicModel> songs;
        std::optional<bool> more;
    };
    using PageSource = std::function<QCoro::Task<Page>(int page)>;

    explicit TrackListModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // What a song shows by role (title, subtitle, cover, duration, badges, favourite), for the
    // lists whose rows hold more than a song.
    static QVariant songData(const MusicModel &song, int role, Subtitle subtitle);

    void setSubtitle(Subtitle subtitle) { m_subtitle = subtitle; }
    Subtitle subtitle() const { return m_subtitle; }
    void setPlayingCheck(std::function<bool(const MusicModel &)> check) { m_isPlaying = std::move(check); }

    // Paging. The first page replaces the list; the next ones are appended as the views ask.
    void setPageSource(PageSource source, int pageSize = kPageSize);
    QCoro::Task<> loadFirst();
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    // A failed next page is not the end: retry reads it again.
    void retry();
    bool pageFailed() const { return m_failed; }
    const PagedLoader &loader() const { return m_load; }

private:
    QCoro::Task<> _read(PagedLoader::Request request);

    Subtitle m_subtitle = Subtitle::album;
    std::function<bool(const MusicModel &)> m_isPlaying;
    PageSource m_source;
    int m_pageSize = kPageSize;
    PagedLoader m_load;
    bool m_failed = false;
};

// Plain lines that the track rows paint (a search's suggestions): each row is its title, always at
// hand.
class TitleListModel : public QStringListModel {
    Q_OBJECT
public:
    using QStringListModel::QStringListModel;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
