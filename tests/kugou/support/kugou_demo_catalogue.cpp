/*
 * Fills the fake with a fixed set of recommendation, category and curated album replies, and draws
 * the cover pictures those replies point to. Replies that do not depend on the request are
 * registered once as finished JSON; the playlist songs and the curated album search are handlers
 * that compute their answer from the payload. The link between the two public functions is the
 * path "/kugou-art/N.png": cover writes it into the records and installDemoCovers serves it from
 * the image host. Gaps such as empty ids, names and pictures are spread through the records on
 * purpose of showing how a page copes with them.
 */
#include "kugou/support/kugou_demo_catalogue.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <string>

namespace kugoufake {

namespace {

using Json = nlohmann::ordered_json;

// An empty base gives an empty string rather than a path without a host, so the records then
// simply have no picture. The numbers passed in must stay within 1 to 99, the range
// installDemoCovers draws.
std::string cover(const QString &base, int n)
{
    if (base.isEmpty())
        return std::string();
    return QString(base + QStringLiteral("/kugou-art/%1.png").arg(n)).toStdString();
}

// A song of the recommended playlists, with the ids of its album and of a singer the catalogue knows.
Json song(const char *id, const char *name, const char *singer, const QString &base, int n)
{
    Json out{{"song_id", id}, {"song_name", name}, {"singer_name", singer}, {"album_id", "a105"}, {"album_name", "Demo"}, {"album_img", cover(base, n)}};
    const std::string who = singer;
    // Compared as std::string, since == on two C strings would compare addresses. A name outside
    // these three gives "", and the song then has no "singers" key at all, only the plain
    // singer_name.
    const char *singerId = who == "Mira Vale" ? "s501" : who == "林间" ? "s502" : who == "The Quiet Hours" ? "s503" : "";
    if (*singerId)
        out["singers"] = Json::array({Json{{"singer_id", singerId}, {"singer_name", singer}}});
    return out;
}

} // namespace

void installDemoCatalogue(KugouOpenApiFake &fake, const QString &imageBase, const QString &entryText)
{
    const QString &b = imageBase;
    Json banners = Json::array();
    const char *bannerTitles[] = {"夏日 Hi-Res 精选", "晴天（母带版）", "深夜爵士歌单", "城市之光 · 新专辑", "本周推荐歌手", "会员专享"};
    // Titles count from 0 and types from 1. Type 1 carries no resource id; the others run from
    // "b2" to "b6".
    for (int type = 1; type <= 6; ++type)
        banners.push_back(Json{{"title", bannerTitles[type - 1]}, {"pic", cover(b, type)}, {"resource_id", type == 1 ? "" : "b" + std::to_string(type)},
                               {"resource_type", type}, {"intro", ""}});
    // The records differ in what they lack: the third has no picture, the fourth no album id,
    // singer or publish time. The three publish times use three different notations.
    Json hot = Json::array({
        Json{{"album_id", "a101"}, {"album_name", "Blue Sky"}, {"singer_name", "Mira Vale"}, {"album_img", cover(b, 11)}, {"publish_time", "2026-11-28"}, {"quality_label", "hires"}, {"support_quality", Json::array({"flac", "dolby"})}},
        Json{{"album_id", "a102"}, {"album_name", "夜的钢琴"}, {"singer_name", "林间"}, {"album_img", cover(b, 12)}, {"publish_time", "20261105"}, {"quality_label", "dsd"}},
        Json{{"album_id", "a103"}, {"album_name", "Northern Lights"}, {"singer_name", "The Quiet Hours"}, {"album_img", ""}, {"publish_time", "2026.10.02"}},
        Json{{"album_id", ""}, {"album_name", "Untitled Sessions"}, {"singer_name", ""}, {"album_img", cover(b, 14)}},
    });
    Json picks = Json::array();
    const char *pickTitles[] = {"编辑精选 · 今日", "电台时光", "一首好歌", "雨天的歌单", "城市之光", "聆听 Mira Vale", "精选合集", "KUGOU HiFi 之夜"};
    // Only types 2 to 5 name a target, and only odd types have a picture, covers 21, 23, 25 and
    // 27. Type 5 also has no intro. The target of type 4 is the first hot album, and that of type
    // 5 the singer id that song() gives Mira Vale.
    for (int type = 0; type <= 7; ++type)
        picks.push_back(Json{{"title", pickTitles[type]}, {"pic", type % 2 ? cover(b, 20 + type) : ""}, {"intro", type == 5 ? "" : "编辑为你挑选的高品质聆听"},
                             {"resource_id", type == 3 ? "p301" : type == 4 ? "a101" : type == 5 ? "s501" : type == 2 ? "song201" : ""},
                             {"resource_type", type}});
    Json perfection = Json::array({
        Json{{"album_id", "a201"}, {"album_name", "Symphony No. 9"}, {"singer_name", "Aurora Orchestra"}, {"album_img", cover(b, 31)}, {"publish_year", "2025"}, {"quality_label", "master"}, {"intro", "母带级录音，完整呈现交响乐团的层次与空间感。"}},
        Json{{"album_id", "a202"}, {"album_name", "山海"}, {"singer_name", "林间"}, {"album_img", cover(b, 32)}, {"publish_year", "2024"}, {"quality_label", "hires"}},
        Json{{"album_id", "a203"}, {"album_name", "Late Night Tapes"}, {"singer_name", "Mira Vale"}, {"album_img", ""}, {"publish_year", "2026"}, {"quality_label", "dsd"}},
    });
    Json playlists = Json::array();
    const char *names[] = {"Hi-Res 发烧试音", "周末咖啡馆", "深夜爵士", "通勤路上的好歌", "雨天慢歌", "运动节拍"};
    // Ids run from "pl401" to "pl406" with covers 41 to 46. The handler for /playlist/songs below
    // tells them apart by these ids.
    for (int i = 0; i < 6; ++i)
        playlists.push_back(Json{{"playlist_id", "pl" + std::to_string(401 + i)}, {"playlist_name", names[i]},
                                 {"intro", i == 4 ? "" : "精心挑选的高品质歌曲"}, {"pic", cover(b, 41 + i)}});
    fake.answer(QStringLiteral("/recommend/home"),
                KugouOpenApiFake::success(Json{{"banners", banners}, {"hot_albums", hot}, {"editors_picks", picks}, {"perfection_albums", perfection}, {"playlists", playlists}}));

    // Although b is a reference, capturing it by value copies the string, so the handler does not
    // depend on the caller's argument living on.
    fake.handle(QStringLiteral("/playlist/songs"), [b](const Json &payload) {
        // The contains test has to come first: operator[] on a const JSON object must not be used
        // with a missing key. An id that is present but not a string makes get throw.
        const std::string id = payload.contains("playlist_id") ? payload["playlist_id"].get<std::string>() : std::string();
        // Songs "s2" and "s5" have empty names, to show a preview with gaps in it.
        if (id == "pl404") {
            Json songs = Json::array({song("s1", "晴天", "周末乐队", b, 51), song("s2", "", "无名", b, 52), song("s3", "Blue Sky", "Mira Vale", b, 53),
                                      song("s4", "夜曲", "林间", b, 54), song("s5", "", "无名", b, 55), song("s6", "Northern Lights", "The Quiet Hours", b, 56),
                                      song("s7", "Rain", "Mira Vale", b, 57), song("s8", "山海", "林间", b, 58)});
            return KugouOpenApiFake::success(Json{{"songs", songs}});
        }
        if (id == "pl405")
            return KugouOpenApiFake::success(Json{{"songs", Json::array({song("s9", "Slow Rain", "The Quiet Hours", b, 59)})}});
        // Reached for each other id, "pl406" among them, and for a request without one.
        return KugouOpenApiFake::failure(20010, QStringLiteral("歌单不存在"));
    });

    // The reply envelope is written out here and sent through raw. toStdString yields UTF-8, the
    // encoding dump() requires of its strings.
    fake.answer(QStringLiteral("/config/entry_content"),
                KugouOpenApiFake::raw(200, Json{{"error_code", 0}, {"status", 1}, {"error_msg", ""}, {"data", Json{{"content", entryText.toStdString()}}}}.dump().c_str()));

    Json categories = Json::array();
    const char *categoryNames[] = {"流行", "摇滚", "古典", "爵士", "民谣", "电子", "DSD", "Hi-Res"};
    // The ids are JSON numbers here, while the playlists and albums above use strings.
    for (int i = 0; i < 8; ++i)
        categories.push_back(Json{{"category_id", 700 + i}, {"name", categoryNames[i]}, {"pic", cover(b, 70 + i)}});
    fake.answer(QStringLiteral("/category/list"), KugouOpenApiFake::success(Json{{"list", categories}}));

    fake.answer(QStringLiteral("/perfection_album/tags"),
                KugouOpenApiFake::success(Json{{"list", Json::array({Json{{"type_id", "1"}, {"tag_type", "风格"}, {"children", Json::array({Json{{"id", "11"}, {"tag_name", "流行"}}, Json{{"id", "12"}, {"tag_name", "古典"}}})}}})}}));
    // Only "page" is read, so a chosen tag does not change the result. A missing or non-numeric
    // page counts as 1.
    fake.handle(QStringLiteral("/perfection_album/search"), [b](const Json &payload) {
        const int page = payload.contains("page") && payload["page"].is_number() ? payload["page"].get<int>() : 1;
        Json list = Json::array();
        // Pages of 20 out of 45 albums: page 1 holds n 0 to 19, page 2 holds 20 to 39, page 3 only
        // 40 to 44, and page 4 is an empty list. The total stays 45 on each of them.
        for (int i = 0; i < 20 && (page - 1) * 20 + i < 45; ++i) {
            const int n = (page - 1) * 20 + i;
            list.push_back(Json{{"album_id", "fa" + std::to_string(n)}, {"album_name", "甄选专辑 " + std::to_string(n + 1)}, {"singer_name", "Aurora Orchestra"},
                                {"album_img", cover(b, 80 + n % 10)}, {"publish_year", "2026"}});
        }
        return KugouOpenApiFake::success(Json{{"list", list}, {"total", 45}});
    });
}

// Each picture depends on n alone, so repeated runs draw the same set.
void installDemoCovers(KugouOpenApiFake &imageHost)
{
    for (int n = 1; n <= 99; ++n) {
        QImage image(240, 240, QImage::Format_RGB32);
        // 47 has no common factor with 360, so no two of the 99 pictures share a hue. For n = 10
        // the first hue is 470 % 360 = 110 and the second, 140 degrees further, is 250.
        const QColor a = QColor::fromHsv((n * 47) % 360, 150, 190);
        const QColor b = QColor::fromHsv((n * 47 + 140) % 360, 170, 70);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(0, 0, 240, 240);
        fill.setColorAt(0, a);
        fill.setColorAt(1, b);
        // A new QImage has undefined pixels; this fill covers all of them before the translucent
        // shapes are blended on top.
        painter.fillRect(image.rect(), fill);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 40));
        painter.drawEllipse(QPointF(60 + (n * 13) % 120, 70 + (n * 29) % 100), 70, 70);
        painter.setBrush(QColor(0, 0, 0, 50));
        // The bar takes one of five heights, from y = 170 for n % 5 == 0 up to y = 122 for n % 5
        // == 4.
        painter.drawRect(QRectF(0, 170 - (n % 5) * 12, 240, 14));
        // Painting has to be finished before the image is read for saving.
        painter.end();
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        imageHost.picture(QStringLiteral("/kugou-art/%1.png").arg(n), buffer.data());
    }
}

} // namespace kugoufake
