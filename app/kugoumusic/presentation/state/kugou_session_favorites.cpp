#include "kugoumusic/presentation/state/kugou_session_favorites.h"

#include "kugoumusic/data/config/kugou_vip_local_config.h"

#include <QtCore/QHash>

namespace {

// By user, then by song id.
QHash<QString, QHash<QString, bool>> &songFavorites()
{
    static QHash<QString, QHash<QString, bool>> states;
    return states;
}

} // namespace

void KugouSessionFavorites::remember(const QString &songId, bool isFavorite)
{
    const QString user = KugouVipLocalConfig::userId().trimmed();
    const QString id = songId.trimmed();
    if (!user.isEmpty() && !id.isEmpty())
        songFavorites()[user].insert(id, isFavorite);
}

std::optional<bool> KugouSessionFavorites::known(const QString &songId)
{
    const QString user = KugouVipLocalConfig::userId().trimmed();
    const QString id = songId.trimmed();
    if (user.isEmpty() || id.isEmpty())
        return std::nullopt;
    const auto byUser = songFavorites().constFind(user);
    if (byUser == songFavorites().constEnd())
        return std::nullopt;
    const auto state = byUser->constFind(id);
    if (state == byUser->constEnd())
        return std::nullopt;
    return *state;
}

void KugouSessionFavorites::forgetForTesting() { songFavorites().clear(); }
