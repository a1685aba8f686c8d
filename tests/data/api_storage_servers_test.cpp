#include "data/services/device_clients.h"

#include "api_log_capture.h"
#include "device_simulator.h"
#include "sim_storage_routes.h"
#include "support/coro_test.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>

using json = nlohmann::ordered_json;
using devicesim::Fault;

namespace {

const QString kHost = QStringLiteral("127.0.0.190");
// A share password as users pick them: reserved URL characters included.
const QString kPassword = QStringLiteral("N4s P@ss&key=2026!");

ServiceInfo device(const QString &address)
{
    return ServiceInfo{.name = QStringLiteral("Den"), .hostName = address, .address = address, .port = 5000};
}

QStringList queryKeys(const devicesim::RecordedRequest &r)
{
    QStringList keys;
    for (const auto &item : r.query.queryItems(QUrl::FullyDecoded))
        keys.append(item.first);
    return keys;
}

QStringList objectKeys(const json &object)
{
    QStringList keys;
    if (object.is_object()) {
        for (auto it = object.begin(); it != object.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
    }
    return keys;
}

QByteArray echoingReply()
{
    json reply = json::object();
    reply["code"] = 1;
    reply["message"] = "ok";
    reply["data"] = true;
    reply["folder_pwd"] = kPassword.toStdString();
    return QByteArray::fromStdString(reply.dump());
}

// Coroutine bodies build no lists themselves (GCC 12).
template <typename... Texts>
QStringList list(const Texts &...texts)
{
    return QStringList{QString::fromUtf8(texts)...};
}

Fault once(Fault fault)
{
    fault.remaining = 1;
    return fault;
}

} // namespace

// Storage, network servers, WebDAV, the cloud drive, file favourites and the CD, against the
// simulator's trees on loopback.
class ApiStorageServersTest : public QObject {
    Q_OBJECT
    std::unique_ptr<devicesim::DeviceSimulator> m_sim;
    DeviceClients &api = DeviceClients::instance();

