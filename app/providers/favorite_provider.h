#pragma once

#include "data/models/music_model.h"
#include "data/repositories/favorite_repository.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <functional>

// The favourites of one device from the local music cache: favourite songs, followed artists and
// favourite albums. Each list holds the last successful load, whatever device it was for; a failed
// load only logs and keeps the list.
class FavoriteProvider : public QObject {
    Q_OBJECT
public:
    explicit FavoriteProvider(QObject *parent = nullptr);
    FavoriteProvider(MusicDatabase *database, QObject *parent);

    const QList<MusicModel> &favoriteSongs() const { return m_favoriteSongs; }
    const QStringList &favoriteArtists() const { return m_favoriteArtists; }
    // Rows with "album", "artist", "songCount", "path" and "coverArt".
    const QList<QMap<QString, QString>> &favoriteAlbums() const { return m_favoriteAlbums; }
    bool isLoadingAlbums() const { return m_loadingAlbums; }
    bool isLoadingArtists() const { return m_loadingArtists; }

    // An empty SN only notifies.
    QCoro::Task<> loadFavoriteAlbums(QString sn);
    QCoro::Task<> loadFavoriteArtists(QString sn);
    QCoro::Task<> loadFavoriteSongs(QString sn);

Q_SIGNALS:
    void changed();

private:
    // Reads one list into target, with loading (when there is one) set while it runs; what names
    // the list in the log and unit its count.
    template <typename List>
    QCoro::Task<> _load(QString sn, std::function<QCoro::Task<List>()> read, List &target, bool *loading, QString what, QString unit);

    FavoriteRepository m_repository;
    QList<MusicModel> m_favoriteSongs;
    QStringList m_favoriteArtists;
    QList<QMap<QString, QString>> m_favoriteAlbums;
    bool m_loadingAlbums = false;
    bool m_loadingArtists = false;
};
