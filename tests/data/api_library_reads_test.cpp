/*
 * Drives the plain library reads of the shared DeviceClients against an in-process device
 * simulator and compares both ends: the query the simulator recorded and the result the caller
 * got. The data-driven tests go through small coroutine wrappers that turn a reply or an exception
 * into a number or a short string, so one row can state the expected result. The simulator and the
 * client singleton live for the whole run, and init() resets faults, recorded requests and the
 * chosen device before every row. A test may therefore leave a fault set or the device cleared,
 * but it must not rely on requests made by an earlier row.
 */
#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_library_routes.h"
#include "sim_music_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;
using devicesim::Fault;

namespace {

// A loopback address of this test's own, used both as the simulator's listening address and as the
// device address given to the client, so the two must stay equal.
const QString kHost = QStringLiteral("127.0.0.171");

// Keeps the order in which the keys were sent and keeps repeated keys, so comparing the list
// checks order, spelling and count together.
QStringList queryKeys(const devicesim::RecordedRequest &r)
{
    QStringList keys;
    for (const auto &item : r.query.queryItems(QUrl::FullyDecoded))
        keys.append(item.first);
    return keys;
}

// Works on a copy, so a Fault shared by several rows keeps its own count. With one use left, the
// fault answers the next request to its path and a later request gets the simulator's normal
// reply.
Fault once(Fault fault)
{
    fault.remaining = 1;
    return fault;
}

} // namespace

// QFETCH and addColumn store values in a QVariant, which needs these types declared to the
// meta-type system. The macro specialises a Qt template, so it has to stand at global scope,
// outside the anonymous namespace and before the first use.
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(std::optional<QString>)

