#pragma once

#include "apple_home_fixtures.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <memory>

// Charts that page, for the ranking tab, its full lists and Home's paged grids: every chart
// type answers its own slice of a longer list by offset and limit (genres too), the weekly
// Top-100 playlists are read back by id, the city charts come as a group of their own, and the
// hot songs reach over three pages with one artist singing on the first and the second page.
// The state lets a test fail one page, every chart, or hold answers back.
namespace vhtest::applefix {

struct RankingFixtureState {
    QSet<int> failingOffsets; // chart answers at these offsets are 500 (any type, any genre)
    bool failAll = false;     // every chart and playlist answer is 500
    int delayMs = 0;          // holds back every chart answer
    int hotSongCount = 75;    // three pages of 25
    int albumCount = 60;
    int playlistCount = 60;
    int genreItemCount = 30; // per type and genre
};

// The artist of hot song i: each song its own, but the 30th (on the second page) is sung by the
// third song's artist.
inline QString hotSongArtist(int i) { return QStringLiteral("Artist %1").arg(i == 30 ? 3 : i); }

inline FakeAppleMusicApi::Reply rankingFailure() { return FakeAppleMusicApi::Reply{500, R"({"errors":[{"status":"500","title":"Upstream Error"}]})"}; }

inline QList<json> pagedItems(const HomeFixtureOptions &options, const QString &type, const QString &prefix, int total, int offset, int limit,
                              const QString &genre = QString())
{
    QList<json> items;
    for (int i = offset + 1; i <= qMin(total, offset + limit); ++i) {
        const QString id = prefix + (genre.isEmpty() ? QString() : genre + u'.') + QString::number(i);
        QString title;
        QString artist = QStringLiteral("Artist %1").arg((i - 1) % 9 + 1);
        if (type == QLatin1String("songs")) {
            title = genre.isEmpty() ? QStringLiteral("Song %1").arg(i) : QStringLiteral("Song %1-%2").arg(genre).arg(i);
            if (genre.isEmpty())
                artist = hotSongArtist(i);
        } else if (type == QLatin1String("albums")) {
            title = genre.isEmpty() ? QStringLiteral("Album %1").arg(i) : QStringLiteral("Album %1-%2").arg(genre).arg(i);
        } else if (type == QLatin1String("playlists")) {
            title = genre.isEmpty() ? QStringLiteral("Playlist %1").arg(i) : QStringLiteral("Playlist %1-%2").arg(genre).arg(i);
        } else {
            title = QStringLiteral("Artist %1-%2").arg(genre).arg(i);
            artist = QString();
        }
        json item = resource(id, type, title, artist, artworkOf(options, id),
                             type == QLatin1String("songs") ? QStringLiteral("https://music.example/cn/album/album-%1/%1?i=%2").arg(i).arg(id) : QString());
        // The fourth hot song is one the catalogue marks unplayable.
        if (type == QLatin1String("songs") && genre.isEmpty() && i == 4) {
            item["attributes"].erase("playParams");
            item["attributes"]["isPlayable"] = false;
        }
        items.append(item);
    }
    return items;
}

inline std::shared_ptr<RankingFixtureState> installRankingFixtures(FakeAppleMusicApi &api, const HomeFixtureOptions &options)
{
    auto state = std::make_shared<RankingFixtureState>();
    api.route(QStringLiteral("/v1/catalog/cn/charts"), [options, state](const FakeAppleMusicApi::Request &request) {
        const QString type = request.queryValue(QStringLiteral("types"));
        const QString genre = request.queryValue(QStringLiteral("genre"));
        const int limit = qBound(1, request.queryValue(QStringLiteral("limit")).toInt(), 100);
        const int offset = qMax(0, request.queryValue(QStringLiteral("offset")).toInt());
        if (state->failAll || state->failingOffsets.contains(offset))
            return rankingFailure();
        FakeAppleMusicApi::Reply reply{200, QByteArray(), state->delayMs};
        if (request.queryValue(QStringLiteral("with")) == QLatin1String("cityCharts")) {
            static const char *const kCities[] = {"上海", "北京", "成都", "广州", "深圳", "杭州", "重庆", "武汉", "西安", "南京",
                                                  "天津", "苏州", "长沙", "郑州", "青岛", "厦门", "昆明", "大连", "宁波", "合肥"};
            QList<json> cities;
            for (int i = 0; i < 20 && i < limit; ++i)
                cities.append(resource(QStringLiteral("pl.city.%1").arg(i + 1), QStringLiteral("playlists"),
                                       QStringLiteral("Top 25: ") + QString::fromUtf8(kCities[i]), QStringLiteral("Apple Music"),
                                       artworkOf(options, QStringLiteral("pl.city.%1").arg(i + 1))));
            json group{{"chart", "city-charts"}, {"name", "City Charts"}, {"data", json::array()}};
            for (const json &city : cities)
                group["data"].push_back(city);
            reply.body = dump(json{{"results", {{"playlists", json::array({group})}}}});
            return reply;
        }
        if (!genre.isEmpty()) {
            // Every third genre has no charts and falls back to the search.
            if (genre.toInt() % 3 == 0) {
                reply.body = chart(type, {});
                return reply;
            }
            const QString prefix = type.left(2) + QStringLiteral(".g");
            reply.body = chart(type, pagedItems(options, type, prefix, state->genreItemCount, offset, limit, genre));
            return reply;
        }
        const int total = type == QLatin1String("songs") ? state->hotSongCount : type == QLatin1String("albums") ? state->albumCount : state->playlistCount;
        const QString prefix = type == QLatin1String("songs") ? QStringLiteral("s") : type == QLatin1String("albums") ? QStringLiteral("a") : QStringLiteral("p");
        reply.body = chart(type, pagedItems(options, type, prefix, total, offset, limit));
        return reply;
    });
    // Playlists by id (the weekly Top 100 of each region), else the storefront's topic playlists.
    api.route(QStringLiteral("/v1/catalog/cn/playlists"), [options, state](const FakeAppleMusicApi::Request &request) {
        if (state->failAll)
            return rankingFailure();
        const QString ids = request.queryValue(QStringLiteral("ids"));
        if (!ids.isEmpty()) {
            QList<json> found;
            for (const QString &id : ids.split(u',', Qt::SkipEmptyParts))
                found.append(resource(id, QStringLiteral("playlists"), QStringLiteral("Top 100"), QStringLiteral("Apple Music"), artworkOf(options, id)));
            return FakeAppleMusicApi::Reply{200, dataList(found), state->delayMs};
        }
        const int limit = qBound(1, request.queryValue(QStringLiteral("limit")).toInt(), 100);
        const int offset = qMax(0, request.queryValue(QStringLiteral("offset")).toInt());
        if (state->failingOffsets.contains(offset))
            return rankingFailure();
        QList<json> topics = pagedItems(options, QStringLiteral("playlists"), QStringLiteral("pl.topic."), state->playlistCount, offset, limit);
        return FakeAppleMusicApi::Reply{200, dataList(topics), state->delayMs};
    });
    return state;
}

} // namespace vhtest::applefix
