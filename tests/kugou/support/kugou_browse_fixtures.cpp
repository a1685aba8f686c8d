/*
 * Gives the fake server computed answers for singers, categories and curated albums. The list
 * handlers turn page and size into an absolute zero-based index n, build the item from n, and stop
 * at a count chosen by the requested id; a page past the end is a success with an empty list.
 * Particular ids bring out the awkward cases, such as missing totals, repeated or empty ids, late
 * answers and failures. No handler keeps state between requests, so the order of calls does not
 * matter.
 */
#include "kugou/support/kugou_browse_fixtures.h"

#include <string>

namespace kugoufake {

namespace {

using Json = nlohmann::ordered_json;

// An empty base gives an empty text, so the items then carry no picture address; otherwise number
// 61 becomes the base followed by /kugou-art/61.png.
std::string art(const QString &base, int n)
{
    if (base.isEmpty())
        return std::string();
    return QString(base + QStringLiteral("/kugou-art/%1.png").arg(n)).toStdString();
}

// Tries the keys in order and returns the first usable value as text. Null, objects and empty
// arrays are passed over, but an empty string counts as a value and ends the search.
std::string textOf(const Json &payload, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (!payload.contains(key))
            continue;
        const Json &v = payload[key];
        if (v.is_string())
            return v.get<std::string>();
        if (v.is_number_integer())
            return std::to_string(v.get<long long>());
        // Of an array of ids the first one alone is used, so a request for several singers is
        // answered for one.
        if (v.is_array() && !v.empty() && v.front().is_string())
            return v.front().get<std::string>();
    }
    return std::string();
}

// A number sent as text is not converted: a page of "2" gives the fallback.
int intOf(const Json &payload, const char *key, int fallback)
{
    return payload.contains(key) && payload[key].is_number_integer() ? payload[key].get<int>() : fallback;
}

// The order matters: index 0 to 2 belongs to the ids s501 to s503, and the category songs derive
// both from n % 3.
const char *kSingerNames[] = {"Mira Vale", "林间", "The Quiet Hours"};

// Derives the varying fields from n. For n = 7 the album id is empty (7 % 4 is 3), the album is
// "Album 3", the picture is number 57 and the quality is flac.
Json singerSong(const std::string &id, const std::string &name, const std::string &singer, const std::string &singerId, const QString &base, int n)
{
    return Json{{"song_id", id}, {"song_name", name}, {"singer_name", singer},
                {"singers", Json::array({Json{{"singer_id", singerId}, {"singer_name", singer}}})},
                {"album_id", n % 4 == 3 ? "" : "a" + std::to_string(100 + n % 5)}, {"album_name", "Album " + std::to_string(n % 5 + 1)},
                {"album_img", art(base, 50 + n % 40)}, {"quality_label", n % 3 == 0 ? "hires" : "flac"}};
}

} // namespace