    devicesim::SimStorage &storage() { return m_sim->storage(); }
    devicesim::RecordedRequest lastRequest(const QString &path)
    {
        const auto requests = m_sim->requests(path);
        return requests.isEmpty() ? devicesim::RecordedRequest() : requests.last();
    }
    json lastBody(const QString &path) { return json::parse(lastRequest(path).body.toStdString(), nullptr, false); }
    // The password must not appear in any spelling the transport might use.
    bool logHoldsPassword(const ApiLogCapture &log)
    {
        return log.contains(kPassword) || log.contains(QString::fromLatin1(QUrl::toPercentEncoding(kPassword)))
            || log.contains(QStringLiteral("P@ss")) || log.contains(QStringLiteral("P%40ss"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        devicesim::SimConfig config;
        config.address = QHostAddress(kHost);
        m_sim = std::make_unique<devicesim::DeviceSimulator>(config);
        QString error;
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }

    void cleanupTestCase()
    {
        api.http().clearMdnsDevice();
        m_sim.reset();
    }

    void init()
    {
        m_sim->http().clearFaults();
        m_sim->http().clearRequests();
        storage() = devicesim::SimStorage();
        storage().servers[0].password = kPassword;
        api.http().clearBonsoirDevice();
        api.http().setMdnsDevice(device(kHost));
    }

    void serverListAndLogin() { VH_RUN_CORO(serverListAndLoginBody()); }
    QCoro::Task<> serverListAndLoginBody()
    {
        const ServerListResponse servers = co_await api.storage().getServerList();
        VH_CO_VERIFY(servers.isSuccess);
        VH_CO_COMPARE(servers.data.size(), 2);
        VH_CO_COMPARE(servers.data.at(0).serveradd, QStringLiteral("192.168.1.20"));
        VH_CO_COMPARE(queryKeys(lastRequest(QStringLiteral("/server/list"))), QStringList{QStringLiteral("ip")});

        ApiLogCapture log;
        const ServerOperationResponse refused =
            co_await api.storage().loginServerFolder(QStringLiteral("192.168.1.20"), false, QStringLiteral("wrong"), QStringLiteral("music"));
        VH_CO_VERIFY(!refused.isSuccess);
        VH_CO_VERIFY(!refused.data);
        const ServerOperationResponse ok =
            co_await api.storage().loginServerFolder(QStringLiteral("192.168.1.20"), false, kPassword, QStringLiteral("music"));
        VH_CO_VERIFY(ok.isSuccess);
        VH_CO_VERIFY(ok.data);
        VH_CO_VERIFY(storage().servers[0].loggedIn);
        const auto r = lastRequest(QStringLiteral("/server/login/folder"));
        VH_CO_COMPARE(queryKeys(r), (QStringList{"ip", "folder_ip", "folder_name", "folder_pwd", "folder_tourist"}));
        VH_CO_COMPARE(r.queryValue(QStringLiteral("folder_pwd")), kPassword);
        VH_CO_COMPARE(r.queryValue(QStringLiteral("folder_tourist")), QStringLiteral("false"));
        VH_CO_VERIFY(!log.matching(QStringLiteral("开始登录服务器: 192.168.1.20, 用户名: music, 匿名登录: false")).isEmpty());

        // Failing logins log their error lines and the client's own lines: still no password.
        m_sim->setFault(QStringLiteral("/server/login/folder"), once(Fault::withStatus(500, R"({"code":500})")));
        VH_CO_VERIFY(!(co_await api.storage().loginServerFolder(QStringLiteral("192.168.1.20"), false, kPassword, QStringLiteral("music"))).isSuccess);
        m_sim->setFault(QStringLiteral("/server/login/folder"), once(Fault::withStatus(404, "<html>not here</html>")));
        VH_CO_VERIFY(!(co_await api.storage().loginServerFolder(QStringLiteral("192.168.1.20"), false, kPassword, QStringLiteral("music"))).isSuccess);
        // A device that echoes the password in its reply does not leak it either.
        const QByteArray echo = echoingReply();
        m_sim->setFault(QStringLiteral("/server/login/folder"), once(Fault::withBody(echo)));
        VH_CO_VERIFY((co_await api.storage().loginServerFolder(QStringLiteral("192.168.1.20"), false, kPassword, QStringLiteral("music"))).isSuccess);
        VH_CO_VERIFY(!log.matching(QStringLiteral("登录服务器失败: ")).isEmpty());
        VH_CO_VERIFY2(!logHoldsPassword(log), qPrintable(log.text()));

        // Adding a guest share: no ip, an empty password key, no body.
        const ServerOperationResponse added =
            co_await api.storage().addServerFolder(QStringLiteral("192.168.1.44"), true, QString(), QString());
        VH_CO_VERIFY(added.isSuccess);
        const auto add = lastRequest(QStringLiteral("/server/add/folder"));
        VH_CO_COMPARE(add.method, QByteArray("POST"));
        VH_CO_COMPARE(queryKeys(add), (QStringList{"folder_ip", "folder_name", "folder_pwd", "folder_tourist"}));
        VH_CO_VERIFY(add.query.hasQueryItem(QStringLiteral("folder_pwd")));
        VH_CO_COMPARE(add.queryValue(QStringLiteral("folder_pwd")), QString());
        VH_CO_VERIFY(add.body.isEmpty());
        VH_CO_COMPARE(storage().servers.size(), 3);
    }

    void folderQuery_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("serverIp");
        QTest::addColumn<QString>("serverName");
        QTest::addColumn<QString>("serverType");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("sentFolder");
        // "-" stands for an absent argument.
        QTest::newRow("go_back wins over a folder") << "/storage/internal/Music" << "-" << "go_back" << "local_twe"
                                                    << QStringList{"ip", "folder", "serverType"} << "go_back";
        QTest::newRow("server address only") << "-" << "192.168.1.20" << "-" << "-" << QStringList{"ip", "folder"} << "192.168.1.20";
        QTest::newRow("storage root") << "-" << "-" << "-" << "local" << QStringList{"ip", "serverType"} << "";
        QTest::newRow("empty folder falls to the name") << "" << "" << "Study NAS" << "" << QStringList{"ip", "folder"} << "Study NAS";
    }
    void folderQuery() { VH_RUN_CORO(folderQueryBody()); }
    QCoro::Task<> folderQueryBody()
    {
        QFETCH(QString, folder);
        QFETCH(QString, serverIp);
        QFETCH(QString, serverName);
        QFETCH(QString, serverType);
        QFETCH(QStringList, keys);
        QFETCH(QString, sentFolder);
        auto arg = [](const QString &v) { return v == QLatin1String("-") ? std::nullopt : std::optional<QString>(v); };
        co_await api.storage().getFolderList(arg(folder), arg(serverIp), arg(serverName), arg(serverType));
        const auto r = lastRequest(QStringLiteral("/server/list/folder"));
        VH_CO_COMPARE(queryKeys(r), keys);
        VH_CO_COMPARE(r.queryValue(QStringLiteral("folder")), sentFolder);
    }

    void browseFolders() { VH_RUN_CORO(browseFoldersBody()); }
    QCoro::Task<> browseFoldersBody()
    {
        const FolderListResponse root = co_await api.storage().getFolderList(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("local"));
        VH_CO_VERIFY(root.isSuccess);
        VH_CO_COMPARE(root.folders.size(), 4);
        const FolderListResponse music = co_await api.storage().getFolderList(QStringLiteral("/storage/internal/Music"), std::nullopt, std::nullopt,
                                                                    QStringLiteral("local_twe"));
        VH_CO_COMPARE(music.folders.size(), 1);
        VH_CO_COMPARE(music.folders.at(0).name, QStringLiteral("Jazz"));
        VH_CO_COMPARE(music.files.size(), 1);
        const FolderListResponse up = co_await api.storage().getFolderList(std::nullopt, std::nullopt, QStringLiteral("go_back"), std::nullopt);
        VH_CO_COMPARE(up.folders.at(0).path, QStringLiteral("/storage/internal/Music"));

        storage().webDavConfigured = false;
        const FolderListResponse dav = co_await api.storage().getFolderList(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("webdav"));
        VH_CO_VERIFY(dav.isWebDavNotConfigured());

        ApiLogCapture log;
        m_sim->setFault(QStringLiteral("/server/list/folder"), once(Fault::withBody("[1,2]")));
        const FolderListResponse wrong = co_await api.storage().getFolderList(QStringLiteral("/x"));
        VH_CO_VERIFY(!wrong.isSuccess);
        VH_CO_VERIFY(!log.matching(QStringLiteral("获取文件夹列表失败: ")).isEmpty());
    }

    void cloudAndWebDav() { VH_RUN_CORO(cloudAndWebDavBody()); }
    QCoro::Task<> cloudAndWebDavBody()
    {
        VH_CO_VERIFY(co_await api.storage().checkCloudLogin());
        VH_CO_VERIFY(lastRequest(QStringLiteral("/server/cloud/islogin")).query.isEmpty());
        storage().cloudSignedIn = false;
        ApiLogCapture log;
        VH_CO_VERIFY(!(co_await api.storage().checkCloudLogin()));
        VH_CO_VERIFY(log.contains(QStringLiteral("百度网盘登录状态: 未登录")));
        storage().cloudSignedIn = true;

        VH_CO_VERIFY(co_await api.storage().playCloudMusic(QStringLiteral("cloud-1"), list("f1", "f2"),
                                                 QStringLiteral("So What")));
        const auto cloud = lastRequest(QStringLiteral("/server/cloud/play"));
        VH_CO_COMPARE(cloud.header("Content-Type"), QByteArray("application/json; charset=UTF-8"));
        VH_CO_COMPARE(objectKeys(lastBody(QStringLiteral("/server/cloud/play"))), (QStringList{"cloudId", "fileId", "songName"}));
        VH_CO_COMPARE(storage().cloudPlays.at(0).at("fileId").size(), size_t(2));

        VH_CO_VERIFY(co_await api.storage().playWebDavMusic(QStringLiteral("/webdav/dav/a.mp3"), list("/webdav/dav/a.mp3"),
                                                  QStringLiteral("a")));
        VH_CO_COMPARE(lastRequest(QStringLiteral("/server/webdav/play")).header("Content-Type"),
                      QByteArray("application/json; charset=utf-8"));
        VH_CO_COMPARE(objectKeys(lastBody(QStringLiteral("/server/webdav/play"))), (QStringList{"filePath", "filePaths", "songName"}));
    }

    void playSuccessRule_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::newRow("code 1, data true") << QByteArray(R"({"code":1,"data":true})") << true;
        QTest::newRow("data as text") << QByteArray(R"({"code":1,"data":"true"})") << false;
        QTest::newRow("code 200") << QByteArray(R"({"code":200,"data":true})") << false;
        QTest::newRow("code as text") << QByteArray(R"({"code":"1","data":true})") << false;
        QTest::newRow("list") << QByteArray(R"([{"code":1,"data":true}])") << false;
    }
    void playSuccessRule() { VH_RUN_CORO(playSuccessRuleBody()); }
    QCoro::Task<> playSuccessRuleBody()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        m_sim->setFault(QStringLiteral("/server/cloud/play"), once(Fault::withBody(body)));
        m_sim->setFault(QStringLiteral("/server/webdav/play"), once(Fault::withBody(body)));
        VH_CO_COMPARE(co_await api.storage().playCloudMusic(QStringLiteral("c"), list("f"), QStringLiteral("s")), ok);
        VH_CO_COMPARE(co_await api.storage().playWebDavMusic(QStringLiteral("/p"), list("/p"), QStringLiteral("s")), ok);
    }

