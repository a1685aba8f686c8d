#pragma once

#include "data/models/music_model.h"

#include <QCoro/QCoroTask>

#include <QMap>
#include <QStringList>

class MusicDatabase;

// The favourites of one device from the local music cache; failures carry the operation's prefix.
class FavoriteRepository
{
public:
    explicit FavoriteRepository(MusicDatabase *database = nullptr);

    QCoro::Task<QList<QMap<QString, QString>>> getFavoriteAlbums(QString sn);
    QCoro::Task<QStringList> getFavoriteArtists(QString sn);
    QCoro::Task<QList<MusicModel>> getFavoriteSongs(QString sn);

private:
    MusicDatabase *m_database;
};
