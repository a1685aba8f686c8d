/*
 * Answers the requests of the album and playlist pages, mostly by generating numbered songs from
 * the requested id and page instead of storing them. Small helpers read the payload leniently, and
 * albumSong and playlistSong turn an id and a number into the same song each time, so pages and
 * sort orders agree with each other. The user's own playlists are the one piece of state: the list
 * and the create handler share it. Recommended previews are passed on to a handler already present
 * on /playlist/songs, so installDemoCatalogue has to run before installDetailPageRoutes for them
 * to appear.
 */
#include "kugou/support/kugou_detail_fixtures.h"

#include <memory>
#include <string>
#include <vector>

namespace kugoufake {

namespace {

using Json = nlohmann::ordered_json;

std::string art(const QString &base, int n)
{
    if (base.isEmpty())
        return std::string();
    return QString(base + QStringLiteral("/kugou-art/%1.png").arg(n)).toStdString();
}

// Returns the first key that is present and holds a string; the order of the keys is the order of
// preference. A number under an id key is skipped, so it reads as if the id were missing, and the
// result is empty.
std::string text(const Json &payload, std::initializer_list<const char *> keys)
{
    for (const char *key : keys)
        if (payload.contains(key) && payload[key].is_string())
            return payload[key].get<std::string>();
    return std::string();
}

// Works like text() for whole numbers. A number sent as a string, such as "2", does not count and
// gives the fallback.
int number(const Json &payload, std::initializer_list<const char *> keys, int fallback)
{
    for (const char *key : keys)
        if (payload.contains(key) && payload[key].is_number_integer())
            return payload[key].get<int>();
    return fallback;
}

// Pads to two digits: 7 becomes "07" and 45 stays "45".
std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// n counts from 1. Track 2 packs three singers into one text with two different separators. Track
// 3 has a list in which one name occurs twice in different case and only the last entry has an id.
// These two let a page show how it splits, merges and links singers; the other tracks name a
// single singer.
Json albumSong(const std::string &albumId, int n)
{
    static const char *qualities[] = {"flac", "hires", "tape_96khz", "96k母带", "dsd"};
    Json song{{"song_id", albumId + "-s" + two(n)}, {"song_name", "Track " + two(n)}, {"quality", qualities[n % 5]}};
    if (n == 2)
        song["singer_name"] = "Mira Vale/Ana Reyes、Kai";
    else if (n == 3)
        song["singers"] = Json::array({Json{{"singer_name", "Ana Reyes"}}, Json{{"singer_name", "ana reyes"}}, Json{{"singer_id", "s501"}, {"singer_name", "Mira Vale"}}});
    else
        song["singer_name"] = albumId == "a104" ? "The Quiet Hours" : "Mira Vale";
    return song;
}

// A catalogue song carries its singer's and its album's ids, as the service's records do; every
// seventh song has no singer and every fourth no album.
Json playlistSong(const std::string &playlistId, int n, const QString &base)
{
    // Songs 3, 10 and 17 lack a singer, songs 4, 8 and 12 an album, and song 24 is the first to
    // lack both, as 24 % 7 is 3 and 24 % 4 is 0.
    const bool singer = n % 7 != 3;
    const bool album = n % 4 != 0;
    Json song{{"song_id", playlistId + "-s" + std::to_string(n)}, {"song_name", "Song " + std::to_string(n)},
              {"singer_name", singer ? "The Quiet Hours" : ""}, {"album_name", album ? "Night Drive" : ""},
              {"album_id", album ? "a104" : ""}, {"album_img", art(base, 60 + n % 10)}, {"audio_id", "x" + std::to_string(n)},
              {"duration", 200000 + n}};
    if (singer)
        song["singers"] = Json::array({Json{{"singer_id", "s503"}, {"singer_name", "The Quiet Hours"}}});
    return song;
}

// Matches anywhere in the value and by case: "refused" matches, "Refuse" does not.
bool refused(const std::string &value) { return value.find("拒绝") != std::string::npos || value.find("refuse") != std::string::npos; }

// Held through a shared_ptr that the handlers copy, so a playlist added by one is seen by the
// other after this function has returned.
struct Library {
    Json own = Json::array();
};

} // namespace

void installDetailPageRoutes(KugouOpenApiFake &fake, const QString &imageBase)
{
    const QString b = imageBase;
    fake.handle(QStringLiteral("/album/songs"), [b](const Json &payload) {
        const std::string id = text(payload, {"album_id", "albumId"});
        // Page 0 and negative pages are raised to 1, which keeps the song numbers from falling
        // below 1.
        const int page = qMax(1, number(payload, {"page"}, 1));
        Json songs = Json::array();
        // Page 3 yields tracks 41 to 45 and page 4 an empty list; the album's own data is sent
        // either way.
        for (int i = 0; i < 20 && (page - 1) * 20 + i < 45; ++i)
            songs.push_back(albumSong(id, (page - 1) * 20 + i + 1));
        // The playlists' songs come from the album "Night Drive" of The Quiet Hours, the
        // recommended playlists' from "Demo".
        const bool nightDrive = id == "a104";
        const std::string name = id == "a103" ? "" : nightDrive ? "Night Drive" : id == "a105" ? "Demo" : "Album " + id;
        Json album{{"album_name", name}, {"album_img", art(b, 11)},
                   {"intro", "An album of quiet night songs."}, {"publish_time", "2026-11-28"}, {"quality", "hires"}, {"songs", songs}};
        if (nightDrive)
            album["singers"] = Json::array({Json{{"singer_id", "s503"}, {"singer_name", "The Quiet Hours"}, {"avatar", ""}}});
        else if (id != "a103")
            album["singers"] = Json::array({Json{{"singer_id", "s501"}, {"singer_name", "Mira Vale"}, {"avatar", ""}}});
        else
            album["singer_name"] = "";
        // The same extra id as in the collected albums below, so the page can match the two.
        if (id == "a202")
            album["album_extra_id"] = "ae202";
        return KugouOpenApiFake::success(Json{{"album", album}});
    });

    // Fetched before the next statement registers a new handler on the same path. When it is
    // empty, the preview ids get generated songs like any other playlist.
    const KugouOpenApiFake::Handler previews = fake.handlerFor(QStringLiteral("/playlist/songs"));
    fake.handle(QStringLiteral("/playlist/songs"), [b, previews](const Json &payload) {
        const std::string id = text(payload, {"playlist_id"});
        if (previews && (id == "pl404" || id == "pl405" || id == "pl406"))
            return previews(payload);
        const int begin = number(payload, {"begin_idx", "beginIdx"}, 0);
        const int size = number(payload, {"size"}, 40);
        const bool smart = number(payload, {"sort", "algo_sort"}, 0) == 1;
        Json songs = Json::array();
        // Starting at 80 gives 15 songs, 81 to 95. In the smart order index 0 is song 95 and index
        // 94 is song 1; a song keeps its id in both orders.
        for (int i = begin; i < begin + size && i < 95; ++i)
            songs.push_back(playlistSong(id, smart ? 95 - i : i + 1, b));
        return KugouOpenApiFake::success(Json{{"songs", songs}});
    });

    fake.handle(QStringLiteral("/favorite/song"), [b](const Json &payload) {
        const std::string id = text(payload, {"playlistid", "playlist_id", "playlistId"});
        const int page = qMax(1, number(payload, {"page"}, 1));
        // "up2" fills page 1 and has 5 songs on page 2. "fp1" has 25 full pages, so its listed
        // count of 40 cannot tell a client where it ends. Ids not named here have 95 songs.
        const int total = id == "up1" ? 3 : id == "up2" ? 45 : id == "up3" ? 0 : id == "fp1" ? 1000 : 95;
        Json songs = Json::array();
        for (int i = (page - 1) * 40; i < page * 40 && i < total; ++i)
            songs.push_back(playlistSong(id, i + 1, b));
        return KugouOpenApiFake::success(Json{{"list", songs}});
    });

    auto library = std::make_shared<Library>();
    // The entries differ in which of count, extra_id and pic they carry, so a reader cannot rely
    // on these being present.
    library->own = Json::array({
        Json{{"name", "我喜欢"}, {"playlist_id", "u7_2_0"}, {"count", 12}},
        Json{{"name", "默认收藏"}, {"playlist_id", "u7_1_0b"}, {"extra_id", "1"}},
        Json{{"name", "周末自建"}, {"playlist_id", "up1"}, {"extra_id", "ue1"}, {"count", 3}, {"pic", art(b, 91)}},
        Json{{"name", "Road Trip"}, {"playlist_id", "up2"}, {"extra_id", "ue2"}, {"count", 45}, {"pic", art(b, 92)}},
        Json{{"name", "空歌单"}, {"playlist_id", "up3"}, {"count", 0}},
    });
    fake.handle(QStringLiteral("/favorite/self/list"), [library](const Json &) {
        return KugouOpenApiFake::success(Json{{"total", library->own.size()}, {"list", library->own}});
    });
    fake.answer(QStringLiteral("/favorite/other/list"),
                KugouOpenApiFake::success(Json{{"list", Json::array({Json{{"name", "Jazz Nights"}, {"playlist_id", "fp1"}, {"extra_id", "fe1"}, {"count", 40}}})}}));
    fake.answer(QStringLiteral("/favorite/album/list"),
                KugouOpenApiFake::success(Json{{"list", Json::array({Json{{"album_id", "a202"}, {"album_name", "Album a202"}, {"album_extra_id", "ae202"}}})}}));
    for (const char *path : {"/favorite/oper/song", "/favorite/oper/album", "/favorite/oper/playlist"})
        fake.answer(QString::fromLatin1(path), KugouOpenApiFake::success(Json::object()));
    fake.handle(QStringLiteral("/favorite/add/list"), [library](const Json &payload) {
        const std::string name = text(payload, {"name"});
        if (refused(name))
            return KugouOpenApiFake::failure(20001, QStringLiteral("歌单名称不可用"));
        // The library only grows, so its size makes a new id each time: with the five entries
        // above, the first created playlist is "upn5" with extra id "ue-upn5". The reply holds no
        // id; a client finds it by reading /favorite/self/list again.
        const std::string id = "upn" + std::to_string(library->own.size());
        library->own.push_back(Json{{"name", name}, {"playlist_id", id}, {"extra_id", "ue-" + id}, {"count", 0}});
        return KugouOpenApiFake::success(Json::object());
    });
    // Renaming, like deleting below, only answers and leaves the library as it was, so a later
    // list still shows the earlier entries.
    fake.handle(QStringLiteral("/favorite/modify/list"), [](const Json &payload) {
        if (refused(text(payload, {"name"})))
            return KugouOpenApiFake::failure(20002, QStringLiteral("重命名失败"));
        return KugouOpenApiFake::success(Json::object());
    });
    fake.handle(QStringLiteral("/favorite/delete/list"), [](const Json &payload) {
        // The extra id decides here, not the name. A request without one counts as empty and
        // succeeds.
        if (refused(text(payload, {"playlist_extra_id"})))
            return KugouOpenApiFake::failure(20003, QStringLiteral("删除失败"));
        return KugouOpenApiFake::success(Json::object());
    });
    fake.handle(QStringLiteral("/search/singer"), [](const Json &payload) {
        const std::string keyword = text(payload, {"keyword"});
        Json list = Json::array();
        // The second spelling is the one in track 3 of albumSong. Another keyword comes back as a
        // singer without an id, and an empty or missing one gives an empty list.
        if (keyword == "Ana Reyes" || keyword == "ana reyes")
            list.push_back(Json{{"singer_id", "s777"}, {"singer_name", "Ana Reyes"}});
        else if (!keyword.empty())
            list.push_back(Json{{"singer_name", keyword}});
        return KugouOpenApiFake::success(Json{{"list", list}});
    });
}

} // namespace kugoufake
