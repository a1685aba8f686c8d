/*
 * Scripts search, account and membership replies, so a test picks a case by the keyword, page or
 * user id it sends. The builders make numbered rows whose ids are the same on each call, and the
 * handlers wrap them in the service's envelope. The singer search and the membership dates pass
 * what they do not know to a route captured at installation, so the order of the install calls
 * matters.
 */
#include "kugou/support/kugou_search_fixtures.h"

#include <string>

namespace kugoufake {

namespace {

using Json = nlohmann::ordered_json;

// A string keyword at the top level wins. Otherwise it is looked for inside the data or body
// object, with body preferred when both are present; no keyword at all gives an empty string.
std::string keywordOf(const Json &payload)
{
    const Json *body = &payload;
    if (payload.contains("keyword") && payload["keyword"].is_string())
        return payload["keyword"].get<std::string>();
    for (const char *key : {"data", "body"})
        if (payload.contains(key) && payload[key].is_object())
            body = &payload[key];
    return body->value("keyword", std::string());
}

// A missing page means 1, and so does one sent as a string: "2" reads as page 1.
int pageOf(const Json &payload)
{
    const Json value = payload.value("page", Json(1));
    return value.is_number() ? value.get<int>() : 1;
}

std::string cover(const QString &base, int n)
{
    // Without a base the rows carry an empty picture address rather than a relative one.
    if (base.isEmpty())
        return std::string();
    return QString(base + QStringLiteral("/kugou-art/%1.png").arg(n)).toStdString();
}

// Odd songs are by Mira Vale, even ones by the other singer, and covers cycle through 20 to 27, so
// songs 1 and 9 share number 21.
Json summerSong(int i, const QString &base)
{
    const std::string n = std::to_string(i);
    Json song{{"song_id", "ks" + n}, {"song_name", "夏天 " + n}, {"singer_name", i % 2 ? "Mira Vale" : "林间"},
              {"album_name", "夏日"}, {"album_img", cover(base, 20 + i % 8)}, {"duration", 200000 + i}};
    // Only the first song has an album id, a quality and a singer id; the others lack the keys
    // altogether. ka1 and kr1 are the first rows of summerAlbums and summerSingers.
    if (i == 1) {
        song["album_id"] = "ka1";
        song["quality_label"] = "hires";
        song["singer_id"] = "kr1";
    }
    return song;
}

// Pages hold 20 rows and count from 1. With a total of 45, page 3 runs from 41 to 45, and page 4
// starts at 61 and is empty while still reporting 45.
Json songsPage(int page, int total, const QString &base)
{
    Json list = Json::array();
    for (int i = (page - 1) * 20 + 1; i <= qMin(total, page * 20); ++i)
        list.push_back(summerSong(i, base));
    return Json{{"total", total}, {"list", list}};
}

// Only album 1 has a song count and only album 2 a quality; the other rows keep these keys with 0
// or an empty string, unlike the keys summerSong leaves out.
Json summerAlbums(int count, const QString &base)
{
    Json list = Json::array();
    for (int i = 1; i <= count; ++i)
        list.push_back(Json{{"album_id", "ka" + std::to_string(i)}, {"album_name", "夏日专辑 " + std::to_string(i)}, {"singer_name", "Mira Vale"},
                            {"album_img", cover(base, 30 + i % 6)}, {"song_cnt", i == 1 ? 12 : 0}, {"quality_label", i == 2 ? "flac" : ""}});
    return list;
}

Json summerPlaylists(int count, const QString &base)
{
    Json list = Json::array();
    for (int i = 1; i <= count; ++i)
        list.push_back(Json{{"playlist_id", "kp" + std::to_string(i)}, {"playlist_name", "夏天的歌单 " + std::to_string(i)},
                            {"author_name", "乐评人"}, {"playlist_img", cover(base, 40 + i % 6)}, {"song_cnt", 20 + i}});
    return list;
}

Json summerSingers(int count, const QString &base)
{
    Json list = Json::array();
    for (int i = 1; i <= count; ++i)
        list.push_back(Json{{"singer_id", "kr" + std::to_string(i)}, {"singer_name", i == 1 ? "Mira Vale" : "夏天歌手 " + std::to_string(i)},
                            {"short_intro", "流行歌手"}, {"pic", cover(base, 50 + i % 6)}});
    return list;
}

} // namespace

// Installs handlers, which respond prefers to fixed answers and sequences set for the same paths.
void installSearchRoutes(KugouOpenApiFake &fake, const QString &imageBase)
{
    const QString b = imageBase;
    fake.handle(QStringLiteral("/search/composite"), [b](const Json &payload) {
        const std::string keyword = keywordOf(payload);
        KugouOpenApiFake::Answer answer;
        // An HTTP error with no body, so the client meets a failed request rather than a refusal
        // in JSON.
        if (keyword == "坏")
            return KugouOpenApiFake::raw(502, QByteArray());
        if (keyword == "夏天" || keyword == "慢") {
            Json songs = Json::array();
            for (int i = 1; i <= 6; ++i)
                songs.push_back(summerSong(i, b));
            answer = KugouOpenApiFake::success(Json{{"songs", songs}, {"albums", summerAlbums(5, b)}, {"playlists", summerPlaylists(6, b)}});
            // Same rows as the fast keyword but 600 ms later, which leaves time for a newer search
            // to be answered first.
            if (keyword == "慢")
                answer.delayMs = 600;
            return answer;
        }
        return KugouOpenApiFake::success(Json{{"songs", Json::array()}, {"albums", Json::array()}, {"playlists", Json::array()}});
    });
    fake.handle(QStringLiteral("/search/song"), [b](const Json &payload) {
        const std::string keyword = keywordOf(payload);
        const int page = pageOf(payload);
        if (keyword == "夏天")
            return KugouOpenApiFake::success(songsPage(page, 45, b));
        if (keyword == "零") {
            // This reply has no total, so the end shows only in the row count: page 1 is full with
            // 20 rows and later pages have 19. The page number in the id keeps rows of different
            // pages distinct, as in z1_0 and z2_0.
            Json list = Json::array();
            const int rows = page == 1 ? 20 : 19;
            for (int i = 0; i < rows; ++i)
                list.push_back(Json{{"song_id", "z" + std::to_string(page) + "_" + std::to_string(i)}, {"song_name", "零 " + std::to_string(i)}});
            return KugouOpenApiFake::success(Json{{"list", list}});
        }
        if (keyword == "缺") {
            // Only m1 and m5 have both a usable id and a name; the others have a blank id, no name
            // and a blank name. The total still counts all 5.
            Json list = Json::array({Json{{"song_id", "m1"}, {"song_name", "有"}}, Json{{"song_id", " "}, {"song_name", "无号"}},
                                     Json{{"song_id", "m3"}}, Json{{"song_id", "m4"}, {"song_name", "  "}}, Json{{"song_id", "m5"}, {"song_name", "再有"}}});
            return KugouOpenApiFake::success(Json{{"total", 5}, {"list", list}});
        }
        return KugouOpenApiFake::success(Json{{"total", 0}, {"list", Json::array()}});
    });
    fake.handle(QStringLiteral("/search/album"), [b](const Json &payload) {
        // The page is not read, so each page returns the same five rows.
        if (keywordOf(payload) == "夏天")
            return KugouOpenApiFake::success(Json{{"total", 5}, {"list", summerAlbums(5, b)}});
        return KugouOpenApiFake::success(Json{{"total", 0}, {"list", Json::array()}});
    });
    fake.handle(QStringLiteral("/search/playlist"), [b](const Json &payload) {
        if (keywordOf(payload) == "夏天")
            return KugouOpenApiFake::success(Json{{"total", 6}, {"list", summerPlaylists(6, b)}});
        return KugouOpenApiFake::success(Json{{"total", 0}, {"list", Json::array()}});
    });
    // Keywords of its own first; others go to a singer route installed before, if any.
    const KugouOpenApiFake::Handler earlierSingers = fake.handlerFor(QStringLiteral("/search/singer"));
    // The earlier handler had to be fetched before this call, because handle() replaces the one
    // stored for the path. A fixed answer set for the path is not consulted.
    fake.handle(QStringLiteral("/search/singer"), [b, earlierSingers](const Json &payload) {
        const std::string keyword = keywordOf(payload);
        if (keyword == "夏天" || keyword == "慢")
            return KugouOpenApiFake::success(Json{{"total", 6}, {"list", summerSingers(6, b)}});
        if (keyword == "Ana Reyes" || keyword == "AnaReyes") {
            // Near matches for one name: a row without an id, a longer name, one that differs only
            // in case and spacing (s2), and each half of the name alone.
            Json list = Json::array({Json{{"singer_name", "Ana Reyes (no id)"}}, Json{{"singer_id", "s1"}, {"singer_name", "Ana Reyes Band"}},
                                     Json{{"singer_id", "s2"}, {"singer_name", "ana  reyes"}}, Json{{"singer_id", "s3"}, {"singer_name", "Ana"}},
                                     Json{{"singer_id", "s4"}, {"singer_name", "Reyes"}}});
            return KugouOpenApiFake::success(Json{{"total", 5}, {"list", list}});
        }
        // A single result whose name is longer than the keyword.
        if (keyword == "Solo")
            return KugouOpenApiFake::success(Json{{"total", 1}, {"list", Json::array({Json{{"singer_id", "s9"}, {"singer_name", "Solo Act"}}})}});
        if (earlierSingers)
            return earlierSingers(payload);
        return KugouOpenApiFake::success(Json{{"total", 0}, {"list", Json::array()}});
    });
    fake.handle(QStringLiteral("/search/tips"), [](const Json &payload) {
        const std::string keyword = keywordOf(payload);
        if (keyword == "错")
            return KugouOpenApiFake::raw(502, QByteArray());
        if (keyword == "无")
            return KugouOpenApiFake::success(Json{{"tips", Json::array()}});
        if (keyword == "夏")
            return KugouOpenApiFake::success(Json{{"tips", Json::array({"夏天", "夏天的风", "夏日 Hi-Res"})}});
        // Any other keyword is echoed, the longer tip first: "abc" gives "abc live" and then
        // "abc".
        return KugouOpenApiFake::success(Json{{"tips", Json::array({keyword + " live", keyword})}});
    });
}

// The profile is a fixed answer, so installProfileDemoRoutes can take it as its starting point
// when called afterwards.
void installMineDemoRoutes(KugouOpenApiFake &fake)
{
    fake.answer(QStringLiteral("/user/info"),
                KugouOpenApiFake::success(Json{{"nickname", "林间听雨"}, {"is_pro_vip", 1}, {"pro_vip_end_time", "2027-12-31 23:59:59"},
                                               {"vip_info", Json::array({Json{{"type", "vip"}, {"is_vip", 1}, {"end_time", "2027-12-31"}}})}}));
    // A singer list already served by a handler is left alone. The fixed answer reports 12 singers
    // but holds no rows.
    if (!fake.handlerFor(QStringLiteral("/favorite/singer/list")))
        fake.answer(QStringLiteral("/favorite/singer/list"), KugouOpenApiFake::success(Json{{"total", 12}, {"list", Json::array()}}));
}

// One account for each notation of the end time; the user id selects it in
// installVipEndTimeRoutes. The leading zero of the past epoch brings it to ten digits, like the
// other value in seconds. The list is built on the first call and the reference stays valid
// afterwards.
const QList<VipEndTimeAccount> &vipEndTimeAccounts()
{
    static const QList<VipEndTimeAccount> accounts{
        {"vip-dots", "2099.12.31"},
        {"vip-slashes", "2099/12/31"},
        {"vip-dashes", "2099-12-31 23:59:59"},
        {"vip-dashes-past", "2000-01-01 10:00"},
        {"vip-eight-digits", "20991231"},
        {"vip-epoch", "4102416000"},        // 2099-12-31 16:00 UTC, already 2100 in UTC+8
        {"vip-epoch-ms", "4102416000000"},
        {"vip-epoch-past", "0946684800"},   // 2000-01-01 00:00 UTC
    };
    return accounts;
}

// Wraps whatever answers /user/info at this moment, so it belongs after the other routes for that
// path; a handler installed later would replace it.
void installVipEndTimeRoutes(KugouOpenApiFake &fake)
{
    const KugouOpenApiFake::Handler earlier = fake.handlerFor(QStringLiteral("/user/info"));
    const KugouOpenApiFake::Answer earlierAnswer = fake.answerFor(QStringLiteral("/user/info"));
    fake.handle(QStringLiteral("/user/info"), [earlier, earlierAnswer](const Json &payload) {
        const std::string userId = payload.value("userid", std::string());
        for (const VipEndTimeAccount &account : vipEndTimeAccounts())
            if (userId == account.userId)
                return KugouOpenApiFake::success(
                    Json{{"nickname", userId}, {"vip_info", Json::array({Json{{"type", "vip"}, {"end_time", account.endTime}}})}});
        // The same precedence as in respond, handler before fixed answer. The fixed answer is a
        // copy taken at installation, so later changes to it do not show here.
        return earlier ? earlier(payload) : earlierAnswer;
    });
}

} // namespace kugoufake
