/*
 * Serves a user's library in two ways. With LibraryFixture::install() a test fills and keeps the
 * fixture, and the routes read it at request time, so later edits show in the next answer.
 * installDemoLibrary() fills a fixture of its own and lets the routes keep it alive. Both send the
 * lists through page(), which cuts out the part that limit and offset ask for. They register
 * several of the same paths, so a fake is meant to be given one or the other.
 */
#pragma once

#include "apple_catalog_fixtures.h"
#include "apple_home_fixtures.h"
#include "fake_apple_music_api.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

// A user's library as the web API pages it (limit and offset), the social profile and the
// search hints, scripted on the fake web API.
namespace vhtest::applefix {

// isLibrary in playParams marks the song as the user's own copy; resource() does not write it,
// which is why library songs have their own builder.
inline json librarySong(const QString &id, const QString &title, const QString &artist, const QString &album = QString())
{
    json attributes{{"name", title.toStdString()}, {"artistName", artist.toStdString()}, {"durationInMillis", 201000}};
    if (!album.isEmpty())
        attributes["albumName"] = album.toStdString();
    attributes["playParams"] = {{"id", id.toStdString()}, {"kind", "song"}, {"isLibrary", true}};
    return json{{"id", id.toStdString()}, {"type", "library-songs"}, {"attributes", attributes}};
}

// Writes neither playParams nor artwork; a caller that wants a picture adds it to the attributes
// afterwards.
inline json libraryItem(const QString &id, const QString &type, const QString &title, const QString &subtitle = QString())
{
    json attributes{{"name", title.toStdString()}};
    if (!subtitle.isEmpty())
        attributes["artistName"] = subtitle.toStdString();
    return json{{"id", id.toStdString()}, {"type", type.toStdString()}, {"attributes", attributes}};
}

// Held by shared_ptr, since install() takes a weak reference to it. The lists start empty, and a
// test may change them between requests.
struct LibraryFixture {
    QList<json> songs;
    QList<json> albums;
    QList<json> artists;
    QList<json> playlists;
    QList<json> recentlyAdded;
    QString displayName;
    // Counts the hint requests answered, so a test can tell how many were really sent.
    int hintCalls = 0;
    QStringList hints;
    // The catalogue search answer (all types), as scripted by a test.
    QByteArray catalogSearch = dump(json{{"results", json::object()}});

    static FakeAppleMusicApi::Reply page(const QList<json> &all, const FakeAppleMusicApi::Request &request)
    {
        // A missing limit reads as 0 and becomes 1, so a request without one gets a single item
        // and not the whole list.
        const int limit = qMax(1, request.queryValue(QStringLiteral("limit")).toInt());
        const int offset = qMax(0, request.queryValue(QStringLiteral("offset")).toInt());
        // mid() stops at the end of the list: of 60 songs, offset 50 with limit 25 gives the last
        // 10, and offset 60 gives an empty data list, which tells a paging client to stop.
        return FakeAppleMusicApi::Reply{200, dataList(all.mid(offset, limit))};
    }

