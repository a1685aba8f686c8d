/*
 * Keeps the song lists in one function-local static map, created on first use and shared by all
 * callers. Storing a list replaces the device's earlier one, and reads return a copy.
 */
#include "presentation/screens/home/home_screen.h"

#include <QtCore/QHash>

namespace {

QHash<QString, QList<MusicModel>> &cache()
{
    static QHash<QString, QList<MusicModel>> songs;
    return songs;
}

} // namespace

std::optional<QList<MusicModel>> HomeScreen::getCachedSongs(const QString &sn)
{
    const auto hit = cache().constFind(sn);
    if (hit == cache().constEnd() || hit->isEmpty())
        return std::nullopt;
    return *hit;
}

void HomeScreen::setCachedSongs(const QString &sn, const QList<MusicModel> &songs)
{
    cache().insert(sn, songs);
}

void HomeScreen::clearCachedSongs()
{
    cache().clear();
}
