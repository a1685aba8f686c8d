/*
 * Checks how the music repository builds one caller page from several smaller device pages, and
 * how it reports failures, cancellation and malformed replies. Paging runs against a simulator
 * whose request log shows which device pages were asked for; replies it does not give come from a
 * scripted fetcher put in its place. The later tests cover the entry counter, which tells from raw
 * text how many songs a page holds before it is decoded, so the next page can be requested early.
 * The repository must be initialized before a list is read, which the fetch helper does on each
 * call.
 */
#include "core/utils/error_text.h"
#include "data/models/service_info.h"
#include "data/repositories/music_repository.h"
#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_music_routes.h"

#include "support/coro_test.h"
#include "support/test_registry.h"

#include <nlohmann/json.hpp>

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;

namespace {
const QString kAddress = QStringLiteral("127.0.0.151");

// Returns page and page size of each list request in the order of arrival. A parameter that is
// missing or not a number reads as 0.
QList<std::pair<int, int>> pagesAsked(devicesim::DeviceSimulator &sim)
{
    QList<std::pair<int, int>> out;
    for (const auto &r : sim.requests(QStringLiteral("/music/music_list")))
        out.append({r.queryValue(QStringLiteral("page")).toInt(), r.queryValue(QStringLiteral("pageSize")).toInt()});
    return out;
}

// A fetcher that answers each device page from a script, for replies the simulator does not produce.
MusicRepository::MusicListFetcher scripted(QList<Json> replies, QList<int> *pages)
{
    // The script sits behind a shared pointer, so copies of the fetcher take replies from one
    // list. Once it is used up, the answer is a null JSON value, which is not a valid reply.
    auto shared = std::make_shared<QList<Json>>(std::move(replies));
    return [shared, pages](std::optional<CancelToken>, int page, int, std::optional<QString>) -> QCoro::Task<Json> {
        pages->append(page);
        co_return shared->isEmpty() ? Json() : shared->takeFirst();
    };
}

// Builds a device reply with count songs numbered from the given index: page(400, 200) holds t400
// to t599. The songs are present with a failure code as well, so a test can see whether they are
// dropped.
Json page(int from, int count, int code = 1)
{
    Json data = Json::array();
    for (int i = from; i < from + count; ++i)
        data.push_back({{"name", "t" + std::to_string(i)}, {"path", "/m/" + std::to_string(i) + ".flac"}});
    return {{"code", code}, {"message", code == 1 ? "success" : "busy"}, {"data", data}};
}
} // namespace

class RepositoriesMusicRepositoryTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<devicesim::DeviceSimulator> sim;

    void startSim(int songs)
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kAddress);
        config.songs = songs;
        sim = std::make_unique<devicesim::DeviceSimulator>(config);
        devicesim::installMusicRoutes(*sim);
        QString error;
        QVERIFY2(sim->start(&error), qPrintable(error));
        DeviceClients::instance().http().setMdnsDevice(ServiceInfo::fromAddress(kAddress, QStringLiteral("sim")));
    }

    // Skips initialize on purpose. Only a StateError with exactly this text sets the flag; another
    // kind of exception leaves the coroutine.
    QCoro::Task<> expectStateError(MusicRepository &repo, bool &raised)
    {
        try {
            co_await repo.getMusicList();
        } catch (const StateError &e) {
            raised = QString::fromUtf8(e.what()) == QStringLiteral("MusicRepository not initialized. Call initialize() first.");
        }
    }

    // The repository is passed in so that a test can set its fetcher first or use it several
    // times; initialize is then called again on the same object.
    QCoro::Task<> fetch(MusicRepository &repo, int page, int pageSize, std::optional<QString> sortType, MusicResponse &out)
    {
        co_await repo.initialize();
        out = co_await repo.getMusicList(page, pageSize, sortType);
    }

    QCoro::Task<> cancelBothWays(MusicRepository &repo, bool &cancelled, bool &failedRequest)
    {
        co_await repo.initialize();
        // The first token is already cancelled when the request is made, so the call must fail
        // with the cancelled kind and not with a general request error.
        CancelToken token;
        token.cancel(QStringLiteral("page closed"));
        try {
            co_await repo.getMusicList(0, 50, std::nullopt, token);
        } catch (const ApiClientError &e) {
            cancelled = e.kind() == ApiClientError::Kind::cancelled;
        }
        // A token cancelled while the device is slow to answer.
        sim->setFault(QStringLiteral("/music/music_list"), devicesim::Fault::delayedHead(2000));
        CancelToken late;
        // The timer holds a copy of the token, and cancelling the copy has to reach the original,
        // so copies share their state. It fires after 100 ms, well before the delayed answer.
        QTimer::singleShot(100, [late]() mutable { late.cancel(); });
        try {
            const MusicResponse r = co_await repo.getMusicList(0, 50, std::nullopt, late);
            // Other failures come back as a reply with code -1. Cancellation must not be turned
            // into one, and this flag records if it was.
            failedRequest = r.code == -1;
        } catch (const ApiClientError &e) {
            cancelled = cancelled && e.kind() == ApiClientError::Kind::cancelled;
        }
    }

