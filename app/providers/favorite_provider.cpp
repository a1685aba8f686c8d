#include "providers/favorite_provider.h"

#include "core/utils/error_text.h"
#include "core/utils/log_utils.h"

#include <QtCore/QPointer>

FavoriteProvider::FavoriteProvider(QObject *parent)
    : FavoriteProvider(nullptr, parent)
{
}

FavoriteProvider::FavoriteProvider(MusicDatabase *database, QObject *parent)
    : QObject(parent)
    , m_repository(database)
{
}

QCoro::Task<> FavoriteProvider::loadFavoriteAlbums(QString sn)
{
    if (sn.isEmpty()) {
        Q_EMIT changed();
        co_return;
    }
    QPointer<FavoriteProvider> self(this);
    m_loadingAlbums = true;
    Q_EMIT changed();
    QString failure;
    QList<QMap<QString, QString>> albums;
    try {
        QCoro::Task<QList<QMap<QString, QString>>> reading = m_repository.getFavoriteAlbums(sn);
        albums = co_await std::move(reading);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        m_favoriteAlbums = albums;
        LogUtils::i(QStringLiteral("加载收藏专辑成功: ") + QString::number(albums.size()) + QStringLiteral(" 张"));
    } else {
        LogUtils::e(QStringLiteral("加载收藏专辑失败: ") + failure);
    }
    m_loadingAlbums = false;
    Q_EMIT changed();
}

QCoro::Task<> FavoriteProvider::loadFavoriteArtists(QString sn)
{
    if (sn.isEmpty()) {
        Q_EMIT changed();
        co_return;
    }
    QPointer<FavoriteProvider> self(this);
    m_loadingArtists = true;
    Q_EMIT changed();
    QString failure;
    QStringList artists;
    try {
        QCoro::Task<QStringList> reading = m_repository.getFavoriteArtists(sn);
        artists = co_await std::move(reading);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        m_favoriteArtists = artists;
        LogUtils::i(QStringLiteral("加载关注艺人成功: ") + QString::number(artists.size()) + QStringLiteral(" 位"));
    } else {
        LogUtils::e(QStringLiteral("加载关注艺人失败: ") + failure);
    }
    m_loadingArtists = false;
    Q_EMIT changed();
}

QCoro::Task<> FavoriteProvider::loadFavoriteSongs(QString sn)
{
    if (sn.isEmpty()) {
        Q_EMIT changed();
        co_return;
    }
    QPointer<FavoriteProvider> self(this);
    Q_EMIT changed();
    QString failure;
    QList<MusicModel> songs;
    try {
        QCoro::Task<QList<MusicModel>> reading = m_repository.getFavoriteSongs(sn);
        songs = co_await std::move(reading);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        m_favoriteSongs = songs;
        LogUtils::i(QStringLiteral("加载收藏歌曲成功: ") + QString::number(songs.size()) + QStringLiteral(" 首"));
    } else {
        LogUtils::e(QStringLiteral("加载收藏歌曲失败: ") + failure);
    }
    Q_EMIT changed();
}
