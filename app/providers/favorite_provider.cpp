/*
 * Fills three lists for one device serial through a shared coroutine template: each public loader
 * hands _load a read callback, the member to fill and the words for the log. Listeners hear
 * changed() when a read starts and again when it ends, and fetch the data through the getters.
 */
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
    return _load<QList<QMap<QString, QString>>>(
        sn, [this, sn] { return m_repository.getFavoriteAlbums(sn); }, m_favoriteAlbums, &m_loadingAlbums, QStringLiteral("收藏专辑"),
        QStringLiteral("张"));
}

QCoro::Task<> FavoriteProvider::loadFavoriteArtists(QString sn)
{
    return _load<QStringList>(sn, [this, sn] { return m_repository.getFavoriteArtists(sn); }, m_favoriteArtists, &m_loadingArtists,
                              QStringLiteral("关注艺人"), QStringLiteral("位"));
}

QCoro::Task<> FavoriteProvider::loadFavoriteSongs(QString sn)
{
    // Songs have no loading flag, hence the nullptr that _load checks for.
    return _load<QList<MusicModel>>(sn, [this, sn] { return m_repository.getFavoriteSongs(sn); }, m_favoriteSongs, nullptr,
                                    QStringLiteral("收藏歌曲"), QStringLiteral("首"));
}

template <typename List>
QCoro::Task<> FavoriteProvider::_load(QString sn, std::function<QCoro::Task<List>()> read, List &target, bool *loading, QString what,
                                      QString unit)
{
    if (sn.isEmpty()) {
        Q_EMIT changed();
        co_return;
    }
    // This object may be deleted while the read is suspended. target and loading point into it, so
    // the guard must be checked after the await and before either is touched.
    QPointer<FavoriteProvider> self(this);
    if (loading)
        *loading = true;
    Q_EMIT changed();
    QString failure;
    List items;
    try {
        QCoro::Task<List> reading = read();
        items = co_await std::move(reading);
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        // Replaces the whole list, also when the result is empty.
        target = items;
        LogUtils::i(QStringLiteral("加载") + what + QStringLiteral("成功: ") + QString::number(items.size()) + u' ' + unit);
    } else {
        LogUtils::e(QStringLiteral("加载") + what + QStringLiteral("失败: ") + failure);
    }
    if (loading)
        *loading = false;
    // Emitted after the flag is cleared, so slots see the load as over.
    Q_EMIT changed();
}
