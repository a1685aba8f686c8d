/*
 * Answers a paged artist summary and a library search of three kinds from the simulator's current
 * songs. Each search that isn't scripted to fail brings a shared index up to date, asks it for the
 * matching positions and writes only the rows of the asked page. The search handlers share that
 * index and one settings object, which is also handed to the caller, so failures, delays and odd
 * paging can be switched while the routes are live. The index must be refreshed before a lookup,
 * because positions mean something only against the library they were taken from.
 */
#include "sim_summary_routes.h"

#include "device_simulator.h"
#include "sim_music_routes.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QTimer>

namespace devicesim {

namespace {

// The search index of a library: each song's title, artist and album lower-cased once, and the
// album and artist names, so that a page of a search over a large library costs a scan of
// prepared text and the writing of that page alone. The hits of the last keyword are kept for
// the pages after the first. Substring matches, any script.
struct SearchIndex {
    // Address and length of the song list the texts were built from, kept to notice a changed
    // library. The pointer is compared, never read through.
    const SimSong *songsData = nullptr;
    // Starts at -1, which no list can have, so the first refresh builds even for an empty library.
    qsizetype songCount = -1;
    QStringList songText;
    QStringList albums;
    QStringList artists;
    // Position i here is the lower-cased form of name i in albums; artistText follows artists the
    // same way.
    QStringList albumText;
    QStringList artistText;
    QString lastKey;
    // Positions into the songs, albums or artists, depending on the kind in lastKey.
    QList<int> lastHits;

    // Returns at once while the song list keeps its address and length, so later pages don't
    // lower-case the library again.
    void refresh(const SimLibrary &library)
    {
        const QList<SimSong> &songs = library.songs();
        if (songs.constData() == songsData && songs.size() == songCount)
            return;
        songsData = songs.constData();
        songCount = songs.size();
        songText.clear();
        songText.reserve(songs.size());
        // The 0x1f between the fields stops a match from running across them: title "Blue" and
        // artist "Miles" joined directly would match "emi".
        for (const SimSong &song : songs)
            songText.append((song.title + QChar(0x1f) + song.artist + QChar(0x1f) + song.album).toLower());
        albums = library.albums();
        artists = library.artists();
        albumText.clear();
        artistText.clear();
        for (const QString &a : std::as_const(albums))
            albumText.append(a.toLower());
        for (const QString &a : std::as_const(artists))
            artistText.append(a.toLower());
        // Old positions may lie past the end of the new lists. No real key equals the empty
        // string, since each holds a newline, so the next lookup scans again.
        lastKey.clear();
        lastHits.clear();
    }

