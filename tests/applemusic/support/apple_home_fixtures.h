/*
 * Answers what a Home screen asks for, with generated items in place of a real catalogue. The
 * handlers set up by installHomeFixtures() read type, genre and limit from the query, have
 * homeItems() make numbered records and wrap them with the catalogue builders. artworkOf() gives
 * those records picture addresses under /art/, which installCoverPictures() can serve by drawing
 * an image from the path. Nothing is stored between requests: the same query gives the same items,
 * and a smaller limit gives the beginning of the longer list.
 */
#pragma once

#include "apple_catalog_fixtures.h"
#include "fake_apple_music_api.h"

#include <QtCore/QBuffer>
#include <QtCore/QUrlQuery>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

// A whole Home of catalogue answers for the fake: charts by type (and by genre), topic
// playlists, personal recommendations (the first group without contents), genres and their
// previews, and the search. Artwork addresses point at imageBase when one is given.
namespace vhtest::applefix {

// The handlers capture a copy, so changing the struct after an install call has no effect on
// routes already set up.
struct HomeFixtureOptions {
    int genreCount = 40;
    QString imageBase;      // "http://127.0.0.x:port" of an image server, or empty for no artwork
    int previewDelayMs = 0; // holds back each genre preview's chart answer
    QString failingChartType; // "songs", for one: that chart answers 500
};

// An empty result makes resource() leave the artwork out. The {w}, {h} and {f} parts stay in the
// address as they are, for the client to replace with a size and a format.
inline QString artworkOf(const HomeFixtureOptions &options, const QString &name)
{
    return options.imageBase.isEmpty() ? QString() : options.imageBase + QStringLiteral("/art/") + name + QStringLiteral("/{w}x{h}bb.{f}");
}

inline QList<json> homeItems(const HomeFixtureOptions &options, const QString &type, const QString &prefix, int count, const QString &genre = QString())
{
    QList<json> items;
    for (int i = 1; i <= count; ++i) {
        // Without a genre, prefix "a" and i = 12 give a12; with genre 2, prefix "p" and i = 5 give
        // p2.5. The detail fixtures install their paths under the same ids.
        const QString id = prefix + (genre.isEmpty() ? QString() : genre + u'.') + QString::number(i);
        const QString title = (type == QLatin1String("songs")      ? QStringLiteral("Song %1")
                               : type == QLatin1String("albums")   ? QStringLiteral("Album %1")
                               : type == QLatin1String("playlists") ? QStringLiteral("Playlist %1")
                                                                    : QStringLiteral("Item %1"))
                                  .arg(genre.isEmpty() ? QString::number(i) : genre + u'-' + QString::number(i));
        // Artists repeat after nine, so item 11 is by Artist 2. Playlists and other types get an
        // artist name as well.
        json item = resource(id, type, title, QStringLiteral("Artist %1").arg((i - 1) % 9 + 1), artworkOf(options, id));
        // The fourth hot song is one the catalogue marks unplayable.
        if (type == QLatin1String("songs") && genre.isEmpty() && i == 4) {
            // resource() has added playParams because the type contains "song", so they have to be
            // taken out again.
            item["attributes"].erase("playParams");
            item["attributes"]["isPlayable"] = false;
        }
        items.append(item);
    }
    return items;
}

// A 360-pixel cover drawn from the picture's name: a two-colour gradient and a few rings.
inline QByteArray coverPicture(const QString &path)
{
    // The path alone decides the drawing, so asking again for the same address gives the same
    // picture.
    const size_t hash = qHash(path, size_t(0));
    QImage image(360, 360, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 360, 360);
    gradient.setColorAt(0, QColor::fromHsv(int(hash % 360), 170, 235));
    // Uses the part of the hash the first colour did not: for a hash of 725 the hues are 725 % 360
    // = 5 and 725 / 360 + 140 = 142.
    gradient.setColorAt(1, QColor::fromHsv(int((hash / 360 + 140) % 360), 200, 120));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(QColor(255, 255, 255, 70), 10));
    // The first radius is 40 to 79 and the step 55, which gives five rings in each case; a hash of
    // 725 draws 45, 100, 155, 210 and 265. The centre moves up to 45 pixels left or right of the
    // middle.
    for (int r = 40 + int(hash % 40); r < 300; r += 55)
        painter.drawEllipse(QPointF(180 + double(hash % 90) - 45, 180), r, r);
    // Finishes the drawing before the image is read for encoding.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Serves the covers under /art/ without tokens, as an image host would.
inline void installCoverPictures(FakeAppleMusicApi &api)
{
    // A prefix route, because the picture's name and the size vary in the rest of the path.
    api.routePrefix(QStringLiteral("/art/"), [](const FakeAppleMusicApi::Request &request) {
        FakeAppleMusicApi::Reply reply;
        reply.body = coverPicture(request.path);
        reply.contentType = "image/png";
        return reply;
    });
}

inline void installHomeFixtures(FakeAppleMusicApi &api, const HomeFixtureOptions &options)
{
    api.route(QStringLiteral("/v1/catalog/cn/charts"), [options](const FakeAppleMusicApi::Request &request) {
        const QString type = request.queryValue(QStringLiteral("types"));
        const QString genre = request.queryValue(QStringLiteral("genre"));
        // A missing or unreadable limit parses as 0 and is raised to 1; 200 is lowered to 50.
        const int limit = qBound(1, request.queryValue(QStringLiteral("limit")).toInt(), 50);
        // These prefixes make the ids a1, p1 and so on that the album and playlist routes of the
        // detail fixtures expect.
        const QString prefix = type == QLatin1String("songs") ? QStringLiteral("s") : type == QLatin1String("albums") ? QStringLiteral("a") : QStringLiteral("p");
        // Only the chart without a genre fails; genre previews of the same type still answer.
        if (!options.failingChartType.isEmpty() && type == options.failingChartType && genre.isEmpty())
            return FakeAppleMusicApi::Reply{500, R"({"errors":[{"status":"500","title":"Upstream Error"}]})"};
        if (!genre.isEmpty()) {
            // Every third genre has no charts of its own; the rest chart playlists.
            if (genre.toInt() % 3 == 0 || type != QLatin1String("playlists"))
                return FakeAppleMusicApi::Reply{200, chart(type, {}), options.previewDelayMs};
            // At most eight, the number of playlists the detail fixtures install for a genre. The
            // third value of the reply holds the preview back, here as in the empty answer above.
            return FakeAppleMusicApi::Reply{200, chart(type, homeItems(options, type, prefix, qMin(limit, 8), genre)), options.previewDelayMs};
        }
        return FakeAppleMusicApi::Reply{200, chart(type, homeItems(options, type, prefix, limit))};
    });
    api.route(QStringLiteral("/v1/catalog/cn/playlists"), [options](const FakeAppleMusicApi::Request &request) {
        const int limit = qBound(1, request.queryValue(QStringLiteral("limit")).toInt(), 50);
        return FakeAppleMusicApi::Reply{200, dataList(homeItems(options, QStringLiteral("playlists"), QStringLiteral("pl.topic."), limit))};
    });
    api.route(QStringLiteral("/v1/me/recommendations"), [options](const FakeAppleMusicApi::Request &) {
        json contents = json::array();
        for (const json &item : homeItems(options, QStringLiteral("playlists"), QStringLiteral("pl.me."), 8))
            contents.push_back(item);
        // The first group is there to be passed over: a client that takes it without looking at
        // its contents shows nothing.
        const json answer{{"data",
                           {{{"id", "empty"}, {"relationships", {{"contents", {{"data", json::array()}}}}}},
                            {{"id", "made-for-you"}, {"relationships", {{"contents", {{"data", contents}}}}}}}}};
        return FakeAppleMusicApi::Reply{200, dump(answer)};
    });
    api.route(QStringLiteral("/v1/catalog/cn/genres"), [options](const FakeAppleMusicApi::Request &) {
        static const char *const kNames[] = {"流行", "摇滚", "嘻哈", "电子", "爵士", "古典", "民谣", "R&B", "乡村", "蓝调"};
        QList<json> genres;
        for (int i = 1; i <= options.genreCount; ++i) {
            // The ten names repeat with the number added, so genre 12 is the second name followed
            // by 12 and no two genres share a name.
            const QString name = QString::fromUtf8(kNames[(i - 1) % 10]) + (i > 10 ? QStringLiteral(" %1").arg(i) : QString());
            // Every fourth genre comes without artwork, to be found by search.
            const QString artwork = i % 4 == 0 ? QString() : artworkOf(options, QStringLiteral("genre-%1").arg(i));
            genres.append(resource(QString::number(i), QStringLiteral("genres"), name, QString(), artwork));
        }
        return FakeAppleMusicApi::Reply{200, dataList(genres)};
    });
    // Ignores the types asked for and returns playlists and albums for any term, the empty one
    // included.
    api.route(QStringLiteral("/v1/catalog/cn/search"), [options](const FakeAppleMusicApi::Request &request) {
        const QString term = request.queryValue(QStringLiteral("term"));
        const QString slug = QString::number(qHash(term, size_t(0)) % 100000);
        return FakeAppleMusicApi::Reply{200, search({{QStringLiteral("playlists"), homeItems(options, QStringLiteral("playlists"), QStringLiteral("pl.search.") + slug + u'.', 4)},
                                                     {QStringLiteral("albums"), homeItems(options, QStringLiteral("albums"), QStringLiteral("al.search.") + slug + u'.', 3)}})};
    });
}

} // namespace vhtest::applefix