void installBrowseRoutes(KugouOpenApiFake &fake, const QString &imageBase)
{
    // The handlers outlive this call, so each captures its own copy of the base.
    const QString b = imageBase;

    fake.handle(QStringLiteral("/singer/infos"), [b](const Json &payload) {
        const std::string id = textOf(payload, {"singer_ids", "singerIds", "singer_id", "singerId"});
        if (id == "s599" || id == "s598")
            return KugouOpenApiFake::failure(30001, QStringLiteral("歌手信息加载失败"));
        const Json mira{{"singer_name", "Mira Vale"}, {"avatar", art(b, 61)}, {"intro", "Mira Vale writes warm, slow songs for late evenings."},
                        {"song_count", 120}};
        if (id == "s501")
            return KugouOpenApiFake::success(Json{{"singer_infos", Json{{"s501", mira}}}});
        // The profile sits under a foreign key, so a lookup by the requested id finds nothing.
        if (id == "s502")
            return KugouOpenApiFake::success(Json{{"singer_infos", Json{{"x-other", Json{{"singer_name", "林间"}, {"song_count", 120}}}}}});
        if (id == "s503")
            return KugouOpenApiFake::success(
                Json{{"singer_infos", Json::array({Json{{"singer_name", "The Quiet Hours"}, {"intro", "A trio from the north coast."}}})}});
        // An unknown singer is a success without a profile, not a failure.
        return KugouOpenApiFake::success(Json::object());
    });

    fake.handle(QStringLiteral("/singer/songs"), [b](const Json &payload) {
        const std::string id = textOf(payload, {"singer_id", "singerId"});
        const int page = intOf(payload, "page", 1);
        const int size = intOf(payload, "size", 20);
        const int sort = intOf(payload, "sort", 1);
        if (id == "s599" || id == "s598")
            return KugouOpenApiFake::failure(30002, QStringLiteral("热门歌曲加载失败"));
        // Ids not listed below keep 0 and get an empty song list.
        int count = 0;
        const char *singer = "Mira Vale";
        if (id == "s501")
            count = 45;
        else if (id == "s502")
            count = 47, singer = kSingerNames[1];
        else if (id == "s503")
            count = 5, singer = kSingerNames[2];
        Json songs = Json::array();
        for (int i = 0; i < size; ++i) {
            // For s501 at size 20, page 3 starts at n = 40 and ends after 44, which makes 5 songs.
            const int n = (page - 1) * size + i;
            if (n >= count)
                break;
            // Sort 2 counts from the end: with 45 songs, n = 0 becomes k = 44 and the first id is
            // s501-45.
            const int k = sort == 2 ? count - 1 - n : n;
            std::string songId = id + "-" + std::to_string(k + 1);
            // Replaces the id alone, so in the default order page 2 opens with the id of the first
            // song of page 1 under a different name.
            if (id == "s502" && page == 2 && i == 0)
                songId = id + "-1";
            // At size 20 the last page has 7 songs, of which 5 keep an id.
            if (id == "s502" && page == 3 && (i == 1 || i == 2))
                songId = "";
            songs.push_back(singerSong(songId, std::string(singer) + " " + (sort == 2 ? "新歌 " : "热歌 ") + std::to_string(k + 1), singer, id, b, k));
        }
        Json data{{"songs", songs}};
        if (id == "s501")
            data["total"] = 45;
        // This total of 57 does not match the 5 songs served and sits one level deeper than the
        // total of s501.
        if (id == "s503")
            data["page_info"] = Json{{"total", 57}};
        return KugouOpenApiFake::success(data);
    });

    fake.handle(QStringLiteral("/singer/albums"), [b](const Json &payload) {
        const std::string id = textOf(payload, {"singer_id", "singerId"});
        const int page = intOf(payload, "page", 1);
        const int size = intOf(payload, "size", 20);
        const int sort = intOf(payload, "sort", 1);
        if (id == "s599")
            return KugouOpenApiFake::failure(30003, QStringLiteral("歌手专辑加载失败"));
        // At size 20, 25 albums fill one page and leave 5 for the next, while 19 stay just short
        // of a full page.
        const int count = id == "s501" || id == "s598" ? 25 : id == "s502" ? 19 : 0;
        // The sort changes the names and nothing else; ids and order are the same in all three.
        const char *lead = sort == 3 ? "热度" : sort == 2 ? "音质" : "发布";
        Json albums = Json::array();
        for (int i = 0; i < size; ++i) {
            const int n = (page - 1) * size + i;
            if (n >= count)
                break;
            // The month is n % 9 + 1 and so stays within 1 to 9, which the fixed 0 in front of it
            // relies on. Each sixth album has no singer name.
            albums.push_back(Json{{"album_id", id + "-a" + std::to_string(n + 1)}, {"album_name", std::string(lead) + " " + std::to_string(n + 1)},
                                  {"singer_name", n % 6 == 5 ? "" : "Mira Vale"}, {"album_img", art(b, 10 + n % 30)},
                                  {"publish_time", "2025-0" + std::to_string(n % 9 + 1) + "-01"}, {"publish_year", "2025"},
                                  {"quality_label", n % 2 ? "hires" : "dsd"}});
        }
        KugouOpenApiFake::Answer answer = KugouOpenApiFake::success(Json{{"albums", albums}});
        // For this id the profile and the songs fail at once, while the albums succeed after the
        // delay.
        if (id == "s598")
            answer.delayMs = 400;
        return answer;
    });

    fake.handle(QStringLiteral("/category/songs"), [b](const Json &payload) {
        const std::string id = textOf(payload, {"category_id", "categoryId"});
        const int page = intOf(payload, "page", 1);
        const int size = intOf(payload, "size", 20);
        if (id == "790")
            return KugouOpenApiFake::failure(30004, QStringLiteral("分类歌曲加载失败"));
        // An id that is not listed gets 30 songs, so at size 20 its second page is half full.
        const int count = id == "700" || id == "703" || id == "704" || id == "705" ? 45 : id == "701" ? 19 : id == "702" ? 0 : 30;
        Json songs = Json::array();
        for (int i = 0; i < size; ++i) {
            const int n = (page - 1) * size + i;
            if (n >= count)
                break;
            // In each category the second song has an empty id. Name and singer id move together:
            // n = 1 gives 林间 and s502.
            Json song = singerSong(n == 1 ? "" : "c" + id + "-" + std::to_string(n + 1), "分类歌曲 " + std::to_string(n + 1),
                                   kSingerNames[n % 3], "s50" + std::to_string(1 + n % 3), b, n);
            song["duration"] = 180 + n;
            songs.push_back(song);
        }
        KugouOpenApiFake::Answer answer = KugouOpenApiFake::success(Json{{"songs", songs}});
        // The first page comes without the delay; the later ones are held back.
        if (id == "703" && page > 1)
            answer.delayMs = 400;
        return answer;
    });

    fake.handle(QStringLiteral("/category/albums"), [b](const Json &payload) {
        const std::string id = textOf(payload, {"category_id", "categoryId"});
        const int page = intOf(payload, "page", 1);
        const int size = intOf(payload, "size", 20);
        if (id == "790")
            return KugouOpenApiFake::failure(30005, QStringLiteral("分类专辑加载失败"));
        // The counts differ from those of the songs: 704 has 45 songs but falls through to 14
        // albums.
        const int count = id == "700" || id == "703" ? 45 : id == "701" ? 19 : id == "702" ? 0 : 14;
        Json albums = Json::array();
        for (int i = 0; i < size; ++i) {
            const int n = (page - 1) * size + i;
            if (n >= count)
                break;
            albums.push_back(Json{{"album_id", "ca" + id + "-" + std::to_string(n + 1)}, {"album_name", "分类专辑 " + std::to_string(n + 1)},
                                  {"singer_name", kSingerNames[n % 3]}, {"album_img", art(b, 20 + n % 30)}, {"publish_year", "2024"},
                                  {"quality_label", n % 2 ? "hires" : "母带"}});
        }
        return KugouOpenApiFake::success(Json{{"albums", albums}});
    });

    // Tag ids are the prefix and a number from 1, as in g1 to g6. A count of 0 leaves an empty
    // children array, and the choice flag is sent as 1 or 0.
    auto group = [](const char *typeId, const char *name, bool multiple, const char *prefix, int count) {
        Json tags = Json::array();
        for (int i = 1; i <= count; ++i)
            tags.push_back(Json{{"id", std::string(prefix) + std::to_string(i)}, {"tag_name", std::string(name) + " " + std::to_string(i)}});
        return Json{{"type_id", typeId}, {"tag_type", name}, {"is_multiple_choice", multiple ? 1 : 0}, {"children", tags}};
    };
    fake.answer(QStringLiteral("/perfection_album/tags"),
                KugouOpenApiFake::success(Json{{"list", Json::array({group("1", "风格", false, "g", 6), group("2", "年代", true, "y", 7),
                                                                     group("3", "语言", false, "l", 10), group("4", "空组", false, "e", 0)})}}));

    fake.handle(QStringLiteral("/perfection_album/search"), [b](const Json &payload) {
        const int page = intOf(payload, "page", 1);
        // The presence of type_ids marks a request as filtered, whatever it holds.
        const bool filtered = payload.contains("type_ids");
        const std::string children = filtered && payload["type_ids_children"].is_array() ? payload["type_ids_children"].dump() : std::string();
        // Searches the array written out as text, so l10 is found at any place in it, while l1
        // does not match.
        if (children.find("l10") != std::string::npos)
            return KugouOpenApiFake::success(Json{{"list", Json::array()}, {"total", 0}});
        // Filtered results end after 20 and 19 albums, the others after 20, 20 and 5.
        const int count = filtered ? 39 : 45;
        Json list = Json::array();
        // The page size is fixed at 20 here; a size in the request is not read.
        for (int i = 0; i < 20 && (page - 1) * 20 + i < count; ++i) {
            const int n = (page - 1) * 20 + i;
            // The prefixes ff and fa keep filtered and unfiltered ids apart. Ids count from 0 and
            // names from 1, so fa0 is 甄选专辑 1.
            list.push_back(Json{{"album_id", (filtered ? "ff" : "fa") + std::to_string(n)},
                                {"album_name", std::string(filtered ? "筛选专辑 " : "甄选专辑 ") + std::to_string(n + 1)},
                                {"singer_name", kSingerNames[n % 3]}, {"album_img", art(b, 80 + n % 10)}, {"publish_year", "2026"},
                                {"style_tag", n % 2 ? "古典 · 交响" : ""}, {"quality_label", "hires"}});
        }
        // A filtered reply says total 0 even when it holds albums, so a reader cannot take that
        // total as the end of the list.
        return KugouOpenApiFake::success(Json{{"list", list}, {"total", filtered ? 0 : 45}});
    });
}

} // namespace kugoufake
