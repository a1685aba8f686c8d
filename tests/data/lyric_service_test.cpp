/*
 * Tests the lyric service in two ways. Tables check its pure rules directly: cleaning song names,
 * judging a reply's state, parsing LRC text and building the Kugou HiFi fallback query. The
 * remaining tests load lyrics through DeviceClients from a simulated player that lives for the
 * whole class, and count the requests it received. Since that simulator is shared, its request log
 * and scripted lyrics are cleared before every test function and data row.
 */
#include "data/services/device_clients.h"
#include "data/services/lyric_service.h"

#include "device_simulator.h"
#include "sim_lyrics_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

// These types are used as table columns, which needs them known to Qt's meta-type system. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(LyricLoadState)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {
const QString kHost = QStringLiteral("127.0.34.1");
}

// The lyric service: its name, state and LRC rules as tables, and the Kugou HiFi second request
// against the simulated player.
class LyricServiceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;

    // Runs one load to its end and returns the result. The lambda takes its data as parameters and
    // captures nothing, because captures live in the lambda object and not in the coroutine's
    // frame.
    LyricLoadResult load(const LyricService::Query &query)
    {
        LyricLoadResult out;
        VH_RUN_CORO([](LyricService::Query q, LyricLoadResult *result) -> QCoro::Task<> {
            *result = co_await LyricService::loadLyricForSong(DeviceClients::instance().lyrics(), std::move(q));
        }(query, &out));
        return out;
    }
    // Counts the requests since the log was last cleared, which shows whether a second request was
    // made.
    int lyricRequests() const { return int(m_sim->requests(QStringLiteral("/music/getLyrics/v2/json")).size()); }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        config.songs = 8;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        // Points the shared HTTP client at the simulator, so the service under test needs no
        // special set-up.
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo::fromAddress(kHost, QStringLiteral("Den")));
    }
    void cleanupTestCase()
    {
        // The client forgets the device before the simulator goes away, so nothing is left
        // pointing at a stopped server.
        DeviceClients::instance().http().clearMdnsDevice();
        m_sim.reset();
    }
    void init()
    {
        m_sim->http().clearRequests();
        m_sim->lyrics().lyricScripts.clear();
        m_sim->lyrics().extraLyrics.clear();
    }

    void cleanSongName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The folder goes first, then the track number with its separator, then the extension in
        // either case.
        QTest::newRow("path, number, extension") << "/music/03 - Song.FLAC" << "Song";
        QTest::newRow("dot after number") << "2.Intro" << "Intro";
        // Only short numbers count as track numbers. A title that begins with a year has to
        // survive whole.
        QTest::newRow("four digits are a title") << "1999 - Party" << "1999 - Party";
        QTest::newRow("windows path") << "C:\\a\\b.dsf" << "b";
        QTest::newRow("ideographic comma") << "04、歌.ape" << "歌";
    }
    void cleanSongName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(LyricService::_cleanSongName(name), expected);
    }

    void loadState_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<LyricLoadState>("expected");
        QTest::newRow("202") << R"({"code":202})" << LyricLoadState::loading;
        QTest::newRow("404 as text") << R"({"code":"404"})" << LyricLoadState::notFound;
        QTest::newRow("pending with blanks") << R"({"status":" Pending "})" << LyricLoadState::loading;
        // Together with the next row this fixes the order of precedence: hasData set to true wins
        // over the status text, and the status text wins over the code.
        QTest::newRow("status error beats code") << R"({"status":"error","code":202})" << LyricLoadState::error;
        QTest::newRow("hasData beats not_found") << R"({"hasData":true,"status":"not_found"})" << LyricLoadState::ready;
        // A successful code alone is not enough: without hasData the reply counts as an error.
        QTest::newRow("code 200 without lyrics") << R"({"code":200})" << LyricLoadState::error;
        QTest::newRow("hasData as text is not true") << R"({"hasData":"true"})" << LyricLoadState::error;
        QTest::newRow("no reply") << "" << LyricLoadState::error;
    }
    void loadState()
    {
        QFETCH(QString, reply);
        QFETCH(LyricLoadState, expected);
        // An empty cell stands for a missing reply. It must not reach Json::parse, which throws on
        // empty text.
        const std::optional<Json> json = reply.isEmpty() ? std::nullopt : std::optional<Json>(Json::parse(reply.toStdString()));
        QCOMPARE(LyricService::_resolveLoadState(json), expected);
    }

    void lrcLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QList<qint64>>("times");
        QTest::addColumn<QString>("text");
        // The fraction is scaled by its number of digits: .5 is 500 ms here, .25 is 250 ms and
        // .123 is 123 ms.
        QTest::newRow("tenths") << "[0:05.5]a" << QList<qint64>{5500} << "a";
        QTest::newRow("no fraction") << "[01:02]b" << QList<qint64>{62000} << "b";
        QTest::newRow("milliseconds") << "[01:02.123]c" << QList<qint64>{62123} << "c";
        QTest::newRow("hundredths") << "[00:01.25]x" << QList<qint64>{1250} << "x";
        // Seconds are not limited to 59, so 75 seconds simply become 75000 ms.
        QTest::newRow("seconds above 59") << "[00:75.00]late" << QList<qint64>{75000} << "late";
        // A time tag of the wrong form makes the line yield nothing, which the empty list of times
        // stands for.
        QTest::newRow("four fraction digits") << "[01:02.1234]d" << QList<qint64>{} << "";
        QTest::newRow("colon fraction") << "[01:02:34]e" << QList<qint64>{} << "";
        QTest::newRow("empty timed line") << "[00:03.00]" << QList<qint64>{3000} << "";
        // Leading tags share the text after the last one; a tag inside the text stays text.
        QTest::newRow("compressed tags") << "[00:12.00][01:30.00]chorus" << QList<qint64>{12000, 90000} << "chorus";
        QTest::newRow("two leading tags") << "[00:01.00][00:05.00]la" << QList<qint64>{1000, 5000} << "la";
        QTest::newRow("tag inside text") << "[00:01.00]la [00:05.00] la" << QList<qint64>{1000} << "la [00:05.00] la";
    }
    void lrcLines()
    {
        QFETCH(QString, line);
        QFETCH(QList<qint64>, times);
        QFETCH(QString, text);
        const LyricModel model = LyricService::_parseLrcContent(line);
        // The sizes are compared first so that at(i) stays in range below. One source line gives
        // one model line per leading tag, each with the same text.
        QCOMPARE(model.lines.size(), times.size());
        for (int i = 0; i < times.size(); ++i) {
            QCOMPARE(model.lines.at(i).timeMs, times.at(i));
            QCOMPARE(model.lines.at(i).text, text);
        }
    }

    void lrcHeadersAndOrder()
    {
        // A time tag counts only at the start of a line, so the x in front rules it out.
        QVERIFY(LyricService::_parseLrcContent(QStringLiteral("x[00:01.00]f\nplain text")).lines.isEmpty());
        // The au tag wins over by, whichever comes first in the file.
        QCOMPARE(LyricService::_parseLrcContent(QStringLiteral("[by:Anna]\n[au:Ben]\n[00:01]a")).lyricist, QStringLiteral("Ben"));
        QCOMPARE(LyricService::_parseLrcContent(QStringLiteral("[au:Ben]\n[by:Anna]\n[00:01]a")).lyricist, QStringLiteral("Ben"));
        // A by value with this marker is not taken as a lyricist.
        QVERIFY(!LyricService::_parseLrcContent(QStringLiteral("[by:VLM_AI_INFO::gen]\n[00:01]a")).lyricist);
        // A header without its closing bracket is ignored, while the timed line after it is still
        // valid input.
        const LyricModel noBracket = LyricService::_parseLrcContent(QStringLiteral("[co:Chen\n[00:01]a"));
        QVERIFY(!noBracket.composer);
        QCOMPARE(LyricService::_parseLrcContent(QStringLiteral("[co:Chen Lu]\n[00:01]a")).composer, QStringLiteral("Chen Lu"));
        QVERIFY(LyricService::_parseLrcContent(QStringLiteral("[ti:T]\n[ar:A]\n[offset:500]\n")).lines.isEmpty());
        const LyricModel multi = LyricService::_parseLrcContent(devicesim::SimLyrics::lrcFixture(QStringLiteral("multiTag")));
        QList<qint64> times;
        for (const LyricLine &l : multi.lines)
            times.append(l.timeMs);
        // Lines with several tags are spread out and end up in ascending order of time.
        QCOMPARE(times, (QList<qint64>{1000, 5000, 20000, 30000}));
        QCOMPARE(multi.lines.at(3).text, QStringLiteral("Chorus"));
        // A long text must come through complete, without a cap on the number of lines.
        QCOMPARE(LyricService::_parseLrcContent(devicesim::SimLyrics::lrcFixture(QStringLiteral("long"))).lines.size(), 2000);
    }

    void fallbackQuery_data()
    {
        QTest::addColumn<QString>("musicPath");
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("songId");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<std::optional<qint64>>("trackId");
        QTest::addColumn<QString>("expectedPath");  // empty: no fallback
        // The fallback path is made of external_, the platform, a colon and the song id.
        const QString ext = QStringLiteral("external_com.velmora.kugouhifi:kg123");
        // The path already has the fallback form, with or without a track suffix, so asking again
        // would only repeat the first request.
        QTest::newRow("asked already") << ext + "#track=2" << "" << "kg123" << "com.velmora.kugouhifi" << std::optional<qint64>() << "";
        // The platform is compared without regard to blanks or letter case, and the path is built
        // from the normalised form.
        QTest::newRow("file path") << "/storage/a.flac" << "" << "kg123" << " com.velmora.KugouHifi " << std::optional<qint64>() << ext;
        // A bare id is used only when the platform matches. In the next row the remote id names
        // the app itself, so it is accepted despite the other platform.
        QTest::newRow("another platform, bare id") << "/storage/a.flac" << "" << "123" << "com.other" << std::optional<qint64>() << "";
        QTest::newRow("another platform, id in the remote id")
            << "/storage/a.flac" << "external_com.velmora.kugouhifi:77" << "" << "com.other" << std::optional<qint64>()
            << "external_com.velmora.kugouhifi:77";
        // The id may also come from the song_id parameter of a stream address.
        QTest::newRow("query parameter") << "https://x/play?song_id=kg9" << "" << "" << "com.velmora.kugouhifi" << std::optional<qint64>()
                                         << "external_com.velmora.kugouhifi:kg9";
    }
    void fallbackQuery()
    {
        QFETCH(QString, musicPath);
        QFETCH(QString, remote);
        QFETCH(QString, songId);
        QFETCH(QString, platform);
        QFETCH(std::optional<qint64>, trackId);
        QFETCH(QString, expectedPath);
        const std::optional<LyricService::FallbackQuery> f = LyricService::_buildKugouHifiFallbackQuery(musicPath, remote, songId, platform, trackId);
        // No fallback is shown as an empty string, so one column covers both outcomes. When there
        // is one, path and remote id are the same.
        QCOMPARE(f ? f->musicPath : QString(), expectedPath);
        if (f)
            QCOMPARE(f->remoteSourceId, expectedPath);
    }

    void loadsFromThePlayer()
    {
        const devicesim::SimSong &song = m_sim->library().songs().at(2);
        LyricService::Query q;
        // The name is given as a numbered file path on purpose: the title that reaches the player
        // further down has to be the cleaned one.
        q.songName = QStringLiteral("/x/01 - ") + song.title + QStringLiteral(".flac");
        q.musicPath = song.path;
        const LyricLoadResult ok = load(q);
        QCOMPARE(ok.state, LyricLoadState::ready);
        QVERIFY(ok.lyric && !ok.lyric->lines.isEmpty());
        QCOMPARE(ok.fetchSource, QStringLiteral("local"));
        QCOMPARE(m_sim->requests(QStringLiteral("/music/getLyrics/v2/json")).last().queryValue(QStringLiteral("title")), song.title);

        // hasData with an empty text: ready without a lyric; header tags only: error.
        m_sim->lyrics().lyricScripts[QString()] = {Json::parse(R"({"hasData":true,"lyrics":""})"),
                                                    Json::parse(R"({"hasData":true,"lyrics":"[ti:x]\n[ar:y]"})"), Json()};
        // The scripted replies are used up in order, one per load: an empty text, header tags
        // only, then no answer.
        const LyricLoadResult empty = load(q);
        QCOMPARE(empty.state, LyricLoadState::ready);
        QVERIFY(!empty.lyric);
        QCOMPARE(load(q).state, LyricLoadState::error);
        QCOMPARE(load(q).state, LyricLoadState::error);  // no answer at all
        // A query with no field filled in ends as an error and not as a crash or an endless wait.
        QCOMPARE(load(LyricService::Query()).state, LyricLoadState::error);
    }

    // A Kugou HiFi track first asked under its file path is asked once more under the app's path.
    void kugouHifiSecondRequest()
    {
        const QString ext = QStringLiteral("external_com.velmora.kugouhifi:kg123");
        // The lyrics exist only under the app's path, so the first request, made with the file
        // path, cannot find them.
        m_sim->lyrics().extraLyrics.insert(ext, {devicesim::SimLyrics::lrcFixture(QStringLiteral("credits")), QStringLiteral("network")});
        LyricService::Query q;
        q.songName = QStringLiteral("Harbour Lights");
        q.musicPath = QStringLiteral("/storage/a.flac");
        q.songId = QStringLiteral("kg123");
        q.sourcePlatform = QStringLiteral("com.velmora.kugouhifi");
        const LyricLoadResult found = load(q);
        QCOMPARE(found.state, LyricLoadState::ready);
        QCOMPARE(found.lyric->lyricist, QStringLiteral("Ben Ode"));
        QCOMPARE(lyricRequests(), 2);
        const devicesim::RecordedRequest second = m_sim->requests(QStringLiteral("/music/getLyrics/v2/json")).last();
        // The second request replaces both the path and the remote id but keeps the song id of the
        // original query.
        QCOMPARE(second.queryValue(QStringLiteral("music_path")), ext);
        QCOMPARE(second.queryValue(QStringLiteral("remote_source_id")), ext);
        QCOMPARE(second.queryValue(QStringLiteral("song_id")), QStringLiteral("kg123"));

        // Not found twice: never a third request; a missing reply: no second one.
        m_sim->http().clearRequests();
        // Without the extra lyrics both requests come back empty-handed, and the result is the
        // not-found state and not an error.
        m_sim->lyrics().extraLyrics.clear();
        QCOMPARE(load(q).state, LyricLoadState::notFound);
        QCOMPARE(lyricRequests(), 2);
        m_sim->http().clearRequests();
        // The second request follows only on an answer that says not found. When the reply is
        // missing, the load ends after one request.
        m_sim->lyrics().lyricScripts[QString()] = {Json()};
        QCOMPARE(load(q).state, LyricLoadState::error);
        QCOMPARE(lyricRequests(), 1);
    }
};

VH_TEST_CLASS(LyricServiceTest)
#include "lyric_service_test.moc"
