#pragma once

#include "neteasemusic/presentation/widgets/netease_playback_marks.h"

#include <QtCore/QAbstractListModel>

class MusicProvider;

// The songs of a painted song list, answering the track list's roles (title, artist line as the
// subtitle, cover address, mark, availability). A row's mark is read through the track list's
// markOf.
class NetEaseSongRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Song {
        QString id;
        QString title;
        QString artist;
        QString coverUrl;
        // Shows the small "VIP" badge before the artist line.
        bool vip = false;
    };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void setSongs(const QList<Song> &songs, const MusicProvider *music, QObject *context);
    const Song &song(int row) const { return m_rows.at(row).song; }
    NetEasePlaybackVisualState state(int row) const { return m_rows.at(row).state; }
    // Decides every row's mark again; answers the rows that changed.
    QList<int> refreshMarks(const MusicProvider *music, QObject *context);

private:
    struct Row {
        Song song;
        NetEasePlaybackVisualState state = NetEasePlaybackVisualState::idle;
    };
    static NetEasePlaybackVisualState markOf(const Song &song, const MusicProvider *music, QObject *context);
    QList<Row> m_rows;
};
