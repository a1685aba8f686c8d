/*
 * Installs the routes a client reaches when it opens something found on Home: album tracks,
 * playlists, artists and the user's library. installDetailFixtures() is the entry point and calls
 * the other installers in loops; the handlers build their JSON at request time from values they
 * captured. The pieces are tied together by id and number alone: album n + 9k belongs to artist n,
 * and a playlist's tracks point at albums a1 to a9. The ids and counts must therefore stay in step
 * with those homeItems() produces, or a card leads to a path with no answer.
 */
#pragma once

#include "apple_home_fixtures.h"

// The album, playlist and artist pages and the user's library behind Home's cards, for the fake:
// every chart album's tracks, every Home playlist with its tracks, the nine artists of the charts
// found by name with their songs, albums and playlists, four library playlists, and library
// writes that succeed.
namespace vhtest::applefix {

// A playlist track: its album, its artist, and the album's web address for "查看专辑".
inline json playlistTrack(const QString &id, const QString &title, const QString &artist, const QString &album, const QString &albumId,
                          const QString &artwork)
{
    // The catalogue song gives the common fields, playParams among them; the lines below add what
    // a playlist row needs besides.
    json track = song(id, title, artist, artwork);
    track["attributes"]["albumName"] = album.toStdString();
    // The hash adds 0 to 89 whole seconds, so lengths run from 180000 to 269000 ms, and the fixed
    // seed gives an id the same length each time it is asked for.
    track["attributes"]["durationInMillis"] = 180000 + int(qHash(id, size_t(0)) % 90) * 1000;
    // "Album 3" becomes album-3 in the address, followed by the album's id, with the track's id in
    // the i parameter. The three-argument arg() fills the markers in one pass, so a percent sign
    // in a value is not taken for a marker.
    track["attributes"]["url"] = QStringLiteral("https://music.example/cn/album/%1/%2?i=%3").arg(album.toLower().replace(u' ', u'-'), albumId, id).toStdString();
    return track;
}

// One playlist's detail and tracks at its catalogue paths.
inline void installPlaylist(FakeAppleMusicApi &api, const HomeFixtureOptions &options, const QString &id, const QString &title,
                            const QString &curator, int trackCount)
{
    // Captures copies, because the parameters are references to the caller's strings, often
    // temporaries, and the handler runs long after this function has returned.
    api.route(QStringLiteral("/v1/catalog/cn/playlists/%1").arg(id), [options, id, title, curator](const FakeAppleMusicApi::Request &) {
        json playlist = resource(id, QStringLiteral("playlists"), title, QString(), artworkOf(options, id));
        // An empty curator leaves curatorName out, which is how the topic playlists are installed.
        if (!curator.isEmpty())
            playlist["attributes"]["curatorName"] = curator.toStdString();
        playlist["attributes"]["url"] = QStringLiteral("https://music.example/cn/playlist/%1").arg(id).toStdString();
        return FakeAppleMusicApi::Reply{200, dataList({playlist})};
    });
    api.route(QStringLiteral("/v1/catalog/cn/playlists/%1/tracks").arg(id), [options, id, trackCount](const FakeAppleMusicApi::Request &) {
        QList<json> tracks;
        for (int t = 1; t <= trackCount; ++t) {
            // Cycles through 1 to 9: track 9 gives 9 and track 10 gives (10 - 1) % 9 + 1 = 1. The
            // album and the artist share the number, so a track leads to an artist that is
            // installed.
            const int n = (t - 1) % 9 + 1;
            const QString albumId = QStringLiteral("a%1").arg(n);
            tracks.append(playlistTrack(id + QStringLiteral(".t") + QString::number(t), QStringLiteral("Track %1").arg(t), QStringLiteral("Artist %1").arg(n),
                                        QStringLiteral("Album %1").arg(n), albumId, artworkOf(options, albumId)));
        }
        return FakeAppleMusicApi::Reply{200, dataList(tracks)};
    });
}

// An artist found by name: the catalogue record, and its relations under its id.
inline void installArtist(FakeAppleMusicApi &api, const HomeFixtureOptions &options, int n)
{
    // n is 1 to 9 here; the id and the name must match what installArtistSearch() returns, since
    // the client gets from one to the other by id.
    const QString id = QStringLiteral("ar%1").arg(n);
    const QString name = QStringLiteral("Artist %1").arg(n);
    const QString base = QStringLiteral("/v1/catalog/cn/artists/") + id;
    api.route(base, [options, id, name](const FakeAppleMusicApi::Request &) {
        return FakeAppleMusicApi::Reply{200, dataList({resource(id, QStringLiteral("artists"), name, QString(), artworkOf(options, id))})};
    });
    // Builds the first count albums of artist n, nine numbers apart: artist 2 has a2, a11 and a20.
    // homeItems() names the artist of album i as (i - 1) % 9 + 1, which gives 2 for all three.
    const auto albums = [options, n](int count) {
        QList<json> list;
        for (int i = 0; i < count; ++i) {
            const QString albumId = QStringLiteral("a%1").arg(n + 9 * i);
            json album = resource(albumId, QStringLiteral("albums"), QStringLiteral("Album %1").arg(n + 9 * i), QStringLiteral("Artist %1").arg(n),
                                  artworkOf(options, albumId));
            // The zeros are written into the pattern, so both numbers must stay single digits. n %
            // 9 + 1 lies between 1 and 9 and i + 1 is at most 3; artist 2 gets 2024-03-01,
            // 2024-03-02 and 2024-03-03.
            album["attributes"]["releaseDate"] = QStringLiteral("2024-0%1-0%2").arg(n % 9 + 1).arg(i + 1).toStdString();
            list.append(album);
        }
        return list;
    };
    api.route(base + QStringLiteral("/view/latest-release"), [albums](const FakeAppleMusicApi::Request &) { return FakeAppleMusicApi::Reply{200, dataList(albums(1))}; });
    api.route(base + QStringLiteral("/albums"), [albums](const FakeAppleMusicApi::Request &request) {
        // At most three albums, whatever limit is asked for. Artist 9 then reaches a27, still
        // within the default 30 albums. A missing limit reads as 0 and gives an empty list.
        return FakeAppleMusicApi::Reply{200, dataList(albums(qMin(3, request.queryValue(QStringLiteral("limit")).toInt())))};
    });
    api.route(base + QStringLiteral("/view/top-songs"), [options, n](const FakeAppleMusicApi::Request &) {
        QList<json> songs;
        // The 16 songs share one album, a followed by n, so opening the album of any of them leads
        // to the same page.
        for (int t = 1; t <= 16; ++t) {
            const QString albumId = QStringLiteral("a%1").arg(n);
            songs.append(playlistTrack(QStringLiteral("ar%1.s%2").arg(n).arg(t), QStringLiteral("Hit %1").arg(t), QStringLiteral("Artist %1").arg(n),
                                       QStringLiteral("Album %1").arg(n), albumId, artworkOf(options, albumId)));
        }
        return FakeAppleMusicApi::Reply{200, dataList(songs)};
    });
    api.route(base + QStringLiteral("/playlists"), [options, n](const FakeAppleMusicApi::Request &request) {
        // Never more than ten are asked for.
        const int limit = request.queryValue(QStringLiteral("limit")).toInt();
        QList<json> playlists;
        // Two playlists at most, p3 and p12 for artist 3. The highest, p18, is among the 30 that
        // installDetailFixtures() adds.
        for (int i = 1; i <= qMin(limit, 2); ++i) {
            const QString playlistId = QStringLiteral("p%1").arg(n + 9 * (i - 1));
            playlists.append(resource(playlistId, QStringLiteral("playlists"), QStringLiteral("Playlist %1").arg(n + 9 * (i - 1)), QString(),
                                      artworkOf(options, playlistId)));
        }
        return FakeAppleMusicApi::Reply{200, dataList(playlists)};
    });
}

// The catalogue search, answering an artist's name with that artist besides Home's results.
inline void installArtistSearch(FakeAppleMusicApi &api, const HomeFixtureOptions &options)
{
    // installHomeFixtures() and installDemoLibrary() register this path as well, so which answer
    // is served depends on how the fake treats a path routed twice. Keep the order of the install
    // calls when changing this.
    api.route(QStringLiteral("/v1/catalog/cn/search"), [options](const FakeAppleMusicApi::Request &request) {
        const QString term = request.queryValue(QStringLiteral("term"));
        // A number below 100000 made from the term: the same term gives the same ids again, and
        // different terms mostly give different ones.
        const QString slug = QString::number(qHash(term, size_t(0)) % 100000);
        // The results screen's song search: a few catalogue songs for any term.
        if (request.queryValue(QStringLiteral("types")) == QLatin1String("songs"))
            return FakeAppleMusicApi::Reply{200, search({{QStringLiteral("songs"), homeItems(options, QStringLiteral("songs"), QStringLiteral("so.search.") + slug + u'.', 5)}})};
        QList<std::pair<QString, QList<json>>> groups{
            {QStringLiteral("playlists"), homeItems(options, QStringLiteral("playlists"), QStringLiteral("pl.search.") + slug + u'.', 4)},
            {QStringLiteral("albums"), homeItems(options, QStringLiteral("albums"), QStringLiteral("al.search.") + slug + u'.', 3)}};
        const QString prefix = QStringLiteral("Artist ");
        // "Artist 3" gives 3. "Artist X" does not parse and gives 0, the same as a term without
        // the prefix; both fall to the other branch, as does "Artist 12".
        const int n = term.startsWith(prefix) ? term.mid(prefix.size()).toInt() : 0;
        if (n >= 1 && n <= 9) {
            const QString id = QStringLiteral("ar%1").arg(n);
            groups.append({QStringLiteral("artists"), {resource(id, QStringLiteral("artists"), term, QString(), artworkOf(options, id))}});
        } else {
            // Any other term finds the first two catalogue artists.
            groups.append({QStringLiteral("artists"), {resource(QStringLiteral("ar1"), QStringLiteral("artists"), QStringLiteral("Artist 1"), QString(), artworkOf(options, QStringLiteral("ar1"))),
                                                       resource(QStringLiteral("ar2"), QStringLiteral("artists"), QStringLiteral("Artist 2"), QString(), artworkOf(options, QStringLiteral("ar2")))}});
        }
        return FakeAppleMusicApi::Reply{200, search(groups)};
    });
}

// With fewer than 27 albums some of the artists' albums would have no track list, since artist 9
// lists a27.
inline void installDetailFixtures(FakeAppleMusicApi &api, const HomeFixtureOptions &options, int albums = 30)
{
    for (int i = 1; i <= albums; ++i) {
        const QString album = QStringLiteral("a%1").arg(i);
        // The same cycle as in homeItems(), so the tracks of album 10 name Artist 1, as its card
        // does.
        const QString artist = QStringLiteral("Artist %1").arg((i - 1) % 9 + 1);
        api.route(QStringLiteral("/v1/catalog/cn/albums/%1/tracks").arg(album), [options, album, artist](const FakeAppleMusicApi::Request &) {
            QList<json> tracks;
            for (int t = 1; t <= 10; ++t) {
                const QString id = album + QStringLiteral(".t") + QString::number(t);
                json track = song(id, QStringLiteral("Track %1").arg(t), artist, artworkOf(options, album));
                // Lengths grow by 7 seconds a track, from 157000 ms for the first to 220000 ms for
                // the tenth.
                track["attributes"]["durationInMillis"] = 150000 + t * 7000;
                tracks.append(track);
            }
            return FakeAppleMusicApi::Reply{200, dataList(tracks)};
        });
    }
    // Home's playlists: the charts', the topics' and the recommendations'.
    for (int i = 1; i <= 30; ++i) {
        // Between 12 and 16 tracks, so that the lists differ in length: p5 has 12 and p7 has 14.
        installPlaylist(api, options, QStringLiteral("p%1").arg(i), QStringLiteral("Playlist %1").arg(i), QStringLiteral("Velmora Editors"), 12 + i % 5);
        installPlaylist(api, options, QStringLiteral("pl.topic.%1").arg(i), QStringLiteral("Playlist %1").arg(i), QString(), 12);
    }
    // Eight, the number of playlists the recommendations route hands out.
    for (int i = 1; i <= 8; ++i)
        installPlaylist(api, options, QStringLiteral("pl.me.%1").arg(i), QStringLiteral("Playlist %1").arg(i), QStringLiteral("For You"), 14);
    // The genres' chart playlists (every third genre has none).
    for (int genre = 1; genre <= options.genreCount; ++genre) {
        // The genre test sits in the loop condition, so for genre 3, 6 and so on the loop ends
        // before its first pass. Ids such as p2.5 and titles such as "Playlist 2-5" repeat the
        // form homeItems() gives them.
        for (int i = 1; genre % 3 != 0 && i <= 8; ++i)
            installPlaylist(api, options, QStringLiteral("p%1.%2").arg(genre).arg(i), QStringLiteral("Playlist %1-%2").arg(genre).arg(i), QString(), 10);
    }
    for (int n = 1; n <= 9; ++n)
        installArtist(api, options, n);
    // One route for the nine artists together, so it stands outside the loop.
    installArtistSearch(api, options);

    QList<json> playlists;
    for (const char *name : {"Road Trip", "Late Night", "Sunday Morning", "Workout"}) {
        // Read before the append below, so the ids run from p.lib.1 to p.lib.4.
        const QString id = QStringLiteral("p.lib.%1").arg(playlists.size() + 1);
        playlists.append(resource(id, QStringLiteral("library-playlists"), QString::fromUtf8(name), QString(), artworkOf(options, id)));
        // Adding tracks is answered with 204 and no body, so a client must not try to parse one.
        api.route(QStringLiteral("/v1/me/library/playlists/%1/tracks").arg(id),
                  [](const FakeAppleMusicApi::Request &) { return FakeAppleMusicApi::Reply{204, QByteArray()}; });
    }
    // Comes after the loop because the body is written here, once, and has to hold all four
    // playlists.
    api.answer(QStringLiteral("/v1/me/library/playlists"), {FakeAppleMusicApi::Reply{200, dataList(playlists)}});
    // The plain library path takes additions and answers 202, again without a body.
    api.route(QStringLiteral("/v1/me/library"), [](const FakeAppleMusicApi::Request &) { return FakeAppleMusicApi::Reply{202, QByteArray()}; });
}

} // namespace vhtest::applefix
