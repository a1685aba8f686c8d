#include "applemusic/data/models/apple_music_playback_state.h"
#include "data/models/current_playlist_response.h"
#include "data/models/music_list_page.h"
#include "data/models/music_model.h"
#include "data/models/now_playing_snapshot.h"
#include "data/models/third_party_music_info.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

#include <functional>
#include <limits>

using Json = nlohmann::ordered_json;

namespace {

// -1 stands for an unknown time in the table.
constexpr qint64 kUnknownTime = -1;

// One reader of a time: the record read from a reply holding the value, and the time it kept.
struct TimeReader {
    const char *name;
    // The strict song readers refuse a text where a number belongs: the whole record fails.
    bool readsText;
    std::function<qint64(const Json &value)> read;
};

// Readers whose record keeps 0 for a time it did not get.
qint64 orUnknown(qint64 ms) { return ms == 0 ? kUnknownTime : ms; }
qint64 orUnknown(std::optional<qint64> ms) { return ms.value_or(kUnknownTime); }

qint64 directSongDuration(const Json &value)
{
    const QByteArray text = QByteArray::fromStdString(Json{{"data", Json::array({Json{{"name", "n"}, {"duration", value}}})}}.dump());
    const MusicListPage page = MusicListPage::read(text.constData(), text.constData() + text.size());
    return page.songs.size() == 1 ? orUnknown(page.songs.front().duration()) : -2;
}

const QList<TimeReader> &timeReaders()
{
    static const QList<TimeReader> readers{
        {"now playing position", true,
         [](const Json &v) { return orUnknown(NowPlayingSnapshot::fromJson(Json{{"playback", {{"positionMs", v}}}}, 0, 0, QString()).positionMs); }},
        {"now playing duration", true,
         [](const Json &v) { return orUnknown(NowPlayingSnapshot::fromJson(Json{{"duration", v}}, 0, 0, QString()).durationMs); }},
        {"song duration", false, [](const Json &v) { return orUnknown(MusicModel::fromJson(Json{{"name", "n"}, {"duration", v}}).duration()); }},
        {"song position", false,
         [](const Json &v) { return orUnknown(MusicModel::fromJson(Json{{"name", "n"}, {"playPosition", v}}).playPosition()); }},
        {"song list duration", false, &directSongDuration},
        {"queue duration", true, [](const Json &v) { return orUnknown(CurrentPlaylistItem::fromJson(Json{{"durationMs", v}}).duration()); }},
        {"queue position", true, [](const Json &v) { return orUnknown(CurrentPlaylistItem::fromJson(Json{{"playPosition", v}}).playPosition()); }},
        {"app track duration", true, [](const Json &v) { return orUnknown(ThirdPartyMusicInfo::fromJson(Json{{"duration", v}}).durationMs); }},
        {"app track trial end", true, [](const Json &v) { return orUnknown(ThirdPartyMusicInfo::fromJson(Json{{"trialEndMs", v}}).trialEndMs); }},
        {"apple playback position", true, [](const Json &v) { return orUnknown(AppleMusicPlaybackState::fromJson(Json{{"positionMs", v}}).positionMs); }},
        {"apple playback duration", true, [](const Json &v) { return orUnknown(AppleMusicPlaybackState::fromJson(Json{{"durationMs", v}}).durationMs); }},
    };
    return readers;
}

} // namespace

// Every reader of the player's and the apps' times keeps a time in the sane range and reads one
// outside it as unknown, so no elapsed-time sum downstream meets an absurd value.
class ModelsPeerTimesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void timesOutOfRangeAreUnknown_data()
    {
        QTest::addColumn<int>("reader");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("ms");
        struct Case {
            const char *name;
            const char *value;
            qint64 ms;
            bool text;
        };
        const Case cases[] = {
            {"normal", "245000", 245000, false},
            {"a week", "604800000", 604800000, false},
            {"negative", "-5000", kUnknownTime, false},
            {"2^63-1", "9223372036854775807", kUnknownTime, false},
            {"past a week", "604800001", kUnknownTime, false},
            {"1e308", "1e308", kUnknownTime, false},
            {"NaN text", R"("NaN")", kUnknownTime, true},
            {"Infinity text", R"("-Infinity")", kUnknownTime, true},
            {"huge text", R"("9223372036854775807")", kUnknownTime, true},
        };
        for (int r = 0; r < timeReaders().size(); ++r) {
            for (const Case &c : cases) {
                if (c.text && !timeReaders().at(r).readsText)
                    continue;
                QTest::addRow("%s: %s", timeReaders().at(r).name, c.name) << r << QByteArray(c.value) << c.ms;
            }
        }
    }
    void timesOutOfRangeAreUnknown()
    {
        QFETCH(int, reader);
        QFETCH(QByteArray, value);
        QFETCH(qint64, ms);
        QCOMPARE(timeReaders().at(reader).read(Json::parse(value.toStdString())), ms);
    }

    // A record built in code may still hold an absurd duration: the list shows it as unknown.
    void formattedDurationOfAnAbsurdTime()
    {
        const auto withDuration = [](qint64 ms) {
            return MusicModel::Builder(QStringLiteral("n"), QStringLiteral("/p")).set(MusicModel::Int::duration, ms).build();
        };
        QCOMPARE(withDuration(-5000).formattedDuration(), QStringLiteral("--:--"));
        QCOMPARE(withDuration(std::numeric_limits<qint64>::max()).formattedDuration(), QStringLiteral("--:--"));
        QCOMPARE(withDuration(245000).formattedDuration(), QStringLiteral("04:05"));
        ThirdPartyMusicInfo info;
        info.durationMs = std::numeric_limits<qint64>::max();
        QVERIFY(!info.formattedDuration());
    }
};
VH_TEST_CLASS(ModelsPeerTimesTest)

#include "models_peer_times_test.moc"
