#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

// One playlist of the signed-in user, self-made or collected.
struct KugouMinePlaylist {
    QString playlistId;
    QString playlistName;
    QString coverUrl;
    qint64 songCount = 0;
    QString intro;
    QString playlistExtraId;

    KugouMinePlaylist copyWith(const QString &cover) const
    {
        KugouMinePlaylist copy = *this;
        copy.coverUrl = cover;
        return copy;
    }
};

// A page of playlists: the total corrected for the hidden ones, and the reply's own count.
struct KugouMinePlaylistPayload {
    qint64 total = 0;
    QList<KugouMinePlaylist> playlists;
    qint64 rawCount = 0;
};