    void fileFavorites() { VH_RUN_CORO(fileFavoritesBody()); }
    QCoro::Task<> fileFavoritesBody()
    {
        const FileFavoritesResponse list = co_await api.storage().getFileFavorites();
        VH_CO_VERIFY(list.isSuccess);
        VH_CO_VERIFY(list.browseSupported && list.playSupported);
        VH_CO_COMPARE(list.items.size(), 2);
        VH_CO_COMPARE(queryKeys(lastRequest(QStringLiteral("/server/favorites"))), QStringList{QStringLiteral("ip")});

        // The favourite's root without a cursor: neither key, in the body and the query alike.
        storage().favoritePageSize = 1;
        const FileFavoriteBrowseResponse first = co_await api.storage().browseFileFavorite(std::nullopt, 1, std::nullopt);
        VH_CO_VERIFY(first.isSuccess);
        const QStringList rootKeys{"ip", "protocolVersion", "favoriteId", "limit"};
        VH_CO_COMPARE(objectKeys(lastBody(QStringLiteral("/server/favorites/browse"))), rootKeys);
        VH_CO_COMPARE(queryKeys(lastRequest(QStringLiteral("/server/favorites/browse"))), rootKeys);
        VH_CO_COMPARE(lastRequest(QStringLiteral("/server/favorites/browse")).queryValue(QStringLiteral("limit")), QStringLiteral("100"));
        VH_CO_VERIFY(first.hasMore);
        VH_CO_COMPARE(first.folders.size(), 1);
        VH_CO_COMPARE(first.files.size(), 0);
        VH_CO_VERIFY(first.nextCursor.has_value());

        const FileFavoriteBrowseResponse second = co_await api.storage().browseFileFavorite(first.nextCursor, 1, first.currentNodeRef);
        const QStringList pagedKeys{"ip", "protocolVersion", "favoriteId", "limit", "nodeRef", "cursor"};
        VH_CO_COMPARE(objectKeys(lastBody(QStringLiteral("/server/favorites/browse"))), pagedKeys);
        VH_CO_COMPARE(queryKeys(lastRequest(QStringLiteral("/server/favorites/browse"))), pagedKeys);
        VH_CO_VERIFY(!second.hasMore);
        VH_CO_COMPARE(second.folders.size(), 0);
        VH_CO_COMPARE(second.files.size(), 1);
        VH_CO_COMPARE(second.files.at(0).name, QStringLiteral("intro.flac"));

        const QString nodeRef = first.folders.at(0).nodeRef;
        const FileFavoritePlayResponse played = co_await api.storage().playFileFavorite(1, nodeRef);
        VH_CO_VERIFY(played.isSuccess);
        VH_CO_COMPARE(queryKeys(lastRequest(QStringLiteral("/server/favorites/play"))),
                      (QStringList{"ip", "protocolVersion", "favoriteId", "nodeRef"}));
        VH_CO_COMPARE(objectKeys(lastBody(QStringLiteral("/server/favorites/play"))), (QStringList{"protocolVersion", "favoriteId", "nodeRef"}));
        VH_CO_COMPARE(QString::fromStdString(storage().favoritePlays.at(0).at("nodeRef").get<std::string>()), nodeRef);

        ApiLogCapture log;
        m_sim->setFault(QStringLiteral("/server/favorites"), once(Fault::withBody("[]")));
        VH_CO_VERIFY(!(co_await api.storage().getFileFavorites()).isSuccess);
        VH_CO_VERIFY(log.contains(QStringLiteral("获取文件收藏列表失败: 收藏列表响应格式错误")));
    }