// The plain library reads against the simulator: what each one asks, and what its failures become.
class ApiLibraryReadsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // The process-wide client, not a private one: device settings made here outlive this class
    // unless they are cleared.
    DeviceClients &api = DeviceClients::instance();

    // Gives a default-constructed record when nothing reached the path, so a read that sent
    // nothing shows up as a failed key comparison instead of an access to an empty list.
    devicesim::RecordedRequest lastRequest(const QString &path)
    {
        const auto requests = m_sim->requests(path);
        return requests.isEmpty() ? devicesim::RecordedRequest() : requests.last();
    }

    // Runs one read by name; the result's code, or -2 when it raised.
    QCoro::Task<qint64> runRead(QString name)
    {
        // The names are the data tags of readsAskTheDevice and the "read" column of
        // failuresBecomeTheFailureReply. Renaming a row means renaming its branch here too.
        if (name == QLatin1String("collect list, no page size"))
            co_return (co_await api.library().getCollectList(QStringLiteral("singleSong"), 0, 0)).code;
        // Passes an explicit 0 where the branch above leaves the argument out. Both rows expect
        // the same query without pageSize, so 0 counts as "not given".
        if (name == QLatin1String("collect list, page size 0"))
            co_return (co_await api.library().getCollectList(QStringLiteral("singleSong"), 0, 0, 0)).code;
        if (name == QLatin1String("collect list, page size 50"))
            co_return (co_await api.library().getCollectList(QStringLiteral("singleSong"), 1, 0, 50)).code;
        if (name == QLatin1String("collect albums"))
            co_return (co_await api.library().getCollectAlbums(0, 2)).code;
        // Artist, album and genre are taken from the first simulated song, so each of these reads
        // asks for something the library really holds.
        if (name == QLatin1String("artist songs"))
            co_return (co_await api.library().getArtistMusicList(m_sim->library().songs().first().artist, 0)).code;
        if (name == QLatin1String("album songs"))
            co_return (co_await api.library().getAlbumMusicList(m_sim->library().songs().first().album, 0)).code;
        if (name == QLatin1String("genre songs"))
            co_return (co_await api.library().getGenreCategoryMusicList(m_sim->library().songs().first().genre, 0)).code;
        if (name == QLatin1String("overview"))
            co_return (co_await api.library().getMusicLibraryOverview()).code;
        // This reply's code is optional. A missing one becomes -3, which differs from the failure
        // reply's -1 and from the -2 below, so a failed comparison tells which case occurred.
        if (name == QLatin1String("playlists"))
            co_return (co_await api.library().getPlaylistList()).code.value_or(-3);
        if (name == QLatin1String("playlist details"))
            co_return (co_await api.library().getPlaylistDetails(1, QStringLiteral("Road trip"))).code;
        if (name == QLatin1String("recently collected"))
            co_return (co_await api.library().getRecentlyCollected(QString(), 0, 10)).code;
        if (name == QLatin1String("recently collected artists"))
            co_return (co_await api.library().getRecentlyCollectedArtists(std::nullopt, 10)).code;
        // Reached when the name matches no branch. The rows expect 1 or -1, so a misspelt name
        // fails the comparison instead of passing unnoticed.
        co_return -2;
    }
    // Hands the result out through a reference, since the test slot needs it after the coroutine
    // has ended. The variable must outlive the run, which holds for the callers here because they
    // pass a local of the slot that waits.
    QCoro::Task<> runReadInto(QString name, qint64 &code) { code = co_await runRead(name); }

    // Turns the result into "kind:detail": the number of recent records on success, the HTTP
    // status for the two client exceptions, or the message text for anything else. A summary with
    // ten records gives "ok:10".
    QCoro::Task<> homeSummaryInto(int limit, QString &outcome)
    {
        // Handlers are tried from top to bottom, so std::exception has to stay last. Placed
        // earlier, it would take every exception derived from it and the kinds could no longer be
        // told apart.
        try {
            const MusicHomeSummary summary = co_await api.library().getMusicHomeSummary(std::nullopt, limit);
            outcome = QStringLiteral("ok:") + QString::number(summary.recentPlayed.size());
        } catch (const MusicHomeSummaryUnsupportedException &e) {
            outcome = QStringLiteral("unsupported:") + (e.statusCode() ? QString::number(*e.statusCode()) : QStringLiteral("none"));
        } catch (const ApiClientError &e) {
            outcome = QStringLiteral("client:") + QString::number(e.statusCode().value_or(0));
        } catch (const std::exception &e) {
            outcome = QStringLiteral("other:") + QString::fromUtf8(e.what());
        }
    }

    // Same idea as homeSummaryInto, but only HttpException is turned into text. Another exception
    // type leaves the coroutine and is not recorded as an outcome.
    QCoro::Task<> recentPlayedInto(int limit, std::optional<QString> cursor, QString &outcome)
    {
        try {
            const RecentPlayedPage page = co_await api.library().getRecentlyPlayedPage(limit, std::nullopt, cursor);
            outcome = QStringLiteral("ok:") + QString::number(page.records.size());
        } catch (const HttpException &e) {
            outcome = e.message();
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        // Other expectations build on this count: a limit of 100 in recentlyPlayed yields "ok:60",
        // and the home summary needs at least 20 songs to fill its largest page.
        config.songs = 60;
        config.features = {QStringLiteral("httpMusicHomeSummaryV1")};
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*m_sim);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        // The only playlist, with id 1 and the song at index 2. The playlist rows ask for this id
        // and name, and listsCarryTheLibraryBody expects exactly one list holding exactly this
        // path.
        m_sim->libraryState().playlists.append({1, QStringLiteral("Road trip"), {m_sim->library().songs().at(2).path}});
    }

    void cleanupTestCase()
    {
        // The client outlives this class, so it is made to forget the device before the simulator
        // behind that address is destroyed.
        api.http().clearMdnsDevice();
        m_sim.reset();
    }

    // Qt Test calls this before every data row, not only before each test function. Setting the
    // device again is needed because failureReplyTextsBody clears it, and an empty request list
    // lets recentlyPlayed count exactly.
    void init()
    {
        m_sim->http().clearFaults();
        m_sim->http().clearRequests();
        api.http().clearBonsoirDevice();
        api.http().setMdnsDevice(ServiceInfo::fromAddress(kHost, QStringLiteral("sim")));
    }

    // Each read's path and keys in the order sent, and a success from the simulator.
    void readsAskTheDevice_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<qint64>("code");
        // Keys are compared with their case and in order, so the differences between endpoints are
        // deliberate expectations: the artist read sends "pageSize" while the album read sends
        // "pagesize", and "ip" comes first in some queries and last in others.
        const QString collect = QStringLiteral("/music/collect_list");
        QTest::newRow("collect list, no page size") << collect << QStringList{"ip", "detailInfo", "page", "type"} << qint64(1);
        QTest::newRow("collect list, page size 0") << collect << QStringList{"ip", "detailInfo", "page", "type"} << qint64(1);
        QTest::newRow("collect list, page size 50") << collect << QStringList{"ip", "detailInfo", "page", "pageSize", "type"} << qint64(1);
        QTest::newRow("collect albums") << QStringLiteral("/music/collect_lbums") << QStringList{"ip", "type", "page"} << qint64(1);
        QTest::newRow("artist songs") << QStringLiteral("/music/artistsagg/artist") << QStringList{"artistname", "page", "pageSize", "ip"}
                                      << qint64(1);
        QTest::newRow("album songs") << QStringLiteral("/music/artistsagg/album") << QStringList{"albumname", "page", "pagesize", "ip"}
                                     << qint64(1);
        QTest::newRow("genre songs") << QStringLiteral("/music/genrecategory/categorymusiclist")
                                     << QStringList{"jsonKey", "page", "pageSize", "ip"} << qint64(1);
        QTest::newRow("overview") << QStringLiteral("/music/library_overview") << QStringList{"ip", "limit"} << qint64(1);
        QTest::newRow("playlists") << QStringLiteral("/music/all/playlists") << QStringList{"ip"} << qint64(1);
        QTest::newRow("playlist details") << QStringLiteral("/music/all/playlists/details")
                                          << QStringList{"ip", "playListId", "playListName", "page"} << qint64(1);
        QTest::newRow("recently collected") << QStringLiteral("/music/recently_collected") << QStringList{"ip", "artist", "page", "pageSize"}
                                            << qint64(1);
        QTest::newRow("recently collected artists") << QStringLiteral("/music/artist/recently_collected")
                                                    << QStringList{"ip", "page", "pageSize"} << qint64(1);
    }
    void readsAskTheDevice()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, keys);
        QFETCH(qint64, code);
        qint64 got = 0;
        // The data tag itself selects the read, so no separate name column is needed.
        VH_RUN_CORO(runReadInto(QString::fromUtf8(QTest::currentDataTag()), got));
        QCOMPARE(got, code);
        const devicesim::RecordedRequest r = lastRequest(path);
        QCOMPARE(queryKeys(r), keys);
        // The ip parameter carries the plain loopback address and not kHost, the address the
        // request was really sent to.
        QCOMPARE(r.queryValue(QStringLiteral("ip")), QStringLiteral("127.0.0.1"));
    }

    // The reads that never fail give their failure reply, whatever went wrong.
    void failuresBecomeTheFailureReply_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<qint64>("code");
        // Valid JSON of the wrong shape: the reads expect an object, so an array has to end in the
        // failure reply too.
        const Fault array = Fault::withBody(R"([1,2])");
        const Fault serverError = Fault::withStatus(500, R"({"code":500})");
        QTest::newRow("overview as an array") << "overview" << "/music/library_overview" << array << qint64(-1);
        QTest::newRow("collect list 500") << "collect list, no page size" << "/music/collect_list" << serverError << qint64(-1);
        // The code is the text "1" and not the number 1. It is not converted: an otherwise
        // successful reply becomes -1.
        QTest::newRow("collect albums with a text code") << "collect albums" << "/music/collect_lbums"
                                                         << Fault::withBody(R"({"code":"1","data":[],"message":"ok"})") << qint64(-1);
        QTest::newRow("playlists 500") << "playlists" << "/music/all/playlists" << serverError << qint64(-1);
        QTest::newRow("album songs not json") << "album songs" << "/music/artistsagg/album" << Fault::withBody("<html/>") << qint64(-1);
    }
    void failuresBecomeTheFailureReply()
    {
        QFETCH(QString, read);
        QFETCH(QString, path);
        QFETCH(Fault, fault);
        QFETCH(qint64, code);
        // The fault is set for the row's path before the read runs, so "read" and "path" must name
        // the same endpoint. Otherwise the read would succeed and give 1 instead of -1.
        m_sim->setFault(path, once(fault));
        qint64 got = 0;
        VH_RUN_CORO(runReadInto(read, got));
        QCOMPARE(got, code);
    }

    void failureReplyTexts() { VH_RUN_CORO(failureReplyTextsBody()); }
    QCoro::Task<> failureReplyTextsBody()
    {
        // An empty array again has the wrong shape, but here the message and the zeroed data of
        // the failure reply are checked as well as its code.
        m_sim->setFault(QStringLiteral("/music/library_overview"), once(Fault::withBody(R"([])")));
        const MusicLibraryOverviewResponse overview = co_await api.library().getMusicLibraryOverview();
        VH_CO_COMPARE(overview.message, QStringLiteral("获取音乐库概览失败"));
        VH_CO_COMPARE(overview.data.songCount, qint64(0));
        // From here on there is no device to ask, so the remaining calls fail without any fault
        // being set. init() puts the device back before the next test.
        api.http().clearMdnsDevice();
        const CollectListResponse collected = co_await api.library().getRecentlyCollected(QString(), 0, 10);
        VH_CO_COMPARE(collected.code, qint64(-1));
        VH_CO_COMPARE(collected.message, QStringLiteral("获取收藏列表失败"));
        // The same call reports its failure in two ways: a reply with code -1 by default, and an
        // exception when the last argument is true. The flag is checked after the try block, so a
        // call that returns normally also fails the test.
        bool raised = false;
        try {
            co_await api.library().getRecentlyCollected(QString(), 0, 10, std::nullopt, true);
        } catch (const std::exception &) {
            raised = true;
        }
        VH_CO_VERIFY(raised);
        // Must be reset, or the exception from the previous call would satisfy the next check.
        // This read raises without being asked to, unlike getRecentlyCollected above.
        raised = false;
        try {
            co_await api.library().getRecentlyCollectedArtists(std::nullopt, 10);
        } catch (const std::exception &) {
            raised = true;
        }
        VH_CO_VERIFY(raised);
    }

    // The replies are read into records with the simulator's state.
    void listsCarryTheLibrary() { VH_RUN_CORO(listsCarryTheLibraryBody()); }
    QCoro::Task<> listsCarryTheLibraryBody()
    {
        // The page size of 200 is far above the 60 simulated songs, so the favourites are expected
        // in one page and their count can be compared with the simulator's whole set.
        const CollectListResponse favourites = co_await api.library().getCollectList(QStringLiteral("singleSong"), 0, 0, 200);
        VH_CO_COMPARE(favourites.data.size(), qsizetype(m_sim->libraryState().favouriteSongs.size()));
        const QString genre = m_sim->library().songs().first().genre;
        const CollectListResponse genreSongs = co_await api.library().getGenreCategoryMusicList(genre, 0);
        // Checked before the loop, because a loop over an empty list would compare nothing and
        // pass.
        VH_CO_VERIFY(!genreSongs.data.isEmpty());
        for (const MusicModel &song : genreSongs.data)
            VH_CO_COMPARE(song.genre(), genre);
        const PlaylistResponse lists = co_await api.library().getPlaylistList();
        VH_CO_COMPARE(lists.playlists.size(), qsizetype(1));
        VH_CO_COMPARE(lists.playlists.first().playListName, QStringLiteral("Road trip"));
        const CollectListResponse details = co_await api.library().getPlaylistDetails(1, QStringLiteral("Road trip"));
        VH_CO_COMPARE(details.data.size(), qsizetype(1));
        VH_CO_COMPARE(details.data.first().path(), m_sim->library().songs().at(2).path);
    }

    // The limit is held between 1 and 20 before it is sent. For 50 the query carries "20", the
    // simulator returns 20 records and the outcome is "ok:20", so one column serves both checks.
    void homeSummaryLimit_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("sent");
        QTest::newRow("0 is raised to 1") << 0 << QStringLiteral("1");
        QTest::newRow("10") << 10 << QStringLiteral("10");
        QTest::newRow("50 is cut to 20") << 50 << QStringLiteral("20");
    }
    void homeSummaryLimit()
    {
        QFETCH(int, limit);
        QFETCH(QString, sent);
        QString outcome;
        VH_RUN_CORO(homeSummaryInto(limit, outcome));
        QCOMPARE(outcome, QStringLiteral("ok:") + sent);
        const devicesim::RecordedRequest r = lastRequest(QStringLiteral("/music/home_summary"));
        // Unlike the reads above, this request carries no ip key.
        QCOMPARE(queryKeys(r), QStringList{"limit"});
        QCOMPARE(r.queryValue(QStringLiteral("limit")), sent);
        // The request id has three parts: the word home, a number of at least 16 digits and the
        // client's current endpoint generation. The generation is read after the call, so the
        // check holds only while the device stays unchanged in between.
        const QString id = QString::fromUtf8(r.header("X-VLM-Request-Id"));
        QVERIFY2(QRegularExpression(QStringLiteral("^home-[0-9]{16,}-%1$").arg(api.http().deviceEndpointGeneration())).match(id).hasMatch(),
                 qPrintable(id));
    }

    // A device without the one-call summary is told apart from one that failed.
    void homeSummaryUnsupported_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("outcome");
        // "Unsupported" can be told by the status (404, 501) or by the body. The number after the
        // colon is the HTTP status, not the code in the body, so a body with code 501 inside a
        // normal reply gives "unsupported:200".
        QTest::newRow("404") << Fault::withStatus(404, R"({"code":404,"message":"not found"})") << QStringLiteral("unsupported:404");
        QTest::newRow("501 without a body") << Fault::withStatus(501, QByteArray()) << QStringLiteral("unsupported:501");
        QTest::newRow("code 501 in a 200") << Fault::withBody(R"({"code":501,"message":"x"})") << QStringLiteral("unsupported:200");
        QTest::newRow("code text 501") << Fault::withBody(R"({"code":"501"})") << QStringLiteral("unsupported:200");
        // The leading space and the capitals show that the message is matched without regard to
        // either. The next rows do the same for errorCode, once in lower case and once in upper
        // case.
        QTest::newRow("unknown request path") << Fault::withBody(R"({"code":-1,"message":" Unknown Request Path: /music/home_summary"})")
                                              << QStringLiteral("unsupported:200");
        QTest::newRow("error code") << Fault::withBody(R"({"code":-1,"errorCode":"home_summary_unsupported"})")
                                    << QStringLiteral("unsupported:200");
        QTest::newRow("500 with a marker body") << Fault::withStatus(500, R"({"errorCode":"HOME_SUMMARY_UNSUPPORTED"})")
                                                << QStringLiteral("unsupported:500");
        // The counterpart of the row above: the same status without a marker in the body is an
        // ordinary client error, so a 500 alone does not mean that the summary is missing.
        QTest::newRow("500 with an empty body") << Fault::withStatus(500, QByteArray()) << QStringLiteral("client:500");
        QTest::newRow("not a map") << Fault::withBody(R"([])") << QStringLiteral("other:首页音乐摘要响应格式错误");
    }
    void homeSummaryUnsupported()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, outcome);
        // Only one request meets the fault. A silent second attempt would get the normal summary
        // and turn the outcome into "ok:10", which fails the row.
        m_sim->setFault(QStringLiteral("/music/home_summary"), once(fault));
        // A spy records only signals emitted after it is connected, so it has to exist before the
        // read starts.
        QSignalSpy compat(&api.http(), &DeviceHttpClient::apiCompatibilityEvents);
        QString got;
        VH_RUN_CORO(homeSummaryInto(10, got));
        QCOMPARE(got, outcome);
        // The summary's own fallback handles a missing endpoint: no compatibility event.
        QCOMPARE(compat.size(), 0);
    }

    // Accepted limits run from 1 to 100, and the rows for 0 and 101 sit just outside both ends. An
    // empty "keys" list means that no request may be sent at all.
    void recentlyPlayed_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<std::optional<QString>>("cursor");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("blank cursor not sent") << 5 << std::optional<QString>(QStringLiteral("  ")) << QStringLiteral("ok:5")
                                               << QStringList{"ip", "limit"};
        // The limit of 100 is allowed, but the simulator has only 60 songs, hence "ok:60". The
        // cursor loses its outer spaces and is sent as "c-9".
        QTest::newRow("cursor trimmed") << 100 << std::optional<QString>(QStringLiteral(" c-9 ")) << QStringLiteral("ok:60")
                                        << QStringList{"ip", "limit", "cursor"};
        const QString limitError = QStringLiteral("获取最近播放列表失败: Invalid argument (limit): 最近播放分页数量必须在一到一百之间: ");
        QTest::newRow("limit 0") << 0 << std::optional<QString>() << limitError + QStringLiteral("0") << QStringList();
        QTest::newRow("limit 101") << 101 << std::optional<QString>() << limitError + QStringLiteral("101") << QStringList();
    }
    void recentlyPlayed()
    {
        QFETCH(int, limit);
        QFETCH(std::optional<QString>, cursor);
        QFETCH(QString, outcome);
        QFETCH(QStringList, keys);
        QString got;
        VH_RUN_CORO(recentPlayedInto(limit, cursor, got));
        QCOMPARE(got, outcome);
        const auto requests = m_sim->requests(QStringLiteral("/music/recently_played"));
        // Exactly one request for a valid limit and none for a refused one, which shows that the
        // range is checked before anything is sent.
        QCOMPARE(requests.size(), qsizetype(keys.isEmpty() ? 0 : 1));
        if (!keys.isEmpty()) {
            QCOMPARE(queryKeys(requests.first()), keys);
            if (keys.contains(QStringLiteral("cursor")))
                QCOMPARE(requests.first().queryValue(QStringLiteral("cursor")), QStringLiteral("c-9"));
        }
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated moc code has to be
// included after the class.
VH_TEST_CLASS(ApiLibraryReadsTest)
#include "api_library_reads_test.moc"
