/*
 * Registers fixed JSON answers for the song, album and artist searches of two fake music services,
 * keyed by request path. A single inline function fills both fakes, which the caller owns and
 * passes by reference. The NetEase answers are whole response bodies, while the Kugou ones are
 * bare lists that a small helper wraps first.
 */
#pragma once

#include "fake/netease_openapi_fake.h"
#include "kugou/support/kugou_open_api_fake.h"

#include <nlohmann/json.hpp>

namespace vhtest {

// One page of each search of the cloud-music and Kugou fakes, whatever the keyword: the demo's
// results screen shows every streaming group. The cloud-music covers are on the fixtures' cover
// host, which the fake serves itself when it serves covers.
inline void installSearchDemoAnswers(kugoufake::KugouOpenApiFake &kugou, NetEaseOpenApiFake &netease)
{
    using Json = nlohmann::ordered_json;
    // Json::parse throws on malformed text, so a typing slip in an answer shows up here and not
    // later in a search. The second and third songs have an album with a cover but no name, a
    // shape the reader of the answer has to accept.
    netease.setAnswer(QStringLiteral("/openapi/music/basic/search/song/get/v3"), Json::parse(R"({"code": 200, "data": {"records": [
        {"id": "ne0a1b2c3d4e5f60718293a4b5c6d7e8f9", "name": "Harbour Lights", "artists": [{"name": "Mira Lune"}], "album": {"name": "Night Ferry", "picUrl": "https://p1.music.example/search/night-ferry.jpg"}},
        {"id": "ne1b2c3d4e5f60718293a4b5c6d7e8f9a0", "name": "Paper Moon", "artists": [{"name": "Ode Sun"}], "album": {"picUrl": "https://p1.music.example/search/paper-moon.jpg"}},
        {"id": "ne2c3d4e5f60718293a4b5c6d7e8f9a0b1", "name": "Slow Tide", "artists": [{"name": "Mira Lune"}], "album": {"picUrl": "https://p1.music.example/search/slow-tide.jpg"}}], "hasMore": false}})"));
    netease.setAnswer(QStringLiteral("/openapi/music/basic/search/album/get/v2"), Json::parse(R"({"code": 200, "data": {"records": [
        {"id": "neal01", "name": "Night Ferry", "artistName": "Mira Lune", "picUrl": "https://p1.music.example/search/night-ferry.jpg"},
        {"id": "neal02", "name": "Quiet Rooms", "artistName": "Ode Sun", "picUrl": "https://p1.music.example/search/quiet-rooms.jpg"}]}})"));
    netease.setAnswer(QStringLiteral("/openapi/music/basic/search/artists/get/v2"), Json::parse(R"({"code": 200, "data": {"records": [
        {"id": "near01", "name": "Mira Lune", "picUrl": "https://p1.music.example/search/mira-lune.jpg"},
        {"id": "near02", "name": "Ode Sun", "picUrl": "https://p1.music.example/search/ode-sun.jpg"}]}})"));

    // Turns a bare array into {"list": [...]} inside the fake's success reply. The text passed in
    // must therefore be the array alone, without code or data around it.
    const auto page = [](const char *list) { return kugoufake::KugouOpenApiFake::success(Json{{"list", Json::parse(list)}}); };
    kugou.answer(QStringLiteral("/search/song"), page(R"([
        {"song_id": "329618427", "song_name": "晴天", "singer_name": "周末乐队", "album_name": "晴天", "duration": 269},
        {"song_id": "329618428", "song_name": "七里香", "singer_name": "周末乐队", "album_name": "七里香", "duration": 299}])"));
    // The second album has no publish_time, so one page holds both a dated and an undated album.
    kugou.answer(QStringLiteral("/search/album"), page(R"([
        {"album_id": "kgal01", "album_name": "晴天", "singer_name": "周末乐队", "publish_time": "2003-07-31"},
        {"album_id": "kgal02", "album_name": "七里香", "singer_name": "周末乐队"}])"));
    // A single singer still needs the outer brackets, because the helper puts the parsed value
    // under "list" as it is.
    kugou.answer(QStringLiteral("/search/singer"), page(R"([
        {"singer_id": "kgs01", "singer_name": "周末乐队"}])"));
}

} // namespace vhtest
