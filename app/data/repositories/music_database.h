#pragma once

#include "data/models/music_model.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

class DatabaseHelper;

// A failure of the per-device music cache: the database could not be opened or a statement failed.
class MusicDatabaseError : public std::runtime_error
{
public:
    explicit MusicDatabaseError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The per-device song tables on top of the database facade: one table per device,
// named from the serial number through the facade's one normaliser, every value bound.
class MusicDatabase
{
public:
    explicit MusicDatabase(DatabaseHelper &db);
    static MusicDatabase &instance();

    // The device's table name, or a MusicDatabaseError for a serial number that gives none.
    QString tableFor(const QString &sn) const;
    void ensureTable(const QString &sn);
    // Replaces the cached songs of the device, keeping the local cover and photo paths already found.
    void saveMusicList(const QString &sn, const QList<MusicModel> &songs);

    QList<QMap<QString, QString>> getFavoriteAlbums(const QString &sn, int flag = 1);
    QStringList getFavoriteArtists(const QString &sn, int flag = 1);
    QList<MusicModel> getFavoriteMusicList(const QString &sn);
    QList<MusicModel> getMusicListByAlbum(const QString &sn, const QString &album);
    QList<MusicModel> searchMusic(const QString &sn, const QString &keyword);

    void updateMusicFavoriteStatus(const QString &sn, const MusicModel &song, bool favorite);
    void updateMusicAddPlayStatus(const QString &sn, const MusicModel &song);
    void updateArtistFollowedStatus(const QString &sn, const QString &artist, bool followed);
    void updateAlbumAddAlbumStatus(const QString &sn, const QString &album, int flag);

    // Locally kept cover and artist-photo files of one song.
    std::optional<QString> localCoverPath(const QString &sn, const QString &name, const QString &path);
    std::optional<std::pair<QString, QString>> localPaths(const QString &sn, const QString &name, const QString &path,
                                                          qint64 trackId);
    void setLocalCoverPath(const QString &sn, const QString &name, const QString &path, const QString &localPath);
    void setSingerPhotoPath(const QString &sn, const QString &artist, const QString &photoPath);

    // Songs with a device cover but no local copy, and artists with a device photo but no local copy.
    QList<MusicModel> songsNeedingCovers(const QString &sn);
    QList<QMap<QString, QString>> artistsNeedingPhotos(const QString &sn);
    void setLocalCoverPathForCover(const QString &sn, const QString &path, const QString &coverArt, const QString &localPath);

private:
    bool _exists(const QString &table);
    QList<QVariantMap> _select(const QString &sql, const QVariantList &values);
    int _execute(const QString &sql, const QVariantList &values);
    void _updateTable(const QString &sn, const QString &change, const QVariantList &values, bool logTable);
    QList<MusicModel> _songs(const QList<QVariantMap> &rows);

    DatabaseHelper &m_db;
};
