/*
 * Serves generated lists of collected albums, followed singers and recently played songs. The two
 * favourite lists are cut into pages by the request's page and size, while the history comes whole
 * in one reply. Each record is derived from its index n alone, with remainders deciding which
 * fields are blank, so a record looks the same whatever page size is asked for. The path
 * /favorite/album/list is also registered by installDetailPageRoutes, with a different reply.
 */
#include "kugou/support/kugou_mine_list_fixtures.h"

namespace kugoufake {

namespace {

using Json = nlohmann::ordered_json;

std::string picture(const QString &base, int n)
{
    if (base.isEmpty())
        return std::string();
    return QString(base + QStringLiteral("/kugou-art/%1.png").arg(n)).toStdString();
}

// value() falls back only when the key is missing; a page or size of the wrong type, such as a
// string, makes it throw. Zero and negative numbers are raised to 1.
int pageOf(const Json &payload) { return qMax(1, payload.value("page", 1)); }
int sizeOf(const Json &payload, int fallback) { return qMax(1, payload.value("size", fallback)); }

// Both arrays are indexed with n % 6, so their length and that divisor have to change together.
// The empty entries yield records without a quality or a singer.
const char *const kQualities[] = {"super_master", "HIRES", "flac", "master_tape", "dsd", ""};
const char *const kSingers[] = {"Mira Vale", "Aurora Orchestra", "林间乐队", "", "North Harbor", "周末合唱团"};

} // namespace

void installMineListRoutes(KugouOpenApiFake &fake, const QString &artBase)
{
    const QString b = artBase;
    fake.handle(QStringLiteral("/favorite/album/list"), [b](const Json &payload) {
        const int page = pageOf(payload), size = sizeOf(payload, 40);
        Json list = Json::array();
        // With the default size of 40, page 2 holds the last five albums.
        for (int n = (page - 1) * size; n < page * size && n < 45; ++n)
            list.push_back(Json{{"album_id", "ma" + std::to_string(n + 1)},
                                {"album_name", "收藏专辑 " + std::to_string(n + 1)},
                                {"album_img", picture(b, 1 + (n * 7) % 99)},
                                {"singer_name", kSingers[n % 6]},
                                {"quality_label", kQualities[n % 6]},
                                {"song_count", n % 5 == 0 ? 0 : 8 + n % 9},
                                {"album_extra_id", "mae" + std::to_string(n + 1)}});
        return KugouOpenApiFake::success(Json{{"total", 45}, {"list", list}});
    });
    fake.handle(QStringLiteral("/favorite/singer/list"), [b](const Json &payload) {
        const int page = pageOf(payload), size = sizeOf(payload, 50);
        static const char *const names[] = {"Mira Vale", "周杰伦", "Aurora", "林间听雨", "Nova", "王菲", "North Harbor", "陈奕迅"};
        Json list = Json::array();
        // With the default size of 50 the pages hold 50, 50 and 20 singers. The first eight names
        // are bare and later ones get their number appended, so all 120 differ. Each fourth singer
        // has no picture.
        for (int n = (page - 1) * size; n < page * size && n < 120; ++n)
            list.push_back(Json{{"singer_id", "ms" + std::to_string(n + 1)},
                                {"singer_name", std::string(names[n % 8]) + (n < 8 ? "" : " " + std::to_string(n + 1))},
                                {"singer_img", n % 4 == 3 ? std::string() : picture(b, 1 + (n * 11) % 99)}});
        return KugouOpenApiFake::success(Json{{"total", 120}, {"list", list}});
    });
    fake.handle(QStringLiteral("/playhistory/get"), [b](const Json &) {
        Json songs = Json::array();
        // Album name and id are blank together for each third song. At n = 3 the singer and the
        // quality are blank too, which makes it the barest record. operate_time falls by 60 per
        // song, so the list runs from newest to oldest.
        for (int n = 0; n < 36; ++n)
            songs.push_back(Json{{"song_id", std::to_string(7100 + n)},
                                 {"song_name", "最近播放 " + std::to_string(n + 1)},
                                 {"singer_name", kSingers[n % 6]},
                                 {"album_name", n % 3 == 0 ? std::string() : "专辑 " + std::to_string(n % 7 + 1)},
                                 {"album_id", n % 3 == 0 ? std::string() : "ra" + std::to_string(n % 7 + 1)},
                                 {"album_img", picture(b, 1 + (n * 5) % 99)},
                                 {"quality_label", kQualities[(n + 2) % 6]},
                                 {"duration", 180 + n},
                                 {"operate_time", 1780000000 - n * 60}});
        return KugouOpenApiFake::success(Json{{"songs", songs}, {"has_more", false}, {"bp", ""}});
    });
}

} // namespace kugoufake
