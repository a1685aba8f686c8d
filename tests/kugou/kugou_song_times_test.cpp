/*
 * Runs the same duration values through five song readers and checks that a plausible time is kept
 * while a negative, oversized or non-numeric one becomes 0. The data slot pairs each reader with
 * each value, and the test slot builds a small song around the value and calls the reader by its
 * index.
 */
#include "kugoumusic/data/services/kugou_catalogue_parsers.h"
#include "kugoumusic/data/services/kugou_music_home_service.h"

#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

#include <functional>

using Json = nlohmann::ordered_json;

namespace {

// The duration each song reader keeps for a value; 0 is the readers' "none".
const QList<std::pair<const char *, std::function<qint64(const Json &)>>> &songDurationReaders()
{
    using namespace KugouCatalogueParsers;
    // Wrapping each parser in a function that returns only the duration gives them one signature,
    // though their song types may differ. A new reader is covered by adding a line here.
    static const QList<std::pair<const char *, std::function<qint64(const Json &)>>> readers{
        {"category song", [](const Json &song) { return _parseCategorySong(song).duration; }},
        {"playlist song", [](const Json &song) { return _parsePlaylistSong(song).duration; }},
        {"search song", [](const Json &song) { return _parseSearchSong(song).duration; }},
        {"recent song", [](const Json &song) { return _parseMineRecentSong(song).duration; }},
        {"favourite song", [](const Json &song) { return KugouMusicHomeService::_parseFavoriteSong(song).duration; }},
    };
    return readers;
}

} // namespace

// Kugou's song readers keep a duration only in the sane range of a time.
class KugouSongTimesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void songDurations_data()
    {
        QTest::addColumn<int>("reader");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("duration");
        // The values are JSON source text, so the quoted ones arrive as strings and the others as
        // numbers. 9223372036854775807 is the largest qint64, and 1e308 fits a double but no
        // 64-bit integer.
        const std::pair<const char *, qint64> cases[] = {
            {"245", 245},
            {"245000", 245000},
            {"-5000", 0},
            {"9223372036854775807", 0},
            {"1e308", 0},
            {R"("NaN")", 0},
            {R"("9223372036854775807")", 0},
        };
        for (int r = 0; r < songDurationReaders().size(); ++r)
            for (const auto &[value, duration] : cases)
                QTest::addRow("%s: %s", songDurationReaders().at(r).first, value) << r << QByteArray(value) << duration;
    }
    void songDurations()
    {
        QFETCH(int, reader);
        QFETCH(QByteArray, value);
        QFETCH(qint64, duration);
        // Parsing keeps the value's JSON type. Each case must be valid JSON, or parse throws
        // before the reader is called.
        const Json song{{"song_name", "So What"}, {"song_id", "32041"}, {"duration", Json::parse(value.toStdString())}};
        QCOMPARE(songDurationReaders().at(reader).second(song), duration);
    }
};
VH_TEST_CLASS(KugouSongTimesTest)

#include "kugou_song_times_test.moc"