    void currentCd() { VH_RUN_CORO(currentCdBody()); }
    QCoro::Task<> currentCdBody()
    {
        const CurrentCdTracksResponse tracks = co_await api.storage().getCurrentCdTracks();
        VH_CO_COMPARE(tracks.data.state, CurrentCdState::ready);
        VH_CO_COMPARE(tracks.data.tracks.size(), 3);
        VH_CO_COMPARE(tracks.data.discId.value_or(QString()), storage().discId);
        VH_CO_VERIFY(lastRequest(QStringLiteral("/music/cd/current-tracks")).query.isEmpty());

        const CurrentCdPlayResponse played = co_await api.storage().playCurrentCdTrack(storage().discId, 2);
        VH_CO_VERIFY(played.data.accepted);
        VH_CO_COMPARE(storage().cdPlaying, 2);
        VH_CO_COMPARE(lastRequest(QStringLiteral("/music/cd/play")).header("Content-Type"), QByteArray("application/json; charset=UTF-8"));
        VH_CO_COMPARE(objectKeys(lastBody(QStringLiteral("/music/cd/play"))), (QStringList{"discId", "trackNumber"}));

        const CurrentCdPlayResponse changed = co_await api.storage().playCurrentCdTrack(QStringLiteral("old-disc"), 1);
        VH_CO_VERIFY(!changed.data.accepted);
        VH_CO_COMPARE(changed.data.reason, QStringLiteral("disc_changed"));

        m_sim->setFault(QStringLiteral("/music/cd/current-tracks"), once(Fault::withBody("[]")));
        const CurrentCdTracksResponse list = co_await api.storage().getCurrentCdTracks();
        VH_CO_COMPARE(list.message, QStringLiteral("当前CD音轨响应格式错误"));
        m_sim->setFault(QStringLiteral("/music/cd/play"), once(Fault::withStatus(503, "{}")));
        const CurrentCdPlayResponse failed = co_await api.storage().playCurrentCdTrack(storage().discId, 1);
        VH_CO_VERIFY(!failed.data.accepted);
        VH_CO_VERIFY(!failed.message.isEmpty());
    }

    // Without a selected device nothing is sent and every operation gives its failure value.
    void noDevice() { VH_RUN_CORO(noDeviceBody()); }
    QCoro::Task<> noDeviceBody()
    {
        api.http().clearMdnsDevice();
        const ServerListResponse servers = co_await api.storage().getServerList();
        VH_CO_VERIFY(!servers.isSuccess);
        const ServerOperationResponse login = co_await api.storage().loginServerFolder(QStringLiteral("192.168.1.20"), false, kPassword, QStringLiteral("u"));
        VH_CO_VERIFY(!login.isSuccess);
        const bool cloud = co_await api.storage().checkCloudLogin();
        VH_CO_VERIFY(!cloud);
        const CurrentCdTracksResponse cd = co_await api.storage().getCurrentCdTracks();
        VH_CO_COMPARE(cd.data.state, CurrentCdState::error);
        VH_CO_VERIFY(m_sim->http().requests().isEmpty());
    }
};

VH_TEST_CLASS(ApiStorageServersTest)
#include "api_storage_servers_test.moc"