    static void install(FakeAppleMusicApi &api, const std::shared_ptr<LibraryFixture> &state)
    {
        // Weak, so the routes do not keep the fixture alive. The test owns it and may drop it
        // before the fake; the library lists then answer as empty.
        std::weak_ptr<LibraryFixture> weak = state;
        // Takes a pointer to the member, not the list itself, so one lambda serves the five lists
        // and reads the current contents at each request.
        auto list = [weak](QList<json> LibraryFixture::*member) {
            return [weak, member](const FakeAppleMusicApi::Request &request) {
                // The lock holds the fixture for the length of the answer, even if its owner lets
                // go meanwhile.
                auto s = weak.lock();
                return s ? page((*s).*member, request) : FakeAppleMusicApi::Reply{200, dataList({})};
            };
        };
        api.route(QStringLiteral("/v1/me/library/songs"), list(&LibraryFixture::songs));
        api.route(QStringLiteral("/v1/me/library/albums"), list(&LibraryFixture::albums));
        api.route(QStringLiteral("/v1/me/library/artists"), list(&LibraryFixture::artists));
        api.route(QStringLiteral("/v1/me/library/playlists"), list(&LibraryFixture::playlists));
        api.route(QStringLiteral("/v1/me/library/recently-added"), list(&LibraryFixture::recentlyAdded));
        api.route(QStringLiteral("/v1/me/social-profile"), [weak](const FakeAppleMusicApi::Request &) {
            auto s = weak.lock();
            json data = json::array();
            // Without a fixture the profile is an empty data list, not a record with an empty
            // name.
            if (s)
                data.push_back(json{{"id", "me"}, {"type", "social-profiles"}, {"attributes", {{"name", s->displayName.toStdString()}}}});
            return FakeAppleMusicApi::Reply{200, dump(json{{"data", data}})};
        });
        api.route(QStringLiteral("/v1/catalog/cn/search/hints"), [weak](const FakeAppleMusicApi::Request &) {
            auto s = weak.lock();
            json terms = json::array();
            if (s) {
                ++s->hintCalls;
                for (const QString &hint : s->hints)
                    terms.push_back(hint.toStdString());
            }
            return FakeAppleMusicApi::Reply{200, dump(json{{"results", {{"terms", terms}}}})};
        });
        api.route(QStringLiteral("/v1/catalog/cn/search"), [weak](const FakeAppleMusicApi::Request &) {
            auto s = weak.lock();
            return FakeAppleMusicApi::Reply{200, s ? s->catalogSearch : dataList({})};
        });
    }
};

// The demo's library and search: 60 songs, albums, artists, recently added, the user's name,
// hints for whatever is typed and catalogue songs for a search besides Home's albums and the
// artists found by name. The library playlists stay those of the detail fixtures.
inline void installDemoLibrary(FakeAppleMusicApi &api, const HomeFixtureOptions &options)
{
    // No one outside holds this fixture, so the handlers below capture the shared_ptr itself; a
    // weak one would expire when this function returns.
    auto state = std::make_shared<LibraryFixture>();
    const char *artists[] = {"Miles Davis", "Nina Simone", "John Coltrane", "Ella Fitzgerald", "Bill Evans", "王菲", "Chet Baker"};
    const char *words[] = {"Blue", "Night", "River", "Morning", "Autumn", "Moon"};
    for (int i = 1; i <= 60; ++i) {
        // Songs 1 to 30 and 31 to 60 go through the same thirty albums, so song 31 is on a1 again.
        const QString album = QStringLiteral("a%1").arg((i - 1) % 30 + 1);
        // Six words and seven artists share no factor, so a pairing of the two comes back only
        // after 42 songs. Counting from 1, the first song takes the second word and is called
        // "Night Song 1".
        json track = librarySong(QStringLiteral("i.demo.%1").arg(i), QStringLiteral("%1 Song %2").arg(QString::fromUtf8(words[i % 6])).arg(i),
                                 QString::fromUtf8(artists[i % 7]), QStringLiteral("Album %1").arg((i - 1) % 30 + 1));
        // librarySong() has no artwork parameter, so it is added here, and only with an image
        // server; otherwise the entry would hold an empty address.
        if (!options.imageBase.isEmpty())
            track["attributes"]["artwork"] = {{"url", artworkOf(options, album).toStdString()}, {"width", 600}, {"height", 600}};
        state->songs.append(track);
    }
    for (int i = 1; i <= 30; ++i) {
        json album = libraryItem(QStringLiteral("l.a%1").arg(i), QStringLiteral("library-albums"), QStringLiteral("%1 Album %2").arg(QString::fromUtf8(words[i % 6])).arg(i),
                                 QString::fromUtf8(artists[i % 7]));
        // The picture is asked for under the catalogue id, a3 for l.a3, so it is the cover the
        // chart album of that number has.
        if (!options.imageBase.isEmpty())
            album["attributes"]["artwork"] = {{"url", artworkOf(options, QStringLiteral("a%1").arg(i)).toStdString()}, {"width", 600}, {"height", 600}};
        state->albums.append(album);
    }
    // Seven is the length of the artists array, and the i % 7 picks above rely on it as well;
    // change them together.
    for (int i = 0; i < 7; ++i)
        state->artists.append(libraryItem(QStringLiteral("l.r%1").arg(i), QStringLiteral("library-artists"), QString::fromUtf8(artists[i])));
    // Copies of the first twelve albums, so these must be filled, artwork included, before this
    // line.
    state->recentlyAdded = state->albums.mid(0, 12);
    state->displayName = QStringLiteral("Demo Listener");
    auto list = [state](QList<json> LibraryFixture::*member) {
        return [state, member](const FakeAppleMusicApi::Request &request) { return LibraryFixture::page((*state).*member, request); };
    };
    // The playlists path is left out on purpose of the list: the fixture's playlists are empty
    // here and would answer an empty page.
    api.route(QStringLiteral("/v1/me/library/songs"), list(&LibraryFixture::songs));
    api.route(QStringLiteral("/v1/me/library/albums"), list(&LibraryFixture::albums));
    api.route(QStringLiteral("/v1/me/library/artists"), list(&LibraryFixture::artists));
    api.route(QStringLiteral("/v1/me/library/recently-added"), list(&LibraryFixture::recentlyAdded));
    api.route(QStringLiteral("/v1/me/social-profile"), [state](const FakeAppleMusicApi::Request &) {
        json data = json::array({json{{"id", "me"}, {"type", "social-profiles"}, {"attributes", {{"name", state->displayName.toStdString()}}}}});
        return FakeAppleMusicApi::Reply{200, dump(json{{"data", data}})};
    });
    // The albums the searched songs link to.
    for (int i = 1; i <= 8; ++i) {
        // Ids 9001 to 9008, the ones the search route below writes into its songs' web addresses.
        // Both loops must run to the same number, or a found song leads to an album without
        // tracks.
        const QString album = QString::number(9000 + i);
        // Capturing artists copies the array of pointers; the texts are string literals and
        // outlive the handler.
        api.route(QStringLiteral("/v1/catalog/cn/albums/%1/tracks").arg(album), [options, album, artists, i](const FakeAppleMusicApi::Request &) {
            QList<json> tracks;
            for (int t = 1; t <= 8; ++t) {
                json track = song(album + QStringLiteral(".t") + QString::number(t), QStringLiteral("Track %1").arg(t), QString::fromUtf8(artists[i % 7]),
                                  artworkOf(options, QStringLiteral("a%1").arg(i)));
                // Nine seconds more for each track, from 179000 ms to 242000 ms.
                track["attributes"]["durationInMillis"] = 170000 + t * 9000;
                tracks.append(track);
            }
            return FakeAppleMusicApi::Reply{200, dataList(tracks)};
        });
    }
    api.route(QStringLiteral("/v1/catalog/cn/search/hints"), [](const FakeAppleMusicApi::Request &request) {
        // Trimmed and lowered first, so " Moon " leads to "moon in green" and the case typed does
        // not change the hints.
        const std::string term = request.queryValue(QStringLiteral("term")).trimmed().toLower().toStdString();
        json terms = json::array({term + " in green", term + " train", term + " moon", "kind of " + term, term + " note"});
        return FakeAppleMusicApi::Reply{200, dump(json{{"results", {{"terms", terms}}}})};
    });
    // Unlike the search in the Home fixtures, this one adds songs, whose titles are the term and a
    // number so that they visibly match what was typed.
    api.route(QStringLiteral("/v1/catalog/cn/search"), [options, artists](const FakeAppleMusicApi::Request &request) {
        const QString term = request.queryValue(QStringLiteral("term"));
        const QString slug = QString::number(qHash(term, size_t(0)) % 100000);
        QList<json> songs;
        for (int i = 1; i <= 8; ++i) {
            const QString album = QStringLiteral("a%1").arg(i);
            const QString id = QStringLiteral("s.search.") + slug + u'.' + QString::number(i);
            // Song 3 links to album 9003 and carries the cover of a3. The number is filled in
            // before the id is appended, so only the fixed pattern is searched for the marker.
            songs.append(resource(id, QStringLiteral("songs"), term + QStringLiteral(" %1").arg(i), QString::fromUtf8(artists[i % 7]), artworkOf(options, album),
                                  QStringLiteral("https://music.apple.com/cn/album/demo/%1?i=").arg(9000 + i) + id));
        }
        QList<std::pair<QString, QList<json>>> groups{
            {QStringLiteral("songs"), songs},
            {QStringLiteral("playlists"), homeItems(options, QStringLiteral("playlists"), QStringLiteral("pl.search.") + slug + u'.', 4)},
            {QStringLiteral("albums"), homeItems(options, QStringLiteral("albums"), QStringLiteral("al.search.") + slug + u'.', 3)}};
        const QString prefix = QStringLiteral("Artist ");
        // Zero for a term without the prefix or with no number after it. Outside 1 to 9 the answer
        // has no artists group at all.
        const int n = term.startsWith(prefix) ? term.mid(prefix.size()).toInt() : 0;
        if (n >= 1 && n <= 9) {
            const QString id = QStringLiteral("ar%1").arg(n);
            groups.append({QStringLiteral("artists"), {resource(id, QStringLiteral("artists"), term, QString(), artworkOf(options, id))}});
        }
        return FakeAppleMusicApi::Reply{200, search(groups)};
    });
}

} // namespace vhtest::applefix