private Q_SLOTS:
    void cleanup()
    {
        if (sim)
            sim->stop();
        sim.reset();
    }

    void notInitializedIsAStateError()
    {
        MusicRepository repo;
        bool raised = false;
        VH_RUN_CORO(expectStateError(repo, raised));
        QVERIFY(raised);
    }

    // The device is asked for at most 200 songs at a time. Page 1 of 500 covers songs 500 to 999,
    // so the read starts at device page 500 / 200 = 2 and ends at 999 / 200 = 4, dropping the
    // first 100 songs of page 2.
    void chunkedPagingThroughTheDevice_data()
    {
        QTest::addColumn<int>("songs");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("firstIndex");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("devicePages");
        QTest::newRow("1000 songs, page 1 of 500") << 1000 << 1 << 500 << 500 << 500 << QList<int>{2, 3, 4};
        // Device page 3 would hold songs 600 to 799 but ends at 749. A page with fewer than 200
        // songs is the last one, so page 4 is not asked for.
        QTest::newRow("short device page stops") << 750 << 1 << 500 << 500 << 250 << QList<int>{2, 3};
        // One song above the limit forces a second device page, of which a single song is kept.
        // The row with 200 songs shows the other side of that edge.
        QTest::newRow("201 of 1000") << 1000 << 0 << 201 << 0 << 201 << QList<int>{0, 1};
        QTest::newRow("201 of 150") << 150 << 0 << 201 << 0 << 150 << QList<int>{0};
        QTest::newRow("200 in one request") << 1000 << 0 << 200 << 0 << 200 << QList<int>{0};
        QTest::newRow("whole library of 1000") << 1000 << 0 << 1000 << 0 << 1000 << QList<int>{0, 1, 2, 3, 4};
    }
    void chunkedPagingThroughTheDevice()
    {
        QFETCH(int, songs);
        QFETCH(int, page);
        QFETCH(int, pageSize);
        QFETCH(int, firstIndex);
        QFETCH(int, count);
        QFETCH(QList<int>, devicePages);
        startSim(songs);
        MusicRepository repo;
        MusicResponse result;
        VH_RUN_CORO(fetch(repo, page, pageSize, std::nullopt, result));
        QCOMPARE(result.code, qint64(1));
        QCOMPARE(result.data.size(), count);
        // The simulator numbers its songs from 1, so the song at index 500 has id 501. Checking
        // the first and last id shows that the joined pages were cut at the right ends.
        QCOMPARE(result.data.first().id(), std::optional<qint64>(firstIndex + 1));
        QCOMPARE(result.data.last().id(), std::optional<qint64>(firstIndex + count));
        QCOMPARE(result.sn, std::optional<QString>(sim->config().sn));
        QList<int> asked;
        for (const auto &[p, size] : pagesAsked(*sim)) {
            asked.append(p);
            QVERIFY(size <= 200);
        }
        QCOMPARE(asked, devicePages);
        const auto request = sim->requests(QStringLiteral("/music/music_list")).first();
        QCOMPARE(request.queryValue(QStringLiteral("dataVersion")), QStringLiteral("1"));
        // The request id travels both as a header and as a query value, and the two must be the
        // same.
        QCOMPARE(QString::fromUtf8(request.header("X-VLM-Request-Id")), request.queryValue(QStringLiteral("requestId")));
    }

    void cuePathsAndSortTypeSurviveTheRoundTrip()
    {
        startSim(20);
        MusicRepository repo;
        MusicResponse result;
        VH_RUN_CORO(fetch(repo, 0, 20, QStringLiteral("title"), result));
        QCOMPARE(result.data.size(), 20);
        QCOMPARE(result.sortType, std::optional<QString>(QStringLiteral("title")));
        // The simulator's tenth song is a cue track. Its segment and its track id must still be
        // there after the reply is read.
        const MusicModel cue = result.data[9];
        QVERIFY(cue.isCueFile());
        QVERIFY(cue.hasTrackSegment());
        QCOMPARE(cue.trackId(), std::optional<qint64>(10));
    }

    void failuresAndOtherCodes()
    {
        MusicRepository repo;
        QList<int> pages;
        MusicResponse midChunk, withName, code200, notObject;
        // A page of 600 needs three device pages, and the second answers with code 0. The result
        // takes that code and message, and the 200 songs already read are dropped instead of being
        // returned as a partial list.
        repo.setMusicListFetcher(scripted({page(0, 200), page(0, 0, 0), page(400, 200)}, &pages));
        VH_RUN_CORO(fetch(repo, 0, 600, std::nullopt, midChunk));
        // A single entry without a name makes the whole reply unreadable, which gives code -1 and
        // a general message.
        Json nameless = {{"code", 1}, {"message", "ok"}, {"data", Json::array({Json{{"path", "/a"}}})}};
        repo.setMusicListFetcher(scripted({nameless}, &pages));
        VH_RUN_CORO(fetch(repo, 0, 50, std::nullopt, withName));
        // Code 200 counts as success next to 1: the songs are kept and the code is passed on
        // unchanged.
        repo.setMusicListFetcher(scripted({page(0, 3, 200)}, &pages));
        VH_RUN_CORO(fetch(repo, 0, 50, std::nullopt, code200));
        repo.setMusicListFetcher(scripted({Json::array()}, &pages));
        VH_RUN_CORO(fetch(repo, 0, 50, std::nullopt, notObject));
        QCOMPARE(midChunk.code, qint64(0));
        QCOMPARE(midChunk.message, QStringLiteral("busy"));
        QVERIFY(midChunk.data.isEmpty());
        // The fetches share one list of pages, so only the first two entries are certain to belong
        // to the first fetch.
        QCOMPARE(pages.mid(0, 2), QList<int>({0, 1}));
        QCOMPARE(withName.code, qint64(-1));
        QCOMPARE(withName.message, QStringLiteral("操作失败"));
        QCOMPARE(code200.code, qint64(200));
        QCOMPARE(code200.data.size(), 3);
        QCOMPARE(notObject.code, qint64(-1));
    }

    void entryCountReadAheadOfTheDecode_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("entries"); // -1: not shaped as a song-list reply
        QTest::newRow("empty list") << QByteArray("{\"code\":1,\"data\":[]}") << 0;
        QTest::newRow("after other members") << QByteArray("{\"code\":1,\"message\":\"ok\",\"data\":[{},{},{}]}") << 3;
        QTest::newRow("first member") << QByteArray("{\"data\":[1,\"a\",null],\"code\":1}") << 3;
        // The brackets and the escaped quote sit inside strings and the inner lists lie deeper, so
        // only the two outer objects count.
        QTest::newRow("brackets and quotes inside strings")
            << QByteArray("{\"data\":[{\"name\":\"a]},\\\"[{\"},{\"tags\":[1,[2,{\"x\":\"}\"}]]}]}") << 2;
        QTest::newRow("blanks everywhere") << QByteArray(" {\n \"data\" :\t[ {} ,\r\n {} ] } ") << 2;
        // The first key is x"data, with an escaped quote in it. A search for the bytes of "data"
        // alone would stop there and count the wrong list, which also has one entry but of another
        // kind.
        QTest::newRow("a key that only ends in data") << QByteArray("{\"x\\\"data\":[1],\"data\":[{}]}") << 1;
        QTest::newRow("no data") << QByteArray("{\"code\":1,\"message\":\"ok\"}") << -1;
        QTest::newRow("data not a list") << QByteArray("{\"data\":{\"a\":1}}") << -1;
        // The data member must belong to the outermost object; one inside a list does not make the
        // text a song-list reply.
        QTest::newRow("not an object") << QByteArray("[{\"data\":[]}]") << -1;
        QTest::newRow("cut off in the list") << QByteArray("{\"data\":[{\"a\":1},") << -1;
        QTest::newRow("cut off in a string") << QByteArray("{\"data\":[\"abc\\") << -1;
        QTest::newRow("empty text") << QByteArray() << -1;
    }
    void entryCountReadAheadOfTheDecode()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, entries);
        const std::optional<qsizetype> counted = MusicRepository::devicePageEntryCount(text);
        // A missing count is mapped to -1 so that it stays apart from 0, the count of an empty
        // list.
        QCOMPARE(counted ? int(*counted) : -1, entries);
    }

    // Pages long enough to be read many bytes at a time: texts with brackets, braces and escaped
    // quotes fall across the block edges. Cut anywhere before the list ends, a page has no count.
    void entryCountOfLongPages_data()
    {
        QTest::addColumn<bool>("escapes");
        QTest::newRow("plain texts") << false;
        QTest::newRow("escaped quotes and backslashes") << true;
    }
    void entryCountOfLongPages()
    {
        QFETCH(bool, escapes);
        Json data = Json::array();
        for (int i = 0; i < 24; ++i) {
            const std::string n = std::to_string(i);
            // The run of x has a length from 0 to 60 that changes with i, which moves the brackets
            // after it to different offsets in the text.
            std::string title = std::string(size_t(i * 7 % 61), 'x') + "}]{[" + n + "]},{";
            // Changes the number of backslashes before a quote. For i = 3 the title ends in four
            // backslashes and a quote, which JSON writes as nine backslashes and a quote; the
            // quote is still escaped and must not end the string.
            if (escapes && i % 3 == 0)
                title += "\\\\\"\\" + std::string(size_t(i % 5), '\\') + "\"";
            // Every fifth entry is not an object: 4 and 14 are bare numbers, 9 and 19 bare
            // strings. Entries must be counted by position and not by their braces.
            if (i % 5 == 4)
                data.push_back(i % 2 ? Json(title) : Json(i));
            else
                data.push_back({{"name", title}, {"path", "/m/" + n + ".flac"}, {"tags", {n, {{"k", "]"}}, Json::array()}}, {"title", "夜曲 " + n}});
        }
        const Json reply = {{"code", 1}, {"message", "a message that is longer than one block of the reader, [with {brackets}]"},
                            {"data", data}, {"sn", "SN1"}};
        const QByteArray text = QByteArray::fromStdString(reply.dump());
        QCOMPARE(text.contains('\\'), escapes);
        // This is the offset just behind the bracket that closes the list, since the sn member
        // follows it directly.
        const qsizetype listEnd = text.indexOf(",\"sn\"");
        QVERIFY(listEnd > 0);
        QCOMPARE(MusicRepository::devicePageEntryCount(text), std::optional<qsizetype>(24));
        for (qsizetype cut = 0; cut < text.size(); ++cut) {
            const std::optional<qsizetype> counted = MusicRepository::devicePageEntryCount(text.left(cut));
            // A prefix that contains the closing bracket already has its count of 24, even though
            // the outer object is still open. One byte less gives none, because more entries could
            // follow.
            QCOMPARE(counted, cut >= listEnd ? std::optional<qsizetype>(24) : std::nullopt);
        }
    }

    // The count made while a body arrives matches the count of the whole text, whatever the
    // chunks: pages of every shape above, a member longer than the counter follows chunk by
    // chunk, and a body cut back to its declared length after more of it was read.
    void entryCountWhileArriving()
    {
        // Each text with its count; none where it is not shaped as a song-list reply.
        QList<std::pair<QByteArray, std::optional<qsizetype>>> texts;
        for (const bool escapes : {false, true}) {
            Json data = Json::array();
            for (int i = 0; i < 24; ++i) {
                std::string title = std::string(size_t(i * 7 % 61), 'x') + "}]{[" + std::to_string(i) + "]},{";
                if (escapes && i % 3 == 0)
                    title += "\\\"\\" + std::string(size_t(i % 5), '\\') + "\"";
                data.push_back(i % 5 == 4 ? Json(i) : Json{{"name", title}, {"tags", {Json::array(), {{"k", "]"}}}}});
            }
            texts.append({QByteArray::fromStdString(Json{{"code", 1}, {"message", "[{"}, {"data", data}, {"sn", "SN1"}}.dump()), 24});
        }
        // The message of 100 KiB comes before the list, so the counter has to get past it over
        // many chunks before it reaches the two entries.
        texts.append({QByteArray("{\"message\":\"") + QByteArray(100 * 1024, 'm') + QByteArray("\",\"data\":[{},{}]}"), 2});
        texts.append({QByteArray(" {\n \"data\" :\t[ ] } "), 0});
        // A comma with no entry after it makes the list malformed, so there is no count at all
        // rather than a count of 1.
        texts.append({QByteArray("{\"code\":1,\"data\":[1,]}"), std::nullopt});
        texts.append({QByteArray("[{\"data\":[]}]"), std::nullopt});
        for (const auto &[text, expected] : std::as_const(texts)) {
            QCOMPARE(MusicRepository::devicePageEntryCount(text), expected);
            for (const qsizetype chunk : {qsizetype(1), qsizetype(7), qsizetype(64), qsizetype(1000), qsizetype(16384)}) {
                // A chunk of a few bytes reads the long member again and again; pages come in larger ones.
                if (chunk < 64 && text.size() > 64 * 1024)
                    continue;
                MusicRepository::PageEntryCounter counter;
                QByteArray body;
                for (qsizetype at = 0; at < text.size(); at += chunk) {
                    body.append(text.mid(at, chunk));
                    // The counter is given the whole body received so far and not just the new
                    // chunk, so it can go on from where it stopped.
                    counter.readArrived(body);
                }
                QCOMPARE(counter.entries(body), expected);
            }
            // The step grows with the offset: cuts lie one byte apart up to 8, then go to 10 and
            // 12, and spread further. The start is covered densely while the long text needs few
            // rounds.
            for (qsizetype cut = 0; cut < text.size(); cut += 1 + cut / 8) {
                MusicRepository::PageEntryCounter counter;
                // The counter reads half of the prefix, then the whole text, and is asked about
                // the prefix alone. What it saw beyond the cut must not show in the answer, even
                // if it had already reached the end of the list.
                counter.readArrived(text.left(cut / 2));
                counter.readArrived(text);
                QCOMPARE(counter.entries(text.left(cut)), MusicRepository::devicePageEntryCount(text.left(cut)));
            }
        }
    }

    void aPageThatFailsToDecodeEndsTheReadAfterThePageAskedAhead()
    {
        // Every page holds 200 entries, one of them not UTF-8: the pages after it were already
        // asked for, one at a time and no more than decode at once, when the first fails; they
        // are waited out, and the read fails as a whole.
        startSim(1000);
        // The bad byte sits in the name of entry 7, where it does not disturb the brackets. The
        // page therefore still counts as full, so the next one is requested before the decoding
        // fails.
        QByteArray body = "{\"code\":1,\"message\":\"ok\",\"data\":[";
        for (int i = 0; i < 200; ++i)
            body += (i ? QByteArray(",") : QByteArray()) + "{\"name\":\"t" + QByteArray::number(i)
                    + (i == 7 ? QByteArray("\xff") : QByteArray()) + "\",\"path\":\"/m/a.flac\"}";
        body += "]}";
        sim->setFault(QStringLiteral("/music/music_list"), devicesim::Fault::withBody(body));
        MusicRepository repo;
        MusicResponse result;
        VH_RUN_CORO(fetch(repo, 0, 1000, std::nullopt, result));
        QCOMPARE(result.code, qint64(-1));
        QVERIFY(result.data.isEmpty());
        QList<int> asked;
        for (const auto &[p, size] : pagesAsked(*sim))
            asked.append(p);
        // Without the failure, five device pages would be read. The lower bound shows that a page
        // was asked for ahead, and the upper bound that the reading ahead is limited.
        QVERIFY(asked.size() >= 2 && asked.size() <= MusicRepository::kPagesDecodingAtOnce + 1);
        // The pages must be asked for in order from 0, without gaps or repeats.
        for (int i = 0; i < asked.size(); ++i)
            QCOMPARE(asked[i], i);
    }

    void cancellationReachesTheCaller()
    {
        startSim(10);
        MusicRepository repo;
        bool cancelled = false;
        bool failedRequest = false;
        // Both cancellations run on one repository, so the second request also shows that a
        // cancelled call leaves it usable.
        VH_RUN_CORO(cancelBothWays(repo, cancelled, failedRequest));
        QVERIFY(cancelled);
        QVERIFY(!failedRequest);
    }
};

VH_TEST_CLASS(RepositoriesMusicRepositoryTest)
#include "repositories_music_repository_test.moc"
