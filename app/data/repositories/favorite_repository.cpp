/*
 * Reads one device's favourites by passing each call to MusicDatabase and handing the result back
 * as a QCoro task. No method awaits anything, so the database work is done synchronously inside
 * the call. A failure is thrown again with a prefix naming the operation.
 */
#include "data/repositories/favorite_repository.h"

#include "core/utils/error_text.h"
#include "data/repositories/music_database.h"

namespace {
// Being noreturn, it lets the catch blocks end without a co_return. The caller sees a plain
// std::runtime_error, whatever type was caught.
[[noreturn]] void rethrowWith(const QString &prefix, const std::exception &error)
{
    throw std::runtime_error(QString(prefix + errorText(error)).toStdString());
}
} // namespace

FavoriteRepository::FavoriteRepository(MusicDatabase *database)
    : m_database(database ? database : &MusicDatabase::instance())
{
}

QCoro::Task<QList<QMap<QString, QString>>> FavoriteRepository::getFavoriteAlbums(QString sn)
{
    try {
        co_return m_database->getFavoriteAlbums(sn);
    } catch (const std::exception &e) {
        rethrowWith(QStringLiteral("获取收藏专辑失败: "), e);
    }
}

QCoro::Task<QStringList> FavoriteRepository::getFavoriteArtists(QString sn)
{
    try {
        co_return m_database->getFavoriteArtists(sn);
    } catch (const std::exception &e) {
        rethrowWith(QStringLiteral("获取关注艺人失败: "), e);
    }
}

QCoro::Task<QList<MusicModel>> FavoriteRepository::getFavoriteSongs(QString sn)
{
    try {
        co_return m_database->getFavoriteMusicList(sn);
    } catch (const std::exception &e) {
        rethrowWith(QStringLiteral("获取收藏歌曲失败: "), e);
    }
}
