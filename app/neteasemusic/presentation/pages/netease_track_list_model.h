#pragma once

#include "neteasemusic/data/models/netease_playlist_detail.h"
#include "neteasemusic/presentation/widgets/netease_playback_marks.h"
#include "kit/widgets/music/track_row_painter.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <functional>

class MusicProvider;
class NetEaseCoverCache;
class S;

// The songs of a detail page with what their rows show, by the track list's roles: the name, the
// artist line, the tags, the heart, the rank and the playback mark; the cover rounded to its
// row's corner radius, asked for when its row is first painted.
class NetEaseTrackListModel : public QAbstractListModel {
    Q_OBJECT
public:
    // What a row shows besides its song.
    struct Options {
        // The rank (1-based) for a chart row; 0 for none.
        int rank = 0;
        bool showLiked = true;
        bool hqFallback = false;
        int height = 50;
        int coverRadius = 12;
    };
    struct Row {
        NetEasePlaylistSong song;
        Options options;
        QStringList tags;
        NetEasePlaybackRow mark;
        NetEasePlaybackVisualState state = NetEasePlaybackVisualState::idle;
    };
    static constexpr int kCover = 50;

    explicit NetEaseTrackListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    const Row &row(int index) const { return m_rows.at(index); }
    void clear();
    // Appends the songs with their rows' options; the tags are made in the texts of s.
    void append(const QList<NetEasePlaylistSong> &songs, const std::function<Options(int)> &options, const S &s,
                const MusicProvider *music, QObject *context);
    // Decides every row's mark again: the rows whose mark changed.
    QList<int> refreshMarks(const MusicProvider *music, QObject *context);
    // The row's cover rounded at the pixel ratio, or a null image while it loads.
    QImage cover(int index, qreal dpr) const;
    // How many rows show their cover picture.
    int loadedCovers() const;
    // The one place a song row's mark is decided (the painted song lists read it too).
    static NetEasePlaybackVisualState markOf(const Row &row, const MusicProvider *music, QObject *context);
    // A mark as the track list's mark role gives it.
    static TrackMark trackMark(NetEasePlaybackVisualState state);

private:
    void watchCovers();

    QList<Row> m_rows;
    NetEaseCoverCache *m_covers = nullptr;
    mutable QHash<QString, QImage> m_rounded;
};
