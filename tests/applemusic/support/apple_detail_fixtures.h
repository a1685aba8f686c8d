#pragma once

#include "apple_home_fixtures.h"

// The album pages and the user's library behind Home's cards, for the fake: every chart album's
// tracks, four library playlists, and library writes that succeed.
namespace vhtest::applefix {

inline void installDetailFixtures(FakeAppleMusicApi &api, const HomeFixtureOptions &options, int albums = 30)
{
    for (int i = 1; i <= albums; ++i) {
        const QString album = QStringLiteral("a%1").arg(i);
        const QString artist = QStringLiteral("Artist %1").arg((i - 1) % 9 + 1);
        api.route(QStringLiteral("/v1/catalog/cn/albums/%1/tracks").arg(album), [options, album, artist](const FakeAppleMusicApi::Request &) {
            QList<json> tracks;
            for (int t = 1; t <= 10; ++t) {
                const QString id = album + QStringLiteral(".t") + QString::number(t);
                json track = song(id, QStringLiteral("Track %1").arg(t), artist, artworkOf(options, album));
                track["attributes"]["durationInMillis"] = 150000 + t * 7000;
                tracks.append(track);
            }
            return FakeAppleMusicApi::Reply{200, dataList(tracks)};
        });
    }
    QList<json> playlists;
    for (const char *name : {"Road Trip", "Late Night", "Sunday Morning", "Workout"}) {
        const QString id = QStringLiteral("p.lib.%1").arg(playlists.size() + 1);
        playlists.append(resource(id, QStringLiteral("library-playlists"), QString::fromUtf8(name), QString(), artworkOf(options, id)));
        api.route(QStringLiteral("/v1/me/library/playlists/%1/tracks").arg(id),
                  [](const FakeAppleMusicApi::Request &) { return FakeAppleMusicApi::Reply{204, QByteArray()}; });
    }
    api.answer(QStringLiteral("/v1/me/library/playlists"), {FakeAppleMusicApi::Reply{200, dataList(playlists)}});
    api.route(QStringLiteral("/v1/me/library"), [](const FakeAppleMusicApi::Request &) { return FakeAppleMusicApi::Reply{202, QByteArray()}; });
}

} // namespace vhtest::applefix
