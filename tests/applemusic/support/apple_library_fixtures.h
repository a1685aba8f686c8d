#pragma once

#include "apple_catalog_fixtures.h"
#include "fake_apple_music_api.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

// A user's library as the web API pages it (limit and offset), the social profile and the
// search hints, scripted on the fake web API.
namespace vhtest::applefix {

inline json librarySong(const QString &id, const QString &title, const QString &artist, const QString &album = QString())
{
    json attributes{{"name", title.toStdString()}, {"artistName", artist.toStdString()}, {"durationInMillis", 201000}};
    if (!album.isEmpty())
        attributes["albumName"] = album.toStdString();
    attributes["playParams"] = {{"id", id.toStdString()}, {"kind", "song"}, {"isLibrary", true}};
    return json{{"id", id.toStdString()}, {"type", "library-songs"}, {"attributes", attributes}};
}

inline json libraryItem(const QString &id, const QString &type, const QString &title, const QString &subtitle = QString())
{
    json attributes{{"name", title.toStdString()}};
    if (!subtitle.isEmpty())
        attributes["artistName"] = subtitle.toStdString();
    return json{{"id", id.toStdString()}, {"type", type.toStdString()}, {"attributes", attributes}};
}

struct LibraryFixture {
    QList<json> songs;
    QList<json> albums;
    QList<json> artists;
    QList<json> playlists;
    QList<json> recentlyAdded;
    QString displayName;
    int hintCalls = 0;
    QStringList hints;
    // The catalogue search answer (all types), as scripted by a test.
    QByteArray catalogSearch = dump(json{{"results", json::object()}});

    static FakeAppleMusicApi::Reply page(const QList<json> &all, const FakeAppleMusicApi::Request &request)
    {
        const int limit = qMax(1, request.queryValue(QStringLiteral("limit")).toInt());
        const int offset = qMax(0, request.queryValue(QStringLiteral("offset")).toInt());
        return FakeAppleMusicApi::Reply{200, dataList(all.mid(offset, limit))};
    }

    static void install(FakeAppleMusicApi &api, const std::shared_ptr<LibraryFixture> &state)
    {
        std::weak_ptr<LibraryFixture> weak = state;
        auto list = [weak](QList<json> LibraryFixture::*member) {
            return [weak, member](const FakeAppleMusicApi::Request &request) {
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

} // namespace vhtest::applefix