    // The keyword must already be lower case, like the texts. The reference is to lastHits, so a
    // later call with another kind or keyword changes its contents.
    const QList<int> &hits(const QString &kind, const QString &keyword)
    {
        const QString key = kind + QLatin1Char('\n') + keyword;
        if (key == lastKey)
            return lastHits;
        const QStringList &text = kind == QLatin1String("single") ? songText : kind == QLatin1String("albums") ? albumText : artistText;
        lastHits.clear();
        // An empty keyword matches everything too, as contains() is true for an empty string.
        const bool all = keyword == QLatin1String("*");
        for (int i = 0; i < text.size(); ++i)
            if (all || text.at(i).contains(keyword))
                lastHits.append(i);
        lastKey = key;
        return lastHits;
    }
};

} // namespace

std::shared_ptr<SimSearch> installSummaryRoutes(DeviceSimulator &sim)
{
    auto search = std::make_shared<SimSearch>();
    DeviceSimulator *device = &sim;
    sim.route("GET", QStringLiteral("/music/artistsagg"), [device](const RecordedRequest &r) {
        const QList<SimSong> &songs = device->library().songs();
        // One pass over the songs gives both counts; the set drops repeated albums, so ten songs
        // on two albums give 10 and 2.
        QHash<QString, int> songCount;
        QHash<QString, QSet<QString>> albums;
        for (const SimSong &song : songs) {
            ++songCount[song.artist];
            albums[song.artist].insert(song.album);
        }
        const QStringList artists = device->library().artists();
        const bool all = r.queryValue(QStringLiteral("all")) == QLatin1String("true");
        // Pages count from 0. Text that isn't a number reads as 0, which gives the first page and
        // a page size of 1.
        const int page = all ? 0 : std::max(0, r.queryValue(QStringLiteral("page")).toInt());
        const int pageSize = all ? int(artists.size()) : std::max(1, r.queryValue(QStringLiteral("pageSize")).toInt());
        nlohmann::ordered_json data = nlohmann::ordered_json::array();
        // 64-bit arithmetic keeps a large page times pageSize from overflowing int. Page 2 of 50
        // covers rows 100 to 149, ids 101 to 150; a page past the end is an empty list with the
        // full total.
        for (qint64 i = qint64(page) * pageSize; i < std::min<qint64>(artists.size(), qint64(page + 1) * pageSize); ++i) {
            const QString &name = artists.at(int(i));
            nlohmann::ordered_json a;
            a["id"] = i + 1;
            a["name"] = name.toStdString();
            a["songCount"] = songCount.value(name);
            a["albumCount"] = albums.value(name).size();
            a["singerPhoto"] = "/singer/" + std::to_string(qHash(name) % 1000) + ".jpg";
            a["isArtistFollowed"] = i % 5 == 0;
            a["firstLetter"] = name.left(1).toUpper().toStdString();
            data.push_back(a);
        }
        nlohmann::ordered_json j;
        j["code"] = 200;
        j["message"] = "success";
        j["total"] = artists.size();
        j["data"] = std::move(data);
        return HttpAnswer::json(QByteArray::fromStdString(j.dump()));
    });

    // Offset paging: the hits of one kind whose text holds the keyword (any case); "*" matches all.
    auto index = std::make_shared<SearchIndex>();
    // Makes the handler for one kind. The captured shared pointers keep index and settings alive
    // after this function returns. The index remembers one lookup for all kinds, so a change of
    // kind costs a new scan.
    auto searchRoute = [device, search, index](const QString &kind) {
        return [device, search, index, kind](const RecordedRequest &r) {
            // Counted before the failure check, so failed searches are included.
            ++search->requests;
            const QString source = r.queryValue(QStringLiteral("source"));
            if (kind == QLatin1String("single") && !search->failingSource.isEmpty() && source == search->failingSource)
                return HttpAnswer::json(R"({"code":500,"message":"search failed"})", 500);
            const QString keyword = r.queryValue(QStringLiteral("keyword")).toLower();
            const qint64 offset = std::max<qint64>(0, r.queryValue(QStringLiteral("offset")).toLongLong());
            const qint64 limit = std::clamp<qint64>(r.queryValue(QStringLiteral("limit")).toLongLong(), 1, 300);
            const QList<SimSong> &songs = device->library().songs();
            index->refresh(device->library());
            nlohmann::ordered_json hits = nlohmann::ordered_json::array();
            qint64 hitCount = 0;
            if (search->endless) {
                // The row count comes from pageItemsEndless, not from limit. With both at 300, the
                // page at offset 300 starts with id 301, right after id 300.
                for (int i = 0; i < search->pageItemsEndless; ++i)
                    hits.push_back({{"id", offset + i + 1}, {"name", "hit " + std::to_string(offset + i)},
                                    {"path", "/x/" + std::to_string(offset + i)}, {"trackCount", 1}, {"lastModified", 0}, {"addalbum", 0},
                                    {"songCount", 1}, {"albumCount", 1}, {"isArtistFollowed", false}});
            } else {
                // Only the asked page is written; the hit list before it stays in the index.
                const QList<int> &found = index->hits(kind, keyword);
                hitCount = found.size();
                for (qint64 n = offset; n < hitCount && n < offset + limit; ++n) {
                    const int i = found.at(int(n));
                    if (kind == QLatin1String("single"))
                        hits.push_back(musicListEntry(songs.at(i), i));
                    else if (kind == QLatin1String("albums"))
                        hits.push_back({{"id", i + 1}, {"name", index->albums.at(i).toStdString()}, {"path", "/album/" + std::to_string(i)},
                                        {"trackCount", 10}, {"lastModified", 0}, {"addalbum", 0}});
                    else
                        hits.push_back({{"id", i + 1}, {"name", index->artists.at(i).toStdString()}, {"songCount", 1}, {"albumCount", 1},
                                        {"isArtistFollowed", false}});
                }
            }
            nlohmann::ordered_json page = nlohmann::ordered_json::array();
            nlohmann::ordered_json pagination;
            if (search->endless) {
                page = hits;
                pagination = {{"offset", offset}, {"limit", limit}, {"hasMore", true}, {"nextOffset", offset + limit}, {"total", 1000000000}};
            } else {
                page = std::move(hits);
                // With 250 hits and a limit of 100, offset 100 announces 200 as the next offset;
                // offset 200 gives the last 50 rows, hasMore false and a next offset of 0.
                const bool more = offset + limit < hitCount;
                pagination = {{"offset", offset}, {"limit", limit}, {"hasMore", more}, {"nextOffset", more ? offset + limit : 0},
                              {"total", hitCount}};
            }
            // Comes last so that it also overrides the endless paging. The rows stay as they are;
            // a client that trusts hasMore asks for the same page again.
            if (search->stuckNextOffset)
                pagination = {{"offset", offset}, {"limit", limit}, {"hasMore", true}, {"nextOffset", offset}, {"total", 0}};
            nlohmann::ordered_json j;
            j["code"] = 200;
            j["message"] = "success";
            j["data"] = std::move(page);
            j["pagination"] = std::move(pagination);
            HttpAnswer answer = HttpAnswer::json(QByteArray::fromStdString(j.dump()));
            const int delayMs = kind == QLatin1String("single") ? search->delayMsBySource.value(source) : 0;
            if (delayMs > 0) {
                // The finished answer is copied into the closures because this call has returned
                // when the timer fires. It therefore shows the library as it was at the request,
                // not after the delay.
                HttpAnswer later = answer;
                answer = HttpAnswer();
                answer.deferred = [later, delayMs](HttpAnswer::Responder respond) {
                    QTimer::singleShot(delayMs, [later, respond] { respond(later); });
                };
            }
            return answer;
        };
    };
    sim.route("GET", QStringLiteral("/search/music/single"), searchRoute(QStringLiteral("single")));
    sim.route("GET", QStringLiteral("/search/music/albums"), searchRoute(QStringLiteral("albums")));
    sim.route("GET", QStringLiteral("/search/music/artists"), searchRoute(QStringLiteral("artists")));
    // The same object the handlers read, so a changed setting applies from the next request.
    return search;
}

} // namespace devicesim
