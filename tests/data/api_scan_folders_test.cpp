/*
 * Exercises the scan folder client over HTTP against a simulated device on loopback. One simulator
 * serves the whole class; before each test its faults are cleared and its scan state replaced, and
 * the test then shapes that state directly or plants a canned reply for one path. Calls pass
 * through run(), which waits for a coroutine and hands back its value, and checks look at the
 * decoded response as well as at the request the simulator recorded. The client and the
 * preferences are process-wide singletons, so the device selection and the language set here are
 * taken back at the end.
 */
#include "core/constants/preference_keys.h"
#include "core/utils/preferences_utils.h"
#include "data/services/device_clients.h"

#include "device_simulator.h"
#include "sim_scan_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;
using devicesim::Fault;

namespace {
// Differs from the two addresses in api_service_test.cpp, so the simulators of both classes do not
// compete for one address and port.
const QString kHost = QStringLiteral("127.0.0.183");
const QString kMusic = QStringLiteral("/mnt/sdcard/Music");
const QString kCommandPath = QStringLiteral("/scan/v2/command");

// ordered_json keeps members in insertion order, so the result shows the order in which a body was
// written, and comparing it checks order as well as presence. A null value gives an empty list; a
// non-empty array would make it.key() throw.
QStringList keysOf(const Json &map)
{
    QStringList keys;
    for (auto it = map.begin(); it != map.end(); ++it)
        keys.append(QString::fromStdString(it.key()));
    return keys;
}

QStringList statuses(const ScanFolderListResponse &r)
{
    QStringList out;
    for (const ScanFolderModel &f : r.data)
        out.append(f.folderScanStatus);
    return out;
}
} // namespace

// Lets Json be a test data column, as progressRecords_data and QFETCH use it. The macro
// specialises a Qt template and so has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Json)

