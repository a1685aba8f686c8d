#include "sim_summary_routes.h"

#include "device_simulator.h"
#include "sim_music_routes.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QTimer>

namespace devicesim {

std::shared_ptr<SimSearch> installSummaryRoutes(DeviceSimulator &sim)
{
    auto search = std::make_shared<SimSearch>();
    DeviceSimulator *device = &sim;
    sim.route("GET", QStringLiteral("/music/artistsagg"), [device](const RecordedRequest &r) {
        const QList<SimSong> &songs = device->library().songs();
        QHash<QString, int> songCount;
        QHash<QString, QSet<QString>> albums;
        for (const SimSong &song : songs) {
            ++songCount[song.artist];
            albums[song.artist].insert(song.album);
        }
        const QStringList artists = device->library().artists();
        const bool all = r.queryValue(QStringLiteral("all")) == QLatin1String("true");
        const int page = all ? 0 : std::max(0, r.queryValue(QStringLiteral("page")).toInt());
        const int pageSize = all ? int(artists.size()) : std::max(1, r.queryValue(QStringLiteral("pageSize")).toInt());
        nlohmann::ordered_json data = nlohmann::ordered_json::array();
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
    auto searchRoute = [device, search](const QString &kind) {
        return [device, search, kind](const RecordedRequest &r) {
            ++search->requests;
            const QString source = r.queryValue(QStringLiteral("source"));
            if (kind == QLatin1String("single") && !search->failingSource.isEmpty() && source == search->failingSource)
                return HttpAnswer::json(R"({"code":500,"message":"search failed"})", 500);
            const QString keyword = r.queryValue(QStringLiteral("keyword")).toLower();
            const qint64 offset = std::max<qint64>(0, r.queryValue(QStringLiteral("offset")).toLongLong());
            const qint64 limit = std::clamp<qint64>(r.queryValue(QStringLiteral("limit")).toLongLong(), 1, 300);
            const QList<SimSong> &songs = device->library().songs();
            auto matches = [&keyword](const QString &text) { return keyword == QLatin1String("*") || text.toLower().contains(keyword); };
            nlohmann::ordered_json hits = nlohmann::ordered_json::array();
            if (search->endless) {
                for (int i = 0; i < search->pageItemsEndless; ++i)
                    hits.push_back({{"id", offset + i + 1}, {"name", "hit " + std::to_string(offset + i)},
                                    {"path", "/x/" + std::to_string(offset + i)}, {"trackCount", 1}, {"lastModified", 0}, {"addalbum", 0},
                                    {"songCount", 1}, {"albumCount", 1}, {"isArtistFollowed", false}});
            } else if (kind == QLatin1String("single")) {
                for (int i = 0; i < songs.size(); ++i) {
                    if (matches(songs.at(i).title) || matches(songs.at(i).artist) || matches(songs.at(i).album))
                        hits.push_back(musicListEntry(songs.at(i), i));
                }
            } else if (kind == QLatin1String("albums")) {
                const QStringList albums = device->library().albums();
                for (int i = 0; i < albums.size(); ++i) {
                    if (matches(albums.at(i)))
                        hits.push_back({{"id", i + 1}, {"name", albums.at(i).toStdString()}, {"path", "/album/" + std::to_string(i)},
                                        {"trackCount", 10}, {"lastModified", 0}, {"addalbum", 0}});
                }
            } else {
                const QStringList artists = device->library().artists();
                for (int i = 0; i < artists.size(); ++i) {
                    if (matches(artists.at(i)))
                        hits.push_back({{"id", i + 1}, {"name", artists.at(i).toStdString()}, {"songCount", 1}, {"albumCount", 1},
                                        {"isArtistFollowed", false}});
                }
            }
            nlohmann::ordered_json page = nlohmann::ordered_json::array();
            nlohmann::ordered_json pagination;
            if (search->endless) {
                page = hits;
                pagination = {{"offset", offset}, {"limit", limit}, {"hasMore", true}, {"nextOffset", offset + limit}, {"total", 1000000000}};
            } else {
                for (qint64 i = offset; i < qint64(hits.size()) && i < offset + limit; ++i)
                    page.push_back(hits[size_t(i)]);
                const bool more = offset + limit < qint64(hits.size());
                pagination = {{"offset", offset}, {"limit", limit}, {"hasMore", more}, {"nextOffset", more ? offset + limit : 0},
                              {"total", hits.size()}};
            }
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
    return search;
}

} // namespace devicesim