// Scan folders: the localised list, the scan-sync commands with their identities, progress
// reads and the songs of a folder, against the simulator's scans.
class ApiScanFoldersTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    // References to singletons: whatever a test changes through them outlives this object.
    DeviceClients &api = DeviceClients::instance();
    PreferencesUtils &prefs = PreferencesUtils::instance();

    // Wraps a task that yields a value into one that yields nothing and stores the value through
    // out. The task is taken by value so that it lives in this coroutine's frame; out has to stay
    // valid until the coroutine ends.
    template <typename T>
    static QCoro::Task<> capture(QCoro::Task<T> task, T *out)
    {
        *out = co_await std::move(task);
    }

    // T must be written at the call site, because a lambda does not deduce the argument of
    // std::function. T also needs a default constructor, since out exists before the coroutine has
    // filled it.
    template <typename T>
    T run(std::function<QCoro::Task<T>()> call)
    {
        T out{};
        VH_RUN_CORO(capture<T>(call(), &out));
        return out;
    }

    // Without an id the client makes up its own command id; without a generation the body has no
    // expectedGeneration member. A generation of 0 is a real value and is sent.
    ScanFolderListResponse command(const QString &operation, const QString &path, std::optional<QString> id = std::nullopt,
                                   std::optional<qint64> generation = std::nullopt)
    {
        return run<ScanFolderListResponse>([&] { return api.scanFolders().sendScanSyncV2Command(operation, path, id, generation); });
    }

    // Parsing runs with exceptions off, so a malformed body becomes a discarded value instead of a
    // throw. At least one command must have been recorded, since last() may not be called on an
    // empty list.
    Json lastCommandBody() const { return Json::parse(m_sim->requests(kCommandPath).last().body.toStdString(), nullptr, false); }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        // Gives one full page of 200 songs and a second of 50, the sizes songsOfAFolderPageByPage
        // expects.
        config.songs = 250;
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
        api.http().setMdnsDevice(ServiceInfo::fromAddress(kHost, QStringLiteral("Attic")));
    }

    void cleanupTestCase()
    {
        // A failed check leaves its test function early, before that test's own remove(), so the
        // language is dropped here too.
        prefs.remove(QString::fromLatin1(PreferenceKeys::languageCode));
        api.http().clearMdnsDevice();
        m_sim.reset();
    }

    // A fresh SimScan drops folders, generations, scan duration and logged legacy commands.
    // Recorded requests are kept, which is why the tests look at the last request for a path
    // rather than at a count.
    void init()
    {
        m_sim->http().clearFaults();
        m_sim->scan() = devicesim::SimScan();
    }

    void statusesAreLocalisedInChinese()
    {
        const QString key = QString::fromLatin1(PreferenceKeys::languageCode);
        m_sim->setFault(QStringLiteral("/scan/list"),
                        Fault::withBody(R"([{"folderName":"A","folderPath":"/a","folderScanStatus":"Failed"},)"
                                        R"({"folderName":"B","folderPath":"/b","folderScanStatus":"Scanning"},)"
                                        R"({"folderName":"C","folderPath":"/c","folderScanStatus":"Queued"}])"));
        // Upper case and a script suffix must still select Chinese. Failed and Scanning are
        // translated, while Queued has no translation and passes through unchanged.
        prefs.setString(key, QStringLiteral("ZH-Hant"));
        ScanFolderListResponse list = run<ScanFolderListResponse>([&] { return api.scanFolders().getScanFolderList(); });
        QVERIFY(list.isSuccess);
        QCOMPARE(statuses(list), QStringList({"扫描失败", "扫描中", "Queued"}));
        QVERIFY(!m_sim->requests(QStringLiteral("/scan/list")).last().queryValue(QStringLiteral("ip")).isEmpty());

        prefs.setString(key, QStringLiteral("en"));
        list = run<ScanFolderListResponse>([&] { return api.scanFolders().getScanFolderList(); });
        QCOMPARE(statuses(list), QStringList({"Failed", "Scanning", "Queued"}));

        // The simulator's own envelope: two scans running, then one failed and one done.
        m_sim->http().clearFaults();
        prefs.setString(key, QStringLiteral("zh"));
        // A one-minute scan is still running when the list is read, so both folders report as
        // scanning.
        m_sim->scan().scanDurationMs = 60000;
        m_sim->scan().addFolder(kMusic);
        m_sim->scan().addFolder(QStringLiteral("/mnt/usb"));
        list = run<ScanFolderListResponse>([&] { return api.scanFolders().getScanFolderList(); });
        QCOMPARE(statuses(list), QStringList({"扫描中", "扫描中"}));
        // Folders keep the order of addition. The first still has a running clock, so this shows
        // that the failed flag outweighs it; the second counts as finished once its clock is
        // invalid.
        m_sim->scan().folders[0].failed = true;
        m_sim->scan().folders[1].clock.invalidate();
        list = run<ScanFolderListResponse>([&] { return api.scanFolders().getScanFolderList(); });
        QCOMPARE(statuses(list), QStringList({"扫描失败", "已扫描"}));
        prefs.remove(key);
    }

    void scanSyncCommandsCarryTheirIdentities()
    {
        const QString clientKey = QString::fromLatin1(PreferenceKeys::scanSyncV2ClientId);
        // With no stored client id, the first command has to create and save one; the checks below
        // compare the saved value with the one sent.
        prefs.remove(clientKey);
        m_sim->scan().scanDurationMs = 60000;

        const ScanFolderListResponse added = command(QStringLiteral("ADD"), kMusic);
        QVERIFY(added.isSuccess);
        QCOMPARE(added.code, std::optional<qint64>(202));
        QCOMPARE(added.data.size(), 1);
        QCOMPARE(added.data[0].folderScanStatus, QStringLiteral("Scanning"));
        QCOMPARE(added.syncEpoch, std::optional<QString>(QStringLiteral("epoch-1")));
        const Json first = lastCommandBody();
        // Checks the exact member order, and that expectedGeneration is absent when the caller
        // gave none.
        QCOMPARE(keysOf(first), QStringList({"operation", "path", "clientId", "clientCommandId"}));
        const std::optional<QString> stored = prefs.getString(clientKey);
        QVERIFY(stored);
        QCOMPARE(first.at("clientId"), Json(stored->toStdString()));

        // The ADD left the folder at generation 1, so this expectation matches and the rescan
        // moves it to 2. The client id stays the same across commands while the command id is new.
        QVERIFY(command(QStringLiteral("RESCAN"), kMusic, std::nullopt, 1).isSuccess);
        const Json second = lastCommandBody();
        QCOMPARE(second.at("expectedGeneration"), Json(1));
        QCOMPARE(second.at("clientId"), first.at("clientId"));
        QVERIFY(second.at("clientCommandId") != first.at("clientCommandId"));

        // A folder not yet known is added with expectation 0, which must reach the wire and not be
        // mistaken for "none given".
        QVERIFY(command(QStringLiteral("ADD"), QStringLiteral("/mnt/usb"), std::nullopt, 0).isSuccess);
        QCOMPARE(lastCommandBody().at("expectedGeneration"), Json(0));

        // A retried command keeps the caller's id and is not applied twice.
        const ScanFolderListResponse retried = command(QStringLiteral("RESCAN"), kMusic, second.at("clientCommandId").get<std::string>().c_str());
        QVERIFY(retried.isSuccess);
        QCOMPARE(lastCommandBody().at("clientCommandId"), second.at("clientCommandId"));
        // ADD gave 1 and the first RESCAN gave 2; had the repeat been applied, this would be 3.
        QCOMPARE(m_sim->scan().find(kMusic)->generation, 2);
    }

    void errorStatusesAreRepliesBelow600()
    {
        m_sim->scan().addFolder(kMusic);
        // Generation 7 does not match the folder's, and the simulator answers 409. The client
        // returns that as a reply with its error code and folder list instead of throwing.
        const ScanFolderListResponse stale = command(QStringLiteral("RESCAN"), kMusic, std::nullopt, 7);
        QVERIFY(!stale.isSuccess);
        QCOMPARE(stale.code, std::optional<qint64>(409));
        QCOMPARE(stale.errorCode, QStringLiteral("GENERATION_MISMATCH"));
        QCOMPARE(stale.data.size(), 1);

        const ScanFolderListResponse snapshot = run<ScanFolderListResponse>([&] { return api.scanFolders().getScanFolderListV2(); });
        QVERIFY(snapshot.isSuccess);
        QVERIFY(snapshot.complete);
        QCOMPARE(snapshot.data.size(), 1);
        // A list where an object is expected leaves a response without any code.
        m_sim->setFault(QStringLiteral("/scan/v2/snapshot"), Fault::withBody("[]"));
        QVERIFY(!run<ScanFolderListResponse>([&] { return api.scanFolders().getScanFolderListV2(); }).code);

        // The body alone would read as success, but 600 lies outside the accepted statuses, so
        // neither success nor a code may come through.
        m_sim->setFault(kCommandPath, Fault::withStatus(600, R"({"code":1,"message":"ok","data":[]})"));
        const ScanFolderListResponse broken = command(QStringLiteral("DELETE"), kMusic);
        QVERIFY(!broken.isSuccess);
        QVERIFY(!broken.code);

    }

    // Most expected records are taken out of the parsed reply itself, so a row states which
    // element must be picked.
    void progressRecords_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("path");
        QTest::addColumn<Json>("expected");
        const Json slashes = Json::parse("{\"data\":[{\"scanPath\":\"/music///\",\"n\":1}]}");
        QTest::newRow("trailing slashes both sides") << slashes << "/music/" << slashes.at("data").at(0);
        // The 7 is skipped because it is no object. "/music" would match once slashes are trimmed,
        // yet the later "/music/" equals the path exactly and wins, hence index 2.
        const Json exactFirst = Json::parse(R"({"data":[7,{"scanPath":"/music","n":1},{"scanPath":"/music/","n":2}]})");
        QTest::newRow("exact match first") << exactFirst << "/music/" << exactFirst.at("data").at(2);
        // Trimming the root path like the others would leave nothing to compare, so "/" has to
        // match as it stands.
        const Json root = Json::parse(R"({"data":[{"scanPath":"/x"},{"scanPath":"/","n":3}]})");
        QTest::newRow("a single slash stays") << root << "/" << root.at("data").at(1);
        // The whole reply is the record here, although an entry in data matches the path.
        const Json topLevel = Json::parse(R"({"progress":40,"data":[{"scanPath":"/music"}]})");
        QTest::newRow("top-level progress wins") << topLevel << "/music" << topLevel;
        // A map under data is returned as it is, with no path to compare.
        QTest::newRow("data map") << Json::parse(R"({"data":{"scanProgress":5}})") << "/any" << Json::parse(R"({"scanProgress":5})");
        QTest::newRow("no match") << Json::parse(R"({"data":[{"scanPath":"/other"}]})") << "/music" << Json();
    }

    void progressRecords()
    {
        QFETCH(Json, reply);
        QFETCH(QString, path);
        QFETCH(Json, expected);
        // An empty result becomes a null Json, which is what the "no match" row expects.
        QCOMPARE(ScanFolderClient::_pickScanProgress(reply, path).value_or(Json()), expected);
    }

    void progressFollowsTheScan()
    {
        m_sim->scan().scanDurationMs = 60000;
        // value(0) yields a default record if the list is empty, so a refused command shows up in
        // the comparison below and not as an out-of-range access.
        const qint64 generation = command(QStringLiteral("ADD"), kMusic).data.value(0).scanGeneration;
        QCOMPARE(generation, 1);
        // The folder was added without the trailing slash; asking with one must still find its
        // record.
        std::optional<Json> progress = run<std::optional<Json>>([&] { return api.scanFolders().getScanProgress(kMusic + u'/'); });
        QVERIFY(progress);
        QCOMPARE(progress->at("terminal"), Json(false));
        QVERIFY(progress->at("scanProgress").get<int>() < 100);
        QCOMPARE(m_sim->requests(QStringLiteral("/scan/progress")).last().query.queryItems(QUrl::FullyDecoded).size(), 1);

        m_sim->scan().find(kMusic)->clock.invalidate();  // the scan has walked the whole folder
        progress = run<std::optional<Json>>([&] { return api.scanFolders().getScanProgress(kMusic); });
        QVERIFY(progress);
        QCOMPARE(progress->at("scanProgress"), Json(100));
        QCOMPARE(progress->at("folderScanStatus"), Json("Scanned"));
        // An unknown folder yields no record, not one with zero progress.
        QVERIFY(!run<std::optional<Json>>([&] { return api.scanFolders().getScanProgress(QStringLiteral("/nowhere")); }));
    }

    void songsOfAFolderPageByPage()
    {
        m_sim->scan().scanDurationMs = 0;
        m_sim->scan().addFolder(kMusic);
        // The player numbers its pages from 0 and answers a good page with code 1.
        const ScanMusicListResponse first = run<ScanMusicListResponse>([&] { return api.scanFolders().getScanMusicList(QStringLiteral("Music"), kMusic, 0); });
        QCOMPARE(first.code, 1);
        QCOMPARE(first.data.size(), 200);
        const devicesim::RecordedRequest request = m_sim->requests(QStringLiteral("/scan/music/list")).last();
        QStringList keys;
        for (const auto &[key, value] : request.query.queryItems())
            keys.append(key);
        QCOMPARE(keys, QStringList({"scan_folder", "scan_path", "ip", "page", "pageSize", "requestId"}));
        const QString requestId = request.queryValue(QStringLiteral("requestId"));
        // The id ends in page and page size, here 0 and 200, after a run of at least 16 digits.
        // The same id must be in the query and in the header.
        QVERIFY2(QRegularExpression(QStringLiteral("^scan_music_[0-9]{16,}_0_200$")).match(requestId).hasMatch(), qPrintable(requestId));
        QCOMPARE(request.header("X-VLM-Request-Id"), requestId.toUtf8());
        QCOMPARE(request.header("Accept-Encoding"), QByteArray("identity"));

        const ScanMusicListResponse second = run<ScanMusicListResponse>([&] { return api.scanFolders().getScanMusicList(QStringLiteral("Music"), kMusic, 1); });
        QCOMPARE(second.data.size(), 50);
        // Page 1 starts at index 1 * 200, so its first song is number 200 of the library, counted
        // from 0.
        QCOMPARE(second.data.first().path(), m_sim->library().songs().at(200).path);

        // Code 1 is not enough: this sparse reply is turned into code -1 with the client's own
        // message.
        m_sim->setFault(QStringLiteral("/scan/music/list"), Fault::withBody(R"({"code":1,"data":[]})"));
        const ScanMusicListResponse strict = run<ScanMusicListResponse>([&] { return api.scanFolders().getScanMusicList(QStringLiteral("Music"), kMusic, 0); });
        QCOMPARE(strict.code, -1);
        QCOMPARE(strict.message, QStringLiteral("获取音乐列表失败"));
        // The declared length exceeds the bytes sent, so the page is reported as failed.
        m_sim->setFault(QStringLiteral("/scan/music/list"), Fault::contentLength(Fault::Length::Longer));
        QCOMPARE(run<ScanMusicListResponse>([&] { return api.scanFolders().getScanMusicList(QStringLiteral("Music"), kMusic, 0); }).code, -1);
    }

    void olderScanCommands()
    {
        QVERIFY(run<bool>([&] { return api.scanFolders().scanFolder(kMusic); }));
        QVERIFY(m_sim->scan().find(kMusic));
        QVERIFY(run<bool>([&] { return api.scanFolders().scanDelFolder(kMusic); }));
        QVERIFY(!m_sim->scan().find(kMusic));
        // The second delete is still sent, as the three logged commands show, but returns false
        // because the folder is gone.
        QVERIFY(!run<bool>([&] { return api.scanFolders().scanDelFolder(kMusic); }));
        QCOMPARE(m_sim->scan().legacyCommands, QStringList({"scan_folder:" + kMusic, "scan_del_folder:" + kMusic, "scan_del_folder:" + kMusic}));
    }
};

// The class carries Q_OBJECT in a source file, so the generated moc code has to be included below,
// after the class definition.
VH_TEST_CLASS(ApiScanFoldersTest)
#include "api_scan_folders_test.moc"
